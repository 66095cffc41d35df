// The kernel's registrations, collected at configure time from the registration file beside
// each command family and scripting-intrinsic library (common/kernel/src/*.cmake); the build
// generates their definitions. KernelFull::initialize calls them at their places in start-up.
#pragma once

#include "module/src/commandlist.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"

namespace kelvorxd::registration {

// Creates the command object of every family in its registration order and adds each to the
// list right after it is built (version 0, no plug-in file). Throws Exception when the list
// refuses one (its name is taken); the objects added before stay in the list.
void addCommands(CommandList& list);

// Registers every scripting-intrinsic library of the kernel in its registration order (each
// library's registerAll()).
void registerLibraries();

template <typename T> void add(CommandList& list)
{
    T* command = new T();
    const IString name = command->getName();
    // A refused object is destroyed by the list. The object is exactly a T, so the list learns
    // which lines it can take at all.
    if (!list.add(command, 0, QString(), false, CommandList::takesOf<T>()))
        throw Exception("The command object \"%1\" could not be added to the command list.", name);
}

} // namespace kelvorxd::registration
