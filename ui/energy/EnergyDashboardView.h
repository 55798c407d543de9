#pragma once

#include "platform/Setting.h"
#include "ui/energy/EnergyDashboardModel.h"
#include "ui/energy/EnergyDashboardRules.h"
#include "ui/energy/EnergyInsightsSection.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace platform {
class UserDefaults;
}

namespace energyui {

class EnergyDashboardRow;
class RightNowCard;
class TopDrainersCard;

// One capsule of the window selector: the accent colour with white semibold text for the current window, the
// secondary colour at 12 % with medium secondary text for the others.
class WindowCapsuleButton final : public QAbstractButton {
    Q_OBJECT
public:
    WindowCapsuleButton(energy::EnergyTimeWindow window, QWidget* parent = nullptr);
    energy::EnergyTimeWindow window() const { return window_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    energy::EnergyTimeWindow window_;
};

// The App Usage page of the settings window: the history line and the window selector, the RIGHT NOW and TOP
// DRAINERS cards, the INSIGHTS section and the TOP ENERGY CONSUMERS list; the unavailable state while the sampler
// has no per-app statistics, the empty state while there is neither a stored nor a live row. Choosing an app sets the
// selection; while it names one of the rows and the detail factory makes a page for it, that page replaces the
// dashboard (without a factory, or when it makes none, the dashboard stays and the selection is kept).
//
// The page loads while it is on screen (EnergyDashboardModel) and lays itself out again after each load, each change
// of the sampler's published state, the developer-mode setting or the selection. Main thread only; everything in
// Dependencies must outlive the page.
//
// So that no pass of the main loop carries the whole page, the header and the two cards take a layout's state at
// once, with the TOP ENERGY CONSUMERS list's texts and height; the INSIGHTS section, then the list's rows, take it on
// later passes posted through the scheduler, the list making its new rows a few per pass (rows it already has take
// their new figures together).
class EnergyDashboardView final : public QWidget {
    Q_OBJECT

public:
    // Makes the app's detail page, with the page for its window and its way back (selectApp(std::nullopt)); may
    // return null.
    using DetailFactory = std::function<QWidget*(const energy::EnergyAppAggregate& app, class EnergyDashboardView& page,
                                                 QWidget* parent)>;

    struct Dependencies {
        energy::EnergyReads& reads;
        energy::EnergySamplerService& sampler;
        platform::Scheduler& scheduler;
        platform::UserDefaults& defaults; // the standard domain: developerModeVisible
        EnergyInsightsSection::Dependencies insights;
        DetailFactory detail; // may be empty
    };

    explicit EnergyDashboardView(Dependencies dependencies, QWidget* parent = nullptr);
    ~EnergyDashboardView() override;

    EnergyDashboardModel& model() const { return *model_; }
    energydashboard::PageState state() const { return state_; }
    void selectApp(const QString& bundleId);
    void setWindow(energy::EnergyTimeWindow window);

    // What is on the page, for tests and the review shots.
    QLabel* historyLabel() const { return history_; }
    QLabel* appsTrackedLabel() const { return tracked_; }
    std::vector<WindowCapsuleButton*> windowButtons() const { return windowButtons_; }
    QWidget* unavailableState() const { return unavailable_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* dashboardContent() const { return content_; }
    RightNowCard* rightNowCard() const { return rightNow_; }
    TopDrainersCard* topDrainersCard() const { return drainers_; }
    EnergyInsightsSection* insightsSection() const { return insights_; }
    std::vector<EnergyDashboardRow*> consumerRows() const;
    QLabel* consumersEmptyText() const { return consumersEmpty_; }
    QLabel* consumersFooter() const { return footer_; }
    QWidget* detailPage() const { return detail_; }
    // The sections still to take the latest state (the insights, the consumers list); 0 once the page is whole.
    int sectionsPending() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader(QWidget* parent);
    QWidget* makeConsumers(QWidget* parent);
    void render();
    void renderInsights();
    // The list's texts, and its height for the rows it lists, so the page takes its final size in one layout.
    void renderConsumersFrame();
    // The rows the list has take their figures at once, then up to kRowsPerPass new rows are made; answers whether
    // rows remain to be made.
    bool renderConsumers();
    void renderDetail();
    void postSectionPass();
    void runSectionPass();

    // A row's construction, layout and first paint cost about a millisecond; this many keep a pass well inside a frame.
    static constexpr std::size_t kRowsPerPass = 4;

    Dependencies deps_;
    EnergyDashboardModel* model_ = nullptr;
    platform::Setting<bool> developerMode_;
    platform::ObserverToken developerObserver_;
    energydashboard::PageState state_ = energydashboard::PageState::unavailable;

    QWidget* unavailable_ = nullptr;
    QWidget* dashboard_ = nullptr;
    QWidget* detailHolder_ = nullptr;
    QWidget* detail_ = nullptr;
    std::optional<QString> detailFor_;
    QLabel* history_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* tracked_ = nullptr;
    std::vector<WindowCapsuleButton*> windowButtons_;
    QWidget* empty_ = nullptr;
    QWidget* content_ = nullptr;
    RightNowCard* rightNow_ = nullptr;
    TopDrainersCard* drainers_ = nullptr;
    EnergyInsightsSection* insights_ = nullptr;
    QLabel* consumersEmpty_ = nullptr;
    QWidget* listCard_ = nullptr;
    QLabel* footer_ = nullptr;
    std::vector<energy::EnergyAppAggregate> listed_;
    // The insights' last inputs: they are rebuilt only when one of these changes.
    struct InsightInputs {
        std::vector<energy::EnergyAppAggregate> rows;
        std::vector<energy::LiveEnergyRow> liveTop;
        energy::EnergyTimeWindow window = energy::EnergyTimeWindow::last24h;
        bool operator==(const InsightInputs&) const = default;
    };
    std::optional<InsightInputs> insightInputs_;
    bool insightsStale_ = false;
    bool consumersStale_ = false;
    bool sectionPassPosted_ = false;
};

} // namespace energyui
