// ITaviCallList: the scripting functions called at points of the cycle sequence, as the program
// sees them.
#pragma once

#ifndef KELVOR_DIM
#error "itavicalllist.h is compiled per dimension"
#endif

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace kelvorxd {

class ITaviCallList {
public:
    // (position in the cycle sequence, function name) of every call, by position.
    virtual QList<QPair<double, QString>> getTaviCalls() const = 0;

protected:
    ~ITaviCallList() = default;
};

} // namespace kelvorxd
