#pragma once

#include <QtCore/QObject>

class BatteryService;

// Identifies the charger after each plug-in. Until the power-delivery readers exist it only takes the
// battery service it will follow. One per process; main thread only.
class ChargerCheckService final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Acts once only. The battery service must outlive this.
    void start(BatteryService& battery)
    {
        if (battery_) return;
        battery_ = &battery;
    }
    bool isStarted() const { return battery_ != nullptr; }

private:
    BatteryService* battery_ = nullptr;
};
