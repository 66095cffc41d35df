// The editor options tab.
#include "guilib/src/editoroptionstab.h"

#include "guilib/src/editormodule.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/texteditdialog.h"

#include "viewgrund/src/colorbutton.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace kelvorxd {

namespace {

// Pairs each key code the shortcut list offers with its display name. The codes need no
// translation table because Qt numbers the printable ASCII keys by their character codes, so 0x46
// is both 'F' and Qt::Key_F.
void fillKeyCharMap(kelvor::BiDiMap<int, QString>& map)
{
    // The F key codes are consecutive, so i = 1 gives Key_F1 + 0 with the name "F1" and i = 12
    // gives Key_F1 + 11 with "F12".
    for (int i = 1; i <= 12; ++i)
        map.insert(Qt::Key_F1 + i - 1, QStringLiteral("F%1").arg(i));
    map.insert(Qt::Key_Space, QStringLiteral("Space"));
    for (int c = 0x21; c <= 0x7E; ++c) {
        // Lower-case letters are left out because Qt names a letter key by its upper-case code and
        // reports Shift as a modifier. A shortcut that uses a skipped character finds no entry,
        // and updateShortcutControls then shows no key.
        if (c == '.' || c == '`' || (c >= 'a' && c <= 'z'))
            continue;
        map.insert(c, QString(QChar(c)));
    }
}

// One row of widgets in a horizontal box.
QHBoxLayout* row(QVBoxLayout* layout)
{
    auto* r = new QHBoxLayout;
    // The outer layout becomes the parent of the row and deletes it, so callers may drop or reuse
    // the returned pointer.
    layout->addLayout(r);
    return r;
}

// Restores a widget's signal blocking when it goes.
class Blocker {
public:
    // Keeps the earlier blocking state, so an object that was already blocked stays blocked
    // afterwards. The object must be non-null and must outlive the Blocker.
    explicit Blocker(QObject* object) : object_(object), was_(object->blockSignals(true)) {}
    ~Blocker() { object_->blockSignals(was_); }

private:
    QObject* object_;
    bool was_;
};

} // namespace

// One map is shared by every tab. It starts empty and is filled by the constructor, so a lookup
// made before a tab has been built with its settings finds nothing.
kelvor::BiDiMap<int, QString>& EditorOptionsTab::keyCharMap()
{
    static kelvor::BiDiMap<int, QString> map;
    return map;
}

// Makes one pass over the text, in which a marker can consume the character after it. For example
// "Save &As %1" gives "Save As ", and "&&" gives a single "&".
QString EditorOptionsTab::cleanActionText(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An "&" at the very end has nothing to keep and simply disappears. Because the next
        // character is copied here without a test, "&%1" gives "%1": the "%" is not treated as a
        // marker.
        if (c == QLatin1Char('&')) {
            // The character that takes its place stays as it is.
            if (i + 1 < text.size())
                out += text[++i];
        } else if (c == QLatin1Char('%') && i + 1 < text.size()) {
            // Skips the character after the "%" as well. A "%" in last place fails the length test
            // above and is copied as ordinary text, so "50%" stays "50%".
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Takes the working copy first, because the controls below are filled from it. Each control gets
// its stored value before its signal is connected, so building the page writes nothing back into
// the copy. Keep that order when adding a control.
EditorOptionsTab::EditorOptionsTab(QWidget* parent) : OptionsTab(parent)
{
    EditorModule* module = EditorModule::instance();
    // Returning here leaves copy_ and the widget pointers null. The slots and accept test for this
    // before they use them.
    if (!module || !module->info_)
        return;
    copy_ = new HighlightInfo(this);
    copy_->copy(module->info_);
    fillKeyCharMap(keyCharMap());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addSpacing(4);
    // The indent of the rows that belong to the selected syntax type follows the tab's font
    // instead of being a fixed pixel count.
    const int indent = QFontMetrics(font()).horizontalAdvance(QStringLiteral("wwww"));

    QHBoxLayout* r = row(layout);
    r->addWidget(new QLabel(tr("Font:"), this));
    auto* fontCombo = new QFontComboBox(this);
    fontCombo->setCurrentFont(QFont(copy_->getFontFamily()));
    r->addWidget(fontCombo);
    r->addStretch();
    r->addWidget(new QLabel(tr("  Size :"), this));
    auto* size = new QSpinBox(this);
    // The range comes before the value because a spin box starts with the range 0 to 99 and would
    // cut a size of 100 to 99. A stored size outside 1 to 100 is shown clamped, but the copy keeps
    // it until the user changes the box.
    size->setRange(1, 100);
    size->setValue(copy_->getFontSize());
    r->addWidget(size);
    r->addStretch();
    connect(fontCombo, &QFontComboBox::currentFontChanged, this, &EditorOptionsTab::setFont);
    connect(size, qOverload<int>(&QSpinBox::valueChanged), this, &EditorOptionsTab::setFontSize);

    r = row(layout);
    // Each row ties a label and a starting colour to the HighlightInfo setter that receives the
    // changes.
    const struct {
        const char* label;
        QColor color;
        void (HighlightInfo::*set)(const QColor&);
    } backgrounds[] = {
        {"Default Background:", copy_->getDefaultBackground(),
         &HighlightInfo::setDefaultBackground},
        {"  Python Background:", copy_->getPythonBackground(), &HighlightInfo::setPythonBackground},
        {"  Error Indicator: ", copy_->getErrorBackground(), &HighlightInfo::setErrorBackground},
    };
    for (const auto& b : backgrounds) {
        r->addWidget(new QLabel(tr(b.label), this));
        auto* button = new kelvor::ColorButton(b.color, this, true);
        r->addWidget(button);
        r->addStretch();
        // The button talks to the working copy directly, with no slot of this tab between them,
        // because these three colours do not depend on the selected syntax type.
        connect(button, &kelvor::ColorButton::colorChanged, copy_, b.set);
    }
    layout->addSpacing(10);

    r = row(layout);
    r->addWidget(new QLabel(tr("Syntax Type: "), this));
    auto* formats = new QComboBox(this);
    formats->setEditable(false);
    // The position in this list is used as the format number throughout the tab, so the names must
    // come in the same order as the formats.
    formats->addItems(HighlightInfo::getFormatNames());
    formats->setMaxVisibleItems(20);
    formats->setCurrentIndex(current_);
    r->addWidget(formats);
    r->addStretch();
    // Connected only now because filling the list changes its index. An earlier connection would
    // run setCurrent while the colour buttons and style boxes it uses are still null.
    connect(formats, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorOptionsTab::setCurrent);

    r = row(layout);
    r->addSpacing(indent);
    r->addWidget(new QLabel(tr("Foreground:"), this));
    foreground_ = new kelvor::ColorButton(copy_->getFormatForeground(current_), this, true);
    r->addWidget(foreground_);
    r->addStretch();
    r->addWidget(new QLabel(tr("  Background:"), this));
    background_ = new kelvor::ColorButton(copy_->getFormatBackground(current_), this, true);
    r->addWidget(background_);
    r->addStretch();
    connect(foreground_, &kelvor::ColorButton::colorChanged, this,
            &EditorOptionsTab::setForeground);
    connect(background_, &kelvor::ColorButton::colorChanged, this,
            &EditorOptionsTab::setBackground);

    r = row(layout);
    r->addSpacing(indent);
    bold_ = new QCheckBox(tr("Bold"), this);
    italic_ = new QCheckBox(tr("Italic"), this);
    underline_ = new QCheckBox(tr("Underline"), this);
    for (QCheckBox* box : {bold_, italic_, underline_})
        r->addWidget(box);
    r->addStretch();
    // The first display of the styles is done here by hand, since setCurrent has not run yet. The
    // weight test must stay the same as the one in setCurrent, or a format could show a different
    // Bold state at opening than after being selected again.
    const QTextCharFormat& format = copy_->getFormat(current_);
    bold_->setChecked(format.fontWeight() > 57);
    italic_->setChecked(format.fontItalic());
    underline_->setChecked(format.fontUnderline());
    connect(bold_, &QCheckBox::toggled, this, &EditorOptionsTab::setBold);
    connect(italic_, &QCheckBox::toggled, this, &EditorOptionsTab::setItalic);
    connect(underline_, &QCheckBox::toggled, this, &EditorOptionsTab::setUnderline);
    layout->addSpacing(8);

    r = row(layout);
    r->addWidget(new QLabel(tr("Tab size:"), this));
    auto* tab = new QSpinBox(this);
    tab->setRange(1, 100);
    tab->setValue(copy_->getTabSize());
    r->addWidget(tab);
    r->addStretch();
    auto* header = new QPushButton(tr("Edit new-file header"), this);
    r->addWidget(header);
    connect(tab, qOverload<int>(&QSpinBox::valueChanged), this, &EditorOptionsTab::setTabSize);
    connect(header, &QPushButton::clicked, this, &EditorOptionsTab::editHeader);

    // The table holds the address of each member pointer, so the loop below can create the box and
    // store it in its member in one step.
    const struct {
        QCheckBox** box;
        const char* text;
        bool on;
        void (EditorOptionsTab::*set)(bool);
    } toggles[] = {
        {&lineNumbersVisible_, "Show line numbers", copy_->getLineNumbersVisible(),
         &EditorOptionsTab::setLineNumbersVisible},
        {&codeFoldingEnabled_, "Enable code folding for data files", copy_->getCodeFoldingEnabled(),
         &EditorOptionsTab::setCodeFoldingEnabled},
        {&indentationGuidesEnabled_, "Show indentation guides",
         copy_->getIndentationGuidesEnabled(), &EditorOptionsTab::setIndentationGuidesEnabled},
        {&syntaxHighlightingEnabled_, "Show syntax highlighting for data files",
         copy_->getSyntaxHighlightingEnabled(), &EditorOptionsTab::setSyntaxHighlightingEnabled},
        {&wordWrapEnabled_, "Enable word wrapping", copy_->getWordWrapEnabled(),
         &EditorOptionsTab::setWordWrapEnabled},
    };
    for (const auto& t : toggles) {
        *t.box = new QCheckBox(tr(t.text), this);
        (*t.box)->setChecked(t.on);
        layout->addWidget(*t.box);
        connect(*t.box, &QCheckBox::toggled, this, t.set);
    }
    // This box, the inline help box and the slash box further down have no slot and no place in
    // the working copy. Their state lives in the widgets until accept reads it.
    cutOrCopyLineAtCursorEnabled_ = new QCheckBox(tr("Cut or copy line at cursor"), this);
    cutOrCopyLineAtCursorEnabled_->setChecked(EditorModule::getCutOrCopyLineAtCursor());
    layout->addWidget(cutOrCopyLineAtCursorEnabled_);
    inlineHelpButtonEnabled_ = new QCheckBox(tr("Show inline help button"), this);
    inlineHelpButtonEnabled_->setChecked(EditorModule::getInlineHelpButtonEnabled());
    layout->addWidget(inlineHelpButtonEnabled_);

    // Fills three parallel lists: entry i of the command list, its action and its pending shortcut
    // belong together. Sorting or filtering just one of them would assign shortcuts to the wrong
    // commands.
    module->getSearchActionList(&cmdActionList_, &actionNameList_, &keySeqList_);
    r = row(layout);
    r->addWidget(new QLabel(tr("Menu Command:"), this));
    commandsCombo_ = new QComboBox(this);
    commandsCombo_->addItems(actionNameList_);
    r->addWidget(commandsCombo_);
    r->addStretch();

    r = row(layout);
    r->addSpacing(20);
    keysLabel_ = new QLabel(tr("Shortcut Key: "), this);
    cbControl_ = new QCheckBox(tr("Control"), this);
    cbAlt_ = new QCheckBox(tr("Alt"), this);
    cbShift_ = new QCheckBox(tr("Shift"), this);
    keyCombo_ = new QComboBox(this);
    keyCombo_->setMaxVisibleItems(30);
    // The list shows the names from the map, so a selected text can be turned back into its key
    // code through toT1_.
    for (const auto& [code, name] : keyCharMap().toT2_)
        keyCombo_->addItem(name);
    for (QWidget* w :
         std::initializer_list<QWidget*>{keysLabel_, cbControl_, cbAlt_, cbShift_, keyCombo_})
        r->addWidget(w);
    r->addStretch();

    replaceSlashesCheck_ =
        new QCheckBox(tr("In the Replace dialog, suggest replacement of backward\n"
                         "slashes with forward slashes. (for file paths)"),
                      this);
    replaceSlashesCheck_->setChecked(EditorModule::getReplaceSlashes());
    layout->addWidget(replaceSlashesCheck_);

    r = row(layout);
    r->addSpacing(20);
    keyMatchesLabel_ = new QLabel(QStringLiteral(" "), this);
    keyMatchesLabel_->setStyleSheet(QStringLiteral("color:red"));
    r->addWidget(keyMatchesLabel_);
    r->addStretch();
    layout->addSpacing(10);
    layout->addStretch();

    // The list already has its index by now and no signal will come for it, so the first command's
    // shortcut is shown by the direct call that follows.
    connect(commandsCombo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorOptionsTab::updateShortcutControls);
    updateShortcutControls(commandsCombo_->currentIndex());
    // The modifier boxes and the key list share one slot, which reads the whole combination again
    // whichever of them changed.
    for (QCheckBox* box : {cbControl_, cbAlt_, cbShift_})
        connect(box, &QCheckBox::toggled, this, &EditorOptionsTab::shortcutChanged);
    connect(keyCombo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorOptionsTab::shortcutChanged);
}

// Only the family is taken from the chosen font. The size has its own control and goes through
// setFontSize.
void EditorOptionsTab::setFont(const QFont& font)
{
    if (copy_)
        copy_->setFontFamily(font.family());
}

// Like the other simple setters here, it changes just the working copy, so the editor keeps its
// present look until accept.
void EditorOptionsTab::setFontSize(int size)
{
    if (copy_)
        copy_->setFontSize(size);
}

void EditorOptionsTab::setTabSize(int size)
{
    if (copy_)
        copy_->setTabSize(size);
}

void EditorOptionsTab::setLineNumbersVisible(bool on)
{
    if (copy_)
        copy_->setLineNumbersVisible(on);
}

void EditorOptionsTab::setCodeFoldingEnabled(bool on)
{
    if (copy_)
        copy_->setCodeFoldingEnabled(on);
}

void EditorOptionsTab::setIndentationGuidesEnabled(bool on)
{
    if (copy_)
        copy_->setIndentationGuidesEnabled(on);
}

void EditorOptionsTab::setSyntaxHighlightingEnabled(bool on)
{
    if (copy_)
        copy_->setSyntaxHighlightingEnabled(on);
}

void EditorOptionsTab::setWordWrapEnabled(bool on)
{
    if (copy_)
        copy_->setWordWrapEnabled(on);
}

// The style and colour slots write to the format numbered current_, which is why setCurrent has to
// update that number before it touches the style boxes.
void EditorOptionsTab::setBold(bool on)
{
    if (copy_)
        copy_->setFormatBold(current_, on);
}

void EditorOptionsTab::setItalic(bool on)
{
    if (copy_)
        copy_->setFormatItalic(current_, on);
}

void EditorOptionsTab::setUnderline(bool on)
{
    if (copy_)
        copy_->setFormatUnderlined(current_, on);
}

void EditorOptionsTab::setForeground(const QColor& color)
{
    if (copy_)
        copy_->setFormatForeground(current_, color);
}

void EditorOptionsTab::setBackground(const QColor& color)
{
    if (copy_)
        copy_->setFormatBackground(current_, color);
}

// Moves the colour buttons and style boxes to another format. The style boxes are not blocked, so
// a box that changes state calls its slot, which writes the value just read back to the same
// format.
void EditorOptionsTab::setCurrent(int format)
{
    if (!copy_)
        return;
    // Must come before the boxes change. If the old number were still set, moving from a bold
    // format to a plain one would clear Bold in the format being left.
    current_ = format;
    {
        // The buttons show the format's colours without writing them back.
        const Blocker f(foreground_);
        const Blocker b(background_);
        foreground_->setColor(copy_->getFormatForeground(format));
        background_->setColor(copy_->getFormatBackground(format));
    }
    const QTextCharFormat& look = copy_->getFormat(format);
    // The three styles are read before a box is changed, because the slots that setChecked
    // triggers write to the copy that look was taken from.
    const bool bold = look.fontWeight() > 57;
    const bool italic = look.fontItalic();
    const bool underline = look.fontUnderline();
    bold_->setChecked(bold);
    italic_->setChecked(italic);
    underline_->setChecked(underline);
}

// The dialog starts from the header text in the working copy, and what it returns is stored there,
// so a second opening before accept shows the edited text.
void EditorOptionsTab::editHeader()
{
    if (copy_)
        copy_->setHeaderText(
            TextEditDialog::show(tr("New-file Header Text"), copy_->getHeaderText(), this));
}

void EditorOptionsTab::updateShortcutControls(int i)
{
    if (!cbControl_)
        return;
    // All four controls are blocked for the whole update. Otherwise the first change would run
    // shortcutChanged with half-set controls and overwrite the pending shortcut that is being
    // shown.
    const Blocker control(cbControl_);
    const Blocker alt(cbAlt_);
    const Blocker shift(cbShift_);
    const Blocker key(keyCombo_);
    for (QCheckBox* box : {cbControl_, cbAlt_, cbShift_})
        box->setChecked(false);
    // An index of -1 arrives when the command list has no selection. For that, or for a command
    // without a shortcut, the modifier boxes stay cleared.
    if (i < 0 || i >= keySeqList_.size() || keySeqList_[i].isEmpty())
        return;
    // Takes the first key combination of the sequence, with modifiers and key packed in one
    // integer. Ctrl+Shift+F is 0x06000046: the Control and Shift bits are set, and removing the
    // modifier bits leaves 0x46, the code for "F".
    const int combination = keySeqList_[i][0];
    cbAlt_->setChecked(combination & Qt::AltModifier);
    cbShift_->setChecked(combination & Qt::ShiftModifier);
    cbControl_->setChecked(combination & Qt::ControlModifier);
    const int code = combination & ~int(Qt::KeyboardModifierMask);
    const auto found = keyCharMap().toT2_.find(code);
    // A key outside the map, such as Delete, selects nothing. The name is looked up by its text,
    // so the result does not depend on the order of the list.
    keyCombo_->setCurrentIndex(
        found == keyCharMap().toT2_.end()
            ? -1
            : keyCombo_->findText(found->second, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Rebuilds the combination from the controls and keeps it in keySeqList_, where
// updateShortcutControls finds it again when the user returns to the command. A warning is only
// advice: the shortcut is stored before the check and accept assigns it regardless.
void EditorOptionsTab::shortcutChanged()
{
    if (!keyMatchesLabel_)
        return;
    // Clears the previous warning first, so that a combination without a conflict leaves none
    // behind.
    keyMatchesLabel_->setText(QStringLiteral(" "));
    keysLabel_->setStyleSheet(QStringLiteral("color:black"));
    const int i = commandsCombo_->currentIndex();
    if (i < 0 || i >= keySeqList_.size())
        return;
    int combination = 0;
    if (cbControl_->isChecked())
        combination |= Qt::ControlModifier;
    if (cbAlt_->isChecked())
        combination |= Qt::AltModifier;
    if (cbShift_->isChecked())
        combination |= Qt::ShiftModifier;
    // If the selected text is not a known key name, the combination holds just the modifiers.
    const auto code = keyCharMap().toT1_.find(keyCombo_->currentText());
    if (code != keyCharMap().toT1_.end())
        combination |= code->second;
    const QKeySequence sequence(combination);
    keySeqList_[i] = sequence;

    // Without a main window there are no actions to compare with, but the shortcut has already
    // been stored.
    KelvorMainWindow* main = KelvorMainWindow::instance();
    if (!main)
        return;
    QList<QAction*> actions;
    main->getCurrentActionList(actions);
    for (QAction* action : actions) {
        if (action->shortcut().matches(sequence) == QKeySequence::ExactMatch) {
            // The commands edited here are passed over. Their actions carry the old shortcuts
            // until accept, so choosing a command's present shortcut again raises no warning.
            if (cmdActionList_.contains(action))
                continue;
            keysLabel_->setStyleSheet(QStringLiteral("color:red"));
            keyMatchesLabel_->setText(
                tr("Matches command \"%1\"").arg(cleanActionText(action->text())));
        } else if (combination == Qt::Key_F1) {
            keyMatchesLabel_->setText(tr("Matches the F1 Help command."));
            keysLabel_->setStyleSheet(QStringLiteral("color:red"));
        } else if (combination == int(Qt::ControlModifier | Qt::Key_E)) {
            keyMatchesLabel_->setText(tr("Matches the Execute command."));
            keysLabel_->setStyleSheet(QStringLiteral("color:red"));
        }
    }
}

// Does nothing for a tab that was built empty, which also protects the preference boxes read
// below, as they are null in that case.
void EditorOptionsTab::accept(const kelvor::IProgram* program)
{
    Q_UNUSED(program)
    EditorModule* module = EditorModule::instance();
    if (!module || !module->info_ || !copy_)
        return;
    // The copy runs in the opposite direction to the constructor: the shared settings take over
    // the edited values. The font, the error background and the formats are passed on by this call
    // alone, while the values below also get a module call each.
    module->info_->copy(copy_);
    module->setBackground(copy_->getDefaultBackground());
    module->setPythonBackground(copy_->getPythonBackground());
    module->setTabSize(copy_->getTabSize());
    module->setLineNumbersVisible(copy_->getLineNumbersVisible());
    module->setCodeFoldingEnabled(copy_->getCodeFoldingEnabled());
    module->setIndentationGuidesEnabled(copy_->getIndentationGuidesEnabled());
    module->setSyntaxHighlightingEnabled(copy_->getSyntaxHighlightingEnabled());
    module->setWordWrapEnabled(copy_->getWordWrapEnabled());
    module->setCutOrCopyLineAtCursor(cutOrCopyLineAtCursorEnabled_->isChecked());
    module->setInlineHelpButtonEnabled(inlineHelpButtonEnabled_->isChecked());
    // Shortcuts become live here. The loop stops at the shorter list and skips null actions.
    for (int i = 0; i < cmdActionList_.size() && i < keySeqList_.size(); ++i)
        if (cmdActionList_[i])
            cmdActionList_[i]->setShortcut(keySeqList_[i]);
    // Comes after the shortcuts are set, so the tool tips are rewritten when the actions already
    // have their new keys.
    module->updateCustomToolTips();
    module->setReplaceSlashes(replaceSlashesCheck_->isChecked());
}

} // namespace kelvorxd
