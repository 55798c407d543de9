#pragma once

#include <QtCore/QObject>

class BatteryService;

// Posted on the in-process notification centre, no object, when isDischargingByUs() changes and when a
// discharge write was applied.
inline constexpr const char* kDischargeStateDidChangeNotification = "io.tarnwick.ambrel.dischargeStateDidChange";

// The charge controller as the shell, the dropdown and the widget bridge see it: its state and the calls
// they make. One per process, owned by the process services; main thread only.
class ChargingService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Follows the battery service from now on; acts once only. The battery service must outlive this.
    virtual void start(BatteryService& battery) = 0;
    // Releases a discharge this application started and restores the cable LED; returns in all cases.
    virtual void prepareForQuit() = 0;

    // The application keeps the Mac off its adapter to discharge the battery.
    virtual bool isDischargingByUs() const = 0;
    // Charge management holds the battery below full while the adapter is connected.
    virtual bool isHoldingCharge() const = 0;
    // Discharging now, a discharge write applied, or released less than 10 s ago.
    virtual bool isDischargeActiveOrRecent() const = 0;

Q_SIGNALS:
    void isDischargingByUsChanged(bool value);
};
