// The input items: list, data file and keyboard.
#include "module/src/inputitem.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"
#include "module/src/parse.h"
#include "shared/src/file.h"
#include "utility/interface/itextinput.h"
#include "utility/src/poll.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace kelvorxd {

namespace {

// The line of `bytes` at `*pos` (a "\r" before its end dropped; no line end after the last line
// is needed), decoded into `line` when given; `*pos` moves to the next line. False at the end.
bool nextLine(const QByteArray& bytes, int* pos, bool ascii, QString* line)
{
    if (*pos >= bytes.size())
        return false;
    const char* const begin = bytes.constData() + *pos;
    const char* const end = bytes.constData() + bytes.size();
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
    const char* stop = feed ? feed : end;
    const char* last = stop > begin && stop[-1] == '\r' ? stop - 1 : stop;
    if (line) {
        const int n = int(last - begin);
        if (ascii && line->isDetached() && line->capacity() >= n) {
            // The storage of a line no one holds any more takes the next one.
            line->resize(n);
            QChar* units = line->data();
            for (int k = 0; k < n; ++k)
                units[k] = QLatin1Char(begin[k]);
        } else {
            *line = ascii ? QString::fromLatin1(begin, n) : QString::fromUtf8(begin, n);
        }
    }
    *pos = feed ? int(feed + 1 - bytes.constData()) : bytes.size();
    return true;
}

// Whether the line at `pos` is a label line (its first character not a blank is ':').
bool atLabelLine(const QByteArray& bytes, int pos)
{
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t'))
        ++pos;
    return pos < bytes.size() && bytes[pos] == ':';
}

// The block kept by InputItemStringList::operator delete (null: none).
std::atomic<void*> spareListItem{nullptr};

} // namespace

// A list of lines.

void* InputItemStringList::operator new(std::size_t size)
{
    // A derived item has a size of its own.
    if (size == sizeof(InputItemStringList)) {
        if (void* block = spareListItem.exchange(nullptr, std::memory_order_acquire))
            return block;
    }
    return ::operator new(size);
}

void InputItemStringList::operator delete(void* block, std::size_t size) noexcept
{
    void* none = nullptr;
    if (!block || size != sizeof(InputItemStringList) ||
        !spareListItem.compare_exchange_strong(none, block, std::memory_order_release))
        ::operator delete(block);
}

// Read through the caller's list: a non-const access to lines_ would copy the shared list.
InputItemStringList::InputItemStringList(const QList<kelvor::InputLine>& lines)
    : lines_(lines), source_(lines.isEmpty() ? QString() : lines.front().source_)
{
}

InputItemStringList::InputItemStringList(const QStringList& lines, const QString& source,
                                         uint32_t startLine)
    : source_(source)
{
    uint32_t n = startLine;
    for (const QString& text : lines)
        lines_.append(kelvor::InputLine(text, source, n++, false, false));
}

InputItemStringList::InputItemStringList(const std::vector<std::string>& lines,
                                         const QString& source, uint32_t startLine)
    : source_(source)
{
    uint32_t n = startLine;
    for (const std::string& text : lines)
        lines_.append(kelvor::InputLine(QString::fromStdString(text), source, n++, false, false));
}

void InputItemStringList::interactive(bool on)
{
    interactive_ = on ? 1 : 0;
}

QString InputItemStringList::source() const
{
    return source_;
}

bool InputItemStringList::isInteractive() const
{
    if (interactive_ >= 0)
        return interactive_ == 1;
    const int i = std::min(next_, int(lines_.size()) - 1);
    return i >= 0 && lines_[i].interactive_;
}

bool InputItemStringList::getLine(const kelvor::InputContext&, kelvor::InputLine* line)
{
    if (next_ >= lines_.size())
        return false;
    *line = lines_.at(next_);
    if (interactive_ >= 0)
        line->interactive_ = interactive_ == 1;
    line->newAllowed_ = line->newAllowed_ && newAllowed_;
    line->safeInterruptAllowed_ = line->safeInterruptAllowed_ && safeInterrupt_;
    if (undoMark_ && next_ == 0)
        line->undoStart_ = true;
    ++next_;
    return true;
}

// A data file.

QString InputItemFile::labelOf(const QString& line)
{
    int i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    if (i >= line.size() || line[i] != QLatin1Char(':'))
        return QString();
    const int start = ++i;
    while (i < line.size() && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t') &&
           line[i] != QLatin1Char(';') && line[i] != QLatin1Char('\r'))
        ++i;
    return line.mid(start, i - start);
}

// The lines of a data file's bytes (UTF-8, a byte-order mark dropped, "\r" before a line end
// dropped); a NUL byte is refused, named by its line.
static QStringList splitLines(QByteArray bytes, const char* what, const QString& path)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    InputItemFile::refuseNul(bytes, what, path);
    const bool ascii = isAscii(std::string_view(bytes.constData(), size_t(bytes.size())));
    QStringList lines;
    QString line;
    for (int pos = 0; nextLine(bytes, &pos, ascii, &line);)
        lines.append(line);
    return lines;
}

void InputItemFile::refuseNul(const QByteArray& bytes, const char* what, const QString& path)
{
    if (const auto* nul = static_cast<const char*>(
            std::memchr(bytes.constData(), '\0', size_t(bytes.size()))))
        throw Exception("{} \"{}\" holds a NUL byte in line {}.", what, path,
                        std::count(bytes.constData(), nul, '\n') + 1);
}

// The bytes of a data file, with the refusals of InputItemFile::readLines.
static QByteArray readBytes(const QString& path, const char* what)
{
    const QFileInfo info(path);
    const QString lower = QString::fromLatin1(what).toLower();
    shared::requireRegularFile(path, what);
    if (info.size() > InputItemFile::maxFileSize)
        throw Exception("{} \"{}\" is larger than {} MiB.", what, path,
                        InputItemFile::maxFileSize >> 20);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw Exception("Unable to open {} \"{}\".", lower, path);
    // Read in pieces with a poll between them, so that a slow file can be interrupted (a file
    // of one piece is read without one); the limit holds also for a file that grows while it
    // is read.
    kelvor::Poll poll;
    QByteArray bytes;
    constexpr qint64 piece = qint64(1) << 20;
    for (;;) {
        const QByteArray part = file.read(piece);
        if (part.isEmpty())
            break;
        if (bytes.size() + part.size() > InputItemFile::maxFileSize)
            throw Exception("{} \"{}\" is larger than {} MiB.", what, path,
                            InputItemFile::maxFileSize >> 20);
        bytes += part;
        if (file.atEnd())
            break;
        poll();
    }
    if (file.error() != QFileDevice::NoError)
        throw Exception("Unable to read {} \"{}\": {}.", lower, path, file.errorString());
    return bytes;
}

QStringList InputItemFile::readLines(const QString& path, const char* what)
{
    return splitLines(readBytes(path, what), what, path);
}

InputItemFile::InputItemFile(const QString& name, uint32_t startLine, const QString& label)
{
    path_ = QFileInfo(name).absoluteFilePath();
    // The file's bytes are kept as they are, and each line is made when it is handed out: one
    // string per line would hold tens of bytes for a line of two.
    text_ = readBytes(path_, "Data file");
    text_.squeeze();
    if (text_.startsWith("\xEF\xBB\xBF"))
        pos_ = 3;
    refuseNul(text_, "Data file", path_);
    ascii_ = isAscii(std::string_view(text_.constData() + pos_, size_t(text_.size() - pos_)));
    while (uint32_t(next_) < startLine && nextLine(text_, &pos_, ascii_, nullptr))
        ++next_;
    if (uint32_t(next_) < startLine)
        throw Exception("Data file \"{}\" has {} lines; it cannot be read from line {}.", path_,
                        next_, startLine + 1);
    if (!label.isEmpty()) {
        const QString wanted = label.startsWith(QLatin1Char(':')) ? label.mid(1) : label;
        bool found = false;
        QString line;
        for (int pos = pos_, i = next_; !wanted.isEmpty() && pos < text_.size(); ++i) {
            const bool candidate = atLabelLine(text_, pos);
            nextLine(text_, &pos, ascii_, candidate ? &line : nullptr);
            if (candidate && labelOf(line).compare(wanted, Qt::CaseInsensitive) == 0) {
                found = true;
                pos_ = pos;
                next_ = i + 1;
                break;
            }
        }
        if (!found)
            throw Exception("Label \"{}\" not found in data file \"{}\".", wanted, path_);
    }
}

bool InputItemFile::getLine(const kelvor::InputContext&, kelvor::InputLine* line)
{
    // The text handed out two lines ago: the command loop has let it go by now (its parser
    // keeps the last line), so the line is written into its storage.
    QString& text = texts_[turn_];
    turn_ ^= 1;
    while (nextLine(text_, &pos_, ascii_, &text)) {
        const int i = next_++;
        if (!labelOf(text).isEmpty())
            continue;
        *line = kelvor::InputLine(text, path_, uint32_t(i + 1), false, false);
        return true;
    }
    return false;
}

QString InputItemFile::directory() const
{
    return QFileInfo(path_).absolutePath();
}

QString InputItemFile::stateCommand(QStringList* files) const
{
    if (pos_ >= text_.size())
        return QString();
    if (files)
        files->append(path_);
    QString command = QStringLiteral("call ") + QString(Parse::convertToDelimited(IString(path_))) +
                      QStringLiteral(" line %1").arg(next_ + 1);
    if (echoSuppressed())
        command += QStringLiteral(" suppress");
    return command;
}

// An encrypted data file.

InputItemFileEncrypted::InputItemFileEncrypted(const QString& name, shared::TextEncrypt mode)
    : path_(QFileInfo(name).absoluteFilePath()), mode_(mode)
{
    const QString what = QStringLiteral("Data file \"%1\"").arg(path_);
    shared::TextEncrypt found = shared::TextEncrypt::None;
    const QString text = shared::decryptWithHeader(readBytes(path_, "Data file"), &found, what);
    if (found != mode)
        throw Exception("{} is not in the encryption mode it was called with.", what);
    lines_ = splitLines(text.toUtf8(), "Data file", path_);
}

bool InputItemFileEncrypted::getLine(const kelvor::InputContext&, kelvor::InputLine* line)
{
    while (next_ < lines_.size()) {
        const int i = next_++;
        if (!InputItemFile::labelOf(lines_[i]).isEmpty())
            continue;
        *line = kelvor::InputLine(lines_[i], path_, uint32_t(i + 1), false, false);
        return true;
    }
    return false;
}

QString InputItemFileEncrypted::directory() const
{
    return QFileInfo(path_).absolutePath();
}

// The keyboard.

const QString InputItemKeyboard::pausedPrompt = QStringLiteral("** PAUSED **>");

InputItemKeyboard::InputItemKeyboard(bool keepOnError, const QString& prompt) : prompt_(prompt)
{
    keepOnError_ = keepOnError;
}

bool InputItemKeyboard::getLine(const kelvor::InputContext& context, kelvor::InputLine* line)
{
    if (!input_)
        return false;
    kelvor::InputContext c = context;
    if (!prompt_.isEmpty())
        c.prompt_ = prompt_;
    *line = input_->getInput(c);
    line->interactive_ = true;
    if (line->source_.isEmpty())
        line->source_ = name();
    if (line->line_ == 0)
        line->line_ = ++count_;
    return true;
}

} // namespace kelvorxd
