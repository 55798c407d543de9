#pragma once

#include "widgets/bridge/WidgetBridge.h"

// The widget bridge in shell tests: records its start and every goodbye snapshot.
class FakeWidgetBridge final : public WidgetBridge {
public:
    // WidgetBridge:
    void start(BatteryService& battery, BluetoothDeviceService&) override
    {
        if (!battery_) battery_ = &battery;
    }
    void writeGoodbyeSnapshot() override { ++goodbyeSnapshots_; }

    bool isStarted() const { return battery_ != nullptr; }
    int goodbyeSnapshots() const { return goodbyeSnapshots_; }

private:
    BatteryService* battery_ = nullptr;
    int goodbyeSnapshots_ = 0;
};
