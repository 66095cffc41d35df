// ITextOutput: the program's paginated text output: plain text, local pagination under a
// title, the record-header mark of column headers, and header lines.
#pragma once

#include <QtCore/QString>

namespace kelvor {

class ITextOutput {
public:
    // Text as the engine writes it (may hold several lines).
    virtual void output(const QString& text) = 0;
    virtual void setLocalPaginationOn(const QString& title) = 0;
    virtual void setLocalPaginationOff() = 0;
    // While on, the lines written form a page's column header.
    virtual void setRecordHeader(bool on) = 0;
    virtual void header(const QString& line) = 0;
    virtual ~ITextOutput() = default;
};

} // namespace kelvor
