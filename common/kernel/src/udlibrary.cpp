// The value intrinsics of the user-defined scalars, vectors and tensors.
#include "kernel/src/udlibrary.h"

#include <cmath>

namespace kelvorxd {

namespace {

// Registers the value intrinsics of scalars, vectors and tensors with the script runtime and
// answers them. Each instance carries one code; get and set first run the shared base, then return
// unless the code is one of their own. Reads copy the value under the object's thingLock_ and
// convert it after release. Writes hold that lock from reading the current value to setValue, so
// no other holder of the lock can store in between.
constexpr std::uint32_t iValue = 200;

} // namespace

// Scalars.

void UDScalarLibrary::registerAll()
{
    UDTypeLibrary::registerAll<UDScalarLibrary>("data.scalar", "data_scalar");
    tavi::Main::global_->registerLibrary(
        new UDScalarLibrary(UDScalarList::global_, iValue,
                            "flt := data.scalar.value(data_scalar_pnt) := flt"),
        false);
}

void UDScalarLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    UDTypeLibrary::get(arg, result);
    if (code() != iValue)
        return;
    const UDScalar* t = arg[0].toPointer<UDScalar>();
    double v = 0.0;
    {
        tavi::ThreadingLock lock(t->thingLock_);
        v = t->value();
    }
    result->setDouble(v);
}

void UDScalarLibrary::set(const tavi::SetArgumentList& arg)
{
    UDTypeLibrary::set(arg);
    if (code() != iValue)
        return;
    UDScalar* t = arg[0].toPointer<UDScalar>();
    // newValue is given the current value, so reading and storing must share one lock; otherwise a
    // store made between the two would be overwritten.
    tavi::ThreadingLock lock(t->thingLock_);
    t->setValue(arg.newValue(t->value()).toDouble());
}

// Vectors.

void UDVectorLibrary::registerAll()
{
    UDTypeLibrary::registerAll<UDVectorLibrary>("data.vector", "data_vector");
    UDVectorList* list = UDVectorList::global_;
    const IString value("vec := data.vector.value(data_vector_pnt) := vec");
#if KELVOR_DIM == 3
    tavi::Library::createVector3Intrinsic<UDVectorLibrary, UDVectorList>(list, iValue, value);
#else
    tavi::Library::createVector2Intrinsic<UDVectorLibrary, UDVectorList>(list, iValue, value);
#endif
    tavi::Main::global_->registerLibrary(
        new UDVectorLibrary(list, iDip, "flt := data.vector.dip(data_vector_pnt) := flt"), false);
#if KELVOR_DIM == 3
    tavi::Main::global_->registerLibrary(
        new UDVectorLibrary(list, iDipDirection,
                            "flt := data.vector.ddir(data_vector_pnt) := flt"),
        false);
#endif
}

namespace {

#if KELVOR_DIM == 3
Orientation3 orientationOf(const DVect& v) { return Orientation3(v); }
#else
double dipOf(const DVect& v)
{
    // A zero vector has no direction, and dividing by its length would give NaN, so a default
    // DVect is passed on instead.
    const double m = v.mag();
    return Orientation2::getDipFromNorm(m != 0.0 ? v / m : DVect());
}
#endif

} // namespace

void UDVectorLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    UDTypeLibrary::get(arg, result);
    const std::uint32_t c = code();
    // In 2D code 202 is not registered, so after the value case only dip is left to answer.
    if (c < iValue || c > iDipDirection)
        return;
    const UDVector* t = arg[0].toPointer<UDVector>();
    DVect v;
    {
        tavi::ThreadingLock lock(t->thingLock_);
        v = t->value();
    }
    if (c == iValue) {
        setVectorIntrinsic(result, v, arg, 1);
        return;
    }
#if KELVOR_DIM == 3
    const Orientation3 o = orientationOf(v);
    result->setDouble(c == iDip ? o.getDip() : o.getDipDirection());
#else
    result->setDouble(dipOf(v));
#endif
}

void UDVectorLibrary::set(const tavi::SetArgumentList& arg)
{
    UDTypeLibrary::set(arg);
    const std::uint32_t c = code();
    if (c < iValue || c > iDipDirection)
        return;
    UDVector* t = arg[0].toPointer<UDVector>();
    tavi::ThreadingLock lock(t->thingLock_);
    const DVect v = t->value();
    if (c == iValue) {
        t->setValue(assignedVector(arg, v));
        return;
    }
    // The angles turn the vector but keep its length: a vector of length 5 gets a new normal times
    // 5.
    const double m = v.mag();
#if KELVOR_DIM == 3
    // Building the orientation from the stored vector supplies the other angle, so assigning dip
    // starts from the present dip direction and the reverse.
    Orientation3 o(v);
    const double angle = arg.newValue(c == iDip ? o.getDip() : o.getDipDirection()).toDouble();
    if (c == iDip)
        o.setDip(angle);
    else
        o.setDipDirection(angle);
    const DVect n = o.getNormal();
#else
    const double angle = arg.newValue(dipOf(v)).toDouble();
    const DVect n = Orientation2::getNormFromDip(angle);
#endif
    // A zero vector becomes the unit normal.
    t->setValue(m == 0.0 ? n : n * m);
}

// Tensors.

void UDTensorLibrary::registerAll()
{
    UDTypeLibrary::registerAll<UDTensorLibrary>("data.tensor", "data_tensor");
    tavi::Library::createTensorIntrinsic<UDTensorLibrary, UDTensorList>(
        UDTensorList::global_, iValue, "ten := data.tensor.value(data_tensor_pnt) := ten");
}

void UDTensorLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    UDTypeLibrary::get(arg, result);
    if (code() != iValue)
        return;
    const UDTensor* t = arg[0].toPointer<UDTensor>();
    SymTensor v;
    {
        tavi::ThreadingLock lock(t->thingLock_);
        v = t->value();
    }
    setTensorIntrinsic(result, v, arg, 1);
}

namespace {

// Maps 0 to 5 onto d11, d22, d33, d12, d13, d23; other indices fall to d11. The reference points
// into s, so writing through it changes the caller's tensor.
double& component(SymTensor& s, std::uint32_t i)
{
    switch (i) {
    case 1: return s.d22_;
    case 2: return s.d33_;
    case 3: return s.d12_;
    case 4: return s.d13_;
    case 5: return s.d23_;
    default: return s.d11_;
    }
}

} // namespace

void UDTensorLibrary::set(const tavi::SetArgumentList& arg)
{
    UDTypeLibrary::set(arg);
    if (code() != iValue)
        return;
    UDTensor* t = arg[0].toPointer<UDTensor>();
    tavi::ThreadingLock lock(t->thingLock_);
    // Works on a copy: whichever branch runs, the object changes once, through the setValue at the
    // end.
    SymTensor s = t->value();
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    // subID counts components from 1 and 0 means none: subID 4 gives component(s, 3), which is
    // d12.
    if (subID() > 0) {
        double& d = component(s, subID() - 1);
        d = arg.newValue(d).toDouble();
    } else if (getDOF(arg, &i, 6, 1)) {
        // With a second index the pair addresses s(i, j); a single index counts through the six
        // components in component()'s order.
        if (getDOF(arg, &j, 3, 2)) {
            double& d = s(i, j);
            d = arg.newValue(d).toDouble();
        } else {
            double& d = component(s, i);
            d = arg.newValue(d).toDouble();
        }
    } else {
        s = arg.newValue(s).toTensor();
    }
    t->setValue(s);
}

} // namespace kelvorxd
