#pragma once

#include "widgets/bridge/WidgetBridge.h"

#include <QtCore/QStringList>

// The widget bridge in shell tests: records its start, every goodbye snapshot and every publication asked for.
class FakeWidgetBridge final : public WidgetBridge {
public:
    // WidgetBridge:
    void start(BatteryService& battery, BluetoothDeviceService&) override
    {
        if (!battery_) battery_ = &battery;
    }
    void writeGoodbyeSnapshot() override { ++goodbyeSnapshots_; }
    void publish(const QString& reason, bool force) override
    {
        publications_.append(reason + (force ? QStringLiteral(" (forced)") : QString()));
    }
    const WidgetBridgeState& state() const override { return state_; }

    bool isStarted() const { return battery_ != nullptr; }
    int goodbyeSnapshots() const { return goodbyeSnapshots_; }
    const QStringList& publications() const { return publications_; }

private:
    BatteryService* battery_ = nullptr;
    int goodbyeSnapshots_ = 0;
    QStringList publications_;
    WidgetBridgeState state_;
};
