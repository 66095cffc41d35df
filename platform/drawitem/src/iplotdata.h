// IPlotData: the table of numbers that plot items add their data to when a plot page's data is
// exported. Columns come in groups, each opened by its headings and followed by its records,
// one value per heading. The table is owned and destroyed by the code that made it.
#pragma once

#include "utility/src/farray.h"

#include <QtCore/QStringList>

namespace kelvorxd {

class IPlotData {
public:
    // Opens a new column group; the records that follow belong to it.
    virtual void addColumnHeadings(const QStringList& headings) = 0;
    // One row of the last group: as many values as it has headings.
    virtual void addRecord(const kelvor::FArray<double, 32>& record) = 0;

protected:
    ~IPlotData() = default;
};

} // namespace kelvorxd
