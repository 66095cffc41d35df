// The plot data table and its CSV file.
#include "guilib/src/plotdata.h"

#include "base/src/baseexception.h"
#include "base/src/formatcore.h"

#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>

#include <algorithm>

namespace kelvorxd {

namespace {
// Gathers numbers under groups of column headings and writes the groups side by side as one CSV
// table. Headings and records are parallel lists, one flat vector of values per group. Records go
// to the newest group only, so a group must be complete before the next headings are added.
constexpr int fieldWidth = -21; // left-aligned
}

void PlotData::addColumnHeadings(const QStringList& list)
{
    headings.append(list);
    records.append(std::vector<double>());
}

void PlotData::addRecord(const kelvor::FArray<double, 32>& record)
{
    if (headings.isEmpty())
        throw Exception("Must provide headings before providing a record.");
    // Equal sizes keep the flat vector in whole rows, which the index arithmetic of the export
    // relies on.
    if (qsizetype(record.size()) != headings.last().size())
        throw Exception("Record size must always match heading size.");
    std::vector<double>& values = records.last();
    values.insert(values.end(), record.begin(), record.end());
}

QString PlotData::formatString(const QString& text)
{
    const bool quote = text.contains(QChar(',')) || text.contains(QChar('"')) ||
                       text.contains(QChar('\n')) || text.contains(QChar('\r'));
    if (!quote)
        return toQString(text, fieldWidth, ' ');
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b". The padding
    // comes last and so lies outside the quotes.
    QString inner = text;
    inner.replace(QChar('"'), QStringLiteral("\"\""));
    return toQString(QChar('"') + inner + QChar('"'), fieldWidth, ' ');
}

void PlotData::exportToCSV(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an export
    // that fails leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Exception("Error opening file %1.", fileName);
    {
        // The stream lives in its own block so that it is gone before the file is committed.
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out.setGenerateByteOrderMark(false);
        bool first = true;
        for (const QStringList& group : headings) {
            for (const QString& heading : group) {
                if (!first)
                    out << ',';
                first = false;
                out << formatString(heading);
            }
        }
        out << '\n';
        size_t rows = 0;
        for (int g = 0; g < headings.size(); ++g) {
            // A group without headings is skipped, which also avoids dividing by zero. The longest
            // group sets the number of rows.
            if (const auto n = size_t(headings[g].size()))
                rows = std::max(rows, records[g].size() / n);
        }
        for (size_t r = 0; r < rows; ++r) {
            first = true;
            for (int g = 0; g < headings.size(); ++g) {
                const auto n = size_t(headings[g].size());
                const std::vector<double>& values = records[g];
                for (size_t k = 0; k < n; ++k) {
                    if (!first)
                        out << ',';
                    first = false;
                    // With 3 columns and 3 values, row 1 starts at 1 * 3 + 0 = 3, past the end, so
                    // a shorter group is filled up with 0.0.
                    const size_t at = r * n + k;
                    out << toQString(at < values.size() ? values[at] : 0.0, fieldWidth, 'e', 14, ' ');
                }
            }
            out << '\n';
        }
        // Flushing first lets the status cover text still held in the buffer.
        out.flush();
        if (out.status() != QTextStream::Ok) {
            file.cancelWriting();
            throw Exception("Error writing file %1.", fileName);
        }
    }
    if (!file.commit())
        throw Exception("Error writing file %1.", fileName);
}

} // namespace kelvorxd
