#pragma once

#include "ui/kit/SymbolName.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace iconhelp {

// The help card's rules, apart from its widgets: which variant shows, what it says and offers, how the
// once-a-second heartbeat turns it into the celebration, and the panel's size and place.

enum class MenuBarIconHelpVariant {
    // The user just dragged the icon off the bar.
    rescue,
    // A running menu-bar manager app, named, tucks the icon away.
    namedManager,
    // The full menu bar of a notched display hides the icon under the camera housing.
    notch,
    // Hidden for another reason, probably an unnamed menu-bar manager.
    manager,
};

// "rescue", "named-manager", "notch", "manager" (file names of the review shots).
QString rawValue(MenuBarIconHelpVariant variant);

// The first row that holds: removal actions given, a named manager running (unless the test row fixed the
// variant), the notch (fixed by the test row, or found when the card was made), else the manager.
MenuBarIconHelpVariant helpCardVariant(bool hasRemoval, bool managerRunning, std::optional<bool> variantOverride,
                                       bool underNotch);

struct MenuBarIconHelpButton {
    enum class Action { quit, restore, dismiss, openManager, openSettings, moveToFront };

    kit::SymbolName symbol;
    bool semiboldSymbol = false;
    QString title;
    // Bordered prominent, tinted with the brand green; else bordered.
    bool prominent = false;
    // Return presses it.
    bool isDefault = false;
    // Its label is inset a further 6 points left and right.
    bool wide = false;
    Action action = Action::dismiss;

    bool operator==(const MenuBarIconHelpButton&) const = default;
};

struct MenuBarIconHelpTip {
    kit::SymbolName symbol;
    QString text;

    bool operator==(const MenuBarIconHelpTip&) const = default;
};

// Everything a variant shows, localized, in the order the card lays it out.
struct MenuBarIconHelpContent {
    MenuBarIconHelpVariant variant = MenuBarIconHelpVariant::manager;
    QString title;
    QString body;
    // The put-back button ("Put Ambrel Back in Menu Bar") with its note under it.
    bool showsPutBack = false;
    std::vector<MenuBarIconHelpTip> tips;
    MenuBarIconHelpButton leading;
    MenuBarIconHelpButton trailing;
    // The "Don't show this again" row.
    bool showsSuppress = false;

    bool operator==(const MenuBarIconHelpContent&) const = default;
};

// The content of `variant`; managerName fills the named-manager texts ("Ice", "Bartender").
MenuBarIconHelpContent helpCardContent(MenuBarIconHelpVariant variant, const QString& managerName = {});

// The view's own state, kept while the card is shown, and the heartbeat that moves it.
struct MenuBarIconHelpCardState {
    // Cards that must never celebrate by themselves wait this many heartbeats.
    static constexpr std::int64_t kNeverCelebrate = std::numeric_limits<std::int64_t>::max();

    // The celebration is shown.
    bool found = false;
    // Drives the pulse of the ring in the menu-bar picture.
    bool pulsing = false;
    // Heartbeats counted while not celebrating.
    std::int64_t ticks = 0;
    // Consecutive heartbeats at which the icon was on screen.
    std::int64_t visibleTicks = 0;
    // Set only by the test row: true forces the notch variant, false the manager variant.
    std::optional<bool> variantOverride;

    // One heartbeat; true when it starts the celebration (the caller logs, and closes the card 3 s later).
    // Neither counter is reset when `found` changes.
    bool heartbeatTick(bool iconVisible, std::int64_t minTicksBeforeCelebrate);
    // The test row's variant button: the variant it shows now, and the press that flips it.
    bool showsNotchVariant(bool underNotch) const { return variantOverride.value_or(underNotch); }
    void toggleVariant(bool underNotch) { variantOverride = !showsNotchVariant(underNotch); }

    bool operator==(const MenuBarIconHelpCardState&) const = default;
};

// How the card's two contents stand `progress` into the change from one to the other (0 the old one alone, 1 the
// new one; the spring passes 1 on the way): the help card fades, the celebration fades and grows from 92 % of its
// size about its centre, and shrinks back to it as it leaves.
struct HelpCardContentTransition {
    static constexpr double kCelebrationSmallestScale = 0.92;

    double leavingOpacity = 0;
    double leavingScale = 1;
    double enteringOpacity = 1;
    double enteringScale = 1;

    static HelpCardContentTransition at(double progress, bool toCelebration);
    bool operator==(const HelpCardContentTransition&) const = default;
};

// The panel's size and place on screen. Points; Qt's global coordinates (y grows downwards).
struct MenuBarIconHelpGeometry {
    static constexpr double kCardWidth = 372;
    static constexpr double kMeasureHeight = 1200;
    static constexpr double kMinimumFittingHeight = 120;
    static constexpr double kFallbackHeight = 430;
    static constexpr double kMaximumHeight = 700;
    // The card's right edge stands this far left of the visible frame's right edge.
    static constexpr double kRightInset = 114;

    // The fitting height rounded up to a whole point when above 120, else 430; then at most 700.
    static double cardHeight(double fittingHeight);
    // The top-left corner: the card's top touches the top of `visibleFrame` (the screen less the menu bar),
    // its right edge kRightInset points in from the frame's right edge.
    static QPointF cardOrigin(const QRectF& visibleFrame);
};

} // namespace iconhelp
