#pragma once

#include "platform/Result.h"
#include "platform/WidgetCenter.h"
#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace devices {
class BluetoothDeviceService;
} // namespace devices
namespace battery {
class BatteryService;
} // namespace battery

namespace widgetbridge {

// What the bridge has done, for the widget pages: the last snapshot written and when, the last reload and the count
// of the last 24 hours, the placed widgets (none after a failed query), the last failure, and whether the app group's
// container was there at creation.
struct WidgetBridgeState {
    std::optional<widgetmodel::WidgetSnapshot> lastSnapshot;
    std::optional<QDateTime> lastWriteDate;
    std::optional<QDateTime> lastReloadDate;
    std::int64_t reloadsLast24h = 0;
    std::optional<std::int64_t> installedWidgetCount;
    std::optional<QString> lastError;
    bool containerAvailable = false;

    bool operator==(const WidgetBridgeState&) const = default;
};

// The application side of the widgets: the snapshot they read and the reloads of their timelines. One per
// process, owned by the process services; main thread only.
class WidgetBridge : public QObject {
    Q_OBJECT
public:
    // Set by the developer tools to publish sample data; start-up removes it.
    static constexpr const char* kSampleScenarioOverrideKey = "widgetSampleScenarioOverride";

    using QObject::QObject;

    // Publishes from now on what the two services show; acts once only. Both must outlive the bridge.
    virtual void start(battery::BatteryService& battery, devices::BluetoothDeviceService& devices) = 0;
    // The final snapshot that tells the widgets the application no longer runs. Returns when written.
    virtual void writeGoodbyeSnapshot() = 0;
    // Builds a snapshot and, when forced or changed, writes it and asks for a reload; reason names the caller in the
    // reload's log line ("dev-refresh", "playground-feed", …). Nothing before start.
    virtual void publish(const QString& reason, bool force) = 0;
    virtual const WidgetBridgeState& state() const = 0;
    // The widget centre's answer about the placed widgets (installedWidgetCount; none after a failure); any thread,
    // the bridge takes it to the main thread. The playground's "Recount widgets" hands it in.
    virtual void
    applyCurrentConfigurations(platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString> answer) = 0;

Q_SIGNALS:
    // After any change of state().
    void stateChanged();
};

} // namespace widgetbridge
