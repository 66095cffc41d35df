// What several command sources of the kernel share: the global settings and the kernel
// settings as references (both exist while any command runs), the walk over the command
// objects, the "on"/"off" and precision of listings, marking the model changed and the
// automatic-test mode.
#pragma once

#include "module/src/commandlist.h"
#include "module/src/globals.h"
#include "module/src/kernelbase.h"
#include "module/src/kernelinput.h"
#include "module/src/kernelsettings.h"

#include "base/src/baseexception.h"

#include <QtCore/QString>

namespace kelvorxd::kernelaccess {

inline Globals& globals()
{
    Globals* g = Globals::instance();
    if (!g)
        throw Exception("The global settings do not exist.");
    return *g;
}

inline Settings& settings()
{
    Settings* s = Settings::instance();
    if (!s)
        throw Exception("The kernel settings do not exist.");
    return *s;
}

// The first command object whose operation takes the line.
template <typename F> bool anyCommand(F takes)
{
    if (CommandList* commands = CommandList::global_) {
        for (Command* command : *commands) {
            if (takes(*command))
                return true;
        }
    }
    return false;
}

template <typename F> void eachCommand(F visit)
{
    if (const CommandList* commands = CommandList::global_) {
        for (const Command* command : *commands)
            visit(*command);
    }
}

inline QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// The listings' precision: the global setting, 6 before the settings exist.
inline int precision()
{
    return Globals::global_ ? int(Globals::global_->precision()) : 6;
}

inline void modelChanged()
{
    if (KernelBase* k = KernelBase::global_)
        k->setModelChanged();
}

// Whether the input runs in automatic-test mode.
inline bool autoTest()
{
    return kelvor::KernelInput::global_ && kelvor::KernelInput::global_->autoTestMode();
}

} // namespace kelvorxd::kernelaccess
