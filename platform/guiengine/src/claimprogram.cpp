// The engine claim.
#include "guiengine/src/claimprogram.h"

#include "guiengine/src/guiprogram.h"

namespace kelvorxd {

namespace {
int open_ = 0;
}

// The pointer is taken once, here: a claim still open when the program becomes done keeps it,
// while a later claim gets null.
ClaimProgram::ClaimProgram(unsigned access)
    : program_(GuiProgram::global_ && !GuiProgram::global_->isDone()
                   ? GuiProgram::global_->getProgram()
                   : nullptr),
      access_(access)
{
    ++open_;
}

ClaimProgram::~ClaimProgram()
{
    --open_;
}

int ClaimProgram::open()
{
    return open_;
}

} // namespace kelvorxd
