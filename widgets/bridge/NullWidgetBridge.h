#pragma once

#include "widgets/bridge/WidgetBridge.h"

// The bridge before the snapshot writer exists: nothing is published, so there is no goodbye to write.
class NullWidgetBridge final : public WidgetBridge {
public:
    using WidgetBridge::WidgetBridge;

    // WidgetBridge:
    void start(BatteryService&, BluetoothDeviceService&) override {}
    void writeGoodbyeSnapshot() override {}
};
