#pragma once

#include "devices/DefaultsMenuBarDevicePinsManager.h"

namespace devicesui {

// The pins manager's dependencies completed with what the UI owns: the kit's symbol catalogue when none is given,
// and the menu-bar icon's colour settings, which go to Auto on the first pin.
devices::DefaultsMenuBarDevicePinsManager::Dependencies
withMenuBarUi(devices::DefaultsMenuBarDevicePinsManager::Dependencies deps);

} // namespace devicesui
