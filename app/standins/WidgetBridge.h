#pragma once

#include <QtCore/QObject>

class BatteryService;
class BluetoothDeviceService;

// The application side of the widgets. Until the snapshot writer exists it only takes the services it
// will follow. One per process; main thread only.
class WidgetBridge final : public QObject {
    Q_OBJECT
public:
    // Set by the developer tools to publish sample data; start-up removes it.
    static constexpr const char* kSampleScenarioOverrideKey = "widgetSampleScenarioOverride";

    using QObject::QObject;

    // Acts once only. Both services must outlive the bridge.
    void start(BatteryService& battery, BluetoothDeviceService& devices)
    {
        if (battery_) return;
        battery_ = &battery;
        devices_ = &devices;
    }
    bool isStarted() const { return battery_ != nullptr; }

    // The final snapshot that tells the widgets the application no longer runs.
    void writeGoodbyeSnapshot() { ++goodbyeSnapshots_; }
    int goodbyeSnapshots() const { return goodbyeSnapshots_; }

private:
    BatteryService* battery_ = nullptr;
    BluetoothDeviceService* devices_ = nullptr;
    int goodbyeSnapshots_ = 0;
};
