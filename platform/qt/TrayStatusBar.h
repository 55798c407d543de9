#pragma once

#include "platform/StatusBar.h"

#include <memory>

namespace platform {

// StatusBar on the desktop's system tray (QSystemTrayIcon). Each item is one tray icon: its image is
// the icon (a template image tinted with the palette's text colour, as the tray has no appearance of
// its own to follow), a title alone is drawn into the icon, and an activation is a click whose anchor
// is the icon's geometry. The tray has no occlusion, no notch and no removal by dragging: a shown
// item's window is always visible and removedByUser() is never emitted.
//
// Needs a QApplication and a tray (isAvailable()). Main thread only. Items must not outlive the bar.
class TrayStatusBar final : public StatusBar {
public:
    // QSystemTrayIcon::isSystemTrayAvailable().
    static bool isAvailable();

    TrayStatusBar();
    ~TrayStatusBar() override;
    TrayStatusBar(const TrayStatusBar&) = delete;
    TrayStatusBar& operator=(const TrayStatusBar&) = delete;

    // Interface: StatusBar
    std::unique_ptr<StatusItem> createItem(const QString& autosaveName) override;
    std::vector<StatusBarWindow*> windows() const override;
    std::vector<StatusBarScreen> screens() const override;
    std::optional<Value> menuBarAutoHidePreference() const override;

private:
    class Item;
    class Window;

    // Shared with the items, which outlive nothing but may be destroyed in any order with the bar.
    struct Registry;
    std::shared_ptr<Registry> registry_;
};

} // namespace platform
