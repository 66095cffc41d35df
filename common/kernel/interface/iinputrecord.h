// IInputRecord: the engine's record of the input it ran and the files it read, as the program
// reads it: the lines, the files, what belongs in a data file made from lines, and a signal for
// each change.
#pragma once

#include "shared/src/signal.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace kelvor {

class IInputRecord {
public:
    // One file the input read: its name, time and size when read, its role ("table", a data
    // file, ...) and its place in the order of reading.
    struct FileData {
        QString name_;
        QDateTime time_;
        int64_t size_ = 0;
        QString role_;
        uint32_t order_ = 0;

        bool operator==(const FileData& other) const
        {
            return name_ == other.name_ && time_ == other.time_ && size_ == other.size_ &&
                   role_ == other.role_ && order_ == other.order_;
        }
    };
    using FileDataSet = QSet<FileData>;

    virtual uint64_t getTotalInputLines() const = 0;
    // The texts of `count` lines from `first` (fewer at the end; none past it).
    virtual QStringList getInputLines(uint64_t first, uint64_t count) const = 0;
    virtual FileDataSet getInputFiles() const = 0;
    // The lines that belong in a data file made from record lines.
    virtual QStringList filterInputForDataFile(const QStringList& lines) const = 0;

    // A line was added (its text); a line was replaced (index, new text); a line was removed
    // (index); a file was recorded; the record was emptied or replaced (its new line count);
    // playback of recorded input started, went on or stopped (on, percent played).
    shared::Signal<const QString&> lineAdded;
    shared::Signal<int64_t, const QString&> inputLineModified;
    shared::Signal<int64_t> inputLineRemoved;
    shared::Signal<const FileData&> fileAdded;
    shared::Signal<int64_t> dataReset;
    shared::Signal<bool, double> playbackActiveChanged;

protected:
    ~IInputRecord() = default;
};

inline uint qHash(const IInputRecord::FileData& f, uint seed = 0)
{
    return ::qHash(f.name_, seed) ^ ::qHash(f.role_, seed) ^ ::qHash(qint64(f.size_), seed);
}

} // namespace kelvor
