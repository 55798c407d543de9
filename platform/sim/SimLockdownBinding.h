#pragma once

#include "platform/sim/SimChannel.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// How the simulated lockdown shim spends the time a phone takes over a call (`ambrel-sim phone hang`), on the
// calling thread, before the call returns. By default it blocks that thread for the time, as a slow device does.
using LockdownShimDelay = std::function<void(std::chrono::milliseconds)>;

// Points the simulated lockdown shim (ambrel_lockdown_sim) at channel, typically a sim::InProcessChannel in a test,
// from its next call on; subscriptions to device events move to it. nullptr returns it to its own connection to the
// ambrel-sim serving the runtime folder of AMBREL_HOME, which it opens on first use when nothing is bound. delay
// replaces the blocking wait (a test records the delays instead). Callable from any thread.
void bindSimLockdownShim(std::shared_ptr<SimChannel> channel, LockdownShimDelay delay = {});

// The device-event subscriptions the simulated shim holds now, so a test can tell that none was left behind.
std::size_t simLockdownShimSubscriptionCount();

} // namespace platform
