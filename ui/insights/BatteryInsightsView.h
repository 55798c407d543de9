#pragma once

#include "energy/EnergyReads.h"
#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/Setting.h"
#include "ui/insights/model/BatteryInsightsModel.h"
#include "ui/insights/model/InsightChoices.h"
#include "ui/insights/model/InsightTrendSeries.h"

#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
namespace energy {
class EnergySamplerService;
} // namespace energy
namespace battery {
class BatteryService;
} // namespace battery
namespace power {
class ChargerCheckService;
class USBPeripheralService;
} // namespace power
namespace settings {
class InfoCaption;
} // namespace settings

namespace insights {

class BatteryLevelChart;
class ChargersCard;
class CyclesCard;
class HealthCard;
class InsightChipRow;
class TemperatureCard;

// What the Battery page reads of the energy history: the three fetches of EnergyReads, asynchronous, each answer
// delivered on the main thread after the call returned, in the order asked, and dropped once the owner has gone.
struct BatteryHistoryReads {
    template <typename T> using Done = std::function<void(std::vector<T>)>;
    std::function<void(int days, platform::WorkOwner, Done<energy::EnergyStore::DailyBatterySnapshot>)>
        dailyBatteryRollups;
    std::function<void(int hours, platform::WorkOwner, Done<energy::EnergyStore::TempSample>)> tempSamples;
    std::function<void(int hours, platform::WorkOwner, Done<energy::EnergyStore::LevelSample>)> levelSamples;

    // Through `reads`, which must outlive what is made from it.
    static BatteryHistoryReads from(energy::EnergyReads& reads);
};

// The Battery page of the settings window: eight sections in one column, 18 points apart with 24 below: the
// subtitle, the Health, Temperature and Cycles tiles, the Battery Level card, the daily usage (a slot left for
// whoever builds it), then the health, cycles, temperature and chargers cards. The page's state owns what the cards
// show: it hands them the series of its rollups, its samples and its throttled battery values, and keeps the
// temperature scale and the explainer flags, which the cards' controls change through it. The chargers card is
// built only when its services are given (it holds live power while in view of the enclosing scroll area), and shows
// the charger history while "developerModeVisible" is on.
//
// The tiles follow the battery service through a throttled snapshot (at most one redraw per 2 s, none while the
// seven values stay the same), captured afresh whenever the page is shown. The history is reloaded when the page is
// shown and after each new sample of the energy sampler while it is on screen: four fetches (30 days of rollups, a
// day of temperatures, a day and 14 days of levels) whose answers are applied together once the last one is in;
// a newer reload drops the answers of an older one. The level range and the temperature scale pick from what is
// loaded and never query. Main thread; the dependencies must outlive the page.
//
// So that no pass of the main loop carries the whole page, the subtitle, tiles and level card are built and fed at
// once, and the cards below them (health, cycles, temperature, chargers) are built, and take a reload's history,
// one per later pass posted through the scheduler; a card's accessor is null until its pass has run.
class BatteryInsightsView final : public QWidget {
    Q_OBJECT

public:
    enum class Section { header, statTiles, batteryLevel, dailyUsage, health, cycles, temperature, chargers };
    static constexpr std::array<Section, 8> kSections{Section::header,      Section::statTiles, Section::batteryLevel,
                                                      Section::dailyUsage,  Section::health,    Section::cycles,
                                                      Section::temperature, Section::chargers};

    struct Dependencies {
        battery::BatteryService& battery;
        energy::EnergySamplerService& sampler;
        BatteryHistoryReads reads;
        platform::Scheduler& scheduler;
        QTimeZone zone = QTimeZone::systemTimeZone(); // the calendar of day keys and of "Today" / "Yesterday"
        // What the chargers card needs beyond the page's own; without it the chargers slot stays empty.
        struct Chargers {
            power::ChargerCheckService& chargerCheck;
            power::USBPeripheralService& peripherals;
            platform::UserDefaults& defaults; // "developerModeVisible"
            // The charging service's forced discharge; empty reads as false.
            std::function<bool()> isDischargingByUs;
        };
        std::optional<Chargers> chargers = std::nullopt;
    };

    explicit BatteryInsightsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~BatteryInsightsView() override;

    // The section's widget, in page order. The header, tiles and level card are the page's own; the others are
    // containers without margins that take the one widget their card's builder puts in them, hidden while empty.
    QWidget* sectionSlot(Section section) const;
    // Puts `widget` into an empty slot (its layout takes it); a slot that holds a widget keeps it and this does
    // nothing.
    void placeInSlot(Section section, QWidget* widget);

    const BatteryInsightsPageState& state() const { return state_; }
    const InsightBatteryFields& live() const;
    // The health and cycles cards' data of the loaded rollups.
    TrendSeries healthSeries() const;
    TrendSeries cycleSeries() const;

    void setLevelRange(BatteryLevelRange range);
    void setTempScale(TempScale scale);
    void setExplainerShown(Section card, bool shown);

    // Starts a reload; answers of reloads started before it are dropped.
    void reloadData();
    // How many reloads have been started, and applied.
    int reloadsStarted() const { return generation_; }
    int reloadsApplied() const { return applied_; }
    // The cards below the level card still to be built or to take the latest history, and the level chart's picture
    // while it is drawn; 0 once the page is whole.
    int sectionsPending() const;

    BatteryLevelChart* levelChart() const { return chart_; }
    HealthCard* healthCard() const { return health_; }
    CyclesCard* cyclesCard() const { return cycles_; }
    TemperatureCard* temperatureCard() const { return temperature_; }
    // Null without the chargers card's services.
    ChargersCard* chargersCard() const { return chargers_; }

Q_SIGNALS:
    // The history lists and levelNow were replaced by a reload.
    void historyChanged();
    void liveChanged(const InsightBatteryFields& live);
    void levelRangeChanged(BatteryLevelRange range);
    void tempScaleChanged(TempScale scale);
    void explainerChanged(Section card, bool shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PendingReload;

    QWidget* buildHeader();
    QWidget* buildStatTiles();
    QWidget* buildLevelCard();
    void handleAppear();
    void applyReload(PendingReload& answers);
    enum class Card { health, cycles, temperature, chargers };
    static constexpr std::size_t kCards = 4;
    void buildCard(Card card);
    void refreshCard(Card card);
    void postNextCardPass();
    void runCardPass();
    void refreshTiles();
    void refreshLevelCard();
    void showLiveOnCards();

    Dependencies deps_;
    BatteryInsightsPageState state_;
    std::unique_ptr<InsightLiveFields> live_;
    int generation_ = 0;
    int applied_ = 0;
    std::array<QWidget*, 8> slots_{};

    // the tiles
    std::array<QWidget*, 3> tiles_{};
    // the level card
    InsightChipRow* rangePills_ = nullptr;
    QWidget* lastCharged_ = nullptr;
    QLabel* lastChargedLevel_ = nullptr;
    QLabel* lastChargedDate_ = nullptr;
    QWidget* history_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QWidget* chartPane_ = nullptr;
    BatteryLevelChart* chart_ = nullptr;
    class LevelFooter;
    LevelFooter* footer_ = nullptr;
    // the cards
    HealthCard* health_ = nullptr;
    CyclesCard* cycles_ = nullptr;
    TemperatureCard* temperature_ = nullptr;
    ChargersCard* chargers_ = nullptr;
    std::array<bool, kCards> cardBuilt_{};
    std::array<bool, kCards> cardStale_{};
    bool cardPassPosted_ = false;
    std::unique_ptr<platform::Setting<bool>> developerMode_;
    platform::ObserverToken developerModeToken_;
};

} // namespace insights
