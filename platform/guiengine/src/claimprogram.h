// ClaimProgram: the scope of one read of engine data by the program. It gives the engine's
// IProgram, or null before the engine is bound and from shut-down on.
//
// The argument names what the caller reads, one bit per kind of access; all bits
// (0xFFFFFFFF, the default) claim every access, which is what every caller does so far. The
// claim is counted, so shut-down can tell whether a claim is still open.
#pragma once

namespace kelvor {
class IProgram;
}

namespace kelvorxd {

class ClaimProgram {
public:
    explicit ClaimProgram(unsigned access = 0xFFFFFFFF);
    ~ClaimProgram();
    ClaimProgram(const ClaimProgram&) = delete;
    ClaimProgram& operator=(const ClaimProgram&) = delete;

    kelvor::IProgram* program() const { return program_; }
    kelvor::IProgram* operator->() const { return program_; }
    explicit operator bool() const { return program_ != nullptr; }
    unsigned access() const { return access_; }

    // Claims open now.
    static int open();

private:
    kelvor::IProgram* program_;
    unsigned access_;
};

} // namespace kelvorxd
