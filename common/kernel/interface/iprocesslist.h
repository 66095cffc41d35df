// IProcessList: the calculation processes of the model (mechanical, thermal and what modules
// add) as the program sees them.
#pragma once

#ifndef KELVOR_DIM
#error "iprocesslist.h is compiled per dimension"
#endif

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvorxd {

class IProcessList {
public:
    // The names of the processes, in list order; with activeOnly only the active ones.
    virtual QStringList getProcessNames(bool activeOnly) const = 0;
    // The solve-target keywords the processes offer now (an entry may hold blank-separated
    // synonyms).
    virtual QStringList getLimitKeywords() const = 0;

protected:
    ~IProcessList() = default;
};

} // namespace kelvorxd
