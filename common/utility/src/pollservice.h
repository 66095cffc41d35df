// Control of the poll service: the interrupt hook that the kernel input installs, and the
// raiser thread that raises every registered Poll flag every 25 ms while checks clear them.
// Tests switch the raiser off and raise the flags by hand.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace kelvor::pollservice {

inline constexpr std::chrono::milliseconds cadence{25};

// Called by privateInterruptCheck with its suppressException argument; it may throw (the
// interrupt or quit exception) unless that is set. An empty hook removes it; without a hook the
// full check does nothing.
using InterruptHook = std::function<void(bool suppressException)>;
void setInterruptHook(InterruptHook hook);

// The raiser runs while enabled (the default) and at least one flag is registered. Switching it
// off returns only after the thread has stopped.
void setRaiserEnabled(bool on);
bool raiserEnabled();
// Raises every registered flag now.
void raiseAll();
std::size_t registeredCount();
// The raiser sleeps because a whole period passed without a check clearing a flag.
bool raiserIdle();

} // namespace kelvor::pollservice
