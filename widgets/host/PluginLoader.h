#pragma once

#include "platform/Result.h"
#include "platform/SystemInfo.h"
#include "widgets/extension/WidgetExtension.h"

#include <QtCore/QLibrary>

#include <memory>

// Loads libAmbrelWidgets.so, checks its ABI version and runs its entry. Every failure is one clear line.
namespace widgethost {

class HostClock;
class WidgetHost;

// What the extension's host info points at; it outlives the loaded extension. Without a host, `after` runs its task
// at once (a single render, the review shots).
struct HostCallbacks {
    HostClock* clock = nullptr;
    WidgetHost* host = nullptr;
};
AmbrelWidgetHostInfo hostInfo(const platform::OperatingSystemVersion& os, HostCallbacks* callbacks);

class LoadedExtension {
public:
    ~LoadedExtension();
    LoadedExtension(const LoadedExtension&) = delete;
    LoadedExtension& operator=(const LoadedExtension&) = delete;

    const widgetext::WidgetBundle& bundle() const { return *bundle_; }

    static platform::Result<std::unique_ptr<LoadedExtension>, QString> load(const QString& path,
                                                                            const AmbrelWidgetHostInfo& host);

private:
    LoadedExtension() = default;

    std::unique_ptr<QLibrary> library_;
    widgetext::WidgetBundle* bundle_ = nullptr;
    void (*release_)(widgetext::WidgetBundle*) = nullptr;
};

} // namespace widgethost
