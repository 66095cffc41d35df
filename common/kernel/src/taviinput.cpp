// TaviInput: interrupt polls and input lines for scripts, through the kernel input.
#include "kernel/src/taviinput.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikernelinput.h"
#include "module/src/inputstack.h"
#include "module/src/kernelinput.h"
#include "utility/src/poll.h"

namespace kelvorxd {

TaviInput::TaviInput(Kernel* kernel) : kernel_(kernel)
{
    kelvor::pollservice::registerFlag(&pollFlag_[0]);
}

TaviInput::~TaviInput()
{
    kelvor::pollservice::removeFlag(&pollFlag_[0]);
}

void TaviInput::poll()
{
    if (kelvor::KernelInput* input = kelvor::KernelInput::global_)
        input->interruptCheck();
}

IString TaviInput::getInput(const IString& prompt)
{
    if (source_ && source_->current()) {
        kelvor::InputContext context;
        context.prompt_ = toQString(prompt);
        context.wait_ = true;
        context.undoAllowed_ = false;
        return IString(source_->getInput(context).text_);
    }
    kelvor::KernelInput* kernel = kelvor::KernelInput::global_;
    kelvor::IKernelInput* input = kernel ? kernel->getIKernelInput() : nullptr;
    if (!input)
        throw Exception("There is no input for scripts.");
    kelvor::InputContext context;
    context.prompt_ = toQString(prompt);
    context.wait_ = true;
    return IString(input->getInput(context).text_);
}

} // namespace kelvorxd
