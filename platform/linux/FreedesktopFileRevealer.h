#pragma once

#include "platform/FileRevealer.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <functional>

namespace platform {

// Reveals a file through the freedesktop.org file-manager interface
// (org.freedesktop.FileManager1.ShowItems on the session bus), which Nautilus,
// Dolphin, Nemo, Caja and Thunar serve. Without a bus, or when the call fails, it
// opens the file's folder in the default file manager instead, so the user still
// finds the file. Main thread only.
class FreedesktopFileRevealer final : public FileRevealer {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;
    using LogSink = std::function<void(const QString&)>;

    static constexpr const char* kService = "org.freedesktop.FileManager1";
    static constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";
    static constexpr const char* kInterface = "org.freedesktop.FileManager1";
    static constexpr const char* kMethod = "ShowItems";
    // A file manager that has not answered by then is given up on.
    static constexpr int kCallTimeoutMilliseconds = 5'000;

    // bus: where the file manager is asked (a disconnected one skips straight to the
    // folder). openUrl opens the folder (QDesktopServices::openUrl when empty). log,
    // when given, receives one line per fallback.
    explicit FreedesktopFileRevealer(QDBusConnection bus = QDBusConnection::sessionBus(), UrlOpener openUrl = {},
                                     LogSink log = {});

    // Interface: platform::FileRevealer
    void reveal(const QString& filePath) override;

    // The ShowItems call for one file: its file:// URI and an empty startup id.
    static QDBusMessage showItemsMessage(const QString& filePath);
    // The folder that holds filePath, as a file:// URL.
    static QUrl containingFolderUrl(const QString& filePath);

private:
    QDBusConnection bus_;
    UrlOpener openUrl_;
    LogSink log_;
};

} // namespace platform
