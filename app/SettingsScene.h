#pragma once

#include "ui/settings/SettingsActivation.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace devices {
class IOSDeviceService;
} // namespace devices
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace platform {
class ApplicationActivation;
class NotificationCenter;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace app {

// What the window's pages and its content read besides the defaults.
struct SettingsScenePages {
    platform::Scheduler& scheduler;
    // The process's iOS device service, created on first use: the first time the iPhone & iPad page opens.
    std::function<devices::IOSDeviceService&()> iosDeviceService;
    // Opens a URL (the iPhone & iPad page's mail link); empty opens nothing.
    std::function<void(const QUrl&)> openURL;
    // The Dock icon while a settings window is on screen; none leaves the policy alone.
    platform::ApplicationActivation* activation = nullptr;
    foundation::LogManager* log = nullptr;
    // The language: rebuilds the content when it changes and decides the translation nudge.
    foundation::LocalizationManager* localization = nullptr;
    // The translation nudge's action.
    std::function<void()> showTranslationFeedback;
    bool appleSilicon = true;
    // The views of the pages that need the application's own services (General, …): null for the other pages, which
    // the scene builds itself or shows as stand-ins.
    std::function<QWidget*(settings::SettingsPage page, QWidget* parent)> pageView;
};

// The settings window scene: one window with the identifier "settings", titled "Ambrel Settings",
// created when first opened and reused afterwards, its content on General. Without pages the window's pages are
// empty. Main thread only; the centre, the defaults and what the pages reach must outlive it.
class SettingsScene final {
public:
    static constexpr const char* kIdentifier = "settings";

    // operatingSystemMajor: the Mac's major version, which picks the default size.
    SettingsScene(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                  int operatingSystemMajor, std::optional<SettingsScenePages> pages = std::nullopt);
    ~SettingsScene();
    SettingsScene(const SettingsScene&) = delete;
    SettingsScene& operator=(const SettingsScene&) = delete;

    // 930 × 650 points from macOS 26 on, 900 × 650 before.
    static QSize defaultSize(int operatingSystemMajor);
    static QString windowTitle();

    // Opens the window (or brings it to the front).
    void open();
    QWidget* window() const { return window_.data(); }

    // The settings content with this scene's pages and services, on `initialPage`: the scene's window and the
    // start-up fallback window host the same.
    settings::SettingsWindowView* makeView(settings::SettingsPage initialPage, QWidget* parent);
    // The view of one page: its own view where it exists, else the stand-in; null without pages.
    QWidget* makePage(settings::SettingsPage page, QWidget* parent);

private:
    platform::NotificationCenter& notifications_;
    platform::UserDefaults& defaults_;
    int operatingSystemMajor_;
    std::optional<SettingsScenePages> pages_;
    // Shared by every view this scene makes, its window's and the start-up fallback's.
    std::shared_ptr<settings::SettingsActivation> activation_;
    QPointer<QWidget> window_;
};

} // namespace app
