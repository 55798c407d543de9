// The extension's entry, the stand-in for NSExtensionMain: the host calls it once after loading the plug-in.

#include "platform/Entitlements.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Setting.h"
#include "platform/UserDefaults.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"
#include "widgets/extension/WidgetDeclarations.h"
#include "widgets/model/WidgetSnapshotStore.h"
#include "widgets/views/WidgetSettingKeys.h"

namespace {

// The bundle together with what the plug-in itself owns for it: its notify centre.
class ExtensionInstance final : public widgetext::WidgetBundle {
public:
    ExtensionInstance(const AmbrelWidgetHostInfo& host, const platform::Paths& paths)
        : host_(host), notices_(std::make_unique<platform::InotifyDarwinNotifyCenter>(paths.runtime()))
    {
        // The extension's own entitlements (the app group only; AMBREL_ENTITLEMENTS replaces them for one run).
        const platform::Entitlements entitlements = platform::Entitlements::forAmbrelApplication();
        const std::optional<QString> container = widgetmodel::WidgetSnapshotStore::containerURL(paths, entitlements);

        widgetext::WidgetBundleInputs inputs;
        inputs.os = {host.osMajor, host.osMinor, host.osPatch};
        inputs.services.now = [this] {
            return QDateTime::fromMSecsSinceEpoch(host_.nowMilliseconds(host_.context), Qt::UTC);
        };
        inputs.services.load = [container] { return widgetmodel::WidgetSnapshotStore::load(container); };
        // The group's defaults, inside the container, so only when the group is ours; read afresh at every call,
        // never written.
        std::optional<QString> defaultsFile;
        if (container) defaultsFile = paths.groupDefaults();
        inputs.services.backgroundStyle = [defaultsFile]() -> std::optional<QString> {
            if (!defaultsFile) return std::nullopt;
            return widgetviews::kBackgroundStyle.storedIn(platform::UserDefaults::ReadOnly(*defaultsFile));
        };
        inputs.notices = notices_.get();
        inputs.after = [this](std::int64_t ms, std::function<void()> task) {
            auto* boxed = new std::function<void()>(std::move(task));
            host_.after(
                host_.context, ms,
                [](void* argument) {
                    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(argument));
                    if (*owned) (*owned)();
                },
                boxed);
        };
        bundle_ = widgetext::makeWidgetBundle(std::move(inputs));
    }

    QString name() const override { return bundle_->name(); }
    std::vector<const widgetext::WidgetDeclaration*> widgets() const override { return bundle_->widgets(); }
    void performRefresh(std::function<void()> done) const override { bundle_->performRefresh(std::move(done)); }

private:
    AmbrelWidgetHostInfo host_;
    std::unique_ptr<platform::InotifyDarwinNotifyCenter> notices_;
    std::unique_ptr<widgetext::WidgetBundle> bundle_;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint32_t ambrel_widgets_abi_version()
{
    return widgetext::kAbiVersion;
}

__attribute__((visibility("default"))) widgetext::WidgetBundle* ambrel_widgets_main(const AmbrelWidgetHostInfo* host)
{
    if (!host || host->abiVersion != widgetext::kAbiVersion || !host->nowMilliseconds || !host->after) return nullptr;
    return new ExtensionInstance(*host, platform::Paths::fromEnvironment());
}

__attribute__((visibility("default"))) void ambrel_widgets_release(widgetext::WidgetBundle* bundle)
{
    delete bundle;
}
}
