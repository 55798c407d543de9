#pragma once

#include "platform/SleepWake.h"

#include <QtDBus/QDBusConnection>

namespace platform {

// Sleep and wake as systemd-logind announces them: the PrepareForSleep(b start) signal of
// org.freedesktop.login1.Manager at /org/freedesktop/login1 on the system bus, sent with true before the system
// suspends or hibernates and with false once it has resumed. Main thread only (Qt delivers the bus's signals to the
// thread this object lives on). logind says nothing of the screens, so screensDidSleep()/screensDidWake() never come.
class LogindSleepWake final : public SleepWake {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kObjectPath = "/org/freedesktop/login1";
    static constexpr const char* kInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* kSignal = "PrepareForSleep";

    // Listens on bus while it lives. Without a bus, or without logind on it, nothing is ever emitted.
    explicit LogindSleepWake(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    // Whether the signal is being listened to.
    bool isListening() const { return listening_; }

public Q_SLOTS:
    // One PrepareForSleep: true → willSleep(), false → didWake().
    void prepareForSleep(bool start);

private:
    bool listening_ = false;
};

} // namespace platform
