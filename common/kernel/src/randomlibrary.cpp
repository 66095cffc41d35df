/*
 * Gives scripts two functions that draw from the engine's random-number generator. Registration
 * makes one library object per signature, and the object's code later tells get which distribution
 * to use. The generator is looked up on each call, and a call made without one raises an
 * exception.
 */
#include "kernel/src/randomlibrary.h"

#include "module/src/random.h"
#include "tavi/src/main.h"

#include <iterator>
#include <limits>

namespace kelvorxd {

namespace {

// The position in this table becomes the object's code, so the order must match Intrinsic: 0 is
// uniform, 1 is gauss.
constexpr const char* randomSignatures[] = {
    "flt/list := math.random.uniform(<int>)",
    "flt/list := math.random.gauss(<int>)",
};

} // namespace

void RandomLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    if (!main)
        return;
    for (std::uint32_t i = 0; i < std::size(randomSignatures); ++i)
        main->registerLibrary(new RandomLibrary(i, IString(randomSignatures[i])), false);
}

void RandomLibrary::get(const tavi::GetArgument& arg, tavi::Parameter* result)
{
    Random* random = Random::global_;
    if (!random)
        throw Exception("The random-number generator does not exist.");
    auto draw = [&] { return code() == Gauss ? random->gauss() : random->uniform(); };
    if (arg.size() == 0) {
        result->setDouble(draw());
        return;
    }
    // The length is checked before any number is drawn.
    const std::int64_t n = arg[0].toInt(1, std::numeric_limits<std::int64_t>::max());
    // With an argument of 3, the list has three places, filled by three draws at indexes 0, 1 and
    // 2.
    tavi::List list(static_cast<std::uint64_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        list.getForSet(i) = tavi::Parameter(draw());
    *result = tavi::Parameter(list);
}

void RandomLibrary::set(const tavi::SetArgumentList&) {}

} // namespace kelvorxd
