// Random (Random::global_, IRandom): the engine's random numbers. A seed fixes the sequence;
// the "Random" block keeps the generator's whole state, so a restored model continues the
// sequence where the saved one stood. Normal numbers come in pairs (Box-Muller), the second of
// a pair kept for the next call.
#pragma once

#include "kernel/interface/irandom.h"

#include <cstdint>
#include <random>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class Random : public kelvor::IRandom {
public:
    explicit Random(int32_t seed = 10000);
    virtual ~Random();
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    static Random* global_;

    double uniform() override;
    double gauss() override;
    void setSeed(int32_t seed) override;
    int32_t getSeed() const override { return seed_; }

    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void remap(kelvor::Archive2&) {}

private:
    int32_t seed_;
    std::mt19937_64 engine_;
    bool haveSpare_ = false;
    double spare_ = 0.0;
};

} // namespace kelvorxd
