// The editor page: block comments, auto-format, go to line and token, find and replace, the
// selection and insertion operations, and clearing the text.
#include "guilib/src/editorpage.h"

#include "guilib/src/datatextedit.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/findreplacedialog.h"
#include "guilib/src/highlighter.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/scintaxhighlighter.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QInputDialog>

#include <algorithm>

namespace kelvorxd {

namespace {

// Pastes text over the widget's selection as one undo step; the user's clipboard is put back.
void pasteText(DataTextEdit* edit, const QString& text)
{
    // The widget's paste takes its text from the clipboard, so the new text must be set before the
    // call, and the saved text can go back only after it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString saved = clipboard->text();
    clipboard->setText(text);
    edit->scendMessage(DataTextEdit::SCI_BEGINUNDOACTION);
    edit->paste();
    edit->scendMessage(DataTextEdit::SCI_ENDUNDOACTION);
    clipboard->setText(saved);
}

// The Scintilla search flags of the window's case, whole-word and mode options.
int searchFlags(const FindReplaceDialog& dialog)
{
    int flags = 0;
    if (dialog.matchCase())
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (dialog.wholeWords())
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    // Extended means a regular expression here. The page's find() passes the same test to the
    // widget, so stepping, counting and replacing all read the search text in the same way.
    if (dialog.mode() == FindReplaceDialog::Extended)
        flags |= QsciScintillaBase::SCFIND_REGEXP;
    return flags;
}

// Calls act(start, end) for every non-empty match from the document's start to its end; act
// answers where the search goes on. Empty matches (a regular expression) are passed over.
template <class Act>
int forEachMatch(DataTextEdit* edit, const QByteArray& text, int flags, Act act)
{
    int n = 0;
    long from = 0;
    while (true) {
        // The length is read afresh each round, because act may edit the document and so move its
        // end.
        const long length = edit->length();
        if (from > length)
            break;
        long matchEnd = 0;
        const long found = edit->findText(from, length, text, flags, &matchEnd);
        if (found < 0)
            break;
        // An empty match never reaches act and is not counted. Searching again from the same place
        // would return it forever, so the search resumes one whole character later, which can be
        // several bytes. At the end of the document there is nothing left to step over and the
        // loop stops.
        if (matchEnd <= found) {
            if (found >= length)
                break;
            from = edit->scendMessage(DataTextEdit::SCI_POSITIONAFTER, ulong(found));
            continue;
        }
        ++n;
        // The position act returns must lie beyond the start of this match, or the same match
        // would be found again.
        from = act(found, matchEnd);
    }
    return n;
}

} // namespace

// Both commenting and uncommenting take their mark from here, so what one adds the other
// recognizes: '#' on Python pages, ';' on the others.
QChar EditorPage::commentCharacter() const
{
    return isPythonFile() ? QLatin1Char('#') : QLatin1Char(';');
}

// Puts the comment mark before each selected line and pastes the result over the selection.
// Without a selection the caret goes to the start of its line and the mark alone is pasted there.
void EditorPage::blockCommentSelection()
{
    if (!textEdit_)
        return;
    const QString sel = textEdit_->selectedText();
    long long start = 0;
    long long end = 0;
    // The position is taken before the caret moves, as it is needed at the end to put the caret
    // back.
    textEdit_->getSelStartAndEnd(&start, &end);
    if (sel.isEmpty())
        textEdit_->moveCursorToStartOfLine(0);
    QString t = commentCharacter() + sel;
    // A final line feed is set aside while the marks are added, otherwise the line after the
    // selection would get one too. For example, "a\nb\n" becomes ";a\n;b\n", not ";a\n;b\n;".
    const bool lastLineFeed = t.endsWith(QLatin1Char('\n'));
    if (lastLineFeed)
        t.chop(1);
    t.replace(QLatin1Char('\n'), QStringLiteral("\n") + commentCharacter());
    if (lastLineFeed)
        t += QLatin1Char('\n');
    pasteText(textEdit_, t);
    // The pasted mark moved the text of the line by one, so the caret goes to start + 1 to stay
    // beside the same character.
    if (sel.isEmpty())
        textEdit_->moveCursor((unsigned long long)(start + 1));
}

// Takes one comment mark off each selected line that begins with one and pastes the result back.
// Without a selection the caret's whole line is selected first and treated in the same way.
void EditorPage::blockUncommentSelection()
{
    if (!textEdit_)
        return;
    QString orig = textEdit_->selectedText();
    long long start = 0;
    long long end = 0;
    textEdit_->getSelStartAndEnd(&start, &end);
    const bool noSelection = orig.isEmpty();
    if (noSelection) {
        textEdit_->moveCursorToStartOfLine(0);
        textEdit_->selectLine(textEdit_->currentLineNumber(), -1, -1);
        orig = textEdit_->selectedText();
    }
    QString rest = orig;
    QString out;
    // Each round takes one line off the front of rest. Lines without a mark are copied unchanged,
    // so ";a\nb\n;c" gives "a\nb\nc".
    while (!rest.isEmpty()) {
        const int feed = int(rest.indexOf(QLatin1Char('\n')));
        const QString piece = feed < 0 ? rest : rest.left(feed);
        rest = feed < 0 ? QString() : rest.mid(feed + 1);
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty() && trimmed.startsWith(commentCharacter()))
            out += trimmed.mid(1);
        else
            out += piece;
        // The line feed is added back only where one was found, so a last line without one does
        // not gain it.
        if (feed >= 0)
            out += QLatin1Char('\n');
    }
    // An empty line yields no text to work on, and the paste is then left out.
    if (!orig.isEmpty())
        pasteText(textEdit_, out);
    // A shorter result means that a mark was removed, so the caret goes back by one from where it
    // was. The lower limit of 0 covers a caret at the start of the document.
    if (noSelection && out.size() < orig.size())
        textEdit_->moveCursor((unsigned long long)std::max(0LL, start - 1));
}

// Rebuilds the leading blanks of each line from the second on, using the indentation levels stored
// by the highlighter, and then sets the whole text at once. The first line stays as it is.
void EditorPage::autoFormatFile()
{
    // Python pages keep their indentation: it is their syntax.
    if (!textEdit_ || isPythonFile())
        return;
    // Without highlighter information an indentation step is 4 spaces.
    const HighlightInfo* info = highlighter_ ? highlighter_->info() : nullptr;
    const int tab = info ? info->getTabSize() : 4;
    // The levels are the ones the highlighter stores with each line.
    styleAll();
    QStringList lines = textEdit_->getTextForFileSave().split(QLatin1Char('\n'));
    // The word must end the line or be followed by a space or tab. Hence "elsewhere" does not
    // count as "else", and "elseif" needs a test of its own.
    const auto startsWithWord = [](const QString& line, QLatin1String word) {
        if (!line.startsWith(word, Qt::CaseInsensitive))
            return false;
        if (line.size() == word.size())
            return true;
        const QChar after = line[word.size()];
        return after == QLatin1Char(' ') || after == QLatin1Char('\t');
    };
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        int blank = 0;
        while (blank < line.size() &&
               (line[blank] == QLatin1Char(' ') || line[blank] == QLatin1Char('\t')))
            ++blank;
        line = line.mid(blank);
        bool continued = false;
        // The levels are read from the widget, whose text does not change until setText() after
        // the loop, so lines already rebuilt do not disturb them. The continued flag belongs to
        // the line before.
        const int prev = textEdit_->getIndentationLevel(i - 1, &continued);
        const int next = textEdit_->getIndentationLevel(i, nullptr);
        // After a line of level 0 the text starts at the left edge, whatever its own level is.
        if (prev == 0) {
            lines[i] = line;
            continue;
        }
        // The smaller of the two levels lets a line that opens a block stay outside it and a line
        // that closes one step back at once. With 1 before and 2 at the line, the result is 1;
        // with 2 before and 1 at the line, it is also 1.
        int level = std::min(prev, next);
        // "else" and the language's "elseif" line up with their "if".
        if (startsWithWord(line, QLatin1String("else")) ||
            startsWithWord(line, QLatin1String("elseif")))
            level = std::max(0, level - 1);
        // A "case" standing alone on its line has just 4 characters and keeps its level; one with
        // something after it moves out by one.
        if (line.size() > 4 && startsWithWord(line, QLatin1String("case")))
            level = std::max(0, level - 1);
        // A line that continues the one before gets two extra levels. With a tab size of 4 and
        // level 1 that makes 4 * (1 + 2) = 12 spaces, instead of 4.
        lines[i] = QString(tab * (level + (continued ? 2 : 0)), QLatin1Char(' ')) + line;
    }
    textEdit_->setText(lines.join(QLatin1Char('\n')));
}

void EditorPage::gotoLine(int line)
{
    if (!textEdit_)
        return;
    textEdit_->moveCursor(0);
    // Lines are counted from 1 here and from 0 in the widget. Numbers out of range go to the
    // nearest line, so 0 leads to the first. The inner max keeps the upper bound of clamp from
    // falling below the lower one.
    textEdit_->goToLine(std::clamp(line, 1, std::max(1, textEdit_->lineCount())) - 1);
    textEdit_->setFocus(Qt::OtherFocusReason);
}

void EditorPage::gotoLine()
{
    if (!textEdit_)
        return;
    bool ok = false;
    // The box accepts 0 to 1000000 whatever the document's length; gotoLine(int) brings the answer
    // into range. Cancelling leaves the caret where it is.
    const int line = QInputDialog::getInt(this, tr("Go To Line"),
                                          tr("Line number ( 1 - %1):").arg(textEdit_->lineCount()),
                                          textEdit_->currentLineNumber() + 1, 0, 1000000, 1, &ok);
    if (ok)
        gotoLine(line);
}

void EditorPage::gotoToken()
{
    if (!textEdit_)
        return;
    long long offset = 0;
    const int count = int(Highlighter::getTokenMarkers(textEdit_->currentLine(&offset)).size());
    bool ok = false;
    // The token at the caret is offered as the starting value. On a line without tokens the range
    // is 0 to 0, and gotoToken(int) then does nothing.
    const int token =
        QInputDialog::getInt(textEdit_, tr("Go To Token"), tr("Token number (1 - %1):").arg(count),
                             tokenAtCaret(), 0, count, 1, &ok);
    if (ok)
        gotoToken(token);
}

void EditorPage::gotoToken(int token)
{
    if (!textEdit_)
        return;
    long long offset = 0;
    const QString line = textEdit_->currentLine(&offset);
    const QList<QPair<int, int>> tokens = Highlighter::getTokenMarkers(line);
    if (tokens.isEmpty())
        return;
    // The number is brought into 1 to the token count before it becomes an index. On a line of
    // three tokens, 0 goes to the first and 9 to the third.
    const int k = std::min(token, int(tokens.size()));
    const int first = tokens[std::max(k, 1) - 1].first;
    const int lineStart = textEdit_->linePosition(textEdit_->currentLineNumber());
    textEdit_->moveCursor((unsigned long long)(lineStart + first));
    textEdit_->setFocus(Qt::OtherFocusReason);
}

// Gives the number, from 1, of the first token whose second marker is not before the caret. With
// markers (0,3) and (4,7), offset 3 gives 1, offset 5 gives 2 and offset 9 gives 3, one more than
// there are tokens. Without tokens the answer is 1.
int EditorPage::tokenAtCaret() const
{
    if (!textEdit_)
        return 1;
    long long offset = 0;
    const QString line = textEdit_->currentLine(&offset);
    const QList<QPair<int, int>> tokens = Highlighter::getTokenMarkers(line);
    if (tokens.isEmpty())
        return 1;
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].second >= offset)
            return i + 1;
    return int(tokens.size()) + 1;
}

FindReplaceDialog* EditorPage::getFindReplaceDialog()
{
    EditorModule* module = EditorModule::instance();
    return module ? module->getFindReplaceDialog() : nullptr;
}

void EditorPage::connectToFindReplaceDialog()
{
    FindReplaceDialog* dialog = getFindReplaceDialog();
    if (!dialog)
        return;
    // The window's signals must reach one page at a time. Without this step a single click would
    // search or replace in each page connected before.
    for (EditorPage* page : pageList_)
        page->disconnectFromFindReplaceDialog();
    findReplaceDialogConnections_
        << connect(dialog, &FindReplaceDialog::find, this, &EditorPage::findNext)
        << connect(dialog, &FindReplaceDialog::count, this, &EditorPage::count)
        << connect(dialog, &FindReplaceDialog::replace, this, &EditorPage::replaceNext)
        << connect(dialog, &FindReplaceDialog::replaceAll, this, &EditorPage::replaceAll);
}

// Drops the stored connections and empties the window's status, which would otherwise still speak
// of this page's last search.
void EditorPage::disconnectFromFindReplaceDialog()
{
    for (const QMetaObject::Connection& connection : findReplaceDialogConnections_)
        disconnect(connection);
    findReplaceDialogConnections_.clear();
    if (FindReplaceDialog* dialog = getFindReplaceDialog())
        dialog->clearStatus();
}

// Searches for the window's text from the current selection and reports the outcome in its status
// line. Wrapping needs both the caller's consent and the window's option.
bool EditorPage::find(bool wrap)
{
    FindReplaceDialog* dialog = getFindReplaceDialog();
    if (!textEdit_ || !dialog)
        return false;
    QTextDocument::FindFlags flags;
    const bool backward = dialog->searchBackward();
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (dialog->wholeWords())
        flags |= QTextDocument::FindWholeWords;
    if (dialog->matchCase())
        flags |= QTextDocument::FindCaseSensitively;
    const bool wrapping = wrap && dialog->wrap();
    const std::string text = dialog->findComboBox()->queryEntry();
    const QPair<long, long> selection = textEdit_->getSelection();
    // The search starts outside the selection, at its start when going backward and at its end
    // when going forward. Repeated calls therefore move on instead of finding the selected match
    // again.
    textEdit_->moveCursor((unsigned long long)(backward ? selection.first : selection.second));
    // An empty text matches everywhere and nowhere: it is never found.
    const bool found =
        !text.empty() && textEdit_->find(QString::fromStdString(text), flags, true, wrapping,
                                         dialog->mode() == FindReplaceDialog::Extended);
    if (found)
        dialog->clearStatus();
    else
        dialog->setStatus("Can't find the text \"" + text + "\" in the document.");
    return found;
}

void EditorPage::count()
{
    FindReplaceDialog* dialog = getFindReplaceDialog();
    if (!textEdit_ || !dialog)
        return;
    const QByteArray text = QByteArray::fromStdString(dialog->findComboBox()->queryEntry());
    // The search resumes at the end of each match, so overlapping ones are not counted: "aa"
    // occurs twice in "aaaa". The whole document is covered, wherever the caret is.
    const int n = text.isEmpty() ? 0
                                 : forEachMatch(textEdit_, text, searchFlags(*dialog),
                                                [](long, long end) { return end; });
    dialog->setStatus("Found " + std::to_string(n) + " occurrences in the document.");
}

void EditorPage::replace()
{
    FindReplaceDialog* dialog = getFindReplaceDialog();
    if (!textEdit_ || !dialog)
        return;
    // With a forward search, starting at the front of the selection lets find() hit a match that
    // is already selected, so that this one is replaced and not the one after it.
    textEdit_->moveCursor((unsigned long long)textEdit_->getSelection().first);
    if (!find(true))
        return;
    const QByteArray replacement =
        QByteArray::fromStdString(dialog->replaceComboBox()->queryEntry());
    // A successful find() leaves the match selected, and the selection supplies the range to
    // replace.
    const QPair<long, long> match = textEdit_->getSelection();
    const long end = textEdit_->replaceRange(match.first, match.second, replacement);
    // The caret goes behind the inserted text, so a following forward search does not look inside
    // it.
    textEdit_->moveCursor((unsigned long long)end);
}

// Replaces one match and then moves to the next, which shows the user what another replace would
// change.
void EditorPage::replaceNext()
{
    replace();
    find(true);
}

void EditorPage::replaceAll()
{
    FindReplaceDialog* dialog = getFindReplaceDialog();
    if (!textEdit_ || !dialog)
        return;
    // The end of the selection is noted before the edit, to put the caret near its old place
    // afterwards.
    const long keep = textEdit_->getSelection().second;
    const QByteArray text = QByteArray::fromStdString(dialog->findComboBox()->queryEntry());
    const QByteArray replacement =
        QByteArray::fromStdString(dialog->replaceComboBox()->queryEntry());
    int n = 0;
    if (!text.isEmpty()) {
        // The occurrences are those of the text as it was (the search goes on after each, so
        // a replacement holding the search text is not replaced again); the span from the
        // first to the last is then replaced in one edit, as editing each occurrence in turn
        // costs the widget time in proportion to the document every time.
        QByteArray out;
        long first = -1;
        long last = 0;
        // The document stays untouched during this walk, so all positions refer to the old text.
        // Replacing "a" with "xy" in "a b a" sets first to 0 and last to 1, then adds " b " and
        // the second "xy", with last at 5. Range 0 to 5 becomes "xy b xy".
        n = forEachMatch(textEdit_, text, searchFlags(*dialog), [&](long s, long e) {
            if (first < 0)
                first = s;
            else
                out += textEdit_->textRange(last, s);
            out += replacement;
            last = e;
            return e;
        });
        if (n > 0)
            textEdit_->replaceRange(first, last, out);
    }
    // The text may have become shorter than the noted position, so the caret stops at its end at
    // the latest.
    textEdit_->moveCursor((unsigned long long)std::min(keep, textEdit_->length()));
    dialog->setStatus("Replaced " + std::to_string(n) + " occurrences in the document.");
}

void EditorPage::findSelection()
{
    if (!textEdit_)
        return;
    // This search does not depend on the find window: it takes the selected text literally,
    // ignores case, goes forward and wraps around.
    const std::string text = getSelectedText(1024);
    if (!text.empty())
        textEdit_->find(QString::fromStdString(text), {}, true, true, false);
}

QPair<long, long> EditorPage::getSelection() const
{
    return textEdit_ ? textEdit_->getSelection() : QPair<long, long>(0, 0);
}

void EditorPage::setSelection(unsigned long long from, unsigned long long to)
{
    if (textEdit_)
        textEdit_->setSelection(from, to);
}

std::string EditorPage::getSelectedText(int maxSelection) const
{
    // hasSelection() is false without a text widget too, which makes the use of textEdit_ below
    // valid.
    if (!hasSelection())
        return {};
    return textEdit_->selectedText(maxSelection).toUtf8().toStdString();
}

bool EditorPage::hasSelection() const
{
    return textEdit_ && textEdit_->isCopyAvailable();
}

bool EditorPage::hasColumnarSelection() const
{
    return textEdit_ && textEdit_->isColumnarSelection();
}

bool EditorPage::isPasteAvailable() const
{
    return textEdit_ && textEdit_->canPaste();
}

bool EditorPage::isSelectAllAvailable() const
{
    return textEdit_ && textEdit_->length() >= 2;
}

void EditorPage::insertNewline()
{
    if (textEdit_)
        textEdit_->insertNewline();
}

void EditorPage::clear()
{
    // destroyCheck() can refuse, and the text then stays as it is.
    if (!textEdit_ || !destroyCheck(false))
        return;
    textEdit_->clearAll();
    // The save point is set after clearing, so that the empty text is the state later changes are
    // measured against.
    textEdit_->setSavePoint(true);
}

} // namespace kelvorxd
