/*
 * Takes the pins manager's dependencies by value, fills in the parts the UI provides and returns
 * the result.
 */
#include "ui/devices/MenuBarDevicePinsUi.h"

#include "ui/kit/SymbolProvider.h"
#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/StaticLogoColor.h"

using namespace kit;
using namespace menubar;
using namespace devices;

namespace devicesui {

DefaultsMenuBarDevicePinsManager::Dependencies withMenuBarUi(DefaultsMenuBarDevicePinsManager::Dependencies deps)
{
    // A check supplied by the caller is kept.
    if (!deps.symbolExists)
        deps.symbolExists = [](const QString& name) {
            return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
        };
    // Assigned unconditionally, replacing any list already there.
    deps.autoOnFirstPin = {&kBatteryIndicatorAppearanceSetting, &kBatteryIconAppearanceSetting,
                           &kStaticLogoColorSetting};
    return deps;
}

} // namespace devicesui
