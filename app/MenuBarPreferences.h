#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Setting.h"
#include "ui/kit/AppAppearance.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/MenuBarSettingKeys.h"
#include "ui/menubar/StaticLogoColor.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace app {

// The 16 menu-bar and appearance settings the application object binds, read from the standard defaults at each
// call; the enumerations (icon type, logo colour, the two appearances, icon size, app appearance) stored as raw text,
// an unknown raw value answering the default. Each change of a bound key's effective value is announced by
// the signal of what it affects, whoever wrote it, an outside defaults write included. Main thread only; the
// defaults must outlive it.
class MenuBarPreferences final : public QObject {
    Q_OBJECT
public:
    explicit MenuBarPreferences(platform::UserDefaults& defaults, QObject* parent = nullptr);

    menubar::MenuBarIconType menuBarIconType() const;
    menubar::StaticLogoColor staticLogoColor() const;
    bool showTimeInMenuBar() const { return showTimeInMenuBar_.get(); }
    bool showTimeAndPercentInMenuBar() const { return showTimeAndPercentInMenuBar_.get(); }
    menubar::BatteryIconAppearance batteryIconAppearance() const;
    bool minimalStatusColors() const { return minimalStatusColors_.get(); }
    menubar::BatteryIconAppearance batteryIndicatorAppearance() const;
    bool batteryIndicatorStatusColors() const { return batteryIndicatorStatusColors_.get(); }
    bool hideMenuBarText() const { return hideMenuBarText_.get(); }
    menubar::MenuBarIconSize menuBarIconSize() const;
    bool showAmbrelIconInMenuBar() const { return showAmbrelIconInMenuBar_.get(); }
    bool menuBarDevicePinBars() const { return menuBarDevicePinBars_.get(); }
    kit::AppAppearance appAppearance() const;
    bool menuBarIconInserted() const { return menuBarIconInserted_.get(); }
    void setMenuBarIconInserted(bool inserted) { menuBarIconInserted_.set(inserted); }
    bool showAboutOnLaunch() const { return showAboutOnLaunch_.get(); }
    bool openAtLogin() const { return openAtLogin_.get(); }

Q_SIGNALS:
    // A setting the menu-bar image is drawn from (icon type and size, logo colour, appearances, the text and
    // colour switches, the Ambrel icon, the pin bars).
    void iconImageChanged();
    void menuBarIconInsertedChanged(bool inserted);
    void appAppearanceChanged();

private:
    template <typename T> void watch(platform::Setting<T>& setting, const std::function<void()>& announce);

    platform::UserDefaults& defaults_;
    platform::Setting<QString> menuBarIconType_;
    platform::Setting<QString> staticLogoColor_;
    platform::Setting<QString> batteryIconAppearance_;
    platform::Setting<QString> batteryIndicatorAppearance_;
    platform::Setting<QString> menuBarIconSize_;
    platform::Setting<QString> appAppearance_;
    platform::Setting<bool> showTimeInMenuBar_;
    platform::Setting<bool> showTimeAndPercentInMenuBar_;
    platform::Setting<bool> minimalStatusColors_;
    platform::Setting<bool> batteryIndicatorStatusColors_;
    platform::Setting<bool> hideMenuBarText_;
    platform::Setting<bool> showAmbrelIconInMenuBar_;
    platform::Setting<bool> menuBarDevicePinBars_;
    platform::Setting<bool> menuBarIconInserted_;
    platform::Setting<bool> showAboutOnLaunch_;
    platform::Setting<bool> openAtLogin_;
    std::vector<platform::ObserverToken> observers_;
};

} // namespace app
