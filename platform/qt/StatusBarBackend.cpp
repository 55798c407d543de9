/*
 * Maps a backend name to an enumerator and an enumerator to a new status bar; an unrecognised name
 * gives nullopt, which the caller has to handle before it can create anything.
 */
#include "platform/qt/StatusBarBackend.h"

#include "platform/qt/TrayStatusBar.h"

namespace platform {

std::optional<StatusBarBackend> statusBarBackendFromName(const QString& name)
{
    if (name.isEmpty() || name == u"strip") return StatusBarBackend::strip;
    if (name == u"tray") return StatusBarBackend::tray;
    return std::nullopt;
}

Result<std::unique_ptr<StatusBar>, QString> createStatusBar(StatusBarBackend backend, UserDefaults& applicationDefaults,
                                                            MenuBarStripOptions stripOptions,
                                                            UserDefaults* globalDefaults)
{
    using Created = Result<std::unique_ptr<StatusBar>, QString>;
    switch (backend) {
    case StatusBarBackend::strip:
        return Created::success(
            std::make_unique<MenuBarStripStatusBar>(applicationDefaults, std::move(stripOptions), globalDefaults));
    case StatusBarBackend::tray:
        // Tested before construction, so a desktop without a tray yields a failure with a reason
        // rather than a bar whose icons nobody sees.
        if (!TrayStatusBar::isAvailable())
            return Created::failure(QStringLiteral("This desktop has no system tray; use --status-bar strip"));
        return Created::success(std::make_unique<TrayStatusBar>());
    }
    // Reached only by a value outside the two enumerators.
    return Created::failure(QStringLiteral("Unknown status bar backend"));
}

} // namespace platform
