/*
 * Draws uniform and normal numbers from one 64-bit Mersenne Twister and saves and restores its
 * position. gauss() takes its input from uniform(), so both move the same sequence on. Half of
 * each normal pair waits in spare_, which therefore belongs to the saved state as much as the
 * engine does.
 */
#include "module/src/random.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include "base/src/baseexception.h"

#include <cmath>
#include <sstream>
#include <string>

namespace kelvorxd {

Random* Random::global_ = nullptr;

// Going through uint32_t keeps a negative seed from being sign-extended: -1 seeds with 4294967295.
Random::Random(int32_t seed) : seed_(seed), engine_(uint64_t(uint32_t(seed)))
{
    global_ = this;
}

Random::~Random()
{
    if (global_ == this)
        global_ = nullptr;
}

double Random::uniform()
{
    // 53 random bits: every double of [0, 1) on the grid 2^-53.
    return double(engine_() >> 11) * 0x1.0p-53;
}

double Random::gauss()
{
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    double u = 0.0;
    // uniform() can return 0, whose logarithm is minus infinity, so a zero is drawn again.
    while (u <= 0.0)
        u = uniform();
    const double v = uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    const double a = 2.0 * M_PI * v;
    spare_ = r * std::sin(a);
    haveSpare_ = true;
    return r * std::cos(a);
}

void Random::setSeed(int32_t seed)
{
    seed_ = seed;
    engine_.seed(uint64_t(uint32_t(seed)));
    // A spare left from the old seed would otherwise come out as the first normal number of the
    // new sequence.
    haveSpare_ = false;
    spare_ = 0.0;
}

void Random::save(kelvor::Archive2& a) const
{
    std::ostringstream state;
    state << engine_;
    a.save("Seed", seed_);
    a.save("State", state.str());
    a.save("HaveSpare", haveSpare_);
    a.save("Spare", spare_);
}

bool Random::restore(kelvor::Archive2& a, uint64_t label)
{
    using kelvor::Label;
    switch (label) {
    case Label("Seed").encode_:
        return a.restore(seed_);
    case Label("State").encode_: {
        std::string text;
        a.restore(text);
        std::istringstream state(text);
        // Reading into a local engine leaves engine_ as it was when the text cannot be parsed.
        std::mt19937_64 engine;
        state >> engine;
        if (state.fail())
            throw Exception("The random-number state in the file is damaged.");
        engine_ = engine;
        return true;
    }
    case Label("HaveSpare").encode_:
        return a.restore(haveSpare_);
    case Label("Spare").encode_:
        return a.restore(spare_);
    default:
        return false;
    }
}

} // namespace kelvorxd
