#pragma once

#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/SystemColor.h"

#include "platform/NotificationCenter.h"

#include <cstdint>
#include <optional>

class BatteryService;
class QLabel;

// What the battery details show of the battery service's published values.
struct BatterySpecsInputs {
    bool hasHealthData = false;
    std::int64_t batteryHealth = 0; // %
    std::int64_t cycleCount = 0;
    std::int64_t currentMaxCapacity = 0; // mAh
    double temperature = 0;              // °C; exactly 0 before the first reading
    double powerUsage = 0;               // W
};

// The figures of the details grid. "—" stands for a value the Mac has not reported.
struct BatterySpecsFigures {
    QString health;
    // "Good", "Fair" or "Service Needed"; empty without health data.
    QString condition;
    SystemColor conditionTint = SystemColor::secondaryLabel;
    QString cycles;
    QString capacity;
    QString temperature;
    QString power;

    friend bool operator==(const BatterySpecsFigures&, const BatterySpecsFigures&) = default;
};

BatterySpecsFigures batterySpecsFigures(const BatterySpecsInputs& inputs);

// The dropdown's "Battery Information" section: a collapsible card whose body lists the battery's health,
// cycles, capacity, temperature and power. While it is expanded and on screen it holds the battery service's live
// power sampling under BatteryService::dropdownOwner, so the power figure ticks every second.
//
// Its header toggles it (not while a section is dragged), so does ambrelShortcutToggleBatteryInfo (drag or not),
// and ambrelExpandBatteryInfo only opens it. Opening springs; closing is immediate. It starts collapsed.
// Main thread; the service and the centre must outlive the view.
class BatterySpecsView : public CollapsibleSectionCard {
    Q_OBJECT

public:
    BatterySpecsView(BatteryService& battery, platform::NotificationCenter& notifications, QWidget* parent = nullptr);
    ~BatterySpecsView() override;

    // True while this section holds the live power owner.
    bool isLive() const { return isLive_; }

    // The header's action: opens along the section spring, closes at once.
    void toggleDetails();
    // Opens when closed; never closes.
    void expandDetails();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setDetailsExpanded(bool expanded);
    void claimLivePower();
    void releaseLivePower();
    void render();

    BatteryService& battery_;
    bool isLive_ = false;
    QLabel* health_ = nullptr;
    QLabel* condition_ = nullptr;
    QLabel* cycles_ = nullptr;
    QLabel* capacity_ = nullptr;
    QLabel* temperature_ = nullptr;
    QLabel* power_ = nullptr;
    std::vector<QLabel*> captions_;
    platform::ObserverToken toggleObserver_;
    platform::ObserverToken expandObserver_;
};
