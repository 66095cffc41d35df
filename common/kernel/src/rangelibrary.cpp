/*
 * Gives scripts a way to find a named range and to test a point or an object against one.
 * registerAll makes one RangeLibrary object for each signature and numbers it by its place in the
 * array; get later switches on that number. A range given by name is looked up in the model's list
 * under its lock, while one given as a pointer bypasses the list.
 */
#include "kernel/src/rangelibrary.h"

#include "plugshape/include/rangelist.h"

#include "tavi/src/main.h"
#include "tavi/src/pointerthing.h"

#include <iterator>
#include <mutex>

namespace kelvorxd {

namespace {

// The order must match the Intrinsic enum, because registerAll uses the array position as the
// code: position 0 is IsIn and position 1 is Find. Swapping the two would run the wrong branch in
// get.
constexpr const char* rangeSignatures[] = {
    "bool := range.isin(range_pnt/str,pnt/vec)",
    "range_pnt := range.find(str/int)",
};

// The named range of the argument's text, holding the list's lock while scripts run on
// several threads.
const Range* rangeLibraryLookup(const RangeListNamed& list, const tavi::Parameter& name)
{
    const QString text = QString(name.toString());
    tavi::ThreadingLock lock(list.lock());
    return list.findRangeWithName(text);
}

} // namespace

void RangeLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    if (!main)
        return;
    for (std::uint32_t i = 0; i < std::size(rangeSignatures); ++i)
        main->registerLibrary(new RangeLibrary(i, IString(rangeSignatures[i])), false);
}

void RangeLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    const RangeListNamed* list = RangeListNamed::global_;
    switch (code()) {
    case Find:
        if (list)
            *result = static_cast<const kelvor::Thing*>(rangeLibraryLookup(*list, arg[0]));
        break;
    case IsIn: {
        const tavi::Parameter& which = arg[0];
        const Range* range = nullptr;
        if (which.type() == tavi::Parameter::Type::Pointer)
            range = which.toPointer<Range>();
        else if (list)
            range = rangeLibraryLookup(*list, which);
        // Reached with null for a pointer that yields no range, for an unknown name, and for any
        // name while there is no list.
        if (!range)
            throw Exception("Range not found.");
        const tavi::Parameter& what = arg[1];
        bool in = false;
        switch (what.type()) {
        case tavi::Parameter::Type::Vect2: {
            // In the three-dimensional build the missing z counts as 0, so a range on "position-z"
            // from 1 to 2 rejects every 2-component vector.
            const DVect2& p = what.asVect2();
#if KELVOR_DIM == 3
            in = range->isIn(DVect(p.x(), p.y(), 0.0), nullptr);
#else
            in = range->isIn(p, nullptr);
#endif
            break;
        }
        case tavi::Parameter::Type::Vect3: {
            const DVect3& p = what.asVect3();
#if KELVOR_DIM == 3
            in = range->isIn(p, nullptr);
#else
            in = range->isIn(DVect(p.x(), p.y()), nullptr);
#endif
            break;
        }
        case tavi::Parameter::Type::Pointer: {
            // A null object is in no range: the answer is false, not an exception.
            const kelvor::Thing* t = what.asPointer().get();
            in = t && range->isIn(t);
            break;
        }
        default: {
            const kelvor::Thing* t = what.convertToPoint();
            in = t && range->isIn(t);
            break;
        }
        }
        result->setBool(in);
        break;
    }
    default:
        break;
    }
}

void RangeLibrary::set(const tavi::SetArgumentList&) {}

} // namespace kelvorxd
