/*
 * Works out which help card to show, what it says, when it gives way to the celebration, and the
 * panel's height and position, all without touching a widget. The chosen variant is the input for
 * building the content, a plain value of localized texts and buttons; a button only names its
 * action and does not perform it. The heartbeat alone keeps state, in the counters of the object
 * it is called on. The remaining functions work from their arguments.
 */
#include "ui/iconhelp/MenuBarIconHelpCard.h"

#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;

namespace iconhelp {

namespace {

using Button = MenuBarIconHelpButton;

// A localized format filled with the manager's name.
QString filled(const QString& format, const QString& name)
{
    // The format arrives already localized and still holding its %@, so the name goes into the
    // translated sentence and the text that is looked up stays the same for every manager.
    return formatLocalized(format, {name});
}

// Leads on the named-manager card, where it is narrow, and trails on the notch and manager cards,
// where it is wide. In both places it is neither prominent nor the default button.
Button gotIt(bool wide)
{
    return {"checkmark"_sym,        true, localized(QStringLiteral("Got it"), ""), false, false, wide,
            Button::Action::dismiss};
}

} // namespace

QString rawValue(MenuBarIconHelpVariant variant)
{
    switch (variant) {
    case MenuBarIconHelpVariant::rescue:
        return QStringLiteral("rescue");
    case MenuBarIconHelpVariant::namedManager:
        return QStringLiteral("named-manager");
    case MenuBarIconHelpVariant::notch:
        return QStringLiteral("notch");
    case MenuBarIconHelpVariant::manager:
        return QStringLiteral("manager");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QStringLiteral("manager");
}

// The first test that holds wins, so the order of the tests is the rule. A removal beats a running
// manager and an override. With an override of false, a running manager and a notch, the second
// test is skipped and the third sees false, which gives the manager variant.
MenuBarIconHelpVariant helpCardVariant(bool hasRemoval, bool managerRunning, std::optional<bool> variantOverride,
                                       bool underNotch)
{
    if (hasRemoval) return MenuBarIconHelpVariant::rescue;
    if (!variantOverride && managerRunning) return MenuBarIconHelpVariant::namedManager;
    // An override replaces the notch reading instead of adding to it: true gives the notch variant
    // even when underNotch is false.
    if (variantOverride.value_or(underNotch)) return MenuBarIconHelpVariant::notch;
    return MenuBarIconHelpVariant::manager;
}

// Fields that a variant does not set keep their defaults, so the rescue card has no tips, no
// put-back button and no suppress row. The name is read for namedManager alone; the other variants
// ignore it.
MenuBarIconHelpContent helpCardContent(MenuBarIconHelpVariant variant, const QString& managerName)
{
    MenuBarIconHelpContent c;
    c.variant = variant;
    switch (variant) {
    case MenuBarIconHelpVariant::rescue:
        c.title = localized(QStringLiteral("Ambrel is still running"), "");
        c.body = localized(
            QStringLiteral(
                "Its menu bar icon was just removed: holding ⌘ and dragging an icon off the bar does that. Put "
                "it back below, or quit Ambrel: the icon returns the next time you open the app."),
            "");
        // The braces fill the button by position: symbol, semibold, title, prominent, default,
        // wide, action. The three adjacent bools can be swapped without a compile error.
        c.leading = {"power"_sym,         false, localized(QStringLiteral("Quit Ambrel"), ""), false, false, false,
                     Button::Action::quit};
        c.trailing = {
            "menubar.arrow.up.rectangle"_sym, true, localized(QStringLiteral("Put It Back"), ""), true, true, true,
            Button::Action::restore};
        return c;
    case MenuBarIconHelpVariant::namedManager:
        c.title = localized(QStringLiteral("Can't see Ambrel up there?"), "");
        c.body = filled(
            localized(QStringLiteral(
                          "Ambrel is running, but %@ is managing your menu bar and has tucked Ambrel's icon into its "
                          "hidden section."),
                      "Menu bar help card body; %@ = name of the menu bar manager app (Ice, Bartender)"),
            managerName);
        c.tips = {
            {"chevron.left.circle.fill"_sym,
             filled(localized(QStringLiteral(
                                  "Click the %@ icon in your menu bar to show the hidden icons: Ambrel is in there."),
                              "Menu bar help card tip; %@ = menu bar manager name"),
                    managerName)},
            {"pin.fill"_sym,
             filled(localized(
                        QStringLiteral("To keep Ambrel visible, open %@ and move Ambrel to the always-shown section."),
                        "Menu bar help card tip; %@ = menu bar manager name"),
                    managerName)},
        };
        c.leading = gotIt(false);
        c.trailing = {"arrow.up.forward.app"_sym,
                      true,
                      filled(localized(QStringLiteral("Open %@"),
                                       "Menu bar help card button; %@ = menu bar manager app name (Ice, Bartender)"),
                             managerName),
                      true,
                      true,
                      true,
                      Button::Action::openManager};
        c.showsSuppress = true;
        return c;
    // The two variants differ only in the body text; tips, buttons and rows are shared, so a
    // change here affects both.
    case MenuBarIconHelpVariant::notch:
    case MenuBarIconHelpVariant::manager:
        c.title = localized(QStringLiteral("Can't see Ambrel up there?"), "");
        c.body =
            variant == MenuBarIconHelpVariant::notch
                ? localized(QStringLiteral(
                                "Ambrel is running, but your menu bar is full: macOS hides icons when there's no room "
                                "left next to the notch."),
                            "")
                : localized(
                      QStringLiteral(
                          "Ambrel is running, but its icon is hidden: a menu bar manager like Bartender or Ice may "
                          "be tucking it away."),
                      "");
        c.showsPutBack = true;
        c.tips = {
            {"xmark.circle.fill"_sym,
             localized(QStringLiteral("Quit a menu bar app you don't need: Ambrel pops in as soon as there's space."),
                       "")},
            {"eye.slash.fill"_sym, localized(QStringLiteral("Using Bartender or Ice? Unhide Ambrel there."), "")},
        };
        c.leading = {"gearshape.fill"_sym,
                     false,
                     localized(QStringLiteral("Open Ambrel Settings"), ""),
                     false,
                     false,
                     false,
                     Button::Action::openSettings};
        c.trailing = gotIt(true);
        c.showsSuppress = true;
        return c;
    }
    return c;
}

// Celebrating takes both a minimum number of heartbeats and two visible ones in a row. With a
// minimum of 3 and the icon visible throughout, the second beat has visibleTicks 2 but ticks 2,
// and the third returns true.
bool MenuBarIconHelpCardState::heartbeatTick(bool iconVisible, std::int64_t minTicksBeforeCelebrate)
{
    // From here on both counters stand still and the result is false, so the caller gets true once
    // for each celebration.
    if (found) return false;
    // Stops at the largest 64-bit value, because one more increment would be signed overflow,
    // which is undefined.
    if (ticks < kNeverCelebrate) ++ticks;
    // A single hidden heartbeat starts the run again: visible, hidden, visible leaves this at 1,
    // too few to celebrate.
    visibleTicks = iconVisible ? visibleTicks + 1 : 0;
    if (ticks < minTicksBeforeCelebrate || visibleTicks < 2) return false;
    found = true;
    return true;
}

double MenuBarIconHelpGeometry::cardHeight(double fittingHeight)
{
    // The comparison is strict, so 120 gives the fallback 430 while 120.2 gives 121. Rounding up
    // keeps a fractional height from cutting off the last part of a point.
    const double height = fittingHeight > kMinimumFittingHeight ? std::ceil(fittingHeight) : kFallbackHeight;
    return std::min(height, kMaximumHeight);
}

QPointF MenuBarIconHelpGeometry::cardOrigin(const QRectF& visibleFrame)
{
    // For a frame starting at x 0 and 1440 wide, the left edge is 1440 - 372 - 114 = 954. A frame
    // narrower than 486 puts it left of the frame.
    return {visibleFrame.right() - kCardWidth - kRightInset, visibleFrame.top()};
}

// Only the celebration changes size, so the direction decides which of the two scales moves; the
// other stays at 1.
HelpCardContentTransition HelpCardContentTransition::at(double progress, bool toCelebration)
{
    const double shrink = 1 - kCelebrationSmallestScale;
    HelpCardContentTransition look;
    // Opacities are clamped because the spring overshoots, but the scales are not, which lets the
    // overshoot show as size. Towards the celebration at progress 1.1, the opacities are 0 and 1
    // and the entering scale is 0.92 + 0.08 * 1.1 = 1.008.
    look.leavingOpacity = std::clamp(1 - progress, 0.0, 1.0);
    look.enteringOpacity = std::clamp(progress, 0.0, 1.0);
    if (toCelebration) {
        look.enteringScale = kCelebrationSmallestScale + shrink * progress;
    } else {
        look.leavingScale = 1 - shrink * progress;
    }
    return look;
}

} // namespace iconhelp
