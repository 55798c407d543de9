#pragma once

#include "platform/Result.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {

// One widget the user has placed, as the widget host reports it.
struct WidgetConfigurationInfo {
    QString kind;
    QString family;
    // The widget's parameter values as the host stores them.
    QJsonObject values;
};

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
