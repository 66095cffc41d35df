// The kernel's scripting intrinsics.
#include "kernel/src/kernellibrary.h"

#include "kernel/src/buildinfo.h"
#include "module/src/ident.h"
#include "module/src/kernelinput.h"
#include "tavi/src/main.h"

#include <iterator>

namespace kelvorxd {

namespace {

// An entry's index becomes its object's code in registerAll(), and get() switches on that code, so
// the order here must match the enumerators: index 1, "version.code.major()", has to reach
// VersionMajor.
constexpr const char* kernelSignatures[] = {
    "str := code.name()",   "int := version.code.major()", "int := version.code.minor()",
    "bool := code.debug()", "int := time.kernel()",
};

} // namespace

void KernelLibrary::registerAll()
{
    tavi::Main* main = tavi::Main::global_;
    // KernelFull::initialize() creates the runtime before it registers the libraries; called
    // without one, this registers nothing and reports no error.
    if (!main)
        return;
    for (std::uint32_t i = 0; i < std::size(kernelSignatures); ++i)
        main->registerLibrary(new KernelLibrary(i, IString(kernelSignatures[i])), false);
}

void KernelLibrary::get(const tavi::GetArgument&, tavi::Parameter* result)
{
    // Without an Ident the name comes back empty and the major version 0, so a script gets a
    // value, not an error.
    const Ident* ident = Ident::instance();
    switch (code()) {
    case CodeName:
        result->setString(IString(ident ? ident->getName() : QString()));
        break;
    case VersionMajor:
        result->setInt(ident ? ident->getCodeVersion() : 0);
        break;
    case VersionMinor:
        result->setInt(buildinfo::minorVersion);
        break;
    case CodeDebug:
        result->setBool(false);
        break;
    case TimeKernel: {
        const kelvor::KernelInput* input = kelvor::KernelInput::global_;
        result->setInt(input ? std::int64_t(input->timeProcessing()) : 0);
        break;
    }
    // A code outside the table leaves the result as the caller passed it.
    default:
        break;
    }
}

// Assignments are ignored, since the intrinsics only report engine state.
void KernelLibrary::set(const tavi::SetArgumentList&) {}

} // namespace kelvorxd
