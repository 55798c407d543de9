#pragma once

#include "platform/NotificationCenter.h"
#include "ui/kit/AppAppearance.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <vector>

namespace platform {
class UserDefaults;
}

// The 16 menu-bar and appearance settings the application object binds, read from the standard defaults
// at each call. A key without a value answers the binding's default (which matches the registered one
// where the key is registered); a value of the wrong kind or an unknown raw value answers it too.
// Emits changed(key) after each change of a bound key's effective value. Main thread only; the defaults
// must outlive it.
class MenuBarPreferences final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kShowTimeInMenuBarKey = "showTimeInMenuBar";
    static constexpr const char* kShowTimeAndPercentInMenuBarKey = "showTimeAndPercentInMenuBar";
    static constexpr const char* kMinimalStatusColorsKey = "minimalStatusColors";
    static constexpr const char* kBatteryIndicatorStatusColorsKey = "batteryIndicatorStatusColors";
    static constexpr const char* kHideMenuBarTextKey = "hideMenuBarText";
    static constexpr const char* kShowAmbrelIconInMenuBarKey = "showAmbrelIconInMenuBar";
    static constexpr const char* kMenuBarDevicePinBarsKey = "menuBarDevicePinBars";
    static constexpr const char* kMenuBarIconInsertedKey = "menuBarIconInserted";
    static constexpr const char* kShowAboutOnLaunchKey = "showAboutOnLaunch";
    static constexpr const char* kOpenAtLoginKey = "openAtLogin";

    explicit MenuBarPreferences(platform::UserDefaults& defaults, QObject* parent = nullptr);

    // The bound keys, in declaration order.
    static const std::vector<QString>& keys();

    MenuBarIconType menuBarIconType() const;
    StaticLogoColor staticLogoColor() const;
    bool showTimeInMenuBar() const;
    bool showTimeAndPercentInMenuBar() const;
    BatteryIconAppearance batteryIconAppearance() const;
    bool minimalStatusColors() const;
    BatteryIconAppearance batteryIndicatorAppearance() const;
    bool batteryIndicatorStatusColors() const;
    bool hideMenuBarText() const;
    MenuBarIconSize menuBarIconSize() const;
    bool showAmbrelIconInMenuBar() const;
    bool menuBarDevicePinBars() const;
    AppAppearance appAppearance() const;
    bool menuBarIconInserted() const;
    void setMenuBarIconInserted(bool inserted);
    bool showAboutOnLaunch() const;
    bool openAtLogin() const;

Q_SIGNALS:
    void changed(const QString& key);

private:
    bool boolValue(const char* key, bool fallback) const;

    platform::UserDefaults& defaults_;
    std::vector<platform::ObserverToken> observers_;
};
