/*
 * Holds the settings of the model domain, checks the axis and condition a caller names before
 * storing them, and writes them to or reads them from an archive one labelled value at a time.
 * Text arguments are turned into indices first, so both forms of a condition end in the same
 * array. Restoring the extent and the conditions goes through the setters, which gives them the
 * same locking and range checks as a direct call.
 */
#include "module/src/domain.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <mutex>
#include <vector>

namespace kelvorxd {

namespace {

// The position in this list is the value kept in conditions_ and written to archives, so changing
// the order would change the meaning of saved models.
const QStringList conditionNames{QStringLiteral("destroy"), QStringLiteral("reflect"),
                                 QStringLiteral("stop")};

DExtent defaultExtent()
{
    return DExtent(DVect(-1.0), DVect(1.0));
}

// Case does not matter. "Z" and "3" give 2 in a three-dimensional build but -1 in a
// two-dimensional one, where that axis does not exist.
int axisIndex(const QString& axis)
{
    const QString a = axis.toLower();
    if (a == QLatin1String("x") || a == QLatin1String("1"))
        return 0;
    if (a == QLatin1String("y") || a == QLatin1String("2"))
        return 1;
    if ((a == QLatin1String("z") || a == QLatin1String("3")) && KELVOR_DIM == 3)
        return 2;
    return -1;
}

} // namespace

Domain* Domain::global_ = nullptr;

Domain::Domain() : extent_(defaultExtent())
{
    global_ = this;
}

Domain::~Domain()
{
    // A newer Domain may have taken over global_, and destroying an older one must not clear it.
    if (global_ == this)
        global_ = nullptr;
}

DExtent Domain::getDomainExtent() const
{
    std::lock_guard<SpinLock> lock(extentLock_);
    return extent_;
}

void Domain::setDomainExtent(const DExtent& extent, bool)
{
    std::lock_guard<SpinLock> lock(extentLock_);
    extent_ = extent;
}

QStringList Domain::getConditionNames() const
{
    return conditionNames;
}

int Domain::getCondition(uint32_t axis) const
{
    return axis < uint32_t(KELVOR_DIM) ? conditions_[axis] : -1;
}

QString Domain::getCondition(const QString& axis) const
{
    const int i = axisIndex(axis);
    if (i < 0)
        return QString();
    return conditionNames.value(conditions_[size_t(i)]);
}

void Domain::setCondition(uint32_t axis, int index)
{
    // An axis or index out of range is ignored and the old condition stays; restore relies on this
    // check for values read from an archive.
    if (axis >= uint32_t(KELVOR_DIM) || index < 0 || index >= conditionNames.size())
        return;
    conditions_[axis] = index;
}

bool Domain::setCondition(const QString& axis, const QString& condition)
{
    const int i = axisIndex(axis);
    const int c = conditionNames.indexOf(condition.toLower());
    // Both texts are checked before anything is written, so a failed call leaves the condition as
    // it was.
    if (i < 0 || c < 0)
        return false;
    conditions_[size_t(i)] = c;
    return true;
}

DMatrix<3, 3> Domain::getStrainRate() const
{
    return strainRate_;
}

void Domain::setStrainRate(const DMatrix<3, 3>& rate)
{
    strainRate_ = rate;
}

double Domain::getRemapTolerance() const
{
    return remapTolerance_;
}

void Domain::setRemapTolerance(const double& tolerance)
{
    remapTolerance_ = tolerance;
}

void Domain::reset()
{
    setDomainExtent(defaultExtent(), false);
    conditions_.fill(0);
    strainRate_ = DMatrix<3, 3>();
    remapTolerance_ = 0.1;
}

void Domain::save(kelvor::Archive2& a) const
{
    a.save("Extent", getDomainExtent());
    a.save("Conditions", std::vector<int32_t>(conditions_.begin(), conditions_.end()));
    std::vector<double> rate;
    // Row by row, nine values; restore unpacks them in the same order.
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            rate.push_back(strainRate_(r, c));
    a.save("StrainRate", rate);
    a.save("RemapTol", remapTolerance_);
}

bool Domain::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Extent").encode_: {
        DExtent e;
        a.restore(e);
        setDomainExtent(e, false);
        return true;
    }
    case Label("Conditions").encode_: {
        std::vector<int32_t> v;
        a.restore(v);
        // Surplus values are ignored, and setCondition drops those that do not fit this build or
        // the list of names.
        for (size_t i = 0; i < v.size() && i < conditions_.size(); ++i)
            setCondition(uint32_t(i), v[i]);
        return true;
    }
    case Label("StrainRate").encode_: {
        std::vector<double> v;
        a.restore(v);
        // Element i goes to row i / 3 and column i % 3, so v[5] lands in row 1, column 2. With any
        // other count the present rate stays, yet the label still counts as handled.
        if (v.size() == 9) {
            for (size_t i = 0; i < 9; ++i)
                strainRate_(i / 3, i % 3) = v[i];
        }
        return true;
    }
    case Label("RemapTol").encode_:
        return a.restore(remapTolerance_);
    default:
        return false;
    }
}

void Domain::remap(kelvor::Archive2&) {}

} // namespace kelvorxd
