#pragma once

#include "ui/kit/CollapsibleSectionCard.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <functional>

class QAbstractButton;
class QLabel;
namespace battery {
class BatteryService;
} // namespace battery
namespace power {
class ChargerCheckService;
class USBPeripheralService;
} // namespace power
namespace platform {
class Scheduler;
class UserDefaults;
} // namespace platform

namespace dropdownbattery {

class BatteryCapacityView;
class BatteryElectricalView;
class BatteryHealthView;
class BatteryTemperatureView;
class DimmedInLightEffect;

// The dropdown's "Battery Information" section: a collapsible card whose header carries a "Draining" pill while the
// Mac drains on its charger (isDrainingOnCharger), and whose body shows the health, temperature, electrical and
// capacity blocks, a row that refreshes the health metrics at once and the "Open Battery Insights" link.
//
// While it is expanded and on screen it holds the battery service's live power sampling under
// BatteryService::dropdownOwner (one sample at once, then every second), and hands isLive to the electrical block. It
// lets go in every way it can leave: collapsing, leaving the screen (the dropdown closing) and being destroyed, so no
// claim of its outlives it.
//
// Its header toggles it (not while a section is dragged), so does ambrelShortcutToggleBatteryInfo (drag or not),
// and ambrelExpandBatteryInfo only opens it. Opening springs; closing is immediate. It starts collapsed.
// Main thread; every reference must outlive the view.
class BatterySpecsView : public kit::CollapsibleSectionCard {
    Q_OBJECT

public:
    struct Dependencies {
        battery::BatteryService& battery;
        platform::NotificationCenter& notifications;
        // The standard defaults, where the Battery page link sets its open-once flag.
        platform::UserDefaults& defaults;
        // The charging service's forced discharge; empty reads as false. The section redraws on the charging
        // service's discharge-state notification.
        std::function<bool()> isDischargingByUs = {};
        // The electrical block's power-flow card, made when the section first expands; without all three the block
        // shows no card. The scheduler also keeps the last-updated line current while the section is live.
        std::function<power::USBPeripheralService*()> peripherals = {};
        std::function<power::ChargerCheckService*()> chargerCheck = {};
        platform::Scheduler* scheduler = nullptr;
        // The Battery page link's outside steps: closing the key window (the dropdown), and opening the settings
        // window with the application brought to the front. Empty ones are skipped.
        std::function<void()> closeKeyWindow = {};
        std::function<void()> openSettingsWindow = {};
    };

    explicit BatterySpecsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~BatterySpecsView() override;

    // True while this section holds the live power owner.
    bool isLive() const { return isLive_; }
    // Whether the header shows the Draining pill now (isDrainingOnCharger at the last redraw).
    bool showsDrainingPill() const { return draining_; }

    // The header's action: opens along the section spring, closes at once.
    void toggleDetails();
    // Opens when closed; never closes.
    void expandDetails();
    // The Battery page link's action: closes the dropdown, sets the open-once flag, opens the settings window and
    // tells an open one to show the Battery page, in that order.
    void openBatteryInsights();

    BatteryHealthView* healthView() const { return health_; }
    BatteryTemperatureView* temperatureView() const { return temperature_; }
    BatteryElectricalView* electricalView() const { return electrical_; }
    BatteryCapacityView* capacityView() const { return capacity_; }
    QAbstractButton* refreshRow() const;
    QAbstractButton* insightsLink() const;
    QWidget* drainingPill() const;
    // The detail blocks' colour multiply, on in light appearance only.
    const DimmedInLightEffect* detailsEffect() const { return dimmed_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class DrainingPill;
    class RowButton;

    void setDetailsExpanded(bool expanded);
    void claimLivePower();
    void releaseLivePower();
    void setLive(bool live);
    bool drainingNow() const;
    void render();

    Dependencies env_;
    bool isLive_ = false;
    bool draining_ = false;
    DrainingPill* pill_ = nullptr;
    BatteryHealthView* health_ = nullptr;
    BatteryTemperatureView* temperature_ = nullptr;
    BatteryElectricalView* electrical_ = nullptr;
    BatteryCapacityView* capacity_ = nullptr;
    DimmedInLightEffect* dimmed_ = nullptr;
    RowButton* refreshRow_ = nullptr;
    QLabel* lastUpdated_ = nullptr;
    RowButton* insightsLink_ = nullptr;
    platform::ObserverToken toggleObserver_;
    platform::ObserverToken expandObserver_;
    platform::ObserverToken dischargeObserver_;
    // While live: the last-updated line's minutes move on even when no value the service publishes changes.
    platform::TimerHandle lineTimer_;
};

} // namespace dropdownbattery
