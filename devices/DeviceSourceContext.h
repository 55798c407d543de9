#pragma once

class LogManager;

namespace platform {
class Scheduler;
}

// What every device reader runs on besides its own platform backend: the main run loop's timers and the log.
// Both outlive the readers.
struct DeviceSourceContext {
    platform::Scheduler& scheduler;
    LogManager& log;
};
