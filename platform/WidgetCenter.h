#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {

class Paths;

// The private notice by which the application asks the widget host (ambrel-widgethost) to reload every timeline.
inline constexpr const char* kReloadAllTimelinesNotice = "io.tarnwick.ambrel.sim.widgetkit.reloadAllTimelines";

// One widget the user has placed, as the widget host reports it.
struct WidgetConfigurationInfo {
    QString kind;
    QString family;
    // The widget's parameter values as the host stores them.
    QJsonObject values;

    bool operator==(const WidgetConfigurationInfo&) const = default;
};

// The widget host's folder of state, <Application Support>/ambrel-widgethost, and in it the list of placed widgets
// it keeps for getCurrentConfigurations: configurations.json, a JSON array of {"kind", "family", "values"} objects
// (other keys ignored), written atomically by the host after every change.
QString widgetHostStateFolder(const Paths& paths);
QString widgetHostConfigurationsFile(const Paths& paths);
// The list in configurations.json, or why it cannot be read: not an array, or an entry without text kind and family
// (values, when present, must be an object).
Result<std::vector<WidgetConfigurationInfo>, QString> toWidgetConfigurations(const QByteArray& json);
// The same list in that file's form (compact, in the order given), for the host that writes it.
QByteArray fromWidgetConfigurations(const std::vector<WidgetConfigurationInfo>& configurations);

// The application's handle on the system's widget host.
class WidgetCenter {
public:
    using ConfigurationsCallback =
        std::function<void(Result<std::vector<WidgetConfigurationInfo>, QString> configurations)>;

    virtual ~WidgetCenter() = default;

    // Asks the host to request new timelines for every placed widget; no answer, no error.
    virtual void reloadAllTimelines() = 0;
    // The placed widgets, or a description of why they cannot be known. The callback runs on a worker thread,
    // never on the caller's.
    virtual void getCurrentConfigurations(ConfigurationsCallback callback) = 0;
};

} // namespace platform
