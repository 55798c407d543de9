/*
 * Decides what the settings sidebar lists, which row is dimmed, how a row is coloured and whether
 * the translation nudge is due. Each answer depends on the arguments and on fixed tables or
 * lookups, not on a widget, so the rules can be checked without opening a window.
 */
#include "ui/settings/SettingsWindowRules.h"

#include "foundation/AppLanguage.h"
#include "ui/kit/SystemColor.h"

using namespace kit;
using namespace foundation;

namespace settings {

const std::vector<SidebarEntry>& sidebarEntries()
{
    // An entry without a page is a heading for the pages after it; the first seven pages stand
    // under none. Each page is listed once, so a new one needs an entry here too.
    static const std::vector<SidebarEntry> entries{
        {SettingsPage::general, {}},    {SettingsPage::alerts, {}},
        {SettingsPage::menuBar, {}},    {SettingsPage::charging, {}},
        {SettingsPage::devices, {}},    {SettingsPage::widgets, {}},
        {SettingsPage::shortcuts, {}},  {std::nullopt, QStringLiteral("Insights")},
        {SettingsPage::energy, {}},     {SettingsPage::battery, {}},
        {SettingsPage::iosDevices, {}}, {std::nullopt, QStringLiteral("Ambrel")},
        {SettingsPage::about, {}},
    };
    return entries;
}

bool isSidebarRowDimmed(SettingsPage page, bool appleSilicon, bool debugForceIntel)
{
    // The debug switch can only add dimming: with it off, a machine that is not Apple silicon
    // still dims the row.
    return page == SettingsPage::iosDevices && (!appleSilicon || debugForceIntel);
}

bool showsTranslationNudge(const QString& effectiveCode)
{
    if (effectiveCode == QLatin1String("en")) return false;
    const auto language = AppLanguage::fromRawValue(effectiveCode);
    // An unknown code gives no language and so no nudge; neither does the system choice, which
    // names no particular language.
    return language && *language != AppLanguage(AppLanguage::system);
}

SidebarRowStyle sidebarRowStyle(bool selected, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    SidebarRowStyle style;
    style.title = systemColor(selected ? SystemColor::label : SystemColor::secondaryLabel, scheme);
    if (!selected) {
        // The zero alphas make paintRow skip the border of an unselected row.
        style.tint = style.borderTop = style.borderBottom = QColor(0, 0, 0, 0);
        return style;
    }
    style.materialBackground = true;
    const QColor base = dark ? QColor(Qt::white) : QColor(Qt::black);
    style.tint = withOpacity(base, dark ? 0.10 : 0.05);
    style.borderTop = withOpacity(base, dark ? 0.25 : 0.10);
    style.borderBottom = withOpacity(base, dark ? 0.06 : 0.03);
    return style;
}

} // namespace settings
