// PlotData: the table of numbers behind a chart plot and its CSV writer. The plot page makes an
// empty table, lets every plot item add its data through IPlotData, and writes it with
// exportToCSV. Columns come in groups, each with its own headings and its own number of rows;
// the file shows the groups side by side, a shorter group filled with zeros.
#pragma once

#include "drawitem/src/iplotdata.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace kelvorxd {

class PlotData final : public IPlotData {
public:
    PlotData() = default;
    ~PlotData() = default;

    void addColumnHeadings(const QStringList& headings) override;
    // Throws Exception, changing nothing, without a group or with a record whose size is not
    // the last group's heading count.
    void addRecord(const kelvor::FArray<double, 32>& record) override;
    // Writes the table as UTF-8 (no byte-order mark) with "\n" line ends; every field is 21
    // characters wide at least. Throws Exception when the file cannot be written; an existing
    // file is then left as it was.
    void exportToCSV(const QString& fileName) const;
    // The field of one heading: the text padded to 21 characters, or, when it holds a comma,
    // a double quote or a line break, the text between double quotes with each inner double
    // quote doubled, then padded.
    static QString formatString(const QString& text);

private:
    QList<QStringList> headings;
    QList<std::vector<double>> records;
};

} // namespace kelvorxd
