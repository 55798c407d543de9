#pragma once

#include "platform/SleepWake.h"

// The system's sleep and wake driven by the test. Main thread only.
class FakeSleepWake final : public platform::SleepWake {
public:
    explicit FakeSleepWake(QObject* parent = nullptr) : platform::SleepWake(parent) {}

    void emitWillSleep() { Q_EMIT willSleep(); }
    void emitDidWake() { Q_EMIT didWake(); }
};
