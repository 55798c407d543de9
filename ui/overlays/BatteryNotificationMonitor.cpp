/*
 * Finds the system's battery alerts in the Accessibility tree and presses their close control,
 * either once on request or repeatedly while the battery is low. Requests start on the main
 * thread, where enqueue counts them and hands the work to the serial queue. There scan walks
 * processes, windows and notifications, asks the matcher about each one, and presses at most one
 * control. The result returns to the main thread, lowers the count and goes out as scanFinished.
 * The two threads share only BatteryNotificationScanState, whose atomics let the main thread stop
 * a scan between steps.
 */
#include "ui/overlays/BatteryNotificationMonitor.h"

#include "ui/overlays/OverlaySettingKeys.h"

#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/LogEscaping.h"
#include "platform/UserDefaults.h"
#include "ui/overlays/BatteryNotificationMatcher.h"

#include <algorithm>
#include <atomic>
#include <vector>

using namespace foundation;

namespace overlays {

namespace ax = platform::ax;
namespace match = BatteryNotificationMatcher;

// What the scans on the queue share with the main thread.
struct BatteryNotificationScanState {
    // The setting as the main thread last saw it; a scan presses nothing once it is false.
    std::atomic<bool> enabled{false};
    // Set while the monitor is destroyed, so a running scan ends early.
    std::atomic<bool> closing{false};
    // The found line and the not-closable line are written once per run, except in a verbose scan.
    std::atomic<bool> hasLoggedFoundAlert{false};
    std::atomic<bool> hasLoggedNotClosable{false};
};

namespace {

// Folds a missing attribute and one that is not a string into an empty string, so callers can
// compare or test the result directly. A role or subrole that cannot be read then simply fails to
// match.
QString text(platform::Accessibility& a, platform::AccessibilityElement e, const char* name)
{
    const auto value = a.copyAttribute(e, QString::fromLatin1(name));
    return value && value->isString() ? value->asString().value_or(QString()) : QString();
}

// The element's own value, title and description, then for each child its static text and its own text.
QString collectAlertText(platform::Accessibility& a, platform::AccessibilityElement e, int depth = 0)
{
    // Notification trees are a few levels deep; the bound keeps a cyclic or runaway tree from ending the scan
    // (and the process) in a stack overflow.
    constexpr int kMaxDepth = 16;
    QStringList parts;
    for (const char* name : {ax::kValue, ax::kTitle, ax::kDescription}) {
        if (QString part = text(a, e, name); !part.isEmpty()) parts.append(part);
    }
    // An element at depth 16 still gives its own texts, but its children are not visited.
    if (depth >= kMaxDepth) return parts.join(QLatin1Char(' '));
    for (const platform::AccessibilityElement child : a.children(e)) {
        // The recursion below reads the same value and title again, so a static text appears twice
        // in the result. That does not matter to a keyword search, but the result is not fit for
        // display.
        if (text(a, child, ax::kRole) == QLatin1String(ax::kStaticTextRole)) {
            for (const char* name : {ax::kValue, ax::kTitle}) {
                if (QString part = text(a, child, name); !part.isEmpty()) parts.append(part);
            }
        }
        if (QString part = collectAlertText(a, child, depth + 1); !part.isEmpty()) parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// Depth first, children in order; a notification comes before the notifications found inside it.
void findNotificationElements(platform::Accessibility& a, platform::AccessibilityElement e,
                              std::vector<platform::AccessibilityElement>& out, int depth = 0)
{
    constexpr int kMaxDepth = 16;
    if (depth >= kMaxDepth) return;
    for (const platform::AccessibilityElement child : a.children(e)) {
        // The search goes on below a match as well, so a notification nested in another one gets
        // its own entry in out.
        if (match::isNotificationSubrole(text(a, child, ax::kSubrole))) out.push_back(child);
        findNotificationElements(a, child, out, depth + 1);
    }
}

QString skippedBecause(match::Verdict verdict)
{
    // There is no default branch, so compilers that check enum switches can point out a Verdict
    // added later. The caller handles empty and batteryAlert before it asks for a reason.
    switch (verdict) {
    case match::Verdict::otherSender:
        return QStringLiteral("not from the system's battery notifier");
    case match::Verdict::noBatteryKeyword:
        return QStringLiteral("no battery keyword");
    case match::Verdict::empty:
    case match::Verdict::notANotification:
    case match::Verdict::batteryAlert:
        break;
    }
    return QStringLiteral("no text");
}

// One scan, on the queue.
BatteryNotificationScan::Outcome scan(platform::Accessibility& a, LogManager& log, BatteryNotificationScanState& shared,
                                      const std::vector<platform::RunningApplication>& running, const QString& reason,
                                      bool verbose, bool needsSetting)
{
    using Outcome = BatteryNotificationScan::Outcome;
    // Asked again before each notification and right before each press, because reading the tree
    // takes calls to other processes and the setting can change meanwhile. A debug scan passes
    // needsSetting as false, so only the monitor's destruction stops it.
    const auto mayAct = [&] { return !shared.closing.load() && (!needsSetting || shared.enabled.load()); };
    if (!mayAct()) return Outcome::stopped;
    // Ends without a log line. The debug path tests the permission itself beforehand so that it
    // can write one.
    if (!a.isProcessTrusted()) return Outcome::notTrusted;

    const auto candidates = match::systemNotificationProcesses(running);
    if (verbose)
        log.log(QStringLiteral("🔍 Searching %1 system processes for battery alerts...").arg(candidates.size()));

    int windowsCounted = 0;
    int elementsCounted = 0;
    for (const platform::RunningApplication& process : candidates) {
        const platform::AccessibilityElement application = a.applicationElement(process.processIdentifier);
        for (const platform::AccessibilityElement window : a.children(application)) {
            // An application's children can be other things than windows, such as a menu bar.
            // Those are neither searched nor counted.
            if (text(a, window, ax::kRole) != QLatin1String(ax::kWindowRole)) continue;
            ++windowsCounted;
            std::vector<platform::AccessibilityElement> notifications;
            // The list is complete before the first notification is judged, so a press cannot
            // disturb the walk through the tree.
            findNotificationElements(a, window, notifications);
            elementsCounted += static_cast<int>(notifications.size());

            for (const platform::AccessibilityElement element : notifications) {
                if (!mayAct()) return Outcome::stopped;
                const QString subrole = text(a, element, ax::kSubrole);
                // The sender is the notification's own attribute, while the text also takes in its
                // descendants. A notification without a stacking identifier has an empty sender
                // and is never closed.
                const match::Verdict verdict = match::classify(
                    {subrole, text(a, element, ax::kStackingIdentifier), collectAlertText(a, element).toLower()});
                // Passed over without a line even in a verbose scan, though it still counts in
                // elementsCounted.
                if (verdict == match::Verdict::empty) continue;
                if (verdict != match::Verdict::batteryAlert) {
                    if (verbose)
                        log.log(QStringLiteral("🔍 Skipped non-battery alert (%1)").arg(skippedBecause(verdict)));
                    continue;
                }

                // exchange comes first in the condition so that the flag is set in a verbose scan
                // too. With the operands swapped, a verbose scan would leave it unset and the next
                // quiet scan would write the line again.
                if (!shared.hasLoggedFoundAlert.exchange(true) || verbose)
                    log.log(QStringLiteral("🔍 Battery alert found: process=%1, subrole=%2")
                                .arg(process.bundleIdentifier.isEmpty()
                                         ? QStringLiteral("?")
                                         : platform::escapedForLog(process.bundleIdentifier),
                                     platform::escapedForLog(subrole)));

                // Each action is paired with its localized description because the labels are
                // matched against descriptions. The name is what performAction needs.
                std::vector<match::Action> actions;
                for (const QString& name : a.actionNames(element))
                    actions.emplace_back(name, a.actionDescription(element, name));
                if (const auto close = match::closeAction(actions)) {
                    // closeAction returns only the name, so the description for the log line is
                    // looked up again by that name.
                    const auto described = std::find_if(actions.begin(), actions.end(),
                                                        [&](const match::Action& x) { return x.first == *close; });
                    if (!mayAct()) return Outcome::stopped;
                    log.log(
                        QStringLiteral("🧹 Performing '%1' (desc: %2) on battery alert (reason: %3)")
                            .arg(platform::escapedForLog(*close), platform::escapedForLog(*described->second), reason));
                    a.performAction(element, *close);
                    // Returning here is what limits a scan to one alert. If two are on screen, the
                    // second waits for a later scan.
                    return Outcome::dismissed;
                }
                // No close action of its own: its close button, never the notification's body.
                for (const platform::AccessibilityElement child : a.children(element)) {
                    const match::ChildControl control{text(a, child, ax::kRole), text(a, child, ax::kDescription),
                                                      text(a, child, ax::kTitle), a.actionNames(child)};
                    // Children are tried in order and the first close button wins. Only direct
                    // children are looked at, so a button nested deeper is not found.
                    if (!match::isCloseButton(control)) continue;
                    if (!mayAct()) return Outcome::stopped;
                    log.log(QStringLiteral("🧹 AXPress fallback on battery alert (reason: %1)").arg(reason));
                    a.performAction(child, QString::fromLatin1(ax::kPressAction));
                    return Outcome::dismissed;
                }
                // The loop goes on after this, so an alert without a close control does not keep a
                // later one from being closed.
                if (!shared.hasLoggedNotClosable.exchange(true) || verbose)
                    log.log(
                        QStringLiteral("⚠️ Battery alert not dismissed: it offers no close control (reason: %1)")
                            .arg(reason));
            }
        }
    }
    if (verbose)
        log.log(QStringLiteral("🔍 No battery alert found (scanned %1 windows, %2 alert elements)")
                    .arg(windowsCounted)
                    .arg(elementsCounted));
    return Outcome::nothingDismissed;
}

// Closes every notification Notification Center shows, on the queue; the developer tools' "Dismiss All".
void dismissAll(platform::Accessibility& a, LogManager& log, BatteryNotificationScanState& shared,
                const std::vector<platform::RunningApplication>& running, const QString& reason)
{
    // Neither this function nor its caller looks at the setting, so it works with the setting off.
    // The permission is still required.
    if (!a.isProcessTrusted()) {
        log.log(QStringLiteral("⚠️ Notification dismissal blocked (Accessibility not granted). Reason: ") + reason);
        return;
    }
    std::optional<platform::AccessibilityElement> window;
    for (const platform::RunningApplication& process : running) {
        // Narrower than a battery scan, which searches every process the matcher lists: here one
        // exact identifier counts.
        if (process.bundleIdentifier != QLatin1String("com.apple.notificationcenterui")) continue;
        for (const platform::AccessibilityElement child : a.children(a.applicationElement(process.processIdentifier)))
            if (text(a, child, ax::kRole) == QLatin1String(ax::kWindowRole)) {
                window = child;
                break;
            }
    }
    if (!window) {
        log.log(QStringLiteral("⚠️ Dismiss all: Notification Center window not found (reason: %1)").arg(reason));
        return;
    }
    const std::vector<platform::AccessibilityElement> groups = a.children(*window);
    // The group is looked for among the window's direct children and serves only as a check. The
    // search below starts at the window itself.
    const bool hasMainGroup = std::any_of(groups.begin(), groups.end(), [&](platform::AccessibilityElement e) {
        return text(a, e, ax::kRole) == QLatin1String("AXGroup");
    });
    if (!hasMainGroup) {
        log.log(
            QStringLiteral("⚠️ Dismiss all: Notification Center main group not found (reason: %1)").arg(reason));
        return;
    }
    std::vector<platform::AccessibilityElement> notifications;
    findNotificationElements(a, *window, notifications);
    int closed = 0;
    for (const platform::AccessibilityElement element : notifications) {
        // Destroying the monitor ends the loop between two notifications, and the summary line is
        // still written with the count so far.
        if (shared.closing.load()) break;
        std::vector<match::Action> actions;
        for (const QString& name : a.actionNames(element))
            actions.emplace_back(name, a.actionDescription(element, name));
        // Its own close action only: "Clear All" and a press on the body are never used.
        if (const auto close = match::closeAction(actions)) {
            a.performAction(element, *close);
            // Counts the notifications whose close action was performed. With three found and one
            // lacking such an action, the line says closed 2 of 3.
            ++closed;
        }
    }
    log.log(QStringLiteral("🧹 Dismiss all done (reason: %1, closed %2 of %3)")
                .arg(reason)
                .arg(closed)
                .arg(notifications.size()));
}

} // namespace

BatteryNotificationMonitor::BatteryNotificationMonitor(platform::Accessibility& accessibility,
                                                       platform::Workspace& workspace, platform::UserDefaults& defaults,
                                                       platform::Scheduler& scheduler, LogManager& log,
                                                       std::shared_ptr<platform::SerialQueue> queue, QObject* parent)
    : QObject(parent), accessibility_(accessibility), workspace_(workspace),
      enabledSetting_(defaults, kDismissSystemBatteryNotifications), scheduler_(scheduler), log_(log),
      queue_(std::move(queue)), shared_(std::make_shared<BatteryNotificationScanState>())
{
    if (!queue_) queue_ = std::make_shared<platform::SerialQueue>(QString::fromLatin1(kQueueLabel));
    // Seeded before the observer is registered, because the observer reports changes only. Without
    // this, a setting already on would count as off until it was next toggled.
    shared_->enabled = enabledSetting_.get();
    settingObserver_ = enabledSetting_.onChange([this](bool, bool on) { settingChanged(on); });
}

BatteryNotificationMonitor::~BatteryNotificationMonitor()
{
    // The queued work holds its own shared_ptr to this state, so the flag can still be read after
    // the monitor is gone.
    shared_->closing = true;
    firstTick_.cancel();
    ticks_.cancel();
    // A scan still running presses nothing more; its end finds the monitor gone and is dropped.
}

void BatteryNotificationMonitor::settingChanged(bool on)
{
    // Stored before the timers stop, so a scan on the queue sees the change at its next mayAct.
    // Turning the setting on starts no monitor here; that takes the next call of
    // startBatteryNotificationMonitor.
    shared_->enabled = on;
    if (!on) stopBatteryNotificationMonitor();
}

void BatteryNotificationMonitor::startBatteryNotificationMonitor(std::int64_t level, bool isCharging)
{
    // Level 12 on battery runs the monitor, while 13, or any level while charging, stops it.
    // Callers can pass every change on without comparing it with the previous one.
    if (!enabledSetting_.get() || level > kHighestMonitoredLevel || isCharging) {
        stopBatteryNotificationMonitor();
        return;
    }
    // Keeps repeated calls from restarting the first delay. If the level falls from 12 to 11, the
    // timers run on and the reason stays "monitor:12%".
    if (monitoring_) return;
    monitoring_ = true;
    monitorReason_ = QStringLiteral("monitor:%1%").arg(level);
    // The repeating timer starts only when the first delay is over, and tick is called directly
    // beside it. Scans are therefore due at 1.0, 2.5 and 4.0 seconds after the start.
    firstTick_ = scheduler_.schedule(kFirstScanDelay, [this] {
        ticks_ = scheduler_.scheduleRepeating(kScanInterval, [this] { tick(); });
        tick();
    });
    log_.log(QStringLiteral("🔔 Battery notification monitor started (level: %1%)").arg(level));
}

void BatteryNotificationMonitor::stopBatteryNotificationMonitor()
{
    // Called for every level above the limit, so without this test each such call would log a
    // stop.
    if (!monitoring_) return;
    firstTick_.cancel();
    ticks_.cancel();
    monitoring_ = false;
    log_.log(QStringLiteral("🔕 Battery notification monitor stopped"));
}

void BatteryNotificationMonitor::tick()
{
    // A tick that finds a scan still queued or running gives its turn away rather than pile scans up behind a
    // slow notification process.
    if (scansInFlight_ > 0) return;
    enqueue(monitorReason_, false, Kind::monitor);
}

void BatteryNotificationMonitor::scanAndDismissBatteryAlert(const QString& reason, bool verbose)
{
    enqueue(reason, verbose, Kind::requested);
}

void BatteryNotificationMonitor::debugDismissBatteryNotification()
{
    enqueue(QStringLiteral("debugBatteryButton"), true, Kind::debug);
}

void BatteryNotificationMonitor::dismissAllNotifications(const QString& reason)
{
    // The running applications and the tree are read on the queue: both answer from another process.
    queue_->async([&a = accessibility_, &log = log_, &workspace = workspace_, shared = shared_, reason] {
        dismissAll(a, log, *shared, workspace.runningApplications(), reason);
    });
}

void BatteryNotificationMonitor::enqueue(const QString& reason, bool verbose, Kind kind)
{
    // Returns before the count goes up, so a request made while the setting is off sends no
    // scanFinished.
    if (kind != Kind::debug && !shared_->enabled) return;
    ++scansInFlight_;
    // The running applications are read on the queue too: the workspace answers from another process.
    const auto work = [&a = accessibility_, &log = log_, &workspace = workspace_, shared = shared_, reason, verbose,
                       kind] {
        const std::vector<platform::RunningApplication> running = workspace.runningApplications();
        BatteryNotificationScan result{reason, BatteryNotificationScan::Outcome::nothingDismissed};
        if (kind == Kind::debug) {
            if (!a.isProcessTrusted()) {
                log.log(QStringLiteral("⚠️ Debug battery dismiss: Accessibility not granted"));
                result.outcome = BatteryNotificationScan::Outcome::notTrusted;
            } else {
                shared->hasLoggedFoundAlert = false;
                log.log(QStringLiteral("🔘 Debug: Dismiss Battery Notification button pressed"));
                result.outcome = scan(a, log, *shared, running, reason, verbose, false);
            }
        } else {
            result.outcome = scan(a, log, *shared, running, reason, verbose, true);
        }
        return result;
    };
    platform::runThenDeliver(*queue_, scheduler_, this, work, [this](BatteryNotificationScan result) {
        // Both changes of the count happen on the main thread, so a plain int is enough. It drops
        // before the signal, so a slot already sees this scan as finished.
        --scansInFlight_;
        Q_EMIT scanFinished(result);
    });
}

} // namespace overlays
