// The data files of the user-defined data lists (docs/udata-files.md).
#include "plugshape/include/udtypelist.h"

#include "base/src/baseexception.h"
#include "shared/src/file.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>

#include <cmath>

namespace kelvorxd::udfile {

namespace {

// read() looks for this number to tell the two forms apart. It is stored low byte first, so a
// binary file begins with the bytes 44 44 55 4B.
constexpr quint32 binaryMagic = 0x4B554444u; // "KUDD"
// Both forms carry this version, and both readers accept 1 up to this value. Raising it lets older
// files through the check, but the readers have no branch per version, so a changed layout needs
// one.
constexpr quint32 formatVersion = 1;

// The code stands in the header of binary files, so a number once given must stay. Whatever is
// neither "scalar" nor "vector" gets 3; a further kind needs its own branch, or readBinary() could
// not tell it from that group.
quint32 kindCode(const char* kind)
{
    const QByteArray k(kind);
    if (k == "scalar")
        return 1;
    if (k == "vector")
        return 2;
    return 3;
}

// The file name leads each message, so callers pass only what went wrong. Because it never
// returns, the readers can go on after a check without a return of their own.
[[noreturn]] void fail(const QString& file, const QString& what)
{
    throw Exception(IString("File %1: %2"), IString(file), IString(what));
}

// A name in a text file: percent-encoded, so that it holds no blank; "-" for none.
QString encodeName(const QString& name)
{
    // The "-" in the last argument forces that character to be encoded as well, though it is
    // normally left alone: "my-slot" becomes "my%2Dslot" and "a%b c" becomes "a%25b%20c". The
    // result is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), "-"));
}

QString decodeName(const QString& word) { return QUrl::fromPercentEncoding(word.toLatin1()); }

// Seventeen significant digits bring back the same double on reading; 0.1 is written as
// 0.10000000000000001.
QString number(double v) { return QString::number(v, 'g', 17); }

// Writes a comment line, the header and one line per record. The order of the words is the one
// readText() takes apart by position, so the two must change together.
void writeText(QFile& f, const char* kind, int components, const std::vector<Record>& records)
{
    QTextStream out(&f);
    out << "; user-defined " << kind << " data\n";
    // Six words: two scalars in three dimensions give "format 1 scalar 3 1 2". readText() refuses
    // a header with any other number of words.
    out << "format " << formatVersion << " " << kind << " " << KELVOR_DIM << " " << components
        << " " << records.size() << "\n";
    for (const Record& r : records) {
        for (unsigned i = 0; i < KELVOR_DIM; ++i)
            out << number(r.position_[i]) << " ";
        for (int i = 0; i < components; ++i)
            out << number(r.value_[size_t(i)]) << " ";
        // The count comes before the slot and group pairs, so the reader knows how many words the
        // line must have.
        out << r.groups_.size();
        for (const auto& [slot, group] : r.groups_)
            out << " " << encodeName(slot) << " " << encodeName(group);
        out << "\n";
    }
    // The stream buffers its text. Without the flush the status below could still be Ok although
    // the last part had not reached the file.
    out.flush();
    if (out.status() != QTextStream::Ok)
        throw Exception(IString("File %1 could not be written."), IString(f.fileName()));
}

void writeBinary(QFile& f, const char* kind, int components, const std::vector<Record>& records)
{
    QDataStream out(&f);
    // The version is pinned because it governs how QDataStream lays out its types; with the
    // default, files could differ between Qt releases. These three settings must match those in
    // readBinary().
    out.setVersion(QDataStream::Qt_5_15);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    // The header takes 28 bytes: five 32-bit numbers and the 64-bit record count.
    out << binaryMagic << formatVersion << kindCode(kind) << quint32(KELVOR_DIM)
        << quint32(components) << quint64(records.size());
    for (const Record& r : records) {
        for (unsigned i = 0; i < KELVOR_DIM; ++i)
            out << r.position_[i];
        for (int i = 0; i < components; ++i)
            out << r.value_[size_t(i)];
        // The strings that follow carry their own length in the stream, so names need no encoding
        // here, unlike in the text form.
        out << quint32(r.groups_.size());
        for (const auto& [slot, group] : r.groups_)
            out << slot << group;
    }
    if (out.status() != QDataStream::Ok)
        throw Exception(IString("File %1 could not be written."), IString(f.fileName()));
}

bool finite(double v) { return std::isfinite(v); }

// Checks the header, then each line, and last the number of records. The records are handed over
// only when the whole file has passed, so a caller never gets part of a file.
std::vector<Record> readText(const QString& file, QFile& f, const char* kind, int components)
{
    QTextStream in(&f);
    std::vector<Record> records;
    int line = 0;
    quint64 expected = 0;
    bool header = false;
    // The line number is captured by reference, so a message names the line being read at that
    // moment, counted from 1 with comments and blank lines included.
    const auto bad = [&](const QString& what) {
        fail(file, QStringLiteral("line %1: %2").arg(line).arg(what));
    };
    while (!in.atEnd()) {
        // A longer line than any data file holds is refused before it fills the memory.
        const QString text = in.readLine(qint64(shared::maxTextLine) + 2);
        ++line;
        // readLine() may return up to two characters more than the limit, so a line that is too
        // long shows by its size without being read whole.
        if (uint64_t(text.size()) > shared::maxTextLine)
            bad(QStringLiteral("the line is longer than %1 characters.").arg(shared::maxTextLine));
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        // Several blanks in a row count as one separator. Tabs inside a line do not separate
        // words.
        const QStringList w = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!header) {
            bool ok = true;
            if (w.size() != 6 || w[0] != QLatin1String("format"))
                fail(file, QStringLiteral("this is not a user-defined %1 file.").arg(kind));
            const uint version = w[1].toUInt(&ok);
            if (!ok || version == 0 || version > formatVersion)
                bad(QStringLiteral("format %1 is not known.").arg(w[1]));
            if (w[2] != QLatin1String(kind))
                fail(file, QStringLiteral("this is not a user-defined %1 file.").arg(kind));
            // A dimension that is not a number clears ok. A component count that is not a number
            // reads as 0, which matches no kind that has components.
            if (w[3].toInt(&ok) != KELVOR_DIM || !ok || w[4].toInt() != components)
                bad(QStringLiteral("the data are of another dimension."));
            // Only compared at the end. It is not used to reserve memory, as nothing has confirmed
            // it yet.
            expected = w[5].toULongLong(&ok);
            if (!ok)
                bad(QStringLiteral("the number of objects is not valid."));
            header = true;
            continue;
        }
        // The numbers plus the word with the group count: for a scalar in three dimensions 3 + 1 +
        // 1 = 5, so the count is w[4] and the first slot name w[5].
        const int fixed = KELVOR_DIM + components + 1;
        if (w.size() < fixed)
            bad(QStringLiteral("too few values."));
        Record r;
        bool ok = true;
        for (int i = 0; i < KELVOR_DIM + components; ++i) {
            const double v = w[i].toDouble(&ok);
            if (!ok || !finite(v))
                bad(QStringLiteral("\"%1\" is not a valid number.").arg(w[i]));
            if (i < KELVOR_DIM)
                r.position_[unsigned(i)] = v;
            else
                r.value_[size_t(i - KELVOR_DIM)] = v;
        }
        const uint groups = w[fixed - 1].toUInt(&ok);
        // The number of words must match exactly. "1 2 3 4 1 s" announces one group but has 6
        // words where 5 + 2 are needed.
        if (!ok || w.size() != fixed + 2 * int(groups))
            bad(QStringLiteral("the group memberships are not valid."));
        for (uint g = 0; g < groups; ++g) {
            const QString slot = decodeName(w[fixed + 2 * int(g)]);
            const QString group = decodeName(w[fixed + 2 * int(g) + 1]);
            if (slot.isEmpty() || group.isEmpty())
                bad(QStringLiteral("a group membership has no name."));
            r.groups_.emplace_back(slot, group);
        }
        records.push_back(std::move(r));
    }
    if (in.status() != QTextStream::Ok)
        fail(file, QStringLiteral("it could not be read."));
    // Reached without a header when the file is empty or holds only comments and blank lines.
    if (!header)
        fail(file, QStringLiteral("this is not a user-defined %1 file.").arg(kind));
    // Finds a file cut off between two lines, where each remaining line is valid by itself.
    if (records.size() != expected)
        fail(file, QStringLiteral("it holds %1 objects, not %2.").arg(records.size()).arg(expected));
    return records;
}

std::vector<Record> readBinary(const QString& file, QFile& f, const char* kind, int components)
{
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_5_15);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint32 magic = 0, version = 0, k = 0, dim = 0, comps = 0;
    quint64 count = 0;
    in >> magic >> version >> k >> dim >> comps >> count;
    // The kind is tested with the magic number and before the version, so a file of another kind
    // is reported as such.
    if (in.status() != QDataStream::Ok || magic != binaryMagic || k != kindCode(kind))
        fail(file, QStringLiteral("this is not a user-defined %1 file.").arg(kind));
    if (version == 0 || version > formatVersion)
        fail(file, QStringLiteral("format %1 is not known.").arg(version));
    if (dim != KELVOR_DIM || comps != quint32(components))
        fail(file, QStringLiteral("the data are of another dimension."));
    // Each object takes at least its numbers and its group count.
    const quint64 least = quint64(KELVOR_DIM + components) * 8 + 4;
    // The count comes from the file and decides how much is reserved below. A scalar in three
    // dimensions takes at least 4 * 8 + 4 = 36 bytes, so a file of 100 bytes can announce two
    // records at most. The header is part of the size, so this is an upper bound only; a shorter
    // file is found while reading.
    if (count > quint64(f.size()) / least)
        fail(file, QStringLiteral("it is cut short or damaged."));
    std::vector<Record> records;
    records.reserve(size_t(count));
    for (quint64 n = 0; n < count; ++n) {
        Record r;
        for (unsigned i = 0; i < KELVOR_DIM; ++i)
            in >> r.position_[i];
        for (int i = 0; i < components; ++i)
            in >> r.value_[size_t(i)];
        quint32 groups = 0;
        in >> groups;
        // The stream status is tested before the count is used, and the limit keeps a damaged
        // count from driving the loop below.
        if (in.status() != QDataStream::Ok || groups > kelvor::IThing::maxGroupSlot_)
            fail(file, QStringLiteral("it is cut short or damaged."));
        for (quint32 g = 0; g < groups; ++g) {
            QString slot, group;
            in >> slot >> group;
            if (in.status() != QDataStream::Ok || slot.isEmpty() || group.isEmpty())
                fail(file, QStringLiteral("it is cut short or damaged."));
            r.groups_.emplace_back(slot, group);
        }
        // Doubles are read as raw bits, so a NaN or an infinity arrives without any stream error
        // and must be looked for.
        bool ok = true;
        for (unsigned i = 0; i < KELVOR_DIM; ++i)
            ok = ok && finite(r.position_[i]);
        for (int i = 0; i < components; ++i)
            ok = ok && finite(r.value_[size_t(i)]);
        if (!ok)
            fail(file, QStringLiteral("it holds a value that is not a finite number."));
        records.push_back(std::move(r));
    }
    if (!in.atEnd())
        fail(file, QStringLiteral("it holds more than its objects."));
    return records;
}

} // namespace

// Opening truncates the file, so the old contents are gone before the first record is written.
// Errors show at three points: on opening, in the stream status and after closing.
void write(const QString& file, bool binary, const char* kind, int components,
           const std::vector<Record>& records)
{
    shared::requireRegularFile(file);
    QFile f(file);
    // Text mode translates line ends to those of the platform. The binary form must go without it,
    // as a data byte equal to a newline would be changed too.
    if (!f.open(binary ? QIODevice::WriteOnly | QIODevice::Truncate
                       : QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Exception(IString("File %1 could not be opened for writing."), IString(file));
    if (binary)
        writeBinary(f, kind, components, records);
    else
        writeText(f, kind, components, records);
    // Closing writes out what QFile still holds, so the error is read after it and not before.
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw Exception(IString("File %1 could not be written."), IString(file));
}

std::vector<Record> read(const QString& file, const char* kind, int components)
{
    shared::requireRegularFile(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(IString("File %1 could not be opened."), IString(file));
    // A binary file starts with its magic number; anything else is read as text.
    const QByteArray head = f.peek(4);
    // Stays 0 for a file of fewer than four bytes, which then goes to the text reader. The bytes
    // were only peeked at, so readBinary() reads the magic number again from the start.
    quint32 magic = 0;
    if (head.size() == 4) {
        QDataStream d(head);
        d.setByteOrder(QDataStream::LittleEndian);
        d >> magic;
    }
    if (magic == binaryMagic)
        return readBinary(file, f, kind, components);
    // Opening again puts the position at the start and adds the text mode, which turns CR LF line
    // ends into single newlines.
    f.close();
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(IString("File %1 could not be opened."), IString(file));
    return readText(file, f, kind, components);
}

} // namespace kelvorxd::udfile
