#pragma once

#include "platform/StatusBar.h"

#include <QtCore/QDateTime>
#include <QtCore/QProcessEnvironment>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

class UserDefaults;

// How the menu-bar strip looks and how full it is.
struct MenuBarStripOptions {
    enum class Appearance { automatic, light, dark };

    // Auto follows the application palette: dark when its window colour is dark.
    Appearance appearance = Appearance::automatic;
    // Width of the centred camera housing in points; 0 for a screen without one.
    double notchWidth = 0;
    // Other applications' items, right of ours, and the width of each in points.
    int crowdCount = 0;
    double crowdItemWidth = 30;
    // Source of the clock's time; the wall clock when empty.
    std::function<QDateTime()> clock;
};

// StatusBar on a menu-bar strip of our own: a frameless, always-on-top window 24 points tall across
// the top of the primary screen, drawn like the Mac's menu bar, with the application's menu titles on
// the left and a clock and the status items on the right. It models what the Mac does to an item
// that the application cannot see directly:
// - occlusion: items are packed right to left; the leftmost ones that do not fit before the menu
//   titles are not drawn and their windows are not visible;
// - the notch: with a camera housing, an item whose midpoint lies inside it is hidden under it, and
//   the primary screen reports a top safe-area inset and the two auxiliary areas beside it;
// - removal: ⌘-dragging an item (Meta or Control held while pressing) down out of the bar removes it:
//   it stops being visible, its window goes, "NSStatusItem Visible <name>" turns false in the
//   application's defaults and removedByUser() is emitted.
// An item starts off the bar when that key is already false. The other applications' items sit at
// positions 100, 200, … counted from the right; an item with "NSStatusItem Preferred Position <name>"
// in the application's defaults takes its place among them (16 puts it rightmost), one without goes
// left of them all, each new item left of the earlier ones.
//
// Needs a QApplication. Main thread only. Items must not outlive the bar.
class MenuBarStripStatusBar final : public StatusBar {
public:
    using LogSink = std::function<void(const QString&)>;

    using Options = MenuBarStripOptions;
    using Appearance = MenuBarStripOptions::Appearance;

    static constexpr const char* kAppearanceVariable = "AMBREL_MENUBAR_APPEARANCE";
    static constexpr const char* kNotchVariable = "AMBREL_MENUBAR_NOTCH";
    static constexpr const char* kCrowdVariable = "AMBREL_MENUBAR_CROWD";
    // The notch of "AMBREL_MENUBAR_NOTCH=on", about that of a 14-inch laptop.
    static constexpr double kDefaultNotchWidth = 200;
    // How far below the bar a ⌘-dragged item must be let go to be removed, in points.
    static constexpr double kRemovalDistance = 12;

    // Reads the three variables: APPEARANCE "auto", "light" or "dark"; NOTCH a width in points, "on"
    // or "off"; CROWD "<count>" or "<count>x<width>". A value that cannot be read keeps its default
    // and is reported through log, one line each.
    static Options optionsFromEnvironment(const QProcessEnvironment& environment, const LogSink& log = {});

    // applicationDefaults: the application's own domain; globalDefaults, when given, the domain that
    // holds "_HIHideMenuBar". Both must outlive the bar. The strip is shown at once.
    explicit MenuBarStripStatusBar(UserDefaults& applicationDefaults, Options options = {},
                                   UserDefaults* globalDefaults = nullptr);
    ~MenuBarStripStatusBar() override;
    MenuBarStripStatusBar(const MenuBarStripStatusBar&) = delete;
    MenuBarStripStatusBar& operator=(const MenuBarStripStatusBar&) = delete;

    // Lays the bar out again; windows whose frame, occlusion or appearance change say so.
    void setOptions(Options options);
    const Options& options() const;
    // The appearance in effect (Auto resolved).
    StatusBarAppearance appearance() const;
    // The strip's window, for screenshots and tests.
    QWidget* widget() const;

    // Interface: StatusBar
    std::unique_ptr<StatusItem> createItem(const QString& autosaveName) override;
    std::vector<StatusBarWindow*> windows() const override;
    std::vector<StatusBarScreen> screens() const override;
    std::optional<Value> menuBarAutoHidePreference() const override;

private:
    class Strip;
    class Item;
    class Window;

    std::unique_ptr<Strip> strip_;
    UserDefaults* globalDefaults_;
};

} // namespace platform
