// The overflow search dialog and the keyword rule.
#include "guilib/src/searchoverflowwidget.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace kelvorxd {

namespace {

// Shown as an ordinary list item when a search finds nothing, so onOverflowAddToWatch() has to
// recognise it by its text and keep it out of the collected names.
const QString noMatch = QStringLiteral("No matching results found.");

// Takes every phrase the expression finds out of the text, each found text removed wherever
// it occurs.
void takePhrases(QString& text, const QRegularExpression& quoted, QStringList& into)
{
    // Each pass searches the shortened text from its start again. A match takes at least its two
    // quote characters away, so the loop ends. For "a b" c "a b" and the double-quote expression,
    // the first pass stores a b once and removes both occurrences, leaving c between blanks.
    for (QRegularExpressionMatch m = quoted.match(text); m.hasMatch(); m = quoted.match(text)) {
        const QString whole = m.captured(0);
        text.remove(whole, Qt::CaseSensitive);
        into << m.captured(1);
    }
}

} // namespace

QStringList getKeywordsHere(QLineEdit* edit)
{
    QStringList out;
    // Without a field there are no keywords, which doSearch() treats as no filter.
    if (!edit)
        return out;
    QString text = edit->displayText();
    static const QRegularExpression doubleQuoted(QStringLiteral("\"([^\"]*)\""));
    static const QRegularExpression singleQuoted(QStringLiteral("'([^']*)'"));
    // Double quotes go first, so an apostrophe inside a double-quoted phrase stays part of it. The
    // text "ball velocity" 'x y' mass gives ball velocity, x y and mass. A quote without a partner
    // matches neither expression and stays in its word.
    takePhrases(text, doubleQuoted, out);
    takePhrases(text, singleQuoted, out);
    out += text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return out;
}

QStringList getProjectKeywords(QLineEdit* edit)
{
    return getKeywordsHere(edit);
}

SearchOverflowWidget::SearchOverflowWidget(kelvor::ProjectTreeItem* item, const QString& name,
                                           const std::vector<QString>& overflow, QWidget* parent)
    : KelvorDialog(QStringLiteral("List of ") + name, parent), overflow_(overflow)
{
    Q_UNUSED(item)
    vlay_->addWidget(new QLabel(QStringLiteral("<b>Filter:</b>"), this));
    auto* filterRow = new QHBoxLayout;
    filterRow->addSpacing(8);
    search_ = new QPushButton(QIcon(QStringLiteral(":/Icons/magnify.svg")), QString(), this);
    search_->setFlat(true);
    search_->setFixedSize(15, 15);
    search_->setContentsMargins(0, 0, 0, 0);
    search_->setStyleSheet(QStringLiteral("QPushButton{border: none;border-width: 0px;} "));
    search_->setToolTip(QStringLiteral("Search All"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Return away from OK.
    search_->setAutoDefault(false);
    filterRow->addWidget(search_);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("ball property attribute velocity")));
    filterRow->addWidget(searchEdit_);
    filterRow->addStretch();
    vlay_->addLayout(filterRow);
    vlay_->addWidget(new QLabel(QStringLiteral("<b>Results:</b>"), this));
    auto* resultsRow = new QHBoxLayout;
    resultsRow->addSpacing(8);
    resultsBox_ = new QListWidget(this);
    for (const QString& n : overflow_)
        resultsBox_->addItem(n);
    resultsRow->addWidget(resultsBox_);
    vlay_->addLayout(resultsRow);

    auto* addRow = new QHBoxLayout;
    addRow->addStretch();
    add_ = new QPushButton(QStringLiteral("Add to Watch"), this);
    add_->setAutoDefault(false);
    addRow->addWidget(add_);
    addRow->addSpacing(11);
    mainLayout_->addLayout(addRow);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addSpacing(11);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setLineWidth(1);
    rule->setStyleSheet(QStringLiteral("color:silver"));
    ruleRow->addWidget(rule, 1);
    ruleRow->addSpacing(11);
    mainLayout_->addLayout(ruleRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto* box = new QDialogButtonBox(this);
    box->setContentsMargins(11, 11, 11, 11);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_->setAutoDefault(false);
    // Return in the keyword field reaches OK, which then only clears the flag Return set.
    ok_->setDefault(true);
    // The box's own accepted and rejected signals are not connected; the clicked connections below
    // decide what the two buttons do.
    box->addButton(cancel_, QDialogButtonBox::NoRole);
    box->addButton(ok_, QDialogButtonBox::NoRole);
    buttonRow->addWidget(box);
    mainLayout_->addLayout(buttonRow);

    connect(search_, &QPushButton::clicked, this, &SearchOverflowWidget::onOverflowSearch);
    // QLineEdit emits returnPressed before the key reaches the dialog and clicks the default
    // button, so skipAccept_ is already set when onOverflowOk() runs.
    connect(searchEdit_, &QLineEdit::returnPressed, this,
            &SearchOverflowWidget::onOverflowSearchReturn);
    connect(add_, &QPushButton::clicked, this, &SearchOverflowWidget::onOverflowAddToWatch);
    connect(cancel_, &QPushButton::clicked, this, &SearchOverflowWidget::onOverflowCancel);
    connect(ok_, &QPushButton::clicked, this, &SearchOverflowWidget::onOverflowOk);
    searchEdit_->setFocus();
}

// Rebuilds the list from overflow_ rather than from the names now shown, so a looser filter brings
// names back. Without keywords the inner loop never runs and every name is listed. With the
// keywords ball and vel, "Ball velocity" stays and "ball mass" is dropped.
void SearchOverflowWidget::doSearch()
{
    const QStringList keywords = getKeywordsHere(searchEdit_);
    resultsBox_->clear();
    for (const QString& n : overflow_) {
        bool all = true;
        for (const QString& k : keywords)
            if (!n.contains(k, Qt::CaseInsensitive)) {
                all = false;
                break;
            }
        if (all)
            resultsBox_->addItem(n);
    }
    if (resultsBox_->count() == 0)
        resultsBox_->addItem(noMatch);
}

void SearchOverflowWidget::onOverflowSearch()
{
    doSearch();
}

void SearchOverflowWidget::onOverflowSearchReturn()
{
    doSearch();
    // Set only here: a click on the search button does not lead to an OK click, so
    // onOverflowSearch() leaves the flag alone.
    skipAccept_ = true;
}

// Names gather in out_ over several searches, and the set holds a name added twice only once.
void SearchOverflowWidget::onOverflowAddToWatch()
{
    for (const QListWidgetItem* i : resultsBox_->selectedItems())
        if (!i->text().contains(noMatch))
            out_.insert(i->text());
    resultsBox_->clearSelection();
    skipAccept_ = false;
}

void SearchOverflowWidget::onOverflowCancel()
{
    // Names added earlier are dropped too, so out() is empty after Cancel.
    out_.clear();
    reject();
}

// Accepting collects nothing itself: a name that is selected but was not added is missing from
// out().
void SearchOverflowWidget::onOverflowOk()
{
    if (!skipAccept_)
        accept();
    else
        skipAccept_ = false;
}

} // namespace kelvorxd
