#pragma once

#include "platform/Result.h"
#include "ui/kit/ColorScheme.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace shots {

// The pages whose shots are made on their own, over the data a user would have (renderChargingPageShots,
// renderBatteryPageShots, renderEnergyDashboardShots, renderMenuBarPageShots); renderSettingsShots leaves them out,
// so no page is shot twice under one name.
bool hasOwnSettingsShots(settings::SettingsPage page);

// Writes the settings window on each of its pages but those with shots of their own, for review by eye into `dir`
// (created when missing): "settings-<page>-light.png" and "settings-<page>-dark.png", <page> the raw value lower-cased
// with dashes for spaces and "&" dropped ("settings-app-usage-dark.png", "settings-iphone-ipad-light.png"), each window
// as tall as its page so the whole page shows; plus "settings-sidebar-intel-dark.png", the sidebar of an Intel Mac.
// Pages come from `pages`; the iPhone & iPad page, when `pages` gives none, is its own view with no phone attached;
// other pages without a view leave the pane empty. Before each window is made, `chooseAppearance` (when given) is told
// its appearance, so the pages' own appearance setting can say what the window shows, as it does for a user. The pages
// are those of an Apple silicon Mac when `appleSilicon`, of an Intel Mac otherwise (the Mac being shot). Returns the
// files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderSettingsShots(const QString& dir,
                                                           settings::SettingsWindowView::PageFactory pages = {},
                                                           std::function<void(kit::ColorScheme)> chooseAppearance = {},
                                                           bool appleSilicon = true);

// The size a settings window is shot at before it grows to its page.
inline constexpr int kSettingsShotWidth = 900;
inline constexpr int kSettingsShotMinimumHeight = 650;
// Gives `view` (a child of `window`) the shot size and shows the window.
void showSettingsWindowForShot(QWidget& window, settings::SettingsWindowView& view);
// Grows `view` and `window` by what the selected page lacks once laid out, so a shot of it needs no scrolling.
void growSettingsWindowToPage(QWidget& window, settings::SettingsWindowView& view);

// "App Usage" → "app-usage", "iPhone & iPad" → "iphone-ipad".
QString settingsShotSlug(settings::SettingsPage page);
} // namespace shots
