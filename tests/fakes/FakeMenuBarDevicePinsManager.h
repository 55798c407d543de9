/*
 * Answers as a pin manager that has nothing pinned, while logging what it is asked to do. Updates
 * are only counted, and pin and unpin requests are kept as device ids; neither changes what the
 * queries return.
 */
#pragma once

#include "devices/MenuBarDevicePinsManager.h"

// The menu-bar pins in shell tests: no pins; counts the updates and records pin requests without acting on them.
class FakeMenuBarDevicePinsManager final : public devices::MenuBarDevicePinsManager {
public:
    // MenuBarDevicePinsManager:
    void update(const std::vector<devices::BluetoothDevice>&, bool) override { ++updateCalls_; }
    const std::vector<devices::MenuBarDevicePin>& pins() const override { return pins_; }
    const std::vector<devices::MenuBarDeviceSegment>& segments() const override { return segments_; }
    // Stays at the default, because the setter below drops its value.
    std::int64_t ambrelIconIndex() const override { return kDefaultAmbrelIconIndex; }
    void setAmbrelIconIndex(std::int64_t) override {}
    bool isPinned(const devices::BluetoothDevice&) const override { return false; }
    // Requests are kept in call order with repeats; isPinned() still answers false afterwards.
    void pin(const devices::BluetoothDevice& device) override { pinRequests_.push_back(device.id); }
    void unpin(const devices::BluetoothDevice& device) override { unpinRequests_.push_back(device.id); }
    void removePin(const QString&) override {}
    void moveItem(const QString&, const QString&) override {}

    int updateCalls() const { return updateCalls_; }
    const std::vector<QString>& pinRequests() const { return pinRequests_; }
    const std::vector<QString>& unpinRequests() const { return unpinRequests_; }

private:
    // Stay empty for the object's life; they exist so that pins() and segments() have something to
    // return by reference.
    std::vector<devices::MenuBarDevicePin> pins_;
    std::vector<devices::MenuBarDeviceSegment> segments_;
    std::vector<QString> pinRequests_;
    std::vector<QString> unpinRequests_;
    int updateCalls_ = 0;
};
