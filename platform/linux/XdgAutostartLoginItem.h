#pragma once

#include "platform/LoginItem.h"
#include "platform/Paths.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

// The login item as an XDG autostart entry (the Desktop Application Autostart Specification): the desktop starts
// every application whose entry lies in <config>/autostart when the user logs in. The item is enabled while our
// entry exists and the user has not hidden it (Hidden=true, which is how desktops switch an entry off); there is no
// approval step, so requiresApproval never comes. Blocking file calls; main thread only.
class XdgAutostartLoginItem final : public LoginItem {
public:
    static constexpr const char* kEntryFileName = "io.tarnwick.ambrel.desktop";
    static constexpr const char* kErrorDomain = "XdgAutostartErrorDomain";
    // Our code for an entry that could not be written or removed without an errno to tell why.
    static constexpr std::int64_t kUnknownFailure = -1;

    // <AMBREL_HOME>/.config/autostart when paths are under AMBREL_HOME, so tests and ./run never register with the
    // user's real desktop; else $XDG_CONFIG_HOME/autostart, by default ~/.config/autostart.
    static QString autostartFolder(const Paths& paths);
    // The entry that starts executablePath, with its Exec line quoted and escaped as the Desktop Entry
    // Specification asks.
    static QByteArray desktopEntry(const QString& executablePath);
    // Whether the entry's [Desktop Entry] group says Hidden=true.
    static bool isHidden(const QByteArray& entry);

    XdgAutostartLoginItem(QString autostartFolder, QString executablePath);

    QString entryPath() const;

    // Interface: LoginItem
    LoginItemStatus status() override;
    // Writes our entry afresh (atomically), also over one the user hid.
    Result<void, LoginItemError> registerItem() override;
    // Removes our entry; succeeds when there is none.
    Result<void, LoginItemError> unregisterItem() override;

private:
    QString folder_;
    QString executablePath_;
};

} // namespace platform
