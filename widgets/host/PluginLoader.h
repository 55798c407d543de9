#pragma once

#include "platform/Result.h"
#include "widgets/extension/WidgetExtension.h"

#include <QtCore/QLibrary>

#include <memory>

// Loads libAmbrelWidgets.so, checks its ABI version and runs its entry. Every failure is one clear line.
namespace widgethost {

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
