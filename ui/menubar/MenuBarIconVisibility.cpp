/*
 * Works out whether the application's menu bar item can be seen, logs the answer, and brings the
 * item to the front by storing a new position and restarting. Questions about the item itself
 * start from statusWindow_, a guarded pointer that can be empty, so captureStatusWindow() comes
 * first and the readers have an answer for the empty case. Running applications are read on the
 * worker, and the result is kept in runningManager_ for the log line and for opening the manager.
 * A relaunch goes from stored position to pending mark to new instance, and this process ends only
 * if that start succeeded.
 */
#include "ui/menubar/MenuBarIconVisibility.h"

#include "foundation/AppTerminator.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace foundation;

namespace menubar {

namespace {

// A coordinate as a whole number, truncated toward zero.
QString whole(double value)
{
    // Infinity and NaN have no whole-number form, and casting them to an integer is undefined, so
    // they print as 0.
    if (!std::isfinite(value)) return QStringLiteral("0");
    // Just below the qint64 maximum of about 9.22e18, so the cast after the clamp stays in range;
    // -3.7 becomes -3.
    constexpr double limit = 9.0e18;
    return QString::number(static_cast<qint64>(std::trunc(std::clamp(value, -limit, limit))));
}

// A double in its shortest decimal form with at least one fractional digit (16 → "16.0").
QString decimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 16 comes out as "16" and gains ".0"; 16.5, 1e+20, infinity and NaN keep their text.
    const bool plainInteger = std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e');
    if (plainInteger) text += QStringLiteral(".0");
    return text;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// Keys must be lower case, since menuBarManagerAmong() lowers an identifier before the lookup.
// Several identifiers may share one display name.
const std::map<QString, QString>& MenuBarIconVisibility::menuBarManagers()
{
    static const std::map<QString, QString> table{
        {QStringLiteral("com.jordanbaird.ice"), QStringLiteral("Ice")},
        {QStringLiteral("com.surteesstudios.bartender"), QStringLiteral("Bartender")},
        {QStringLiteral("com.surteesstudios.bartender-setapp"), QStringLiteral("Bartender")},
        {QStringLiteral("com.dwarvesv.minimalbar"), QStringLiteral("Hidden Bar")},
        {QStringLiteral("com.mortennn.dozer"), QStringLiteral("Dozer")},
    };
    return table;
}

platform::Result<void, QString> MenuBarIconVisibility::launchNewInstance()
{
    using Launched = platform::Result<void, QString>;
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty()) return Launched::failure(QStringLiteral("the running program could not be found"));
    QProcess process;
    process.setProgram(program);
    // The first argument is the program itself, which setProgram() already supplies; passing it on
    // would give the new instance an extra argument.
    process.setArguments(QCoreApplication::arguments().mid(1));
    // A detached child outlives this process, which the relaunch depends on.
    if (!process.startDetached()) return Launched::failure(process.errorString());
    return Launched::success();
}

MenuBarIconVisibility::MenuBarIconVisibility(platform::StatusBar& statusBar, platform::Workspace& workspace,
                                             platform::UserDefaults& defaults, LogManager& logger,
                                             platform::Scheduler& scheduler, platform::BackgroundWork& work,
                                             Relauncher relauncher, Terminator terminator)
    : statusBar_(statusBar), workspace_(workspace), defaults_(defaults), logger_(logger), scheduler_(scheduler),
      work_(work), relauncher_(std::move(relauncher)), terminator_(std::move(terminator))
{
    // The lambda holds a bare pointer, which stays valid because appTerminator_ owns the object
    // for as long as this one lives.
    if (!terminator_) {
        appTerminator_ = std::make_unique<AppTerminator>(workspace_, scheduler_, logger_);
        terminator_ = [terminator = appTerminator_.get()](const QString& reason) { terminator->terminate(reason); };
    }
}

// Defined here, where AppTerminator is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
MenuBarIconVisibility::~MenuBarIconVisibility() = default;

bool MenuBarIconVisibility::isWindowVisible(const platform::StatusBarWindow& window)
{
    // The state is a set of flags, so the visible bit is tested alone and other bits do not change
    // the answer.
    return (window.occlusionState() & platform::kWindowOcclusionVisible) != 0;
}

void MenuBarIconVisibility::captureStatusWindow()
{
    std::vector<platform::StatusBarWindow*> candidates;
    for (platform::StatusBarWindow* window : statusBar_.windows())
        if (window && window->className() == QLatin1String(platform::kStatusBarWindowClassName))
            candidates.push_back(window);
    if (candidates.empty()) return;

    const auto visible = std::find_if(candidates.begin(), candidates.end(),
                                      [](const platform::StatusBarWindow* window) { return isWindowVisible(*window); });
    statusWindow_ = visible != candidates.end() ? *visible : candidates.front();

    // Drops the watch on the earlier window first; otherwise capturing the same window twice would
    // report one change twice.
    QObject::disconnect(appearanceObservation_);
    appearanceObservation_ = {};
    if (!statusWindow_) return;
    appearanceObservation_ = connect(statusWindow_, &platform::StatusBarWindow::appearanceChanged, this, [this] {
        // The guarded pointer covers this object's destruction before the posted call runs. The
        // callback is looked up only then, so one replaced in the meantime is the one that is
        // called.
        scheduler_.post([self = QPointer<MenuBarIconVisibility>(this)] {
            if (self && self->onAppearanceChange_) self->onAppearanceChange_();
        });
    });
}

std::optional<bool> MenuBarIconVisibility::isMenuBarDark() const
{
    if (!statusWindow_) return std::nullopt;
    return statusWindow_->effectiveAppearance() == platform::StatusBarAppearance::dark;
}

bool MenuBarIconVisibility::isUnderNotch() const
{
    if (!statusWindow_) return false;
    const std::optional<platform::StatusBarScreen> screen = statusWindow_->screen();
    // Both areas are needed to bound the gap, so a screen lacking either gives false.
    if (!screen || !screen->auxiliaryTopLeftArea || !screen->auxiliaryTopRightArea) return false;
    const double middle = statusWindow_->frame().center().x();
    // With the left area ending at 620 and the right one starting at 820, a midpoint of 700 is
    // under the notch, while exactly 620 or 820 is not.
    return middle > screen->auxiliaryTopLeftArea->right() && middle < screen->auxiliaryTopRightArea->left();
}

bool MenuBarIconVisibility::hasNotchDisplay() const
{
    const std::vector<platform::StatusBarScreen> screens = statusBar_.screens();
    return std::any_of(screens.begin(), screens.end(),
                       [](const platform::StatusBarScreen& screen) { return screen.safeAreaTopInset > 0; });
}

QString MenuBarIconVisibility::preferredPositionKey() const
{
    const QString prefix = QString::fromUtf8(platform::kStatusItemPreferredPositionKeyPrefix);
    const platform::Value::Dictionary all = defaults_.dictionaryRepresentation();
    // Several keys are left behind when the item's autosave name changed over the years; the captured
    // item's own comes first, then the key order, so the same key is rewritten every time.
    if (statusWindow_) {
        if (const platform::StatusItem* item = statusWindow_->statusItem()) {
            const QString own = prefix + u' ' + item->autosaveName();
            // The item's own key counts only when a value is already stored under it; otherwise
            // the search goes on by prefix.
            if (all.count(own)) return own;
        }
    }
    const auto first =
        std::find_if(all.begin(), all.end(), [&prefix](const auto& entry) { return entry.first.startsWith(prefix); });
    return first != all.end() ? first->first : QString::fromUtf8(kFallbackPreferredPositionKey);
}

QString MenuBarIconVisibility::frameDescription(const platform::StatusBarWindow& window)
{
    const QRectF frame = window.frame();
    return whole(frame.x()) + u',' + whole(frame.y()) + QStringLiteral(" w") + whole(frame.width());
}

std::optional<MenuBarIconVisibility::RunningManager>
MenuBarIconVisibility::menuBarManagerAmong(const std::vector<platform::RunningApplication>& running)
{
    for (const platform::RunningApplication& application : running) {
        if (application.bundleIdentifier.isEmpty()) continue;
        const QString identifier = application.bundleIdentifier.toLower();
        const auto known = menuBarManagers().find(identifier);
        if (known != menuBarManagers().end())
            return RunningManager{MenuBarManager{known->second, identifier}, application.bundlePath};
    }
    return std::nullopt;
}

std::optional<MenuBarIconVisibility::MenuBarManager> MenuBarIconVisibility::runningMenuBarManagerName() const
{
    if (!runningManager_) return std::nullopt;
    return runningManager_->manager;
}

void MenuBarIconVisibility::refreshRunningMenuBarManager(std::function<void()> then)
{
    // The worker's lambda captures the workspace and not this object, so the background thread
    // touches none of the members; runningManager_ is written only in the completion.
    platform::Workspace& workspace = workspace_;
    work_.run(
        this, [&workspace] { return menuBarManagerAmong(workspace.runningApplications()); },
        [this, then = std::move(then)](std::optional<RunningManager> found) {
            // Stored before the callback runs, because callbacks read runningManager_. An empty
            // answer also replaces an earlier manager, so one that has quit is no longer reported.
            runningManager_ = std::move(found);
            if (then) then();
        });
}

void MenuBarIconVisibility::openMenuBarManager()
{
    refreshRunningMenuBarManager([this] {
        if (!runningManager_ || runningManager_->bundlePath.isEmpty()) return;
        logger_.log(QStringLiteral("Menu bar help card: opening ") + runningManager_->manager.displayName, false);
        // Opening a running application's bundle brings it forward; nothing waits for the outcome.
        work_.run([&workspace = workspace_, path = runningManager_->bundlePath] { workspace.openApplication(path); });
    });
}

void MenuBarIconVisibility::logVisibility(const QString& reason)
{
    refreshRunningMenuBarManager([this, reason] { logVisibilityNow(reason); });
}

void MenuBarIconVisibility::logVisibilityNow(const QString& reason)
{
    const std::optional<platform::Value> autoHide = statusBar_.menuBarAutoHidePreference();
    // A preference that is missing or does not read as a Boolean is logged as "no".
    const bool autoHides = autoHide && autoHide->asBool().value_or(false);
    const std::optional<MenuBarManager> manager = runningMenuBarManagerName();
    const QString line =
        QStringLiteral("Menu bar icon [") + reason + QStringLiteral("]: ") + visibilityState() +
        QStringLiteral("; frame: ") + (statusWindow_ ? frameDescription(*statusWindow_) : QStringLiteral("n/a")) +
        QStringLiteral("; notch display: ") + yesNo(hasNotchDisplay()) + QStringLiteral("; menu bar auto-hide: ") +
        yesNo(autoHides) + QStringLiteral("; preferred position: ") + positionText(preferredPositionKey()) +
        QStringLiteral("; manager: ") + (manager ? manager->displayName : QStringLiteral("none"));
    logger_.log(line, false);
}

void MenuBarIconVisibility::statusBarButton()
{
    if (!statusWindow_) captureStatusWindow();
    if (!statusWindow_) return;
    platform::StatusItem* button = statusWindow_->statusItem();
    if (!button) {
        logger_.log(QStringLiteral("⚠️ Global shortcut: status bar button not found"), false);
        return;
    }
    button->performClick();
}

void MenuBarIconVisibility::moveToFrontViaRelaunch()
{
    // A second request would log the front position as the old value and start yet another
    // instance.
    if (isRelaunching_) return;
    const QString key = preferredPositionKey();
    logger_.log(QStringLiteral("Menu bar icon: move-to-front via relaunch (key: ") + key +
                    QStringLiteral("; old value: ") + positionText(key) + u')',
                true);
    // Comes after the log line, which still reads the old value, and before the relaunch, so that
    // the next instance starts with the new one.
    defaults_.set(key, platform::Value(kFrontPosition));
    relaunchApp();
}

void MenuBarIconVisibility::relaunchApp()
{
    // Stays set after a successful start, because this instance is about to end; only a failed
    // start clears it.
    isRelaunching_ = true;
    const double now = static_cast<double>(scheduler_.now().toMSecsSinceEpoch()) / 1000.0;
    // Written before the relauncher runs, so the new instance can find the mark as soon as it
    // starts. The time keeps its fraction: 1500 ms is stored as 1.5.
    kCelebrationPending.writeTo(defaults_, now);
    platform::Result<void, QString> launched =
        relauncher_ ? relauncher_() : platform::Result<void, QString>::failure(QStringLiteral("no way to relaunch"));
    scheduler_.post([self = QPointer<MenuBarIconVisibility>(this), launched] {
        if (!self) return;
        if (launched) {
            self->terminator_(QString::fromUtf8(kRelaunchReason));
            return;
        }
        self->isRelaunching_ = false;
        // Only the pending mark is undone here; a front position written by
        // moveToFrontViaRelaunch() stays stored for a later manual start.
        self->defaults_.removeObject(kCelebrationPending.key());
        self->logger_.log(QStringLiteral("⚠️ Relaunch failed (") + launched.error() +
                              QStringLiteral(") — state stays primed for the next manual launch"),
                          true);
    });
}

QString MenuBarIconVisibility::positionText(const QString& key) const
{
    const std::optional<platform::Value> stored = defaults_.object(key);
    // A missing value and one that is not a number both end up as "unset".
    const std::optional<double> position = stored ? stored->asNumber() : std::nullopt;
    return position ? decimal(*position) : QStringLiteral("unset");
}

QString MenuBarIconVisibility::visibilityState() const
{
    if (!statusWindow_) return QStringLiteral("unknown (status window not captured)");
    // The order decides the text: a visible window is reported as visible even if its midpoint
    // lies in the notch gap, and overflow is what remains when neither test holds.
    if (isWindowVisible(*statusWindow_)) return QStringLiteral("visible");
    if (isUnderNotch()) return QStringLiteral("HIDDEN under the notch (menu bar full)");
    return QStringLiteral("HIDDEN (occluded — menu bar overflow or Bartender/Ice)");
}

} // namespace menubar
