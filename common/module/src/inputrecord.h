// InputRecord: the engine's record of the command lines it ran and the data files it read, in
// order. It is saved into every model save file ("InputRecord" block, always Text) and read back
// on restore, and the program watches it through its signals.
//
// Lines pass a masker before they are stored (the kernel installs one that hides secrets such
// as a mail password, keeping track of continued commands itself), so neither the record, its
// signals nor a save file hold them in clear.
//
// A record of a long run holds millions of lines: their texts go into one buffer (ASCII texts a
// byte a character), each line an entry of offset, length, source, number and flags in another,
// and the sources into a table of the distinct ones, so that a line costs no allocation of its
// own.
#pragma once

#include "shared/src/signal.h"

#include "base/src/istring.h"
#include "kernel/interface/iinputrecord.h"
#include "module/src/mappedbuffer.h"
#include "utility/src/inputline.h"

#include <QtCore/QHash>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

namespace kelvor {

class Archive2;

class InputRecord : public IInputRecord {
public:
    using Masker = std::function<QString(const QString& line)>;
    using MaskerReset = std::function<void()>;

    InputRecord();
    virtual ~InputRecord();
    InputRecord(const InputRecord&) = delete;
    InputRecord& operator=(const InputRecord&) = delete;

    // The record of the running engine; null while none exists.
    static InputRecord* global_;

    // Queries of the program.
    uint64_t getTotalInputLines() const override;
    // The texts of `count` lines from `first` (fewer at the end; none past it).
    QStringList getInputLines(uint64_t first, uint64_t count) const override;
    FileDataSet getInputFiles() const override;
    // The lines that belong in a data file made from record lines: every line in order, less
    // the lines that are blank, with trailing blanks removed.
    QStringList filterInputForDataFile(const QStringList& lines) const override;

    // Appends a line (masked); with `replaceLast` the line takes the place of the last one
    // (appended when the record is empty). Emits lineAdded, or inputLineModified.
    void addInput(const InputLine& line, bool replaceLast = false);
    // Appends a line that its reader has split and masked already (`masked`, the command
    // loop's parser's record of it). The masker's open command ends there: the next line it
    // masks starts a command. Emits lineAdded.
    void addMaskedInput(const InputLine& line, const QString& masked);
    // Records a file read under `role` ("table", "data", ...), with its current time and size.
    // A file already recorded under the same role keeps its place and takes the new time and
    // size. Emits fileAdded.
    void addFile(const QString& name, const QString& role);
    // The lines with their origins, in order (made when asked for, valid until the record
    // changes); the files in the order they were first read.
    const QList<InputLine>& lines() const;
    QList<FileData> files() const { return files_; }
    // Removes line `index` (nothing when out of range). Emits inputLineRemoved.
    void removeLine(uint64_t index);
    // Marks line `index` undone or not; undone lines stay in the record.
    void setUndone(uint64_t index, bool undone);
    // Commands in the record: a command starts at a line marked undoStart_ that is not undone,
    // and the lines after it up to the next start belong to it (continued lines, and lines run
    // on its behalf). Lines before the first start belong to no command and are never undone.
    // The index of the first line of the last `commands` commands; -1 when there are fewer.
    int64_t commandStart(uint64_t commands) const;
    // Marks every line from `first` to the end undone.
    void setUndoneFrom(uint64_t first);
    // Empties the record. Emits dataReset(0).
    void clear();

    void setMasker(Masker masker, MaskerReset reset = {})
    {
        masker_ = std::move(masker);
        maskerReset_ = std::move(reset);
    }

    // The block's labels and values, inside the open "InputRecord" object.
    void saveContents(Archive2& archive) const;

    // The "InputRecord" block: saved as one labelled object; restore reads the next label,
    // which must be "InputRecord", and the block, and only then replaces the record, so a
    // damaged block throws Exception and leaves the record as it was. Emits dataReset.
    void save(Archive2& archive) const;
    void restore(Archive2& archive);
    // Reads a record block without keeping it: the lines' texts and the files.
    static void readStored(Archive2& archive, FileDataSet* files, StringList* lines);

    // The signals (lineAdded, inputLineModified, inputLineRemoved, fileAdded, dataReset,
    // playbackActiveChanged) are the interface's.

private:
    // One stored line: where its text starts in texts_ and its length in characters (a byte
    // each when Ascii is set, else UTF-16 units), its source in sources_, its number and flags.
    struct Stored {
        uint64_t offset;
        uint32_t size;
        uint32_t source;
        uint32_t line;
        uint32_t flags;
    };

    uint64_t count() const { return entries_.size() / sizeof(Stored); }
    Stored& entry(uint64_t index) { return reinterpret_cast<Stored*>(entries_.data())[index]; }
    const Stored& entry(uint64_t index) const
    {
        return reinterpret_cast<const Stored*>(entries_.data())[index];
    }
    // The line as stored, and its text alone.
    InputLine lineAt(uint64_t index) const;
    QString textAt(uint64_t index) const;
    // Appends `text` to the texts and fills `to` with its place.
    void storeText(const QString& text, Stored& to);
    // The number of a line's source among sources_ (added when new); findSource compares texts.
    uint32_t sourceIndex(const QString& source);
    uint32_t findSource(const QString& source);
    void append(const InputLine& line, const QString& text);
    // The list lines() made goes with the first change after it.
    void changed()
    {
        if (linesValid_) {
            lines_.clear();
            linesValid_ = false;
        }
    }

    MappedBuffer texts_;
    MappedBuffer entries_;
    QStringList sources_;
    QHash<QString, uint32_t> sourceIndex_;
    uint32_t lastSource_ = 0;
    mutable QList<InputLine> lines_;
    mutable bool linesValid_ = true;
    QList<FileData> files_;
    Masker masker_;
    MaskerReset maskerReset_;
};

} // namespace kelvor
