#pragma once

#include "energy/EnergyModels.h"
#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace energy {
class EnergyReads;
class EnergySamplerService;
} // namespace energy

namespace energyui {

// The App Usage page's state and its loads. A load asks the energy reads for the window's top 50 apps, the number of
// samples and the oldest sample's time; the three answers are applied together on the main thread, and only those
// of the latest load: every load takes a new generation and answers of an older one are dropped, so a slow answer
// for a window the user has left never overwrites the new one. Until a load's answers are in, the last ones stay.
//
// Loads run while the page is shown (setShown(true) … setShown(false)): on showing, on a window change and on each
// new sample of the sampler (these three also restart the 15-second refresh timer), and on every tick of that timer.
// Hidden, the timer is stopped and new samples load nothing; a window change is kept for the next showing.
//
// Main thread only; the reads, the sampler and the scheduler must outlive this.
class EnergyDashboardModel final : public QObject {
    Q_OBJECT

public:
    static constexpr platform::Duration kRefreshInterval{15000};

    EnergyDashboardModel(energy::EnergyReads& reads, energy::EnergySamplerService& sampler,
                         platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~EnergyDashboardModel() override;

    energy::EnergySamplerService& sampler() const { return sampler_; }

    energy::EnergyTimeWindow window() const { return window_; }
    // A different window reloads at once while shown.
    void setWindow(energy::EnergyTimeWindow window);
    const std::vector<energy::EnergyAppAggregate>& rows() const { return rows_; }
    int totalSamples() const { return totalSamples_; }
    const std::optional<QDateTime>& earliestSample() const { return earliestSample_; }

    const std::optional<QString>& selectedBundleId() const { return selectedBundleId_; }
    // The open-app action of the cards, the list and the insights; std::nullopt is the detail's way back.
    void selectApp(std::optional<QString> bundleId);

    bool isShown() const { return shown_; }
    void setShown(bool shown);
    // Loads and restarts the refresh timer (while shown).
    void reload();
    // The load alone: the timer's tick (which skips while a load is still out).
    void loadData();
    // Whether a load's answers are still awaited.
    bool isLoading() const;
    bool isRefreshTimerActive() const { return refreshTimer_.isActive(); }
    // The generation of the latest load; 0 before the first.
    std::uint64_t generation() const { return generation_; }

Q_SIGNALS:
    // A load's answers were applied (rows, count or oldest sample may have changed).
    void dataChanged();
    void windowChanged(energy::EnergyTimeWindow window);
    void selectionChanged(const std::optional<QString>& bundleId);

private:
    struct PendingLoad;
    void apply(std::uint64_t generation);

    energy::EnergyReads& reads_;
    energy::EnergySamplerService& sampler_;
    platform::Scheduler& scheduler_;

    energy::EnergyTimeWindow window_ = energy::EnergyTimeWindow::last24h;
    std::vector<energy::EnergyAppAggregate> rows_;
    int totalSamples_ = 0;
    std::optional<QDateTime> earliestSample_;
    std::optional<QString> selectedBundleId_;
    bool shown_ = false;
    platform::TimerHandle refreshTimer_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<PendingLoad> pending_;
};

} // namespace energyui
