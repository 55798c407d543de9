/*
 * Fills the WidgetBridge interface with empty actions and constant answers, so that callers can
 * hold and call a bridge without testing for one.
 */
#pragma once

#include "widgets/bridge/WidgetBridge.h"

// The bridge before the snapshot writer exists: nothing is published, so there is no goodbye to write.
class NullWidgetBridge final : public WidgetBridge {
public:
    using WidgetBridge::WidgetBridge;

    // WidgetBridge:
    void start(BatteryService&, BluetoothDeviceService&) override {}
    void writeGoodbyeSnapshot() override {}
    void publish(const QString&, bool) override {}
    // The interface returns a reference, so an empty member has to back it; std::nullopt here
    // would bind to a temporary that is gone on return.
    const std::optional<WidgetSnapshot>& lastSnapshot() const override { return none_; }
    // No value means the count is unknown, which differs from 0, no widgets placed.
    std::optional<int> installedWidgetCount() const override { return std::nullopt; }
    std::optional<QDateTime> lastWriteDate() const override { return std::nullopt; }
    std::optional<QDateTime> lastReloadDate() const override { return std::nullopt; }
    int reloadsLast24h() const override { return 0; }
    bool containerAvailable() const override { return false; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    void applyCurrentConfigurations(Configurations) override {}

private:
    std::optional<WidgetSnapshot> none_;
};
