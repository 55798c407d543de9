/*
 * Fills the struct of callbacks that a plug-in gets from this host, and turns a library file into
 * a loaded bundle. The struct holds plain function pointers that find their way back through the
 * opaque context, so the HostCallbacks given to hostInfo must outlive their use by the plug-in.
 * LoadedExtension keeps the library, the bundle and its release function together and gives the
 * bundle back at the end.
 */
#include "widgets/host/PluginLoader.h"

#include "widgets/host/WidgetHost.h"

namespace widgethost {

AmbrelWidgetHostInfo hostInfo(const platform::OperatingSystemVersion& os, HostCallbacks* callbacks)
{
    AmbrelWidgetHostInfo info{};
    info.abiVersion = widgetext::kAbiVersion;
    info.osMajor = os.major;
    info.osMinor = os.minor;
    info.osPatch = os.patch;
    info.context = callbacks;
    info.nowMilliseconds = [](void* context) -> std::int64_t {
        return static_cast<HostCallbacks*>(context)->clock->nowMilliseconds();
    };
    // With no host set, the task runs at once on the calling thread and the delay is ignored.
    info.after = [](void* context, std::int64_t ms, void (*task)(void*), void* argument) {
        auto* host = static_cast<HostCallbacks*>(context);
        if (!host->host) {
            task(argument);
            return;
        }
        host->host->runAfterHostTime(ms, [task, argument] { task(argument); });
    };
    return info;
}

LoadedExtension::~LoadedExtension()
{
    // A load that fails before the entry returns a bundle ends here too, with bundle_ still null,
    // so nothing is released.
    if (bundle_ && release_) release_(bundle_);
    // The plug-in stays mapped: entries drawn from it may still be referenced while the process ends.
}

platform::Result<std::unique_ptr<LoadedExtension>, QString> LoadedExtension::load(const QString& path,
                                                                                  const AmbrelWidgetHostInfo& host)
{
    using R = platform::Result<std::unique_ptr<LoadedExtension>, QString>;
    std::unique_ptr<LoadedExtension> out(new LoadedExtension);
    out->library_ = std::make_unique<QLibrary>(path);
    if (!out->library_->load())
        return R::failure(
            QStringLiteral("cannot load the widget extension %1: %2").arg(path, out->library_->errorString()));
    using AbiFn = std::uint32_t (*)();
    using MainFn = widgetext::WidgetBundle* (*)(const AmbrelWidgetHostInfo*);
    using ReleaseFn = void (*)(widgetext::WidgetBundle*);
    const auto abi = reinterpret_cast<AbiFn>(out->library_->resolve(widgetext::kAbiVersionSymbol));
    const auto entry = reinterpret_cast<MainFn>(out->library_->resolve(widgetext::kEntrySymbol));
    out->release_ = reinterpret_cast<ReleaseFn>(out->library_->resolve(widgetext::kReleaseSymbol));
    if (!abi || !entry || !out->release_)
        return R::failure(QStringLiteral("%1 is no widget extension (its entry points are missing)").arg(path));
    // Tested before the entry is called, because the entry is handed AmbrelWidgetHostInfo, whose
    // layout both sides must agree on.
    if (abi() != widgetext::kAbiVersion)
        return R::failure(QStringLiteral("the widget extension %1 has ABI version %2; this host needs %3")
                              .arg(path)
                              .arg(abi())
                              .arg(widgetext::kAbiVersion));
    out->bundle_ = entry(&host);
    if (!out->bundle_) return R::failure(QStringLiteral("the widget extension %1 refused this host").arg(path));
    return R::success(std::move(out));
}

} // namespace widgethost
