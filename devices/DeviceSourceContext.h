#pragma once

#include <memory>

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class Scheduler;
class SerialQueue;
} // namespace platform

namespace devices {

// What every device reader runs on besides its own platform backend: the main run loop's timers and the log, both
// outliving the readers, and where a reader's reads that wait on another process run (registry reads), so the main
// thread never does; a reader makes a queue of its own when none is given (tests hand in one they can drain).
struct DeviceSourceContext {
    platform::Scheduler& scheduler;
    foundation::LogManager& log;
    std::shared_ptr<platform::SerialQueue> readQueue = {};
};

// The context's read queue, or a new one under label.
std::shared_ptr<platform::SerialQueue> deviceReadQueue(const DeviceSourceContext& context, const char* label);

} // namespace devices
