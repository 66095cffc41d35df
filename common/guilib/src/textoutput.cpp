// The console's output view and its line colouring.
#include "guilib/src/textoutput.h"

#include "base/src/baseexception.h"
#include "shared/src/settings.h"

#include <QtCore/QSettings>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QResizeEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <memory>

namespace kelvorxd {

namespace {

constexpr QChar backspace(0x08);
constexpr QChar carriageReturn(0x0D);

// The program's settings store (the one shared::Settings uses), opened at group "Terminal".
std::unique_ptr<QSettings> terminalSettings()
{
    auto settings = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    settings->beginGroup(QStringLiteral("Terminal"));
    return settings;
}

} // namespace

TextOutputHighlighter::TextOutputHighlighter(TextOutput* out)
    : QSyntaxHighlighter(out->document()), output_(out)
{
}

void TextOutputHighlighter::highlightBlock(const QString& text)
{
    // While text is inserted its line has no type yet (or the type of what it held before):
    // lines without one are painted in the type being written.
    int type = currentBlockState();
    if (static_cast<unsigned>(type) > 3u)
        type = output_->currentType();
    setFormat(0, text.length(), output_->getColor(static_cast<TextOutput::LineType>(type)));
}

TextOutput::TextOutput(QWidget* parent, int rows) : QPlainTextEdit(parent)
{
    setMaximumBlockCount(rows);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    highlighter_ = new TextOutputHighlighter(this);
    setBackgroundVisible(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    readSettings();
    if (QFontMetrics(font_).lineSpacing() == 0)
        setFont(defaultFont());
    lastCR_ = false;
    backed_ = 0;
}

TextOutput::~TextOutput()
{
    writeSettings();
    delete highlighter_;
}

void TextOutput::readSettings()
{
    const auto settings = terminalSettings();
    // The background is read back as text: a colour name.
    setBackground(QColor(settings->value(QStringLiteral("background2"), QColor(222, 232, 246))
                             .toString()));
    setWrapMode(settings->value(QStringLiteral("linewrap2"), 0).toInt());
    setForeground(settings->value(QStringLiteral("normalColor"), QColor(Qt::black)).value<QColor>(),
                  NormalLineType);
    setForeground(settings->value(QStringLiteral("noticeColor"), QColor(0, 128, 0)).value<QColor>(),
                  NoticeLineType);
    setForeground(
        settings->value(QStringLiteral("warningColor"), QColor(255, 85, 0)).value<QColor>(),
        WarningLineType);
    setForeground(settings->value(QStringLiteral("errorColor"), QColor(255, 0, 0)).value<QColor>(),
                  ErrorLineType);
    setFont(settings->value(QStringLiteral("font"), defaultFont()).value<QFont>());
}

void TextOutput::writeSettings() const
{
    const auto settings = terminalSettings();
    settings->setValue(QStringLiteral("background2"), background_);
    settings->setValue(QStringLiteral("linewrap2"), static_cast<int>(lineWrapMode()));
    settings->setValue(QStringLiteral("font"), font_);
    settings->setValue(QStringLiteral("normalColor"), colors_[NormalLineType]);
    settings->setValue(QStringLiteral("noticeColor"), colors_[NoticeLineType]);
    settings->setValue(QStringLiteral("warningColor"), colors_[WarningLineType]);
    settings->setValue(QStringLiteral("errorColor"), colors_[ErrorLineType]);
}

void TextOutput::textOutput(const QString& txt)
{
    parseAndOutput(txt, NormalLineType);
}

void TextOutput::informationOutput(const QString& txt)
{
    parseAndOutput(QStringLiteral("--- ") + txt + QLatin1Char('\n'), NoticeLineType);
}

void TextOutput::warningOutput(const QString& txt)
{
    parseAndOutput(QStringLiteral("+++ ") + txt + QLatin1Char('\n'), WarningLineType);
}

void TextOutput::errorOutput(const QString& txt)
{
    parseAndOutput(QStringLiteral("*** ") + txt + QLatin1Char('\n'), ErrorLineType);
}

QString TextOutput::capLines(const QString& txt)
{
    const int size = int(txt.size());
    // Most calls are short lines: they pass unchanged without a copy.
    if (lineDropped_ == 0 && lineChars_ + size <= lineLimit)
        for (int i = 0;; ++i) {
            if (i == size) {
                lineChars_ += size;
                return txt;
            }
            if (txt[i] == QLatin1Char('\n') || txt[i] == carriageReturn || txt[i] == backspace)
                break;
        }
    QString out;
    out.reserve(std::min(size, lineLimit + 64));
    const QChar* text = txt.constData();
    for (int i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            if (lineDropped_ > 0)
                out += QStringLiteral(" ... (%1 more characters)").arg(lineDropped_);
            out += c;
            lineChars_ = 0;
            lineDropped_ = 0;
            continue;
        }
        if (c == carriageReturn) {
            // Back to the line's start: what follows overwrites, the line grows no longer.
            lineChars_ = 0;
        } else if (c == backspace) {
            lineChars_ = std::max(0, lineChars_ - 1);
        } else if (lineChars_ >= lineLimit) {
            ++lineDropped_;
            continue;
        } else {
            ++lineChars_;
        }
        out += c;
    }
    return out;
}

void TextOutput::parseAndOutput(const QString& input, LineType type)
{
    QString txt = capLines(input);
    pendingLines_ += int(txt.count(QLatin1Char('\n')));
    const bool plain = !txt.contains(backspace) && !txt.contains(carriageReturn);
    if (!pending_.empty() && plain && pending_.back().joinable && pending_.back().type == type) {
        pending_.back().text += txt;
    } else {
        // A call starts at the document's end: it continues the call before without a
        // back-step only when that one held no backspace or carriage return.
        const bool joinable = plain && (pending_.empty() ? backed_ == 0 : pending_.back().plain);
        pending_.push_back({std::move(txt), type, plain, joinable});
    }
    // A batch holds at most a row limit's worth of lines, so that the document never grows
    // far beyond the limit before the oldest lines go.
    const int rows = document()->maximumBlockCount();
    if (rows > 0 && pendingLines_ >= rows) {
        flush();
        return;
    }
    if (!flushPosted_) {
        flushPosted_ = true;
        QMetaObject::invokeMethod(this, &TextOutput::flush, Qt::QueuedConnection);
    }
}

void TextOutput::flush()
{
    flushPosted_ = false;
    pendingLines_ = 0;
    if (pending_.empty())
        return;
    const std::vector<Pending> calls = std::move(pending_);
    pending_.clear();
    QTextCursor cursor(document());
    // One edit for all calls: the document is laid out (and the highlighter run) once, after
    // the lines have their types, instead of after every insertion.
    cursor.beginEditBlock();
    for (const Pending& call : calls)
        writeCall(cursor, call.text, call.type);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextOutput::writeCall(QTextCursor& cursor, const QString& txt, LineType type)
{
    cursor.movePosition(QTextCursor::End);
    bool afterBackspace = false;

    const auto writeText = [&](QString token) {
        currentType_ = type;
        if (lastCR_) {
            // A carriage return right after a finished line does not step back into it: the
            // held-back line end is written and the text starts a new line.
            if (backed_ != 0 && !afterBackspace)
                backed_ -= cursor.positionInBlock();
            cursor.insertText(QStringLiteral("\n"));
        }
        lastCR_ = false;
        if (token.endsWith(QLatin1Char('\n'))) {
            token.chop(1);
            lastCR_ = true;
        }
        const int n = token.size();
        if (backed_ == 0) {
            // Overwrite what follows the cursor on its line. The selection stops at the line's
            // end, so text longer than the rest of the line never reaches back or forward into
            // another line.
            if (!cursor.atBlockEnd()) {
                const int rest = cursor.block().length() - 1 - cursor.positionInBlock();
                cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, std::min(n, rest));
            }
        } else {
            cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, backed_);
            const int k = std::min(n, backed_);
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, k);
            backed_ = afterBackspace ? backed_ - k : 0;
        }
        const int first = cursor.blockNumber();
        cursor.insertText(token);
        // Every line the text reached takes its type: the highlighter paints the lines only
        // when the edit ends, when later calls may have set another current type.
        QTextBlock block = cursor.block();
        for (int b = cursor.blockNumber(); b >= first && block.isValid(); --b) {
            block.setUserState(type);
            block = block.previous();
        }
    };

    // Backspaces and carriage returns are tokens of their own; every run of other characters,
    // line feeds included, is one text token.
    int start = 0;
    const int size = txt.size();
    for (int i = 0; i <= size; ++i) {
        const bool control = i < size && (txt[i] == backspace || txt[i] == carriageReturn);
        if (i < size && !control)
            continue;
        if (i > start)
            writeText(txt.mid(start, i - start));
        start = i + 1;
        if (!control)
            break;
        if (txt[i] == backspace) {
            ++backed_;
            afterBackspace = true;
        } else {
            backed_ = cursor.positionInBlock();
            afterBackspace = false;
        }
    }
}

void TextOutput::setForeground(const QColor& color, LineType type)
{
    flush();
    colors_[index(type)] = color;
    if (type == NoticeLineType)
        Q_EMIT noticeColorChanged(color);
    highlighter_->rehighlight();
}

void TextOutput::setBackground(const QColor& col)
{
    background_ = col;
    QPalette p = palette();
    p.setBrush(QPalette::Active, QPalette::Base, QBrush(col));
    p.setBrush(QPalette::Inactive, QPalette::Base, QBrush(col));
    setPalette(p);
    viewport()->setPalette(p);
    const QString sheet = QStringLiteral("background-color: rgb(%1, %2, %3)")
                              .arg(col.red())
                              .arg(col.green())
                              .arg(col.blue());
    viewport()->setStyleSheet(sheet);
    setStyleSheet(sheet);
}

void TextOutput::setFont(const QFont& font)
{
    flush();
    font_ = font;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font_);
    cursor.mergeCharFormat(format);
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    document()->setDefaultFont(font_);
    highlighter_->rehighlight();
    Q_EMIT fontChanged(font_);
}

void TextOutput::setRows(int rows)
{
    // What was written before keeps to the limit it was written under.
    flush();
    setMaximumBlockCount(rows);
}

void TextOutput::setWrapMode(int mode)
{
    setLineWrapMode(static_cast<QPlainTextEdit::LineWrapMode>(mode));
}

void TextOutput::clear()
{
    // Text written before goes too; the line end and back-step it leaves stay pending.
    flush();
    setPlainText(QString());
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int TextOutput::getLinesVisible() const
{
    const int spacing = QFontMetrics(font_).lineSpacing();
    if (spacing == 0)
        throw Exception(corruptDefaultsMessage().toStdString().c_str());
    return viewport()->height() / spacing;
}

void TextOutput::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    Q_EMIT visibleRows(getLinesVisible());
    ensureCursorVisible();
}

void TextOutput::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(viewport());
    QAction* copyAction = menu.addAction(QStringLiteral("Copy"));
    copyAction->setEnabled(textCursor().hasSelection());
    connect(copyAction, &QAction::triggered, this, &QPlainTextEdit::copy);
    connect(menu.addAction(QStringLiteral("Select All")), &QAction::triggered, this,
            &QPlainTextEdit::selectAll);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Clear All")), &QAction::triggered, this,
            &TextOutput::clear);
    menu.exec(e->globalPos() + QPoint(5, 5));
}

} // namespace kelvorxd
