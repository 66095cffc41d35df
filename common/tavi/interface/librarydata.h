// LibraryData: the description of one registered intrinsic as the scripting runtime reports it
// (its signature text, its name, the numbers of arguments it takes and what it allows).
#pragma once

#include "base/src/istring.h"
#include "base/src/vect.h"

#include <vector>

namespace tavi {

class LibraryData {
public:
    IString desc_;                 // the signature text, as registered
    IString name_;                 // the dotted name; empty for an unknown intrinsic
    UVect2 arguments_;             // the fewest and the most arguments a call may give
    bool canRead_ = false;         // the intrinsic gives a value
    bool canWrite_ = false;        // the intrinsic may be assigned
    bool readThreadSafe_ = false;  // get may run on several script threads at once
    bool writeThreadSafe_ = false; // set may run on several script threads at once
    bool plugin_ = false;          // registered by a plug-in
    std::vector<bool> reference_;  // per argument: passed by reference
    bool readClusterSafe_ = false;
    bool writeClusterSafe_ = false;
    bool writeClusterDistribute_ = false;
};

} // namespace tavi
