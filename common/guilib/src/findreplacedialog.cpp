// The find and replace window and its histories.
#include "guilib/src/findreplacedialog.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>

#include <algorithm>

namespace kelvorxd {

// Keeps the most recently used order: adding b to [a, b, c] gives [b, a, c]. The entry must not be
// a reference into this cache, because the erasures move the elements before the entry is copied
// in.
void StringCache::addEntry(const std::string& entry)
{
    if (!empty() && front() == entry)
        return;
    erase(std::remove(begin(), end(), std::string()), end());
    if (const auto it = std::find(begin(), end(), entry); it != end())
        erase(it);
    insert(begin(), entry);
    // The insertion adds one element, so one pop_back() is enough: a new entry on top of 20 makes
    // 21, and the oldest leaves.
    if (int(size()) > maxCacheSize_)
        pop_back();
}

CacheComboBox::CacheComboBox(QWidget* parent) : QComboBox(parent)
{
    // Editable mode comes first because it creates the line edit and its completer; without a line
    // edit, completer() returns null.
    setEditable(true);
    setInsertPolicy(QComboBox::InsertAtTop);
    if (QCompleter* c = completer()) {
        c->setCompletionMode(QCompleter::PopupCompletion);
        c->setCaseSensitivity(Qt::CaseSensitive);
    }
    const QFontMetrics metrics(font());
    // Both limits are measured in the box's own font, as the width of 15 and 80 asterisks, so a
    // long history entry can't widen the box past the upper one.
    setMinimumWidth(metrics.horizontalAdvance(QString(15, QLatin1Char('*'))));
    setMaximumWidth(metrics.horizontalAdvance(QString(80, QLatin1Char('*'))));
    reloadCache_();
}

// Rebuilds the whole list from cache_. clear() also empties the edit line, so the newest entry is
// written there again at the end; with an empty cache the line stays empty.
void CacheComboBox::reloadCache_()
{
    clear();
    setMaxVisibleItems(int(cache_.size()));
    // The maximum must be set before the items go in, because a combo box ignores additions beyond
    // it. As it equals the cache size, the list is full afterwards, and pressing Enter in the
    // field inserts no item that cache_ would not know of.
    setMaxCount(int(cache_.size()));
    for (const std::string& entry : cache_)
        QComboBox::addItem(QString::fromStdString(entry));
    if (!cache_.empty())
        setEditText(QString::fromStdString(cache_.front()));
}

void CacheComboBox::addEntry(const std::string& entry)
{
    cache_.addEntry(entry);
    reloadCache_();
}

void CacheComboBox::addEntry()
{
    // The text is copied first, because the rebuild in addEntry() clears the field it comes from.
    const std::string text = getEntry();
    if (!text.empty())
        addEntry(text);
}

std::string CacheComboBox::getEntry() const
{
    return lineEdit() ? lineEdit()->text().toStdString() : std::string();
}

// A non-empty text becomes the newest entry and reloadCache_() puts it back into the field, so the
// caller gets what was typed. An empty field adds nothing and gives an empty string, even when the
// history has entries.
std::string CacheComboBox::queryEntry()
{
    addEntry();
    return getEntry();
}

// The dialog reads this map with at(), which throws for a missing key, so a new Tab value needs an
// entry here before it is used.
const std::unordered_map<FindReplaceDialog::Tab, std::string> FindReplaceDialog::tabNames_ = {
    {Find, "Find"},
    {Replace, "Replace"},
};

const std::unordered_map<FindReplaceDialog::Mode, std::string> FindReplaceDialog::modeNames_ = {
    {Standard, "Standard"},
    {Extended, "Extended"},
};

namespace {

QString nameOf(const std::string& name)
{
    return QString::fromStdString(name);
}

} // namespace

// Builds the widgets of both tabs once; switching tabs then shows or hides the replacement part.
// The signals are connected after the widgets exist, because updateLayout_() and
// updateSearchControls_() use them without null checks.
FindReplaceDialog::FindReplaceDialog(Tab tab, QWidget* parent) : QDialog(parent)
{
    tabBar_ = new QTabBar(this);
    tabBar_->addTab(nameOf(tabNames_.at(Find)));
    tabBar_->addTab(nameOf(tabNames_.at(Replace)));

    findComboBox_ = new CacheComboBox(this);
    replaceComboBox_ = new CacheComboBox(this);
    findLabel_ = new QLabel(tr("Find what:"), this);
    findLabel_->setBuddy(findComboBox_);
    replaceLabel_ = new QLabel(tr("Replace with:"), this);
    replaceLabel_->setBuddy(replaceComboBox_);

    findButton_ = new QPushButton(tr("Find next"), this);
    countButton_ = new QPushButton(tr("Count"), this);
    replaceButton_ = new QPushButton(tr("Replace once"), this);
    replaceAllButton_ = new QPushButton(tr("Replace all"), this);
    replaceButton_->setDefault(true);

    modeButtonGroup_ = new QButtonGroup(this);
    standardModeRadioButton_ = new QRadioButton(nameOf(modeNames_.at(Standard)), this);
    extendedModeRadioButton_ = new QRadioButton(
        nameOf(modeNames_.at(Extended)) + QStringLiteral(" (\\n, \\t, etc.)"), this);
    // The button ids are the Mode values, which is what lets mode() compare checkedId() with
    // Extended.
    modeButtonGroup_->addButton(standardModeRadioButton_, Standard);
    modeButtonGroup_->addButton(extendedModeRadioButton_, Extended);
    standardModeRadioButton_->setChecked(true);

    matchCaseCheckBox_ = new QCheckBox(tr("Match case"), this);
    wholeWordsCheckBox_ = new QCheckBox(tr("Whole words"), this);
    backwardsCheckBox_ = new QCheckBox(tr("Search backward"), this);
    wrapCheckBox_ = new QCheckBox(tr("Wrap"), this);
    wrapCheckBox_->setChecked(true);

    statusBar_ = new QStatusBar(this);
    statusBar_->setStyleSheet(QStringLiteral("color: darkred"));
    statusBar_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    // This constraint holds the window at its size hint, so it shrinks when the replacement row is
    // hidden and grows when the row returns.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(tabBar_);

    auto* fields = new QGroupBox(this);
    auto* fieldRow = new QHBoxLayout(fields);
    auto* labels = new QVBoxLayout;
    labels->addWidget(findLabel_, 2);
    labels->addWidget(replaceLabel_, 2);
    auto* combos = new QVBoxLayout;
    combos->addWidget(findComboBox_);
    combos->addWidget(replaceComboBox_);
    auto* firstButtons = new QVBoxLayout;
    firstButtons->addWidget(findButton_);
    firstButtons->addWidget(replaceButton_);
    auto* secondButtons = new QVBoxLayout;
    secondButtons->addWidget(countButton_);
    secondButtons->addWidget(replaceAllButton_);
    fieldRow->addLayout(labels);
    fieldRow->addLayout(combos);
    fieldRow->addLayout(firstButtons);
    fieldRow->addLayout(secondButtons);
    layout->addWidget(fields);

    auto* options = new QGroupBox(tr("Options"), this);
    auto* optionRow = new QHBoxLayout(options);
    auto* modes = new QVBoxLayout;
    modes->setSpacing(10);
    modes->addWidget(standardModeRadioButton_);
    modes->addWidget(extendedModeRadioButton_);
    auto* direction = new QVBoxLayout;
    direction->addWidget(backwardsCheckBox_);
    direction->addWidget(wrapCheckBox_);
    direction->addStretch();
    auto* matching = new QVBoxLayout;
    matching->addWidget(matchCaseCheckBox_);
    matching->addWidget(wholeWordsCheckBox_);
    matching->addStretch();
    optionRow->addLayout(modes);
    optionRow->addLayout(direction);
    optionRow->addLayout(matching);
    layout->addWidget(options);
    layout->addWidget(statusBar_);

    connect(tabBar_, &QTabBar::currentChanged, this, &FindReplaceDialog::updateLayout_);
    connect(findComboBox_, &QComboBox::editTextChanged, this,
            &FindReplaceDialog::updateSearchControls_);
    connect(findButton_, &QPushButton::clicked, this, &FindReplaceDialog::find);
    connect(countButton_, &QPushButton::clicked, this, &FindReplaceDialog::count);
    connect(replaceButton_, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(replaceAllButton_, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);

    setModal(false);
    // Called directly because the new field has not emitted a change yet: its text is empty, so
    // the four buttons start disabled.
    updateSearchControls_(findComboBox_->currentText());
    tabBar_->setCurrentIndex(tab);
    // The tab bar already stands at index 0, so setCurrentIndex(Find) emits no currentChanged, and
    // this call sets up the layout in that case. For Replace it repeats what the signal has done,
    // with the same result.
    updateLayout_(tab);
}

void FindReplaceDialog::setStatus(const std::string& text)
{
    statusBar_->showMessage(QString::fromStdString(text));
}

void FindReplaceDialog::clearStatus()
{
    statusBar_->clearMessage();
}

QString FindReplaceDialog::status() const
{
    return statusBar_->currentMessage();
}

bool FindReplaceDialog::matchCase() const
{
    return matchCaseCheckBox_->isChecked();
}

bool FindReplaceDialog::wholeWords() const
{
    return wholeWordsCheckBox_->isChecked();
}

bool FindReplaceDialog::searchBackward() const
{
    return backwardsCheckBox_->isChecked();
}

bool FindReplaceDialog::wrap() const
{
    return wrapCheckBox_->isChecked();
}

// checkedId() is -1 when no button is checked; that value counts as Standard, as does each id
// other than Extended.
FindReplaceDialog::Mode FindReplaceDialog::mode() const
{
    return modeButtonGroup_->checkedId() == Extended ? Extended : Standard;
}

void FindReplaceDialog::updateSearchControls_(const QString& text)
{
    const bool on = !text.isEmpty();
    for (QPushButton* button : {findButton_, countButton_, replaceButton_, replaceAllButton_})
        button->setEnabled(on);
}

void FindReplaceDialog::setReplaceVisible_(bool visible)
{
    replaceLabel_->setVisible(visible);
    replaceComboBox_->setVisible(visible);
    replaceButton_->setVisible(visible);
    replaceAllButton_->setVisible(visible);
}

// An id that no button of the group has leaves the checked button as it was.
void FindReplaceDialog::setButtonGroupChecked_(QButtonGroup* group, int id)
{
    for (QAbstractButton* button : group->buttons()) {
        if (group->id(button) == id) {
            button->setChecked(true);
            return;
        }
    }
}

// An index other than Replace is treated as Find, including the -1 a tab bar reports when it has
// no current tab.
void FindReplaceDialog::updateLayout_(int tab)
{
    const Tab which = tab == Replace ? Replace : Find;
    setWindowTitle(nameOf(tabNames_.at(which)));
    setReplaceVisible_(which == Replace);
    if (which == Find) {
        findButton_->setDefault(true);
        findButton_->setAutoDefault(true);
        // An auto-default button can take over the default role when it gets the focus, so the
        // button of the other tab gives up that property here.
        replaceButton_->setAutoDefault(false);
        findComboBox_->setFocus(Qt::OtherFocusReason);
    } else {
        replaceButton_->setDefault(true);
        replaceButton_->setAutoDefault(true);
        findButton_->setAutoDefault(false);
        replaceComboBox_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace kelvorxd
