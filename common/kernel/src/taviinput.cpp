// TaviInput: interrupt polls and input lines for scripts, through the kernel input.
#include "kernel/src/taviinput.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/src/kernel.h"
#include "kernel/src/tavicommand.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/kernelinput.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "utility/src/poll.h"

#include <memory>

namespace kelvorxd {

TaviInput::TaviInput(Kernel* kernel) : kernel_(kernel)
{
    kelvor::pollservice::registerFlag(&pollFlag_[0]);
}

TaviInput::~TaviInput()
{
    kelvor::pollservice::removeFlag(&pollFlag_[0]);
}

void TaviInput::debug(tavi::IDebug* debugger, const IString& text)
{
    if (!kernel_ || !debugger)
        return;
    // The stop reads typed lines on an input stack and parser of its own.
    std::unique_ptr<Parse> parse(
        kernel_->createParse(kernel_->createInputStack(Terminal::global_)));
    try {
        parse->getStack()->push(new InputItemKeyboard());
        TaviCommand::respondToDebug(*parse, debugger, toQString(text));
    } catch (const QuitException&) {
        throw; // quitting the program is no end of a stop
    } catch (...) {
        // "abort" and any other error end the stop; the runtime goes on from there.
    }
}

IString TaviInput::checkIntrinsicPlugin()
{
    return kernel_ ? IString(kernel_->checkIntrinsicPlugin()) : IString();
}

void TaviInput::poll()
{
    if (kelvor::KernelInput* input = kelvor::KernelInput::global_)
        input->interruptCheck();
}

kelvor::IGUIInput* TaviInput::getIGUIInput()
{
    return kelvor::KernelInput::global_;
}

bool TaviInput::isTestMode() const
{
    return kelvor::KernelInput::global_ && kelvor::KernelInput::global_->autoTestMode();
}

IString TaviInput::getInput(const IString& prompt, bool keyboard)
{
    kelvor::InputContext context;
    context.prompt_ = toQString(prompt);
    context.starting_.clear();
    context.wait_ = true;
    context.undoAllowed_ = false;
    context.continuation_ = false;
    context.checkExpectedError_ = true;
    if (!keyboard && kernel_) {
        const Parse* parse = kernel_->innermostParse();
        InputStack* stack = parse ? parse->getStack() : nullptr;
        if (stack && stack->current())
            return IString(stack->getInput(context).text_);
    }
    kelvor::KernelInput* kernel = kelvor::KernelInput::global_;
    kelvor::IKernelInput* input = kernel ? kernel->getIKernelInput() : nullptr;
    if (!input)
        throw Exception("There is no input for scripts.");
    return IString(input->getInput(context).text_);
}

} // namespace kelvorxd
