// The editor page: block comments, go to line and token, and clearing the text.
#include "guilib/src/editorpage.h"

#include "guilib/src/datatextedit.h"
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
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString saved = clipboard->text();
    clipboard->setText(text);
    edit->scendMessage(DataTextEdit::SCI_BEGINUNDOACTION);
    edit->paste();
    edit->scendMessage(DataTextEdit::SCI_ENDUNDOACTION);
    clipboard->setText(saved);
}

} // namespace

QChar EditorPage::commentCharacter() const
{
    return isPythonFile() ? QLatin1Char('#') : QLatin1Char(';');
}

void EditorPage::blockCommentSelection()
{
    if (!textEdit_)
        return;
    const QString sel = textEdit_->selectedText();
    long long start = 0;
    long long end = 0;
    textEdit_->getSelStartAndEnd(&start, &end);
    if (sel.isEmpty())
        textEdit_->moveCursorToStartOfLine(0);
    QString t = commentCharacter() + sel;
    const bool lastLineFeed = t.endsWith(QLatin1Char('\n'));
    if (lastLineFeed)
        t.chop(1);
    t.replace(QLatin1Char('\n'), QStringLiteral("\n") + commentCharacter());
    if (lastLineFeed)
        t += QLatin1Char('\n');
    pasteText(textEdit_, t);
    if (sel.isEmpty())
        textEdit_->moveCursor((unsigned long long)(start + 1));
}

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
    while (!rest.isEmpty()) {
        const int feed = int(rest.indexOf(QLatin1Char('\n')));
        const QString piece = feed < 0 ? rest : rest.left(feed);
        rest = feed < 0 ? QString() : rest.mid(feed + 1);
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty() && trimmed.startsWith(commentCharacter()))
            out += trimmed.mid(1);
        else
            out += piece;
        if (feed >= 0)
            out += QLatin1Char('\n');
    }
    if (!orig.isEmpty())
        pasteText(textEdit_, out);
    if (noSelection && out.size() < orig.size())
        textEdit_->moveCursor((unsigned long long)std::max(0LL, start - 1));
}

void EditorPage::autoFormatFile()
{
    // Python pages keep their indentation: it is their syntax.
    if (!textEdit_ || isPythonFile())
        return;
    const HighlightInfo* info = highlighter_ ? highlighter_->info() : nullptr;
    const int tab = info ? info->getTabSize() : 4;
    // The levels are the ones the highlighter stores with each line.
    styleAll();
    QStringList lines = textEdit_->getTextForFileSave().split(QLatin1Char('\n'));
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
        const int prev = textEdit_->getIndentationLevel(i - 1, &continued);
        const int next = textEdit_->getIndentationLevel(i, nullptr);
        if (prev == 0) {
            lines[i] = line;
            continue;
        }
        int level = std::min(prev, next);
        // "else" and the language's "elseif" line up with their "if".
        if (startsWithWord(line, QLatin1String("else")) ||
            startsWithWord(line, QLatin1String("elseif")))
            level = std::max(0, level - 1);
        if (line.size() > 4 && startsWithWord(line, QLatin1String("case")))
            level = std::max(0, level - 1);
        lines[i] = QString(tab * (level + (continued ? 2 : 0)), QLatin1Char(' ')) + line;
    }
    textEdit_->setText(lines.join(QLatin1Char('\n')));
}

void EditorPage::gotoLine(int line)
{
    if (!textEdit_)
        return;
    textEdit_->moveCursor(0);
    textEdit_->goToLine(std::clamp(line, 1, std::max(1, textEdit_->lineCount())) - 1);
    textEdit_->setFocus(Qt::OtherFocusReason);
}

void EditorPage::gotoLine()
{
    if (!textEdit_)
        return;
    bool ok = false;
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
    const int k = std::min(token, int(tokens.size()));
    const int first = tokens[std::max(k, 1) - 1].first;
    const int lineStart = textEdit_->linePosition(textEdit_->currentLineNumber());
    textEdit_->moveCursor((unsigned long long)(lineStart + first));
    textEdit_->setFocus(Qt::OtherFocusReason);
}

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

void EditorPage::clear()
{
    if (!textEdit_ || !destroyCheck(false))
        return;
    textEdit_->clearAll();
    textEdit_->setSavePoint(true);
}

} // namespace kelvorxd
