#pragma once

#include "energy/EnergyModels.h"
#include "platform/Workspace.h"
#include "ui/energy/EnergyDashboardDetailRules.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace energy {
class EnergyReads;
} // namespace energy
class QLabel;
namespace kit {
class FoldingBox;
class PushButton;
} // namespace kit

namespace foundation {
class AppTerminator;
} // namespace foundation

namespace platform {
class BackgroundWork;
}

namespace energyui {

class AppEnergyChart;
class EnergyDashboardView;
class QuitConfirmation;

namespace energydetail {

// One tinted tile of figures: its symbol, upper-case label and value; with an explanation, an info symbol in the
// corner, brighter while its card is open. The whole tile is one button.
class StatTile final : public QAbstractButton {
    Q_OBJECT
public:
    StatTile(StatKind kind, QWidget* parent = nullptr);

    StatKind kind() const { return kind_; }
    const StatTileTexts& texts() const { return texts_; }
    void setTexts(StatTileTexts texts);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatKind kind_;
    StatTileTexts texts_;
    bool selected_ = false;
};

// The tile in the window's place: "WINDOW" over one chip per window, the current one filled with the accent colour.
class WindowSelectorTile final : public QWidget {
    Q_OBJECT
public:
    explicit WindowSelectorTile(QWidget* parent = nullptr);

    energy::EnergyTimeWindow window() const { return window_; }
    void setWindow(energy::EnergyTimeWindow window);
    const std::vector<QAbstractButton*>& chips() const { return chips_; }

Q_SIGNALS:
    // A chip was clicked, the current one too.
    void windowChosen(energy::EnergyTimeWindow window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    energy::EnergyTimeWindow window_ = energy::EnergyTimeWindow::last24h;
    std::vector<QAbstractButton*> chips_;
};

} // namespace energydetail

// One app's page inside the App Usage page: the ways back, the header with the app's icon, name and bundle
// identifier and, while the app (or a dotted parent or child of it) runs, Quit with its confirmation; the tiles of
// battery cost, share and peak score with the window selector and the open tile's explanation; the energy-over-time
// chart; a place for the helper processes; the way back again at the bottom.
//
// The page reads the dashboard: its window (the window tile sets it) and its rows, whose entry for this app replaces
// the page's figures after every load while the page keeps its own state (the open card, the hovered bucket, the
// question). The chart's series is read from the store for the app and window (EnergyReads::fetchEnergySeries) each
// time the figures change; until an answer comes the aggregate's own series shows, and an answer overtaken by a
// newer read is dropped. Whether the app runs comes from a snapshot of the running applications taken on the
// background worker each time the figures change. Main thread; the dependencies and the dashboard must outlive it.
class EnergyDashboardDetail final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        energy::EnergyReads& reads;
        foundation::AppTerminator& terminator;
        platform::Workspace& workspace;
        platform::BackgroundWork& work;
    };

    EnergyDashboardDetail(Dependencies dependencies, energy::EnergyAppAggregate app, EnergyDashboardView& dashboard,
                          QWidget* parent = nullptr);
    ~EnergyDashboardDetail() override;

    const energy::EnergyAppAggregate& aggregate() const { return app_; }
    // New figures of the same app: the page keeps its state.
    void setAggregate(energy::EnergyAppAggregate app);

    const std::optional<energydetail::StatKind>& expandedStat() const { return expandedStat_; }
    void toggleStat(energydetail::StatKind kind);
    bool isConfirmingQuit() const { return confirmingQuit_; }

    // Where the helper processes section goes, between the chart and the bottom way back. The page takes it over;
    // the place shows while the section does.
    void setHelpersSection(QWidget* section);
    QWidget* helpersContainer() const { return helpers_; }

    // What is on the page, for tests and the review shots.
    QAbstractButton* topBackButton() const;
    QAbstractButton* bottomBackButton() const;
    kit::PushButton* quitButton() const { return quit_; }
    QuitConfirmation* quitConfirmation() const { return confirmation_; }
    energydetail::StatTile* statTile(energydetail::StatKind kind) const;
    energydetail::WindowSelectorTile* windowTile() const { return windowTile_; }
    QWidget* explanationCard() const;
    AppEnergyChart* chart() const { return chart_; }
    QLabel* peakLabel() const { return peak_; }
    // The generation of the latest series read; 0 before the first.
    std::uint64_t seriesGeneration() const { return seriesGeneration_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeStats();
    QWidget* makeChartCard();
    void refresh();
    void renderHeader();
    void renderStats();
    void renderChart();
    void readSeries();
    void readRunningApps();
    void confirmQuit();
    void cancelQuit();

    Dependencies deps_;
    EnergyDashboardView& dashboard_;
    energy::EnergyAppAggregate app_;
    std::optional<energydetail::StatKind> expandedStat_;
    bool confirmingQuit_ = false;
    // Of the running applications, those Quit would quit instead of the app; none while nothing would quit.
    std::optional<QStringList> quitOthers_;
    std::uint64_t runningGeneration_ = 0;
    std::uint64_t seriesGeneration_ = 0;
    // The store's series for the window it was read for, once one has come.
    std::optional<std::vector<energy::EnergyBucket>> storedSeries_;
    energy::EnergyTimeWindow seriesWindow_ = energy::EnergyTimeWindow::last24h;

    kit::PushButton* topBack_ = nullptr;
    kit::PushButton* bottomBack_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* bundleId_ = nullptr;
    QWidget* icon_ = nullptr;
    kit::PushButton* quit_ = nullptr;
    QuitConfirmation* confirmation_ = nullptr;
    std::map<energydetail::StatKind, energydetail::StatTile*> tiles_;
    energydetail::WindowSelectorTile* windowTile_ = nullptr;
    kit::FoldingBox* explanation_ = nullptr;
    std::optional<energydetail::StatKind> explanationShown_;
    AppEnergyChart* chart_ = nullptr;
    QLabel* peak_ = nullptr;
    QWidget* helpers_ = nullptr;
};

} // namespace energyui
