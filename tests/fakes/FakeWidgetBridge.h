/*
 * Stands in for the widget bridge by counting or listing the calls made to it and handing back a
 * state that the test controls. setState(), setLastSnapshot() and applyCurrentConfigurations()
 * store the new state first and emit stateChanged() after, so a slot that calls state() reads the
 * new value.
 */
#pragma once

#include "widgets/bridge/WidgetBridge.h"

#include <QtCore/QStringList>

#include <functional>
#include <utility>

// The widget bridge in shell and page tests: records its start, every goodbye snapshot, every publication asked for
// and every placed-widget answer, and shows the state the test sets (each change emits stateChanged).
class FakeWidgetBridge final : public widgetbridge::WidgetBridge {
public:
    // WidgetBridge:
    void start(battery::BatteryService& battery, devices::BluetoothDeviceService&) override
    {
        // Only the first service's address is kept, as the mark that the bridge was started; a
        // second start() changes nothing.
        if (!battery_) battery_ = &battery;
    }
    void writeGoodbyeSnapshot() override { ++goodbyeSnapshots_; }
    void publish(const QString& reason, bool force) override
    {
        // A forced request with reason "wake" is listed as "wake (forced)".
        publications_.append(reason + (force ? QStringLiteral(" (forced)") : QString()));
    }
    const widgetbridge::WidgetBridgeState& state() const override { return state_; }
    void applyCurrentConfigurations(
        platform::Result<std::vector<platform::WidgetConfigurationInfo>, QString> answer) override
    {
        ++appliedConfigurations_;
        // A failed answer resets the count to nullopt, which stays distinct from 0 for a
        // successful but empty list.
        state_.installedWidgetCount =
            answer ? std::optional<std::int64_t>(static_cast<std::int64_t>(answer.value().size())) : std::nullopt;
        Q_EMIT stateChanged();
    }

    bool isStarted() const { return battery_ != nullptr; }
    int goodbyeSnapshots() const { return goodbyeSnapshots_; }
    const QStringList& publications() const { return publications_; }
    void clearPublications() { publications_.clear(); }
    int appliedConfigurations() const { return appliedConfigurations_; }

    void setState(widgetbridge::WidgetBridgeState state)
    {
        state_ = std::move(state);
        Q_EMIT stateChanged();
    }
    void setLastSnapshot(std::optional<widgetmodel::WidgetSnapshot> snapshot)
    {
        state_.lastSnapshot = std::move(snapshot);
        Q_EMIT stateChanged();
    }

private:
    battery::BatteryService* battery_ = nullptr;
    int goodbyeSnapshots_ = 0;
    QStringList publications_;
    widgetbridge::WidgetBridgeState state_;
    int appliedConfigurations_ = 0;
};
