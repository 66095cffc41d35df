// The input record: lines and files in order, their signals, and the "InputRecord" block.
#include "module/src/inputrecord.h"

#include "base/src/baseexception.h"
#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <QtCore/QFileInfo>

#include <vector>

namespace kelvor {

InputRecord* InputRecord::global_ = nullptr;

namespace {

// The flags of a line as one word in the block.
enum LineFlag : uint32_t {
    UndoStart = 1,
    Interactive = 2,
    NewAllowed = 4,
    SafeInterruptAllowed = 8,
    Undone = 16,
};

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

    QList<InputLine> lines() const
    {
        QList<InputLine> out;
        for (int i = 0; i < texts.size(); ++i) {
            InputLine line(texts[i], sources[i], numbers[size_t(i)], false, false);
            setFlags(line, flags[size_t(i)]);
            out.append(line);
        }
        return out;
    }

    QList<IInputRecord::FileData> files() const
    {
        QList<IInputRecord::FileData> out;
        for (int i = 0; i < fileNames.size(); ++i) {
            IInputRecord::FileData f;
            f.name_ = fileNames[i];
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
    if (global_ == this)
        global_ = nullptr;
}

uint64_t InputRecord::getTotalInputLines() const
{
    return uint64_t(lines_.size());
}

QStringList InputRecord::getInputLines(uint64_t first, uint64_t count) const
{
    QStringList out;
    const uint64_t total = uint64_t(lines_.size());
    if (first >= total)
        return out;
    const uint64_t end = count > total - first ? total : first + count;
    for (uint64_t i = first; i < end; ++i)
        out.append(lines_[int(i)].text_);
    return out;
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
        while (end > 0 && line[end - 1].isSpace())
            --end;
        if (end > 0)
            out.append(line.left(end));
    }
    return out;
}

void InputRecord::addInput(const InputLine& line, bool replaceLast)
{
    InputLine stored = line;
    if (masker_)
        stored.text_ = masker_(line.text_);
    if (replaceLast && !lines_.isEmpty()) {
        lines_.last() = stored;
        inputLineModified(int64_t(lines_.size() - 1), stored.text_);
        return;
    }
    lines_.append(stored);
    lineAdded(stored.text_);
}

void InputRecord::addMaskedInput(const InputLine& line, const QString& masked)
{
    if (maskerReset_)
        maskerReset_();
    InputLine stored = line;
    stored.text_ = masked;
    lines_.append(stored);
    lineAdded(stored.text_);
}

void InputRecord::addFile(const QString& name, const QString& role)
{
    const QFileInfo info(name);
    FileData f;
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
    f.order_ = uint32_t(files_.size());
    files_.append(f);
    fileAdded(f);
}

void InputRecord::removeLine(uint64_t index)
{
    if (index >= uint64_t(lines_.size()))
        return;
    lines_.removeAt(int(index));
    inputLineRemoved(int64_t(index));
}

void InputRecord::setUndone(uint64_t index, bool undone)
{
    if (index < uint64_t(lines_.size()))
        lines_[int(index)].undone_ = undone;
}

int64_t InputRecord::commandStart(uint64_t commands) const
{
    if (commands == 0)
        return int64_t(lines_.size());
    uint64_t found = 0;
    for (int64_t i = int64_t(lines_.size()) - 1; i >= 0; --i) {
        const InputLine& line = lines_[int(i)];
        if (line.undoStart_ && !line.undone_ && ++found == commands)
            return i;
    }
    return -1;
}

void InputRecord::setUndoneFrom(uint64_t first)
{
    for (uint64_t i = first; i < uint64_t(lines_.size()); ++i)
        lines_[int(i)].undone_ = true;
}

void InputRecord::clear()
{
    lines_.clear();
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
    for (const InputLine& line : lines_) {
        texts.append(line.text_);
        sources.append(line.source_);
        numbers.push_back(line.line_);
        flags.push_back(flagsOf(line));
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
    lines_ = c.lines();
    files_ = c.files();
    dataReset(int64_t(lines_.size()));
}

void InputRecord::readStored(Archive2& archive, FileDataSet* files, StringList* lines)
{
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
