/*
 * Asks the file manager over D-Bus to show a file, and opens the file's folder when that does not
 * work. reveal() does not wait for the answer: it arrives later, through the event loop, in the
 * watcher's finished handler. Both failures, no bus and an error reply, end in openFolder(), which
 * takes the opener and the log as arguments so that the handler needs no revealer.
 */
#include "platform/linux/FreedesktopFileRevealer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QDesktopServices>

namespace platform {

namespace {

void openFolder(const FreedesktopFileRevealer::UrlOpener& openUrl, const FreedesktopFileRevealer::LogSink& log,
                const QString& filePath, const QString& why)
{
    const QUrl folder = FreedesktopFileRevealer::containingFolderUrl(filePath);
    const bool opened = openUrl(folder);
    if (log)
        log(QStringLiteral("File manager: ") + why + QStringLiteral("; ") +
            (opened ? QStringLiteral("opened the folder instead") : QStringLiteral("could not open the folder")));
}

} // namespace

FreedesktopFileRevealer::FreedesktopFileRevealer(QDBusConnection bus, UrlOpener openUrl, LogSink log)
    : bus_(std::move(bus)),
      openUrl_(openUrl ? std::move(openUrl)
                       : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })),
      log_(std::move(log))
{
}

void FreedesktopFileRevealer::reveal(const QString& filePath)
{
    if (!bus_.isConnected()) {
        openFolder(openUrl_, log_, filePath, QStringLiteral("no session bus"));
        return;
    }
    const QDBusPendingCall call = bus_.asyncCall(showItemsMessage(filePath), kCallTimeoutMilliseconds);
    // The watcher has no parent, so the handler's deleteLater() is what frees it. A timed-out call
    // also finishes, as an error, and takes the same way.
    auto* watcher = new QDBusPendingCallWatcher(call);
    // The handler keeps its own copies, so it may run after this revealer is gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openUrl = openUrl_, log = log_, filePath](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError())
                             openFolder(openUrl, log, filePath,
                                        QStringLiteral("ShowItems failed (") + reply.error().name() + u')');
                         finished->deleteLater();
                     });
}

QDBusMessage FreedesktopFileRevealer::showItemsMessage(const QString& filePath)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QString::fromLatin1(kMethod));
    message << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    return message;
}

QUrl FreedesktopFileRevealer::containingFolderUrl(const QString& filePath)
{
    return QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
}

} // namespace platform
