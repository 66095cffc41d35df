// An engine input record of the tests for the State Record pane: its lines and files are set
// by the test, its data-file filter drops empty lines and marks the others "D:", and it notes
// every list handed to the filter. A module whose project file list the test sets stands
// beside it, so that file states can be given entries.
#pragma once

#include "kernel/interface/iinputrecord.h"
#include "viewgrund/src/guimodule.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace kelvorxd::test {

class FakeInputRecord final : public kelvor::IInputRecord {
public:
    QStringList lines_;
    FileDataSet files_;
    // Every list handed to the filter, in order.
    mutable QList<QStringList> filtered_;

    uint64_t getTotalInputLines() const override { return uint64_t(lines_.size()); }
    QStringList getInputLines(uint64_t first, uint64_t count) const override
    {
        return lines_.mid(int(first), int(count));
    }
    FileDataSet getInputFiles() const override { return files_; }
    QStringList filterInputForDataFile(const QStringList& lines) const override
    {
        filtered_ << lines;
        QStringList out;
        for (const QString& l : lines)
            if (!l.isEmpty())
                out << QStringLiteral("D:") + l;
        return out;
    }
};

class FileListModule final : public kelvor::GuiModule {
public:
    QString getPluginName() const override { return QStringLiteral("Files"); }
    kelvor::FileDataList getProjectFileList() const override { return list_; }
    kelvor::FileDataList list_;
};

} // namespace kelvorxd::test
