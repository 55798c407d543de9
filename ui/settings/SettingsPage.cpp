/*
 * Holds the fixed facts of the settings pages and looks them up by enum value. Raw value, title
 * key, symbol and colour come from one table, and the reverse lookup from a raw value scans the
 * page list. The localized title stands apart: its switch repeats the title keys, so a changed key
 * has to be edited in both places. A new page needs the enum, the table, the page list and the
 * switch changed together.
 */
#include "ui/settings/SettingsPage.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"

using namespace kit;
using namespace foundation;

namespace settings {

namespace {

struct PageFacts {
    const char* raw;
    const char* titleKey;
    SymbolName symbol;
    const char* color;
};

// In declaration order; read from General to About the colours run from lime through teal and sky to indigo.
const PageFacts& facts(SettingsPage page)
{
    // Rows belong to pages by position alone, so a row out of step with the enum gives pages each
    // other's facts without a compile error.
    static const std::array<PageFacts, 11> table{{
        {"General", "General", "gearshape.fill"_sym, "84CC16"},
        {"Menu Bar", "Menu Bar", "menubar.rectangle"_sym, "10B981"},
        {"Widgets", "Widgets", "square.grid.2x2.fill"_sym, "08AFD9"},
        {"Alerts", "Alerts", "bell.fill"_sym, "22C55E"},
        {"Charging", "Charging Settings", "bolt.heart.fill"_sym, "14B8A6"},
        {"Devices", "Devices", "dot.radiowaves.left.and.right"_sym, "06B6D4"},
        {"Shortcuts", "Shortcuts", "command"_sym, "0AA8DE"},
        {"App Usage", "App Usage", "square.stack.3d.up"_sym, "0EA5E9"},
        {"Battery", "Battery", "bolt.batteryblock"_sym, "3B82F6"},
        {"iPhone & iPad", "iPhone & iPad", "ipad.landscape.and.iphone"_sym, "4F6BF6"},
        {"About", "About", "info.circle.fill"_sym, "6366F1"},
    }};
    // The page must be a declared enumerator, since the index is not checked. For example,
    // charging has the value 4 and picks the fifth row.
    return table[static_cast<std::size_t>(page)];
}

} // namespace

const std::array<SettingsPage, 11>& allSettingsPages()
{
    // Keep the size and the list in step: with too few initialisers the remaining slots would
    // silently become general, the enumerator with value 0.
    static constexpr std::array<SettingsPage, 11> pages{
        SettingsPage::general,  SettingsPage::menuBar,    SettingsPage::widgets,   SettingsPage::alerts,
        SettingsPage::charging, SettingsPage::devices,    SettingsPage::shortcuts, SettingsPage::energy,
        SettingsPage::battery,  SettingsPage::iosDevices, SettingsPage::about};
    return pages;
}

QString rawValue(SettingsPage page)
{
    return QString::fromUtf8(facts(page).raw);
}

std::optional<SettingsPage> settingsPageFromRaw(QStringView raw)
{
    // The text is compared with the raw value and not the enumerator's name: "App Usage" gives
    // energy, while "Energy" gives nothing.
    for (const SettingsPage page : allSettingsPages())
        if (raw == rawValue(page)) return page;
    return std::nullopt;
}

QString titleKey(SettingsPage page)
{
    return QString::fromUtf8(facts(page).titleKey);
}

QString localizedTitle(SettingsPage page)
{
    // The keys are listed literally so the tables' checks find them.
    switch (page) {
    case SettingsPage::general:
        return localized(QStringLiteral("General"), "Settings page title");
    case SettingsPage::menuBar:
        return localized(QStringLiteral("Menu Bar"), "Settings page title");
    case SettingsPage::widgets:
        return localized(QStringLiteral("Widgets"), "Settings page title");
    case SettingsPage::alerts:
        return localized(QStringLiteral("Alerts"), "Settings page title");
    case SettingsPage::charging:
        return localized(QStringLiteral("Charging Settings"), "Settings page title");
    case SettingsPage::devices:
        return localized(QStringLiteral("Devices"), "Settings page title");
    case SettingsPage::shortcuts:
        return localized(QStringLiteral("Shortcuts"), "Settings page title");
    case SettingsPage::energy:
        return localized(QStringLiteral("App Usage"), "Settings page title");
    case SettingsPage::battery:
        return localized(QStringLiteral("Battery"), "Settings page title");
    case SettingsPage::iosDevices:
        return localized(QStringLiteral("iPhone & iPad"), "Settings page title");
    case SettingsPage::about:
        return localized(QStringLiteral("About"), "Settings page title");
    }
    // Reached only by a value outside the enum. The switch has no default case, so a compiler with
    // switch warnings on can point out an enumerator left without a title.
    return {};
}

SymbolName pageSymbol(SettingsPage page)
{
    return facts(page).symbol;
}

QString pageColorHex(SettingsPage page)
{
    return QString::fromLatin1(facts(page).color);
}

QColor pageColor(SettingsPage page)
{
    // Derived from the hex text, so the two forms of the colour cannot disagree.
    return colorFromHex(pageColorHex(page));
}

} // namespace settings
