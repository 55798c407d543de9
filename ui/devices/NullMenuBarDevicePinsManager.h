#pragma once

#include "ui/devices/MenuBarDevicePinsManager.h"

// The pins before pinning exists: no pins, so no segments, and the icon after them all.
class NullMenuBarDevicePinsManager final : public MenuBarDevicePinsManager {
public:
    using MenuBarDevicePinsManager::MenuBarDevicePinsManager;

    // MenuBarDevicePinsManager:
    void update(const std::vector<BluetoothDevice>&, bool) override {}
    const std::vector<MenuBarDevicePin>& pins() const override { return pins_; }
    const std::vector<MenuBarDeviceSegment>& segments() const override { return segments_; }
    std::int64_t ambrelIconIndex() const override { return kDefaultAmbrelIconIndex; }

private:
    std::vector<MenuBarDevicePin> pins_;
    std::vector<MenuBarDeviceSegment> segments_;
};
