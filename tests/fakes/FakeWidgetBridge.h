#pragma once

#include "widgets/bridge/WidgetBridge.h"

#include <utility>
#include <vector>

// The widget bridge in tests: records its start, every goodbye snapshot and every publication, and shows the state
// the test gives it (each setter emits changed()).
class FakeWidgetBridge final : public WidgetBridge {
public:
    struct Publication {
        QString reason;
        bool force = false;
        bool operator==(const Publication&) const = default;
    };

    // WidgetBridge:
    void start(BatteryService& battery, BluetoothDeviceService&) override
    {
        if (!battery_) battery_ = &battery;
    }
    void writeGoodbyeSnapshot() override { ++goodbyeSnapshots_; }
    void publish(const QString& reason, bool force) override
    {
        publications_.push_back({reason, force});
        if (onPublish) onPublish(reason);
    }
    const std::optional<WidgetSnapshot>& lastSnapshot() const override { return snapshot_; }
    std::optional<int> installedWidgetCount() const override { return count_; }
    std::optional<QDateTime> lastWriteDate() const override { return lastWrite_; }
    std::optional<QDateTime> lastReloadDate() const override { return lastReload_; }
    int reloadsLast24h() const override { return reloads_; }
    bool containerAvailable() const override { return container_; }
    std::optional<QString> lastError() const override { return error_; }
    void applyCurrentConfigurations(Configurations configurations) override
    {
        ++appliedConfigurations_;
        count_ = configurations ? std::optional<int>(static_cast<int>(configurations.value().size())) : std::nullopt;
        Q_EMIT changed();
    }

    bool isStarted() const { return battery_ != nullptr; }
    int goodbyeSnapshots() const { return goodbyeSnapshots_; }
    const std::vector<Publication>& publications() const { return publications_; }
    void clearPublications() { publications_.clear(); }
    int appliedConfigurations() const { return appliedConfigurations_; }

    void setLastSnapshot(std::optional<WidgetSnapshot> snapshot)
    {
        snapshot_ = std::move(snapshot);
        Q_EMIT changed();
    }
    void setDiagnostics(std::optional<int> count, std::optional<QDateTime> lastWrite,
                        std::optional<QDateTime> lastReload, int reloads, bool container, std::optional<QString> error)
    {
        count_ = count;
        lastWrite_ = std::move(lastWrite);
        lastReload_ = std::move(lastReload);
        reloads_ = reloads;
        container_ = container;
        error_ = std::move(error);
        Q_EMIT changed();
    }

    // Runs after each publication is recorded (a test's stand-in for the snapshot the real bridge writes).
    std::function<void(const QString& reason)> onPublish;

private:
    BatteryService* battery_ = nullptr;
    int goodbyeSnapshots_ = 0;
    std::vector<Publication> publications_;
    std::optional<WidgetSnapshot> snapshot_;
    std::optional<int> count_;
    std::optional<QDateTime> lastWrite_, lastReload_;
    int reloads_ = 0;
    bool container_ = true;
    std::optional<QString> error_;
    int appliedConfigurations_ = 0;
};
