#pragma once

#include "app/DelayedSteps.h"
#include "widgets/model/WidgetShared.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <utility>

class QUrl;

namespace foundation {
class LogManager;
} // namespace foundation

namespace platform {
class NotificationCenter;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace widgetbridge {
class WidgetBridge;
} // namespace widgetbridge

namespace app {

// A URL's scheme and host with the case they were written in, where QUrl reports both lowered; QUrl's own reading
// where the text spells them otherwise (percent-encoded, an international name).
struct WrittenURLParts {
    QString scheme;
    QString host;
};
WrittenURLParts writtenURLParts(const QString& text, const QUrl& url);

// The application delegate: what the application runtime reports (termination, activation, reopen,
// opened URLs) turned into notifications for the shell, which observes them. It never calls the shell
// directly. Main thread only; every reference must outlive it.
class AmbrelAppDelegate final : public QObject {
    Q_OBJECT
public:
    // How long after URLs arrive an activation is not taken for the user asking for the application.
    static constexpr platform::Duration kDeepLinkActivationWindow{1000};
    static constexpr platform::Duration kActivationPostDelay{150};
    static constexpr platform::Duration kReopenPostDelay{50};

    // Relaunching this application as a new instance, to put a removed menu-bar icon back.
    struct Relaunch {
        std::function<bool()> isRelaunching;
        std::function<void()> relaunchApp;
    };

    AmbrelAppDelegate(platform::NotificationCenter& notifications, platform::Scheduler& scheduler,
                      platform::UserDefaults& defaults, foundation::LogManager& log,
                      widgetbridge::WidgetBridge& widgetBridge, QObject* parent = nullptr);

    void setRelaunch(Relaunch relaunch) { relaunch_ = std::move(relaunch); }

    void applicationWillTerminate();
    // Logs and answers false: a menu-bar application stays when its last window closes.
    bool applicationShouldTerminateAfterLastWindowClosed();
    void applicationDidBecomeActive();
    // Relaunches with the icon restored, or posts an explicit open; always answers false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // URLs opened with the application's scheme, in the order given, as written: QUrl lowers a scheme and host,
    // which the Mac's URL type keeps and a widget link compares exactly, so the text travels until it is read here.
    void application(const QStringList& urls);
    void handleDeepLink(const QString& url);

    // True from the moment URLs arrive until kDeepLinkActivationWindow after the latest delivery.
    bool isHandlingDeepLink() const;

    // The last widget action received; cleared by the deep-link observer on every notification.
    const std::optional<widgetmodel::WidgetShared::URLs::Action>& pendingWidgetAction() const
    {
        return pendingWidgetAction_;
    }
    void setPendingWidgetAction(std::optional<widgetmodel::WidgetShared::URLs::Action> action)
    {
        pendingWidgetAction_ = action;
    }
    std::optional<widgetmodel::WidgetShared::URLs::Action> takePendingWidgetAction()
    {
        return std::exchange(pendingWidgetAction_, {});
    }

private:
    void postUserRequestedOpen(bool explicitReopen);

    platform::NotificationCenter& notifications_;
    platform::Scheduler& scheduler_;
    platform::UserDefaults& defaults_;
    foundation::LogManager& log_;
    widgetbridge::WidgetBridge& widgetBridge_;
    Relaunch relaunch_;
    DelayedSteps steps_;
    // Scheduler time until which an activation stays suppressed; each delivery of URLs pushes it out.
    std::optional<platform::Duration> deepLinkDeadline_;
    std::optional<widgetmodel::WidgetShared::URLs::Action> pendingWidgetAction_;
};

} // namespace app
