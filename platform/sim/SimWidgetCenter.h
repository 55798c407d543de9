#pragma once

#include "platform/DarwinNotifyCenter.h"
#include "platform/SerialQueue.h"
#include "platform/WidgetCenter.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QString>

namespace platform {

// The widget centre of the simulated Mac, whose widget host is ambrel-widgethost: a reload is the private notice
// kReloadAllTimelinesNotice (lost, as on the Mac, when no host runs); the placed widgets are the host's
// configurations.json, read on the centre's own worker thread, where the callback runs too. No file (the host never
// ran) is an empty list; a file that cannot be read or parsed, or the simulated Mac's "widgetkit.failConfigurations"
// switch, is an error. Any thread; keeps references to notices and channel, which must outlive it.
class SimWidgetCenter final : public WidgetCenter {
public:
    // Far above any host's list; a larger file is refused rather than read into memory.
    static constexpr qint64 kMaxFileBytes = qint64(4) * 1024 * 1024;

    SimWidgetCenter(DarwinNotifyCenter& notices, SimChannel& channel, QString configurationsFile);

    // Interface: WidgetCenter
    void reloadAllTimelines() override;
    void getCurrentConfigurations(ConfigurationsCallback callback) override;

    // The read itself, as the worker runs it (tests).
    Result<std::vector<WidgetConfigurationInfo>, QString> readConfigurations() const;

private:
    DarwinNotifyCenter& notices_;
    SimChannel& channel_;
    QString file_;
    // Last: it finishes queued reads while the rest still exists.
    SerialQueue worker_{QStringLiteral("io.tarnwick.ambrel.widgetcenter")};
};

} // namespace platform
