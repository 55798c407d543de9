#pragma once

#include "energy/EnergyStore.h"
#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "ui/energy/DailyUsageRules.h"
#include "ui/energy/EnergyDashboardCards.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
namespace energy {
class EnergyReads;
class EnergySamplerService;
} // namespace energy
namespace settings {
class InfoCaption;
} // namespace settings
namespace kit {
class SymbolGlyph;
} // namespace kit

namespace energyui {

// One bar chart of the daily usage section, 130 points high, drawn from the rows it was last given.
class DailyUsageBarChart final : public QWidget {
    Q_OBJECT
public:
    explicit DailyUsageBarChart(dailyusage::ChartKind kind, QWidget* parent = nullptr);
    void setRows(dailyusage::Rows rows);
    const dailyusage::Rows& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    dailyusage::ChartKind kind_;
    dailyusage::Rows rows_;
};

// "Energy Usage" or "Screen On Usage": the title row with the period's total, then the chart with its caption, or
// the card that says why there is nothing to draw. Keeps no state of its own beyond the rows it shows.
class DailyUsageChartSection final : public QWidget {
    Q_OBJECT
public:
    explicit DailyUsageChartSection(dailyusage::ChartKind kind, QWidget* parent = nullptr);
    void setRows(const dailyusage::Rows& rows);

    QLabel* totalLabel() const { return total_; }
    DailyUsageBarChart* chart() const { return chart_; }
    // The chart and caption are shown, else the empty card.
    bool isShowingChart() const;
    QWidget* emptyCard() const { return emptyCard_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    dailyusage::ChartKind kind_;
    QLabel* total_ = nullptr;
    DailyUsageBarChart* chart_ = nullptr;
    settings::InfoCaption* caption_ = nullptr;
    QWidget* emptyCard_ = nullptr;
    kit::SymbolGlyph* emptySymbol_ = nullptr;
};

// A range chip: the range's short name on a capsule, filled with the accent colour while selected.
class DailyUsageRangeChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit DailyUsageRangeChip(dailyusage::Range range, QWidget* parent = nullptr);
    dailyusage::Range range() const { return range_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    dailyusage::Range range_;
    bool selected_ = false;
};

// The Battery page's DAILY USAGE card: battery used and screen-on time per calendar day over 7, 30 or 90 days, with
// the sampler's live status in its header. Until two days hold enough to chart it shows a collecting state instead,
// and hides the range chips (the range is kept meanwhile; it is never saved, a new section starts at 7 days).
//
// Rows are asked for on showing, on a range change and on each new sample while shown; the fetch answers later on
// the main thread, and only the answer of the latest request is applied (each takes a new generation). The status
// line ages on a 15-second ticker that runs only while the section is shown: one timer, restarted on showing,
// stopped on hiding and with the section. Main thread; the dependencies must outlive the section.
class DailyUsageView final : public EnergyCardFrame {
    Q_OBJECT

public:
    using Rows = dailyusage::Rows;
    using Fetch = std::function<void(int days, platform::WorkOwner, std::function<void(Rows)>)>;
    static constexpr platform::Duration kStatusTickInterval{15000};

    struct Dependencies {
        Fetch fetchDailyBatteryRollups; // asynchronous; answers on the main thread after the call returned
        energy::EnergySamplerService& sampler;
        platform::Scheduler& scheduler;
    };
    // The engine's fetch, honouring its developer switches; `reads` must outlive what is made from it.
    static Fetch fetchFrom(energy::EnergyReads& reads);

    explicit DailyUsageView(Dependencies dependencies, QWidget* parent = nullptr);
    ~DailyUsageView() override;

    dailyusage::Range range() const { return range_; }
    // A different range reloads at once while shown; the same one does nothing.
    void setRange(dailyusage::Range range);
    const Rows& rollups() const { return rollups_; }

    void reloadRollups();
    void startStatusTicker();
    void stopStatusTicker();
    bool isStatusTickerRunning() const { return ticker_.isActive(); }
    int statusTick() const { return statusTick_; }
    // Requests made, and answers applied.
    std::uint64_t reloadsStarted() const { return generation_; }
    int reloadsApplied() const { return applied_; }

    QLabel* statusLabel() const { return statusText_; }
    QColor statusDotColor() const;
    QWidget* statusLine() const { return statusLine_; }
    const std::array<DailyUsageRangeChip*, 3>& chips() const { return chips_; }
    QWidget* chipRow() const { return chipRow_; }
    QWidget* collectingState() const { return collecting_; }
    QLabel* daysCollectedLabel() const { return daysPill_; }
    QWidget* chartsBox() const { return charts_; }
    DailyUsageChartSection* energySection() const { return energy_; }
    DailyUsageChartSection* screenSection() const { return screen_; }

Q_SIGNALS:
    // A load's rows were applied.
    void rollupsChanged();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCollectingState();
    void refreshStatus();
    void refreshBody();

    Dependencies deps_;
    dailyusage::Range range_ = dailyusage::Range::last7d;
    Rows rollups_;
    platform::TimerHandle ticker_;
    int statusTick_ = 0;
    std::uint64_t generation_ = 0;
    int applied_ = 0;
    bool shown_ = false;

    class StatusDotWidget;
    StatusDotWidget* statusDot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QWidget* statusLine_ = nullptr;
    QWidget* chipRow_ = nullptr;
    std::array<DailyUsageRangeChip*, 3> chips_{};
    QWidget* collecting_ = nullptr;
    kit::SymbolGlyph* collectingSymbol_ = nullptr;
    QLabel* daysPill_ = nullptr;
    QWidget* charts_ = nullptr;
    DailyUsageChartSection* energy_ = nullptr;
    DailyUsageChartSection* screen_ = nullptr;
};

} // namespace energyui
