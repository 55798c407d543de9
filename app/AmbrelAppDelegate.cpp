/*
 * Answers the runtime's events and reads opened URLs. An activation or a reopen ends, after a
 * short delay, in postUserRequestedOpen; a URL is read at once, and a valid widget link is stored
 * as the pending action and announced. The two paths meet in deepLinkDeadline_: a delivery of URLs
 * sets it, and an activation before that time posts no open request. A reopen with the icon
 * removed goes another way, through the relaunch functions given to setRelaunch.
 */
#include "app/AmbrelAppDelegate.h"

#include "app/AppNotifications.h"
#include "app/MenuBarPreferences.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "widgets/bridge/WidgetBridge.h"

#include <QtCore/QUrl>

#include <algorithm>

using namespace foundation;

namespace app {

AmbrelAppDelegate::AmbrelAppDelegate(platform::NotificationCenter& notifications, platform::Scheduler& scheduler,
                                     platform::UserDefaults& defaults, LogManager& log,
                                     widgetbridge::WidgetBridge& widgetBridge, QObject* parent)
    : QObject(parent), notifications_(notifications), scheduler_(scheduler), defaults_(defaults), log_(log),
      widgetBridge_(widgetBridge), steps_(scheduler)
{
}

void AmbrelAppDelegate::applicationWillTerminate()
{
    widgetBridge_.writeGoodbyeSnapshot();
}

bool AmbrelAppDelegate::applicationShouldTerminateAfterLastWindowClosed()
{
    log_.log(QStringLiteral("Last window closed: keeping app alive (menu bar app)"));
    return false;
}

void AmbrelAppDelegate::applicationDidBecomeActive()
{
    // Posted on every activation, even one a URL caused; only the open request below is held back.
    notifications_.post(QString::fromLatin1(platform::kApplicationDidBecomeActiveNotification));
    // The activation an opened URL causes is not the user asking for the application.
    if (isHandlingDeepLink()) return;
    steps_.after(kActivationPostDelay, [this] { postUserRequestedOpen(false); });
}

bool AmbrelAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    static_cast<void>(hasVisibleWindows);
    const bool inserted = menubar::kMenuBarIconInsertedAsMacReads.readFrom(defaults_);
    if (!inserted) {
        log_.log(QStringLiteral("Reopen with removed menu bar icon: restoring via relaunch"), true);
        // An unset isRelaunching counts as not relaunching. With a relaunch under way, a further
        // reopen stops after the first log line.
        const bool relaunching = relaunch_.isRelaunching && relaunch_.isRelaunching();
        if (!relaunching) {
            log_.log(QStringLiteral("Menu bar icon: restoring removed icon via relaunch"), true);
            // Written before the relaunch, so the stored flag already says inserted when the new
            // instance reads it.
            menubar::kMenuBarIconInserted.writeTo(defaults_, true);
            if (relaunch_.relaunchApp) relaunch_.relaunchApp();
        }
        return false;
    }
    steps_.after(kReopenPostDelay, [this] { postUserRequestedOpen(true); });
    return false;
}

void AmbrelAppDelegate::application(const QStringList& urls)
{
    // Set before the URLs are read, so an observer that runs during the posts below already finds
    // isHandlingDeepLink() true. With a delivery at 5000 ms the deadline is 6000: an activation at
    // 5999 is held back, one at 6000 is not, as the comparison is strict.
    deepLinkDeadline_ = scheduler_.elapsed() + kDeepLinkActivationWindow;
    for (const QString& url : urls)
        handleDeepLink(url);
}

bool AmbrelAppDelegate::isHandlingDeepLink() const
{
    return deepLinkDeadline_ && scheduler_.elapsed() < *deepLinkDeadline_;
}

void AmbrelAppDelegate::handleDeepLink(const QString& text)
{
    const QUrl url(text);
    const WrittenURLParts written = writtenURLParts(text, url);
    if (written.scheme == QStringLiteral("ambrel") && written.host == QStringLiteral("widget")) {
        if (const auto action = widgetmodel::WidgetShared::URLs::parse(url)) {
            const QString raw = widgetmodel::WidgetShared::URLs::rawValue(*action);
            log_.log(QStringLiteral("🔗 widget deep link: ") + raw);
            // Stored before the post, so an observer that runs during it can already take the
            // action.
            pendingWidgetAction_ = action;
            notifications_.post(QString::fromLatin1(kAmbrelWidgetDeepLink), nullptr,
                                {{QString::fromLatin1(kWidgetActionKey), raw}});
            return;
        }
    }
    // Anyone can open an ambrel:// URL, so what is logged of it is escaped and capped.
    if (written.scheme != QStringLiteral("ambrel")) {
        log_.log(QStringLiteral("🔗 deep link: ignoring unknown scheme ") +
                 (written.scheme.isEmpty() ? QStringLiteral("nil") : platform::escapedForLog(written.scheme)));
        return;
    }
    log_.log(QStringLiteral("🔗 deep link received: ") + platform::escapedForLog(text));
    log_.log(QStringLiteral("🔗 deep link: unknown host ") +
             (written.host.isEmpty() ? QStringLiteral("nil") : platform::escapedForLog(written.host)));
}

WrittenURLParts writtenURLParts(const QString& text, const QUrl& url)
{
    WrittenURLParts parts{url.scheme(), url.host()};
    if (parts.scheme.isEmpty()) return parts;
    const QStringView scheme = QStringView(text).left(text.indexOf(u':'));
    if (scheme.compare(parts.scheme, Qt::CaseInsensitive) == 0) parts.scheme = scheme.toString();
    if (parts.host.isEmpty() || !QStringView(text).mid(scheme.size()).startsWith(u"://")) return parts;
    // The authority runs to the path, query or fragment; user information and a port stand around the host.
    QStringView authority = QStringView(text).mid(scheme.size() + 3);
    const auto end =
        std::find_if(authority.begin(), authority.end(), [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; });
    authority = authority.left(end - authority.begin());
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) authority = authority.mid(at + 1);
    // Only a port QUrl has read is cut off: a bracketed IPv6 host has colons of its own, and its
    // last one is no port separator.
    if (url.port() >= 0) authority = authority.left(authority.lastIndexOf(u':'));
    // Another spelling of the same host (percent-encoded, international) keeps QUrl's reading.
    if (authority.compare(parts.host, Qt::CaseInsensitive) == 0) parts.host = authority.toString();
    return parts;
}

void AmbrelAppDelegate::postUserRequestedOpen(bool explicitReopen)
{
    platform::Value::Dictionary userInfo;
    if (explicitReopen) userInfo.emplace(QString::fromLatin1(kExplicitReopenKey), platform::Value(true));
    notifications_.post(QString::fromLatin1(kAmbrelUserRequestedOpen), nullptr, std::move(userInfo));
}

} // namespace app
