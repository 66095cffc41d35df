// InterruptException: thrown by the kernel input's interrupt check to unwind the running
// command when the user interrupted it. A safe interrupt stops at a line where the input
// allows it; a hard one stops wherever the check ran.
#pragma once

#include "base/src/baseexception.h"

namespace kelvor {

class InterruptException : public Exception {
public:
    explicit InterruptException(bool safe = false)
        : Exception(IString(safe ? "Processing stopped by a safe interrupt."
                                 : "Processing interrupted by the user.")),
          safe_(safe)
    {
    }
    ~InterruptException() override = default;

    bool safe_;
};

} // namespace kelvor
