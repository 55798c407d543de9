/*
 * Maps each shortcut action to its raw name, its notification and its built-in key. Names and
 * notifications come from one table searched linearly, while the list of actions and the default
 * keys are written out separately. A new action therefore has to be added to the table, the list
 * and the switch, and both array sizes raised.
 */
#include "foundation/KeyboardShortcut.h"

namespace foundation {

namespace {

struct ActionCase {
    ShortcutAction action;
    const char* raw;
    // Null for an action that posts no notification.
    const char* notification;
};

constexpr std::array<ActionCase, 5> kActions{{
    {ShortcutAction::openDropdown, "openDropdown", nullptr},
    {ShortcutAction::toggleBatteryInfo, "toggleBatteryInfo", ambrelShortcutToggleBatteryInfo},
    {ShortcutAction::toggleEnergyApps, "toggleEnergyApps", ambrelShortcutToggleEnergyApps},
    {ShortcutAction::toggleDevices, "toggleDevices", ambrelShortcutToggleDevices},
    {ShortcutAction::toggleLowPower, "toggleLowPower", ambrelShortcutToggleLowPower},
}};

const ActionCase& caseOf(ShortcutAction action)
{
    for (const ActionCase& c : kActions) {
        if (c.action == action) return c;
    }
    // Reached only by a value outside the enum; it gets the first row, so the returned reference
    // is valid for any input.
    return kActions.front();
}

} // namespace

const std::array<ShortcutAction, 5>& allShortcutActions()
{
    static const std::array<ShortcutAction, 5> actions{ShortcutAction::openDropdown, ShortcutAction::toggleBatteryInfo,
                                                       ShortcutAction::toggleEnergyApps, ShortcutAction::toggleDevices,
                                                       ShortcutAction::toggleLowPower};
    return actions;
}

QString rawValue(ShortcutAction action)
{
    return QString::fromLatin1(caseOf(action).raw);
}

std::optional<ShortcutAction> shortcutActionFromRaw(QStringView raw)
{
    for (const ActionCase& c : kActions) {
        // The match is exact, case included: "toggleDevices" is found, "toggledevices" gives
        // nullopt.
        if (raw == QLatin1StringView(c.raw)) return c.action;
    }
    return std::nullopt;
}

AmbrelShortcut defaultShortcut(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::openDropdown:
        // The two flags combine to 0xC0000, inside kShortcutModifierMask.
        return {0, kControlModifier | kOptionModifier, QStringLiteral("A")};
    case ShortcutAction::toggleBatteryInfo:
        return {34, 0, QStringLiteral("I")};
    case ShortcutAction::toggleEnergyApps:
        return {32, 0, QStringLiteral("U")};
    case ShortcutAction::toggleDevices:
        return {2, 0, QStringLiteral("D")};
    case ShortcutAction::toggleLowPower:
        return {37, 0, QStringLiteral("L")};
    }
    return {};
}

std::optional<QString> shortcutNotificationName(ShortcutAction action)
{
    const char* name = caseOf(action).notification;
    // Must come before the conversion, which would turn a null pointer into an empty name instead
    // of no name.
    if (!name) return std::nullopt;
    return QString::fromLatin1(name);
}

} // namespace foundation
