#pragma once

#include "ui/devices/MenuBarDevicePinsManager.h"

// The menu-bar pins in shell tests: no pins; counts the updates.
class FakeMenuBarDevicePinsManager final : public MenuBarDevicePinsManager {
public:
    // MenuBarDevicePinsManager:
    void update(const std::vector<BluetoothDevice>&, bool) override { ++updateCalls_; }
    const std::vector<MenuBarDevicePin>& pins() const override { return pins_; }
    const std::vector<MenuBarDeviceSegment>& segments() const override { return segments_; }
    std::int64_t ambrelIconIndex() const override { return kDefaultAmbrelIconIndex; }

    int updateCalls() const { return updateCalls_; }

private:
    std::vector<MenuBarDevicePin> pins_;
    std::vector<MenuBarDeviceSegment> segments_;
    int updateCalls_ = 0;
};
