#pragma once

#include "platform/Result.h"
#include "platform/WidgetCenter.h"
#include "widgets/shared/WidgetSnapshot.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>
#include <vector>

class BatteryService;
class BluetoothDeviceService;

// The application side of the widgets: the snapshot they read and the reloads of their timelines. One per
// process, owned by the process services; main thread only unless a member says otherwise.
class WidgetBridge : public QObject {
    Q_OBJECT
public:
    // Set by the developer tools to publish sample data; start-up removes it.
    static constexpr const char* kSampleScenarioOverrideKey = "widgetSampleScenarioOverride";

    using Configurations = platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString>;

    using QObject::QObject;

    // Publishes from now on what the two services show; acts once only. Both must outlive the bridge.
    virtual void start(BatteryService& battery, BluetoothDeviceService& devices) = 0;
    // The final snapshot that tells the widgets the application no longer runs. Returns when written.
    virtual void writeGoodbyeSnapshot() = 0;

    // Builds and writes a snapshot now; `force` writes it even when it equals the last one and asks for an urgent
    // reload. `reason` names the caller in the log ("playground-feed").
    virtual void publish(const QString& reason, bool force) = 0;
    // The snapshot last written; none before the first write.
    virtual const std::optional<WidgetSnapshot>& lastSnapshot() const = 0;
    // What the playground's diagnostics show: the placed widgets (none until counted or after a failed count), the
    // last write and reload, the reloads of the last 24 hours, whether the app group's container was there when
    // the bridge started, and the reason of the last failed write (cleared by a good one).
    virtual std::optional<int> installedWidgetCount() const = 0;
    virtual std::optional<QDateTime> lastWriteDate() const = 0;
    virtual std::optional<QDateTime> lastReloadDate() const = 0;
    virtual int reloadsLast24h() const = 0;
    virtual bool containerAvailable() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    // The answer of WidgetCenter::getCurrentConfigurations: the placed widgets' count, none after a failure.
    virtual void applyCurrentConfigurations(Configurations configurations) = 0;

Q_SIGNALS:
    // After any change of the values above.
    void changed();
};
