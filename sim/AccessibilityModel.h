#pragma once

#include "platform/Result.h"
#include "sim/SystemModel.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

// One element of a simulated user-interface tree, as the Accessibility API shows it.
struct AxElement {
    std::uint64_t id = 0;
    QString role;
    QString subrole;
    QString value;
    QString title;
    QString description;
    // The posting application's bundle identifier, on a notification element only.
    QString stackingIdentifier;
    std::vector<std::uint64_t> children;
    // Action names with their localized descriptions, in order.
    std::vector<std::pair<QString, QString>> actions;
};

// What the user would see of one notification on screen.
struct ShownNotification {
    std::uint64_t element = 0;
    QString sender; // bundle identifier
    QString title;
    QString body;
    bool banner = false;
};

// One action a client performed on an element of the tree, and what it did.
struct PerformedAxAction {
    std::uint64_t element = 0;
    QString action;
    QString description;
    // "notification" (the notification itself), "closeButton", or "other".
    QString target;
    // The sender of the notification it hit ("" when it hit none).
    QString sender;
    // "closed" (that notification went), "clearedAll" (every notification went), "opened" (the notification was
    // pressed: the sender came to the front and the notification went), or "none".
    QString effect;
    QDateTime time;
};

// A notification to show. Texts are what the notification says; an empty sender is refused.
struct NotificationPost {
    QString sender;
    QString title;
    QString body;
    bool banner = true;
};

// The Mac's Notification Center as other processes' Accessibility clients see it, and this process's trust.
//
// Notification Center ("com.apple.notificationcenterui", pid kNotificationCenterPid) is always running. Its tree:
// application → "AXWindow" → "AXGroup" → "AXGroup" → "AXScrollArea" → "AXGroup" (the list) → one "AXGroup" per
// notification, newest first, with the subrole "AXNotificationCenterAlert" (an alert, which stays) or
// "AXNotificationCenterBanner", "AXStackingIdentifier" its sender, and as children a static text with the title,
// one with the body, and a close button ("AXButton", described "Close", action "AXPress"). A notification's actions:
// "AXPress" (opens the sender), a custom "Close" and, while more than one is shown, a custom "Clear All" listed
// before it, each described in the Mac's language (English or German).
//
// Without trust every read answers nothing and every action is ignored. Elements of a notification that went are
// gone: reads of them answer nothing. At most kMaxShown notifications are on screen (the oldest goes) and the
// newest kPerformedCapacity actions are remembered.
//
// Not thread-safe; the machine's callers serialise.
class AccessibilityModel {
public:
    static constexpr std::int64_t kNotificationCenterPid = 388;
    static constexpr const char* kNotificationCenterBundleIdentifier = "com.apple.notificationcenterui";
    static constexpr const char* kNotificationCenterName = "Notification Center";
    // The sender of macOS's own battery notifications.
    static constexpr const char* kBatteryNotifierBundleIdentifier = "com.apple.powerd";
    static constexpr std::size_t kMaxShown = 20;
    static constexpr std::size_t kPerformedCapacity = 200;
    static constexpr std::size_t kPromptCapacity = 50;

    AccessibilityModel();

    bool trusted() const { return trusted_; }
    void setTrusted(bool trusted) { trusted_ = trusted; }
    // The display setting Reduce Motion.
    bool& reduceMotion() { return reduceMotion_; }
    // A trust query with the system's prompt. The prompt is shown only while not trusted, yet every such query is
    // kept (the newest kPromptCapacity times), so a test sees how often the app asked.
    void recordPromptingQuery(const QDateTime& now);
    int promptingQueries() const { return promptingQueries_; }
    // {"count": <every query so far>, "times": [<ISO time, UTC>, …] (oldest first)}
    QJsonObject promptsJson() const;
    // "en" or "de": the language of the action descriptions and of the battery alert's texts.
    const QString& language() const { return language_; }
    platform::Result<void, QString> setLanguage(const QString& language);

    // The processes whose trees are modelled, as running applications (Notification Center).
    std::vector<AppState> processes() const;

    // Shows a notification; answers its element.
    platform::Result<std::uint64_t, QString> post(const NotificationPost& notification);
    // macOS's own low-battery alert, from kBatteryNotifierBundleIdentifier, in the Mac's language.
    std::uint64_t postBatteryAlert();
    // Removes every notification and forgets the performed actions.
    void clear();

    const std::vector<ShownNotification>& shown() const { return shown_; }
    const std::vector<PerformedAxAction>& performed() const { return performed_; }

    // --- the Accessibility API, as a trusted or untrusted client calls it ---------------------------------
    // The root element of the process, or 0.
    std::uint64_t applicationElement(std::int64_t pid) const;
    // The element, or null when it is gone or the client is not trusted.
    const AxElement* element(std::uint64_t id) const;
    // Performs the action and records it; false when nothing took it (untrusted, no such element or action).
    bool perform(std::uint64_t id, const QString& action, const QDateTime& now);

    // [{"element", "sender", "subrole", "title", "body"}, …], newest first.
    QJsonArray shownJson() const;
    // [{"element", "action", "description", "target", "sender", "effect", "time"}, …], oldest first.
    QJsonArray performedJson() const;

private:
    std::uint64_t add(AxElement element);
    void removeNotification(std::uint64_t notification);
    // The notification an element belongs to (itself or one of its children), or 0.
    std::uint64_t notificationOf(std::uint64_t id) const;
    // Keeps the "Clear All" action on every notification exactly while more than one is shown.
    void refreshActions();
    QString label(const char* english) const;

    bool trusted_ = false;
    bool reduceMotion_ = false;
    int promptingQueries_ = 0;
    std::vector<QDateTime> promptTimes_;
    QString language_ = QStringLiteral("en");
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, AxElement> elements_;
    std::uint64_t application_ = 0;
    std::uint64_t list_ = 0;
    std::vector<ShownNotification> shown_;
    std::vector<PerformedAxAction> performed_;
};

} // namespace sim
