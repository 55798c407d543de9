#pragma once

#include <QtCore/QObject>

namespace platform {

// What Platform posts on its in-process centre (object nil) for each signal of its SleepWake backend, the names of
// NSWorkspace's notifications, so every observer of a real sleep or wake hears it under the name the Mac uses.
inline constexpr const char* kWorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* kWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";
inline constexpr const char* kWorkspaceScreensDidSleepNotification = "NSWorkspaceScreensDidSleepNotification";
inline constexpr const char* kWorkspaceScreensDidWakeNotification = "NSWorkspaceScreensDidWakeNotification";

// The system going to sleep and waking up, and its screens going dark and lighting up again. Lives on the main thread
// and emits there, once per transition; a backend that cannot see one of them never emits it. Backends derive from it
// (the base is not made on its own).
class SleepWake : public QObject {
    Q_OBJECT
public:
    ~SleepWake() override = default;

Q_SIGNALS:
    // The system is about to sleep; it may already be asleep by the time a queued observer runs.
    void willSleep();
    // The system has woken up. Time has passed unseen: timers fire late and values may have moved meanwhile.
    void didWake();
    // The screens went dark (display sleep, or the system going to sleep); the system itself may still run.
    void screensDidSleep();
    // The screens are on again.
    void screensDidWake();

protected:
    explicit SleepWake(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace platform
