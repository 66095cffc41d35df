// The input record: lines and files in order, their signals, and the "InputRecord" block.
#include "module/src/inputrecord.h"

#include "base/src/baseexception.h"
#include "base/src/asciitext.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <QtCore/QFileInfo>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace kelvor {

// Stores input lines compactly, hands them back as texts or InputLine objects, and turns them into
// parallel columns for saving and back. New lines pass the masker in addInput or arrive masked in
// addMaskedInput; append then places source, text and entry before a signal goes out. Reading runs
// from entry through textAt to lineAt, and lines() keeps a list that changed() must drop after an
// edit of the entries. Restoring fills Columns first, checks them, builds a second record from
// them and swaps its buffers in.
InputRecord* InputRecord::global_ = nullptr;

namespace {

// The flags of a line as one word in the block.
enum LineFlag : uint32_t {
    // These values are written to the saved "Flags" column, so renumbering them would change the
    // meaning of blocks already saved.
    UndoStart = 1,
    Interactive = 2,
    NewAllowed = 4,
    SafeInterruptAllowed = 8,
    Undone = 16,
    // Stored only: the text is ASCII, a byte a character.
    Ascii = 32,
};

// The mask that strips Ascii on saving: an ASCII line with UndoStart and NewAllowed is held as 1 +
// 4 + 32 = 37 and saved as 5.
constexpr uint32_t lineFlags = UndoStart | Interactive | NewAllowed | SafeInterruptAllowed | Undone;

uint32_t flagsOf(const InputLine& line)
{
    uint32_t flags = 0;
    flags |= line.undoStart_ ? uint32_t(UndoStart) : 0u;
    flags |= line.interactive_ ? uint32_t(Interactive) : 0u;
    flags |= line.newAllowed_ ? uint32_t(NewAllowed) : 0u;
    flags |= line.safeInterruptAllowed_ ? uint32_t(SafeInterruptAllowed) : 0u;
    flags |= line.undone_ ? uint32_t(Undone) : 0u;
    return flags;
}

// Overwrites all five flags, set or not. The Ascii bit has no field in InputLine and is ignored
// here; storeText works it out again from the text.
void setFlags(InputLine& line, uint32_t flags)
{
    line.undoStart_ = flags & UndoStart;
    line.interactive_ = flags & Interactive;
    line.newAllowed_ = flags & NewAllowed;
    line.safeInterruptAllowed_ = flags & SafeInterruptAllowed;
    line.undone_ = flags & Undone;
}

// The block as parallel columns: what restore reads before it replaces the record, so a
// damaged block leaves the record as it was.
struct Columns {
    QStringList texts, sources;
    std::vector<uint32_t> numbers, flags;
    QStringList fileNames, fileTimes, fileRoles;
    std::vector<int64_t> fileSizes;
    std::vector<uint32_t> fileOrders;

    // Labels may come in any order. A label that never comes leaves its column empty, which
    // check() notices as soon as a sibling column has values. False means the label is none of
    // these.
    bool take(Archive2& a, uint64_t label)
    {
        switch (label) {
        case Label("Lines").encode_: return a.restore(texts);
        case Label("Sources").encode_: return a.restore(sources);
        case Label("Numbers").encode_: return a.restore(numbers);
        case Label("Flags").encode_: return a.restore(flags);
        case Label("FileNames").encode_: return a.restore(fileNames);
        case Label("FileTimes").encode_: return a.restore(fileTimes);
        case Label("FileSizes").encode_: return a.restore(fileSizes);
        case Label("FileRoles").encode_: return a.restore(fileRoles);
        case Label("FileOrders").encode_: return a.restore(fileOrders);
        default: return false;
        }
    }

    // Must run before files() or restore() use the columns, since both index the vectors by the
    // length of another column. Three texts with two flags throw here instead of reading past the
    // end.
    void check() const
    {
        const auto n = size_t(texts.size());
        if (size_t(sources.size()) != n || numbers.size() != n || flags.size() != n)
            throw Exception("Corrupt input record: the line columns differ in length.");
        const auto f = size_t(fileNames.size());
        if (size_t(fileTimes.size()) != f || fileSizes.size() != f ||
            size_t(fileRoles.size()) != f || fileOrders.size() != f)
            throw Exception("Corrupt input record: the file columns differ in length.");
    }

    QList<IInputRecord::FileData> files() const
    {
        QList<IInputRecord::FileData> out;
        for (int i = 0; i < fileNames.size(); ++i) {
            IInputRecord::FileData f;
            f.name_ = fileNames[i];
            // An empty time text parses to an invalid QDateTime, which is how saveContents writes
            // a file without a time, so that state survives the round trip.
            f.time_ = QDateTime::fromString(fileTimes[i], Qt::ISODateWithMs);
            f.size_ = fileSizes[size_t(i)];
            f.role_ = fileRoles[i];
            f.order_ = fileOrders[size_t(i)];
            out.append(f);
        }
        return out;
    }
};

Columns readBlock(Archive2& archive)
{
    const uint64_t label = archive.restoreLabel();
    if (label != Label("InputRecord").encode_)
        throw Exception("Error reading the input record block.");
    Columns c;
    archive.restoreObjFunc([&c](Archive2& a, uint64_t l) { return c.take(a, l); });
    c.check();
    return c;
}

} // namespace

InputRecord::InputRecord() = default;

InputRecord::~InputRecord()
{
    // restore() builds a temporary record, and its end must not unset the pointer to the running
    // one.
    if (global_ == this)
        global_ = nullptr;
}

uint64_t InputRecord::getTotalInputLines() const
{
    return count();
}

QStringList InputRecord::getInputLines(uint64_t first, uint64_t count) const
{
    QStringList out;
    const uint64_t total = this->count();
    if (first >= total)
        return out;
    // Compared by subtraction because first + count could wrap around. With 10 lines and first 7,
    // a count of 5 exceeds the 3 left and ends at 10, while a count of 2 ends at 9.
    const uint64_t end = count > total - first ? total : first + count;
    out.reserve(int(end - first));
    for (uint64_t i = first; i < end; ++i)
        out.append(textAt(i));
    return out;
}

// Returns a reference to the cached list, so a caller that goes on to change the record must copy
// it first. An empty new record counts as valid because its empty list is already right.
const QList<InputLine>& InputRecord::lines() const
{
    if (!linesValid_) {
        lines_.clear();
        const uint64_t n = count();
        lines_.reserve(int(n));
        for (uint64_t i = 0; i < n; ++i)
            lines_.append(lineAt(i));
        linesValid_ = true;
    }
    return lines_;
}

QString InputRecord::textAt(uint64_t index) const
{
    const Stored& e = entry(index);
    // An empty text may have no place in the buffer, which may not be mapped yet.
    const char* text = e.size ? texts_.data() + e.offset : "";
    if (e.flags & Ascii)
        return QString::fromLatin1(text, int(e.size));
    return QString(reinterpret_cast<const QChar*>(text), int(e.size));
}

InputLine InputRecord::lineAt(uint64_t index) const
{
    const Stored& e = entry(index);
    InputLine line(textAt(index), sources_[int(e.source)], e.line, false, false);
    setFlags(line, e.flags);
    return line;
}

void InputRecord::storeText(const QString& text, Stored& to)
{
    const auto size = size_t(text.size());
    to.size = uint32_t(size);
    // Narrowed and tested in one pass; a text that is not ASCII gives back the bytes.
    const size_t start = texts_.size();
    // Room for one byte a character is taken first, as narrowAscii writes while it tests. On
    // failure the buffer is cut back to start before the wider copy is appended.
    char* narrow = texts_.append(size);
    if (narrowAscii(text, narrow)) {
        to.offset = uint64_t(narrow - texts_.data());
        to.flags |= Ascii;
    } else {
        texts_.truncate(start);
        // The alignment is needed because textAt reads these bytes as QChar. The offset is
        // therefore taken from the returned pointer and not from start, since padding may come
        // between.
        char* out = texts_.append(size * sizeof(char16_t), alignof(char16_t));
        std::memcpy(out, text.constData(), size * sizeof(char16_t));
        to.offset = uint64_t(out - texts_.data());
    }
}

// Inlined where lines are appended: most lines are the last one's source.
[[gnu::always_inline]] inline uint32_t InputRecord::sourceIndex(const QString& source)
{
    // The bound fails while the table is empty, at the start and after clear(). Strings sharing
    // one buffer have equal data pointers, so pointer and size settle the match without comparing
    // characters.
    if (lastSource_ < uint32_t(sources_.size())) {
        const QString& last = sources_[int(lastSource_)];
        if (last.constData() == source.constData() && last.size() == source.size())
            return lastSource_;
    }
    return findSource(source);
}

uint32_t InputRecord::findSource(const QString& source)
{
    // An equal text in a different buffer gets past the pointer test in sourceIndex, so the last
    // source is compared by content before the hash is asked.
    if (lastSource_ < uint32_t(sources_.size()) && sources_[int(lastSource_)] == source)
        return lastSource_;
    auto found = sourceIndex_.find(source);
    if (found == sourceIndex_.end()) {
        found = sourceIndex_.insert(source, uint32_t(sources_.size()));
        sources_.append(source);
    }
    lastSource_ = found.value();
    return lastSource_;
}

// Shared by the adding methods and restore(). It neither masks nor emits: `text` must be masked
// already, and line.text_ is not read.
void InputRecord::append(const InputLine& line, const QString& text)
{
    if (count() >= std::numeric_limits<uint32_t>::max() ||
        size_t(text.size()) > std::numeric_limits<uint32_t>::max() / 2)
        throw std::bad_alloc();
    Stored stored{0, 0, sourceIndex(line.source_), line.line_, flagsOf(line)};
    const size_t texts = texts_.size();
    storeText(text, stored);
    try {
        std::memcpy(entries_.append(sizeof(Stored), alignof(Stored)), &stored, sizeof(Stored));
    } catch (...) {
        // Without its entry the text would be unreachable, so the buffer returns to its former
        // length. A source added on the way stays in the table.
        texts_.truncate(texts);
        throw;
    }
    changed();
}

IInputRecord::FileDataSet InputRecord::getInputFiles() const
{
    FileDataSet set;
    for (const FileData& f : files_)
        set.insert(f);
    return set;
}

QStringList InputRecord::filterInputForDataFile(const QStringList& lines) const
{
    QStringList out;
    for (const QString& line : lines) {
        int end = line.size();
        // Leading blanks stay: "  1 2  " becomes "  1 2", and a line of blanks shrinks to length 0
        // and is dropped.
        while (end > 0 && line[end - 1].isSpace())
            --end;
        if (end > 0)
            out.append(line.left(end));
    }
    return out;
}

void InputRecord::addInput(const InputLine& line, bool replaceLast)
{
    // Masking comes before both branches, so the stored text and the text the signals carry are
    // the same masked one.
    const QString text = masker_ ? masker_(line.text_) : line.text_;
    if (replaceLast && count() > 0) {
        // The new text goes after the others; the old one stays unused in the buffer.
        Stored stored{0, 0, sourceIndex(line.source_), line.line_, flagsOf(line)};
        storeText(text, stored);
        entry(count() - 1) = stored;
        changed();
        inputLineModified(int64_t(count() - 1), text);
        return;
    }
    append(line, text);
    lineAdded(text);
}

void InputRecord::addMaskedInput(const InputLine& line, const QString& masked)
{
    // The masker does not see this line, so a command it still holds open would otherwise swallow
    // the next line it masks.
    if (maskerReset_)
        maskerReset_();
    append(line, masked);
    lineAdded(masked);
}

void InputRecord::addFile(const QString& name, const QString& role)
{
    const QFileInfo info(name);
    FileData f;
    // The absolute path lets different relative spellings of an existing file match one entry. A
    // file that does not exist keeps the name as given, with no time and size 0.
    f.name_ = info.exists() ? info.absoluteFilePath() : name;
    f.time_ = info.exists() ? info.lastModified().toUTC() : QDateTime();
    f.size_ = info.exists() ? info.size() : 0;
    f.role_ = role;
    for (FileData& known : files_) {
        if (known.name_ == f.name_ && known.role_ == role) {
            known.time_ = f.time_;
            known.size_ = f.size_;
            fileAdded(known);
            return;
        }
    }
    // The order is the position in the list, from 0. The loop above returns for known files, so
    // they keep the number they first got.
    f.order_ = uint32_t(files_.size());
    files_.append(f);
    fileAdded(f);
}

void InputRecord::removeLine(uint64_t index)
{
    const uint64_t n = count();
    if (index >= n)
        return;
    // The text stays unused in the buffer.
    Stored* entries = &entry(0);
    // The ranges overlap, hence memmove. Removing index 1 of 5 moves three entries down and cuts
    // the buffer to four; removing the last one moves nothing.
    std::memmove(entries + index, entries + index + 1, size_t(n - index - 1) * sizeof(Stored));
    entries_.truncate(size_t(n - 1) * sizeof(Stored));
    changed();
    inputLineRemoved(int64_t(index));
}

void InputRecord::setUndone(uint64_t index, bool undone)
{
    if (index >= count())
        return;
    uint32_t& flags = entry(index).flags;
    flags = undone ? flags | Undone : flags & ~uint32_t(Undone);
    changed();
}

// Walks back from the end, counting live starts. With starts at 0, 2 and 5, of which 5 is undone,
// one command gives 2, two give 0 and three give -1. Zero commands give the line count, from which
// setUndoneFrom marks nothing.
int64_t InputRecord::commandStart(uint64_t commands) const
{
    const uint64_t n = count();
    if (commands == 0)
        return int64_t(n);
    uint64_t found = 0;
    for (int64_t i = int64_t(n) - 1; i >= 0; --i) {
        const uint32_t flags = entry(uint64_t(i)).flags;
        if ((flags & UndoStart) && !(flags & Undone) && ++found == commands)
            return i;
    }
    return -1;
}

void InputRecord::setUndoneFrom(uint64_t first)
{
    for (uint64_t i = first; i < count(); ++i)
        entry(i).flags |= Undone;
    changed();
}

void InputRecord::clear()
{
    texts_.clear();
    entries_.clear();
    sources_.clear();
    sourceIndex_.clear();
    lastSource_ = 0;
    lines_.clear();
    // The empty list matches the empty record, so it is valid and need not be rebuilt. The masker
    // stays installed.
    linesValid_ = true;
    files_.clear();
    dataReset(0);
}

void InputRecord::save(Archive2& archive) const
{
    archive.saveObjFunc(
        "InputRecord", [this](Archive2& a) { saveContents(a); }, typeid(InputRecord));
}

void InputRecord::saveContents(Archive2& a) const
{
    QStringList texts, sources;
    std::vector<uint32_t> numbers, flags;
    const uint64_t n = count();
    texts.reserve(int(n));
    sources.reserve(int(n));
    numbers.reserve(size_t(n));
    flags.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) {
        const Stored& e = entry(i);
        texts.append(textAt(i));
        // Sources are written out as text for each line, not as table numbers, so the block does
        // not depend on the table's order and restore() can build its own.
        sources.append(sources_[int(e.source)]);
        numbers.push_back(e.line);
        flags.push_back(e.flags & lineFlags);
    }
    QStringList names, times, roles;
    std::vector<int64_t> sizes;
    std::vector<uint32_t> orders;
    for (const FileData& f : files_) {
        names.append(f.name_);
        times.append(f.time_.isValid() ? f.time_.toUTC().toString(Qt::ISODateWithMs) : QString());
        sizes.push_back(f.size_);
        roles.append(f.role_);
        orders.push_back(f.order_);
    }
    a.save("Lines", texts);
    a.save("Sources", sources);
    a.save("Numbers", numbers);
    a.save("Flags", flags);
    a.save("FileNames", names);
    a.save("FileTimes", times);
    a.save("FileSizes", sizes);
    a.save("FileRoles", roles);
    a.save("FileOrders", orders);
}

void InputRecord::restore(Archive2& archive)
{
    const Columns c = readBlock(archive);
    // Stored aside first, so that running out of memory leaves the record as it was.
    InputRecord read;
    for (int i = 0; i < c.texts.size(); ++i) {
        InputLine line(QString(), c.sources[i], c.numbers[size_t(i)], false, false);
        setFlags(line, c.flags[size_t(i)]);
        read.append(line, c.texts[i]);
    }
    texts_.swap(read.texts_);
    entries_.swap(read.entries_);
    std::swap(sources_, read.sources_);
    std::swap(sourceIndex_, read.sourceIndex_);
    // The number refers to the table just swapped in and has to travel with it.
    lastSource_ = read.lastSource_;
    changed();
    files_ = c.files();
    dataReset(int64_t(count()));
}

void InputRecord::readStored(Archive2& archive, FileDataSet* files, StringList* lines)
{
    // The block is read and checked before either output is cleared, so a throw leaves both as
    // they were. Either pointer may be null when that part is not wanted.
    const Columns c = readBlock(archive);
    if (lines) {
        lines->clear();
        for (const QString& t : c.texts)
            lines->push_back(IString(t));
    }
    if (files) {
        files->clear();
        for (const FileData& f : c.files())
            files->insert(f);
    }
}

} // namespace kelvor
