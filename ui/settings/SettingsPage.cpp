#include "ui/settings/SettingsPage.h"

#include "foundation/Localized.h"

const std::array<SettingsPage, 11>& allSettingsPages()
{
    static constexpr std::array<SettingsPage, 11> pages{
        SettingsPage::general,  SettingsPage::menuBar,    SettingsPage::widgets,   SettingsPage::alerts,
        SettingsPage::charging, SettingsPage::devices,    SettingsPage::shortcuts, SettingsPage::energy,
        SettingsPage::battery,  SettingsPage::iosDevices, SettingsPage::about};
    return pages;
}

QString rawValue(SettingsPage page)
{
    switch (page) {
    case SettingsPage::general:
        return QStringLiteral("general");
    case SettingsPage::menuBar:
        return QStringLiteral("menuBar");
    case SettingsPage::widgets:
        return QStringLiteral("widgets");
    case SettingsPage::alerts:
        return QStringLiteral("alerts");
    case SettingsPage::charging:
        return QStringLiteral("charging");
    case SettingsPage::devices:
        return QStringLiteral("devices");
    case SettingsPage::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsPage::energy:
        return QStringLiteral("energy");
    case SettingsPage::battery:
        return QStringLiteral("battery");
    case SettingsPage::iosDevices:
        return QStringLiteral("iosDevices");
    case SettingsPage::about:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsPage> settingsPageFromRaw(QStringView raw)
{
    for (const SettingsPage page : allSettingsPages())
        if (raw == rawValue(page)) return page;
    return std::nullopt;
}

QString displayName(SettingsPage page)
{
    switch (page) {
    case SettingsPage::general:
        return localized(QStringLiteral("General"), "Settings page");
    case SettingsPage::menuBar:
        return localized(QStringLiteral("Menu Bar"), "Settings page");
    case SettingsPage::widgets:
        return localized(QStringLiteral("Widgets"), "Settings page");
    case SettingsPage::alerts:
        return localized(QStringLiteral("Alerts"), "Settings page");
    case SettingsPage::charging:
        return localized(QStringLiteral("Charging"), "Settings page");
    case SettingsPage::devices:
        return localized(QStringLiteral("Devices"), "Settings page");
    case SettingsPage::shortcuts:
        return localized(QStringLiteral("Shortcuts"), "Settings page");
    case SettingsPage::energy:
        return localized(QStringLiteral("Energy"), "Settings page");
    case SettingsPage::battery:
        return localized(QStringLiteral("Battery"), "Settings page");
    case SettingsPage::iosDevices:
        return localized(QStringLiteral("iPhone & iPad"), "Settings page");
    case SettingsPage::about:
        return localized(QStringLiteral("About"), "Settings page");
    }
    return {};
}
