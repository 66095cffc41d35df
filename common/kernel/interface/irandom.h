// IRandom: the engine's random-number generator as the program and the modules see it.
#pragma once

#include <cstdint>

namespace kelvor {

class IRandom {
public:
    // A uniform number in [0, 1).
    virtual double uniform() = 0;
    // A normally distributed number (mean 0, standard deviation 1).
    virtual double gauss() = 0;
    // Restarts the sequence; one seed always gives the same sequence.
    virtual void setSeed(int32_t seed) = 0;
    virtual int32_t getSeed() const = 0;

protected:
    ~IRandom() = default;
};

} // namespace kelvor
