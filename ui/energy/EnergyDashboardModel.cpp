#include "ui/energy/EnergyDashboardModel.h"

#include "energy/EnergyReads.h"
#include "energy/EnergySamplerService.h"
#include "ui/energy/EnergyDashboardRules.h"

using namespace energy;

namespace energyui {

// The answers of one load as they come in; applied once all three are there.
struct EnergyDashboardModel::PendingLoad {
    std::uint64_t generation = 0;
    std::optional<std::vector<EnergyAppAggregate>> rows;
    std::optional<int> totalSamples;
    std::optional<std::optional<QDateTime>> earliestSample;
};

EnergyDashboardModel::EnergyDashboardModel(EnergyReads& reads, EnergySamplerService& sampler,
                                           platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), reads_(reads), sampler_(sampler), scheduler_(scheduler),
      pending_(std::make_unique<PendingLoad>())
{
    connect(&sampler_, &EnergySamplerService::lastSampleAtChanged, this, [this] {
        if (shown_) reload();
    });
}

EnergyDashboardModel::~EnergyDashboardModel() = default;

void EnergyDashboardModel::setWindow(EnergyTimeWindow window)
{
    if (window == window_) return;
    window_ = window;
    Q_EMIT windowChanged(window_);
    if (shown_) reload();
}

void EnergyDashboardModel::selectApp(std::optional<QString> bundleId)
{
    if (bundleId == selectedBundleId_) return;
    selectedBundleId_ = std::move(bundleId);
    Q_EMIT selectionChanged(selectedBundleId_);
}

void EnergyDashboardModel::setShown(bool shown)
{
    if (shown == shown_) return;
    shown_ = shown;
    if (shown_)
        reload();
    else
        refreshTimer_.cancel();
}

void EnergyDashboardModel::reload()
{
    loadData();
    if (!shown_) return;
    refreshTimer_ = scheduler_.scheduleRepeating(kRefreshInterval, [this] {
        // A tick while a load of the same window is still out would only drop that load and queue another behind
        // it: a store slower than the cadence would then never show anything.
        if (!isLoading()) loadData();
    });
}

void EnergyDashboardModel::loadData()
{
    const std::uint64_t generation = ++generation_;
    *pending_ = PendingLoad{generation, {}, {}, {}};
    // Each answer is kept only while its load is the latest; the last of the three applies them.
    reads_.fetchTopApps(window_, energydashboard::kTopAppsLimit, this,
                        [this, generation](std::vector<EnergyAppAggregate> rows) {
                            if (generation != pending_->generation) return;
                            pending_->rows = std::move(rows);
                            apply(generation);
                        });
    reads_.fetchSampleCount(this, [this, generation](int count) {
        if (generation != pending_->generation) return;
        pending_->totalSamples = count;
        apply(generation);
    });
    reads_.fetchEarliestSampleDate(this, [this, generation](std::optional<QDateTime> earliest) {
        if (generation != pending_->generation) return;
        pending_->earliestSample = std::move(earliest);
        apply(generation);
    });
}

bool EnergyDashboardModel::isLoading() const
{
    return pending_->generation != 0;
}

void EnergyDashboardModel::apply(std::uint64_t generation)
{
    PendingLoad& load = *pending_;
    if (generation != load.generation || !load.rows || !load.totalSamples || !load.earliestSample) return;
    rows_ = std::move(*load.rows);
    totalSamples_ = *load.totalSamples;
    earliestSample_ = std::move(*load.earliestSample);
    *pending_ = PendingLoad{};
    Q_EMIT dataChanged();
}

} // namespace energyui
