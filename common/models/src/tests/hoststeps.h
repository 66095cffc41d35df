// Steps of the element-test host that the model tests share: the error text of a step, a
// return from a trial stress with the state bits cleared, and N_phi of a friction angle.
#pragma once

#include "matlawutil/host/elementhost.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace models::test {

// The message of the std::runtime_error that one step without a strain increment throws, or
// "no error".
inline std::string errorOf(ElementHost& h)
{
    try {
        h.step(SymTensor());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// The stress after one step from the trial stress s (no strain increment), the state bits
// cleared first.
inline SymTensor freshReturn(ElementHost& h, const SymTensor& s)
{
    h.setStress(s);
    h.setState(0);
    h.step(SymTensor());
    return h.stress();
}

// N_phi = (1 + sin phi) / (1 - sin phi) of a friction angle in degrees.
inline double nOf(double degrees)
{
    const double s = std::sin(degrees * 0.017453292519943295);
    return (1 + s) / (1 - s);
}

} // namespace models::test
