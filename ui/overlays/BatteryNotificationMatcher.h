#pragma once

#include "platform/Workspace.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace overlays {

// Which notifications on screen are macOS's own battery alerts, and which control closes one. Plain functions over
// what the monitor read from the Accessibility tree; no tree, thread or state of their own (callable from any
// thread).
//
// A notification is closed only when all three hold: its subrole is a notification's, its sender is the system's
// battery notifier, and its text names a low battery in one of the supported languages. Body text alone never
// decides: any app may write "low battery" in a message. Only a control labelled "Close" (in eleven languages)
// is ever pressed: never "Clear All", which would wipe every other app's notifications, and never the notification
// itself, which opens its sender rather than closing it.
namespace BatteryNotificationMatcher {

// The bundle identifier macOS posts its battery notifications under.
inline constexpr const char* kBatteryNotifierBundleIdentifier = "com.apple.powerd";

// The processes that show notifications, searched in this order; a process whose lower-cased name begins with
// kNotificationProcessNamePrefix is searched too.
const QStringList& notificationProcessBundleIdentifiers();
inline constexpr const char* kNotificationProcessNamePrefix = "notification cent";
// The processes to search, in order: for each identifier of notificationProcessBundleIdentifiers(), every
// application with it; then every application whose name begins with the prefix, each process once.
std::vector<platform::RunningApplication>
systemNotificationProcesses(const std::vector<platform::RunningApplication>& running);

// "AXNotificationCenterAlert" and "AXNotificationCenterBanner".
bool isNotificationSubrole(const QString& subrole);

// The 30 lower-case texts of a low-battery notification, in the order tried ("lavt batteri" twice).
const QStringList& batteryAlertKeywords();
// The first keyword that occurs in the text, compared in lower case.
std::optional<QString> matchedKeyword(const QString& text);

// The 22 close and clear-all labels of the eleven languages, and the 11 of them that close one notification.
const QStringList& closeActionNames();
bool isCloseLabel(const QString& description);
bool isClearAllLabel(const QString& description);

// What the monitor read of one notification element.
struct NotificationElement {
    QString subrole;
    // Its "AXStackingIdentifier"; empty when missing.
    QString sender;
    // Everything it says (its own texts and its descendants'), in any case.
    QString text;
};

enum class Verdict {
    batteryAlert,
    // Says nothing (no text to judge).
    empty,
    notANotification,
    // From another application, whatever its text says.
    otherSender,
    // From the battery notifier, but about something else.
    noBatteryKeyword,
};
Verdict classify(const NotificationElement& element);

// One action of a notification element: its name and localized description (nullopt when unreadable).
using Action = std::pair<QString, std::optional<QString>>;
// The first action described with a close label; nullopt when there is none. Clear-all actions and
// descriptions that cannot be read are passed over.
std::optional<QString> closeAction(const std::vector<Action>& actions);

// What the monitor read of one child of a notification element.
struct ChildControl {
    QString role;
    QString description;
    QString title;
    QStringList actionNames;
};
// Whether the child is the notification's close button: a button labelled (description, else title) with a close
// label that can be pressed.
bool isCloseButton(const ChildControl& child);

} // namespace BatteryNotificationMatcher

} // namespace overlays
