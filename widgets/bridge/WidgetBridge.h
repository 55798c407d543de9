#pragma once

#include <QtCore/QObject>

class BatteryService;
class BluetoothDeviceService;

// The application side of the widgets: the snapshot they read and the reloads of their timelines. One per
// process, owned by the process services; main thread only.
class WidgetBridge : public QObject {
    Q_OBJECT
public:
    // Set by the developer tools to publish sample data; start-up removes it.
    static constexpr const char* kSampleScenarioOverrideKey = "widgetSampleScenarioOverride";

    using QObject::QObject;

    // Publishes from now on what the two services show; acts once only. Both must outlive the bridge.
    virtual void start(BatteryService& battery, BluetoothDeviceService& devices) = 0;
    // The final snapshot that tells the widgets the application no longer runs. Returns when written.
    virtual void writeGoodbyeSnapshot() = 0;
};
