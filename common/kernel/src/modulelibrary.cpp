/*
 * Connects scripts to the model domain, the global values and the job title. get() and set() sort
 * by code into a domain half and a global half, and each half takes its lock before touching the
 * data. An assignment reads the current value, lets the argument list combine it with the new one,
 * and writes the whole value back under that same lock. Vector and matrix intrinsics also use
 * subID(): 0 stands for the whole value, and k for component k counted from 1.
 */
#include "kernel/src/modulelibrary.h"
#include "kernel/src/kernelaccess.h"

#include "module/src/domain.h"
#include "module/src/globals.h"
#include "module/src/kernelsettings.h"

#include "tavi/src/main.h"

#include "base/src/baseexception.h"

#include <cstdint>
#include <utility>

namespace kelvorxd {

namespace {

using kernelaccess::globals;
using kernelaccess::settings;

using tavi::Library;
using tavi::Parameter;

// Turns an absent domain into an exception, so callers can use the reference without a test of
// their own.
Domain& domain()
{
    if (!Domain::global_)
        throw Exception("There is no model domain.");
    return *Domain::global_;
}

DVect toDVect(const Parameter& p)
{
#if KELVOR_DIM == 2
    return p.toVect2();
#else
    return p.toVect3();
#endif
}

// Copies the fixed-size matrix into the run-time sized type that the scripting matrix functions
// take.
kelvor::Mat toMat(const DMatrix<3, 3>& m)
{
    kelvor::Mat result(3, 3);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            result(r, c) = m(r, c);
    return result;
}

// A vector after an assignment: one component (a component intrinsic, or an index given to
// the whole one) or the whole vector, combined with the current value when the assignment is
// compound ("+=").
DVect assignedVector(const LibraryModule& lib, const tavi::SetArgumentList& arg, DVect v)
{
    // v is a copy, so a throw on any path leaves the stored vector untouched. With v = (1,2,3),
    // subID 2 and "+= 5", c is 1, newValue combines 2 with 5, and the result is (1,7,3).
    std::uint32_t c = 0;
    if (lib.subID() > 0) {
        c = lib.subID() - 1;
        // Guards the index into v: in a 2D build subID 3 gives c = 2, which is refused as
        // component 3.
        if (c >= KELVOR_DIM)
            throw Exception("There is no component {}.", c + 1);
        v[c] = arg.newValue(v[c]).toDouble();
    } else if (Library::getDOF(arg, &c, KELVOR_DIM, 0)) {
        v[c] = arg.newValue(v[c]).toDouble();
    } else {
        v = toDVect(arg.newValue(v));
    }
    return v;
}

// The strain rate after an assignment: one element (component k in the order xx, yy, xy, yx,
// zz, xz, zx, yz, zy; or row i and column j given as two indices) or the whole 3 by 3 matrix.
DMatrix<3, 3> assignedMatrix(const LibraryModule& lib, const tavi::SetArgumentList& arg,
                             DMatrix<3, 3> m)
{
    // Passes the element's present value to newValue, so a compound assignment changes this one
    // element and leaves the other eight alone.
    auto element = [&](std::pair<std::uint32_t, std::uint32_t> rc) {
        double& e = m(rc.first, rc.second);
        e = arg.newValue(e).toDouble();
    };
    if (lib.subID() > 0) {
        element(Library::matrixComponent(3, lib.subID() - 1));
        return m;
    }
    std::uint32_t i = 0;
    // The first index may reach 9 because, standing alone, it is a component number and not a row.
    // Index 5 arrives as i = 4 and selects zz.
    if (Library::getDOF(arg, &i, 9, 0)) {
        std::uint32_t j = 0;
        if (Library::getDOF(arg, &j, 3, 1)) {
            // With a second index present the first one is a row, so the limit of 9 is too wide
            // and 3 has to be enforced here. Indices (5,1) give i = 4 and the message that 5 is
            // out of range.
            if (i >= 3)
                throw Exception("{} is out of range (1 to 3).", i + 1);
            element({i, j});
        } else {
            element(Library::matrixComponent(3, i));
        }
        return m;
    }
    const tavi::Matrix value = arg.newValue(Parameter(tavi::Matrix(toMat(m)))).toMatrix();
    // The shape is checked before the copy, which reads nine elements by position; a smaller
    // matrix would be read past its edge.
    if (value.rows() != 3 || value.cols() != 3)
        throw Exception("The strain rate is a 3 by 3 matrix, not {} by {}.", value.rows(),
                        value.cols());
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            m(r, c) = value.at(r, c);
    return m;
}

// Chooses the two or three component form to match the build, so a 2D build gets no z component
// intrinsic.
template <typename Family> void registerVector(std::uint32_t code, const char* signature)
{
#if KELVOR_DIM == 2
    Library::createVector2Intrinsic<Family, void>(nullptr, code, IString(signature));
#else
    Library::createVector3Intrinsic<Family, void>(nullptr, code, IString(signature));
#endif
}

} // namespace

void ModuleLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    // Registration can't be skipped quietly here: a missing runtime is an error.
    if (!main)
        throw Exception("The scripting runtime does not exist.");
    // For intrinsics with a single value, which need no component versions.
    auto plain = [main](std::uint32_t code, const char* signature) {
        main->registerLibrary(new ModuleLibrary(code, IString(signature)), false);
    };
    registerVector<ModuleLibrary>(DomainMin, "vec := domain.min() := vec");
    registerVector<ModuleLibrary>(DomainMax, "vec := domain.max() := vec");
    // The size is 3 in 2D builds as well, because the strain rate is stored as a 3 by 3 matrix in
    // both.
    Library::createDimMatrixIntrinsic<ModuleLibrary, void>(
        3, nullptr, StrainRate, IString("flt/mat := domain.strain.rate() := flt/mat"));
    registerVector<ModuleLibrary>(Gravity, "vec := global.gravity() := vec");
    plain(DomainCondition, "str := domain.condition(int/str) := str");
    plain(Timestep, "flt := global.timestep()");
    plain(Cycle, "int := global.cycle()");
    plain(Step, "int := global.step()");
    plain(Dim, "int := global.dim()");
    plain(Threads, "int := global.threads() := int");
    plain(Deterministic, "bool := global.deterministic() := bool");
    plain(FactorOfSafety, "flt := global.fos()");
    plain(LargeStrain, "bool := global.largestrain() := bool");
    plain(Title, "str := global.title() := str");
}

void ModuleLibrary::get(const tavi::GetArgument& arg, Parameter* result)
{
    switch (code()) {
    case DomainMin:
    case DomainMax:
    case DomainCondition:
    case StrainRate:
        getDomain(arg, result);
        return;
    case Gravity: {
        // Gravity is copied under the lock and turned into a script value after the inner block
        // has released it. It is handled here and not in getGlobal() because choosing a component
        // needs arg.
        DVect g;
        {
            tavi::ThreadingLock guard(lock_);
            g = globals().getGravity();
        }
        setVectorIntrinsic(result, g, arg, 0);
        return;
    }
    default:
        getGlobal(result);
        return;
    }
}

void ModuleLibrary::set(const tavi::SetArgumentList& arg)
{
    switch (code()) {
    case DomainMin:
    case DomainMax:
    case DomainCondition:
    case StrainRate:
        setDomain(arg);
        return;
    default:
        setGlobal(arg);
        return;
    }
}

void ModuleLibrary::getDomain(const tavi::GetArgument& arg, Parameter* result) const
{
    Domain& d = domain();
    // Held until the function returns, so both bounds of the extent come from the same state of
    // the domain.
    tavi::ThreadingLock guard(d.spin());
    switch (code()) {
    case DomainMin:
    case DomainMax: {
        const DExtent e = d.getDomainExtent();
        setVectorIntrinsic(result, code() == DomainMin ? e.lowerBound() : e.upperBound(), arg, 0);
        return;
    }
    case DomainCondition: {
        const QString axis = arg[0].toString();
        const QString condition = d.getCondition(axis);
        // An empty condition is how the domain reports an unknown axis name. The test comes before
        // the null check on result, so a bad axis throws even when no value is wanted.
        if (condition.isEmpty())
            throw Exception("{} is not an axis of the domain.", axis);
        if (result)
            *result = IString(condition);
        return;
    }
    default:
        setDimMatrixIntrinsic(3, result, toMat(d.getStrainRate()), arg, 0);
        return;
    }
}

void ModuleLibrary::setDomain(const tavi::SetArgumentList& arg) const
{
    Domain& d = domain();
    // Covers both the read and the write. Without it two threads doing "+=" could start from the
    // same old value, and one change would be lost.
    tavi::ThreadingLock guard(d.spin());
    switch (code()) {
    case DomainMin:
    case DomainMax: {
        // The domain takes its extent as a whole, so both bounds are read and only one is
        // replaced. Setting domain.min to (0,0,0) passes the current upper bound back unchanged.
        const DExtent e = d.getDomainExtent();
        DVect lower = e.lowerBound();
        DVect upper = e.upperBound();
        if (code() == DomainMin)
            lower = assignedVector(*this, arg, lower);
        else
            upper = assignedVector(*this, arg, upper);
        d.setDomainExtent(DExtent(lower, upper), false);
        return;
    }
    case DomainCondition: {
        const QString axis = arg[0].toString();
        const QString current = d.getCondition(axis);
        // The axis is checked before newValue, so a wrong axis is reported as such and not as a
        // bad condition.
        if (current.isEmpty())
            throw Exception("{} is not an axis of the domain.", axis);
        const QString condition = arg.newValue(IString(current)).toString();
        // The domain decides which conditions are valid; on a refusal the message lists the names
        // it accepts.
        if (!d.setCondition(axis, condition))
            throw Exception("\"{}\" is not a domain condition ({}).", condition,
                            d.getConditionNames().join(QStringLiteral(", ")));
        return;
    }
    default:
        d.setStrainRate(assignedMatrix(*this, arg, d.getStrainRate()));
        return;
    }
}

void ModuleLibrary::getGlobal(Parameter* result) const
{
    if (!result)
        return;
    tavi::ThreadingLock guard(lock_);
    const Globals& g = globals();
    switch (code()) {
    case Timestep:
        result->setDouble(g.getTimestep());
        return;
    // Both codes read the same total cycle count, so global.cycle and global.step answer alike.
    case Cycle:
    case Step:
        result->setInt(std::int64_t(g.getTotalCycles()));
        return;
    case Dim:
        result->setInt(KELVOR_DIM);
        return;
    case Threads:
        result->setInt(g.getThreads());
        return;
    case Deterministic:
        result->setBool(g.getDeterministic());
        return;
    case FactorOfSafety:
        result->setDouble(g.getFactorOfSafety());
        return;
    case LargeStrain:
        result->setBool(g.getLargeStrain());
        return;
    case Title:
        *result = IString(settings().getJobTitle());
        return;
    default:
        return;
    }
}

void ModuleLibrary::setGlobal(const tavi::SetArgumentList& arg) const
{
    // Taken before the switch so that every branch below reads the old value and stores the new
    // one as one step.
    tavi::ThreadingLock guard(lock_);
    Globals& g = globals();
    switch (code()) {
    case Gravity:
        g.setGravity(assignedVector(*this, arg, g.getGravity()));
        return;
    case Threads:
        // The limits given to toInt are those of std::uint32_t, which the cast back then relies
        // on.
        g.setThreads(std::uint32_t(
            arg.newValue(std::int64_t(g.getThreads())).toInt(0, std::int64_t(UINT32_MAX))));
        return;
    case Deterministic:
        g.setDeterministic(arg.newValue(g.getDeterministic()).toBool());
        return;
    case LargeStrain:
        g.setLargeStrain(arg.newValue(g.getLargeStrain()).toBool());
        return;
    case Title: {
        // The title is kept in the settings object, not with the other global values.
        Settings& s = settings();
        s.setJobTitle(arg.newValue(IString(s.getJobTitle())).toString());
        return;
    }
    default:
        // The read-only values (time step, cycle counts, dimension, factor of safety) keep
        // their value.
        return;
    }
}

} // namespace kelvorxd
