// IInputRecord: the engine's record of the input it ran and the files it read. The file
// entries are declared here; the record's operations and signals come with the input record.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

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

protected:
    ~IInputRecord() = default;
};

inline uint qHash(const IInputRecord::FileData& f, uint seed = 0)
{
    return ::qHash(f.name_, seed) ^ ::qHash(f.role_, seed) ^ ::qHash(qint64(f.size_), seed);
}

} // namespace kelvor
