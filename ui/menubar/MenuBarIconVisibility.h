#pragma once

#include "platform/Result.h"
#include "platform/Setting.h"
#include "platform/StatusBar.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class AppTerminator;
class LogManager;
} // namespace foundation

namespace platform {
class BackgroundWork;
struct RunningApplication;
class Scheduler;
class UserDefaults;
class Workspace;
} // namespace platform

namespace menubar {

// Knows the status bar window that holds the application's item: whether the item is really on
// screen and, if not, the likely reason (the notch of a full menu bar, or overflow and menu-bar
// managers); the menu bar's own appearance; clicking the item for the global shortcut; opening a
// running menu-bar manager; and moving the item to the front of the bar by rewriting its preferred
// position and relaunching. Draws nothing. Main thread only. The running applications come from the workspace, which
// answers from another process: they are read on the background worker, and the running menu-bar manager is known
// as of the last look.
class MenuBarIconVisibility final : public QObject {
    Q_OBJECT

public:
    // Starts a new instance of this application; the reason on failure.
    using Relauncher = std::function<platform::Result<void, QString>()>;
    // Ends this instance, with the reason for the log.
    using Terminator = std::function<void(const QString& reason)>;

    struct MenuBarManager {
        QString displayName;
        QString bundleIdentifier; // lower case

        bool operator==(const MenuBarManager&) const = default;
    };

    static constexpr const char* kFallbackPreferredPositionKey = "NSStatusItem Preferred Position Item-0";
    // When a relaunch to bring the icon back started (seconds since 1970), until the next launch celebrates it; read
    // as the Mac reads a number, 0 while never written.
    static constexpr platform::SettingKey<double> kCelebrationPending{"menuBarMoveCelebrationPending", 0.0,
                                                                      platform::settingread::macDouble};
    // The position the system gives an item at the next start: the front of the bar.
    static constexpr double kFrontPosition = 16.0;
    static constexpr const char* kRelaunchReason = "Relaunch to apply menu bar icon state";

    // Known menu-bar managers by lower-case bundle identifier.
    static const std::map<QString, QString>& menuBarManagers();

    // Starts the running executable again with this process's arguments (QProcess::startDetached).
    static platform::Result<void, QString> launchNewInstance();

    // The references must outlive this object. An empty terminator ends the process through
    // AppTerminator on the given workspace.
    MenuBarIconVisibility(platform::StatusBar& statusBar, platform::Workspace& workspace,
                          platform::UserDefaults& defaults, foundation::LogManager& logger,
                          platform::Scheduler& scheduler, platform::BackgroundWork& work,
                          Relauncher relauncher = launchNewInstance, Terminator terminator = {});
    ~MenuBarIconVisibility() override;

    // The one visible test: the window's occlusion state holds the visible flag.
    static bool isWindowVisible(const platform::StatusBarWindow& window);

    // The captured window; empties by itself when the system destroys it.
    platform::StatusBarWindow* statusWindow() const { return statusWindow_.data(); }
    bool isRelaunching() const { return isRelaunching_; }
    // Called, one main-thread hop after the captured window's appearance changed, when set.
    void setOnAppearanceChange(std::function<void()> callback) { onAppearanceChange_ = std::move(callback); }

    // Finds the application's status bar window (the first visible one, else the first) and watches its
    // appearance. Without any, an earlier capture stays.
    void captureStatusWindow();
    // Empty without a captured window.
    std::optional<bool> isMenuBarDark() const;
    // The captured window's midpoint lies strictly between the screen's two auxiliary top areas.
    bool isUnderNotch() const;
    // Some screen has a top safe-area inset.
    bool hasNotchDisplay() const;
    // The key holding the item's preferred position: that of the captured item's own name when stored,
    // else the first stored key with the prefix in key order, else kFallbackPreferredPositionKey.
    QString preferredPositionKey() const;
    // "<x>,<y> w<width>", each truncated toward zero.
    static QString frameDescription(const platform::StatusBarWindow& window);
    // The first running application that the table knows, in the workspace's order, and where its bundle lies.
    struct RunningManager {
        MenuBarManager manager;
        QString bundlePath;
    };
    static std::optional<RunningManager> menuBarManagerAmong(const std::vector<platform::RunningApplication>& running);
    // The running menu-bar manager as of the last look (none before the first).
    std::optional<MenuBarManager> runningMenuBarManagerName() const;
    // Looks at the running applications again, on the worker; then runs, on the main thread, once the answer is in.
    void refreshRunningMenuBarManager(std::function<void()> then = {});
    // Brings the running menu-bar manager forward; does nothing and logs nothing without one.
    void openMenuBarManager();
    // One line about the item's state, logged once the running applications have been looked at again.
    void logVisibility(const QString& reason);
    // Clicks the item, capturing the window first when none is held.
    void statusBarButton();
    // Writes the front position and relaunches; once only while a relaunch is under way.
    void moveToFrontViaRelaunch();
    // Records the pending celebration, starts a new instance and ends this one; on failure, undoes the
    // record and stays.
    void relaunchApp();

private:
    // The stored preferred position as text ("16.0"), or "unset".
    QString positionText(const QString& key) const;
    void logVisibilityNow(const QString& reason);
    QString visibilityState() const;

    platform::StatusBar& statusBar_;
    platform::Workspace& workspace_;
    platform::UserDefaults& defaults_;
    foundation::LogManager& logger_;
    platform::Scheduler& scheduler_;
    platform::BackgroundWork& work_;
    Relauncher relauncher_;
    Terminator terminator_;
    std::unique_ptr<foundation::AppTerminator> appTerminator_;

    QPointer<platform::StatusBarWindow> statusWindow_;
    QMetaObject::Connection appearanceObservation_;
    std::function<void()> onAppearanceChange_;
    bool isRelaunching_ = false;
    std::optional<RunningManager> runningManager_;
};

} // namespace menubar
