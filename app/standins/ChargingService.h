#pragma once

#include <QtCore/QObject>

class BatteryService;

// Posted on the in-process notification centre, no object, when isDischargingByUs() changes and when a
// discharge write was applied.
inline constexpr const char* kDischargeStateDidChangeNotification = "io.tarnwick.ambrel.dischargeStateDidChange";

// The charge controller as the shell sees it. Without the privileged helper nothing is ever discharged
// or held, so every state reads false. One per process; main thread only.
class ChargingService final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Follows the battery service from now on; acts once only. The battery service must outlive this.
    void start(BatteryService& battery)
    {
        if (battery_) return;
        battery_ = &battery;
    }
    bool isStarted() const { return battery_ != nullptr; }

    // Releases a discharge this application started and restores the cable LED; returns in all cases.
    void prepareForQuit() { ++prepareForQuitCalls_; }
    int prepareForQuitCalls() const { return prepareForQuitCalls_; }

    // The application keeps the Mac off its adapter to discharge the battery.
    bool isDischargingByUs() const { return false; }
    // Charge management holds the battery below full while the adapter is connected.
    bool isHoldingCharge() const { return false; }
    // Discharging now, a discharge write applied, or released less than 10 s ago.
    bool isDischargeActiveOrRecent() const { return false; }

Q_SIGNALS:
    void isDischargingByUsChanged(bool value);

private:
    BatteryService* battery_ = nullptr;
    int prepareForQuitCalls_ = 0;
};
