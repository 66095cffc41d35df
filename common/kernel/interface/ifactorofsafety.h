// IFactorOfSafety: the results of the factor-of-safety search as the modules and the program
// see them. Each completed trial of a search adds one trial factor to the values and, for every
// element the scalable-element registry reports, one velocity to that element's vector (entry i
// of a vector belongs to value i).
#pragma once

#ifndef KELVOR_DIM
#error "ifactorofsafety.h is compiled per dimension"
#endif

#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kelvorxd {

class IFactorOfSafety {
public:
    using FOSValues = std::vector<double>;
    using FOSDataMap = std::map<uint64_t, std::vector<double>>;

    // The data of the element kind named `name` (case ignored); an empty map when none.
    virtual const FOSDataMap& getDataMap(const QString& name) const = 0;
    virtual const FOSValues& getFOSValues() const = 0;
    // The largest trial factor at which element `id` of kind `name` moved no faster than
    // `velocityLimit`; 0 when there is none.
    virtual double getFOSData(const QString& name, uint64_t id, double velocityLimit) const = 0;
    // The change notice of the search's data.
    virtual uint32_t getFOSNotice() const = 0;

protected:
    ~IFactorOfSafety() = default;
};

} // namespace kelvorxd
