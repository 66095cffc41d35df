// IInput: what the scripting runtime takes from the program that runs it: input lines, polls
// for an interrupt, the automatic-test flag, the program's GUI requests, the intrinsic plug-in
// check and the entry of the interactive debugger. The engine implements it (TaviInput) and
// hands it to Main::initialize.
#pragma once

#include "base/src/istring.h"

namespace kelvor {
class IGUIInput;
}

namespace tavi {

class IDebug;

class IInput {
public:
    virtual ~IInput() = default;

    // Enters the interactive debugger for the running function, with a message.
    virtual void debug(IDebug* debugger, const IString& text) = 0;
    // Empty when native intrinsic plug-ins may be loaded, else why not.
    virtual IString checkIntrinsicPlugin() = 0;
    // Checks for an interrupt; may throw (an interrupt keeps its own exception type).
    virtual void poll() = 0;
    virtual kelvor::IGUIInput* getIGUIInput() = 0;
    virtual bool isTestMode() const = 0;
    // One line of input: typed when keyboard is set, else from the running input.
    virtual IString getInput(const IString& prompt, bool keyboard) = 0;
};

} // namespace tavi
