// The components of vectors, symmetric tensors and matrices as scripts name and number them:
// the members "->xx" of the language, the component intrinsics "<name>.xx", the single index
// of a tensor (1 to 6) and the component numbers of matrix intrinsics. Position k of each table
// is component k + 1.
#pragma once

namespace tavi {

struct Component {
    const char* name_;
    unsigned row_;
    unsigned col_;
};

inline constexpr const char* vectorComponents[3] = {"x", "y", "z"};

inline constexpr Component tensorComponents[6] = {
    {"xx", 0, 0}, {"yy", 1, 1}, {"zz", 2, 2}, {"xy", 0, 1}, {"xz", 0, 2}, {"yz", 1, 2},
};

// A 2 by 2 matrix has the first four.
inline constexpr Component matrixComponents[9] = {
    {"xx", 0, 0}, {"yy", 1, 1}, {"xy", 0, 1}, {"yx", 1, 0}, {"zz", 2, 2},
    {"xz", 0, 2}, {"zx", 2, 0}, {"yz", 1, 2}, {"zy", 2, 1},
};

} // namespace tavi
