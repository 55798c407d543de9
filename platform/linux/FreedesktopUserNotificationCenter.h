#pragma once

#include "platform/Result.h"
#include "platform/UserNotificationCenter.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// User notifications through the desktop's notification server (freedesktop.org's notification
// protocol: org.freedesktop.Notifications.Notify on the session bus), which GNOME Shell, KDE
// Plasma, dunst, mako and xfce4-notifyd serve.
//
// The server numbers what it shows; the number of each identifier is remembered and sent as
// replaces_id, so a repeat replaces the shown notification instead of stacking a second one. A
// repeat that comes while the first Notify is still unanswered waits for its number (only the
// newest such repeat is sent). The default sound is the "sound-name" hint with the freedesktop
// sound theme's "message-new-instant".
//
// Calls are asynchronous; the main thread never waits on the bus. A failed call is logged, once
// until a call succeeds again. Main thread only.
class FreedesktopUserNotificationCenter final : public UserNotificationCenter {
public:
    using LogSink = std::function<void(const QString&)>;
    // The server's number for a shown notification, or why Notify failed.
    using NotifyReply = Result<std::uint32_t, QString>;
    // Sends one Notify and calls done with its answer, later, on the main thread.
    using Sender = std::function<void(const QDBusMessage& notify, std::function<void(const NotifyReply&)> done)>;

    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    static constexpr const char* kMethod = "Notify";
    static constexpr const char* kAppName = "Ambrel";
    static constexpr const char* kSoundHint = "sound-name";
    static constexpr const char* kDefaultSound = "message-new-instant";
    // -1: the server's own expiry.
    static constexpr std::int32_t kDefaultExpiry = -1;
    static constexpr int kCallTimeoutMilliseconds = 5'000;

    // Sends over bus (a disconnected one fails every call).
    explicit FreedesktopUserNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(), LogSink log = {});
    // Sends through send (tests: no bus needed).
    FreedesktopUserNotificationCenter(Sender send, LogSink log);
    ~FreedesktopUserNotificationCenter() override;
    FreedesktopUserNotificationCenter(const FreedesktopUserNotificationCenter&) = delete;
    FreedesktopUserNotificationCenter& operator=(const FreedesktopUserNotificationCenter&) = delete;

    // Interface: platform::UserNotificationCenter
    void add(const UserNotificationRequest& request) override;

    // The Notify call: app name, replaces_id (0: a new one), no icon, title as summary, body,
    // no actions, hints (the sound), the server's expiry.
    static QDBusMessage notifyMessage(const UserNotificationRequest& request, std::uint32_t replacesId);

private:
    struct State;

    std::shared_ptr<State> state_;
};

} // namespace platform
