#pragma once

#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/settings/charging/ChargingPageRules.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace platform {
class Workspace;
} // namespace platform

namespace chargingpage {

// The Charging page of the settings window: the introduction, the beta disclaimer when due, and the card stack that
// the charging service's management switch, effective capability mode and helper state decide
// (chargingPageLayout). The page keeps no settings: every control reads and writes the service.
//
// It re-lays the stack after any published change of the service or the battery model and any change of a charging
// setting, once per batch of changes (posted on the scheduler), and holds that back while the pointer is pressed
// inside the page or a popup is open, so a drag or an open popover is never torn away. When "the helper is running"
// flips between two layouts, the feature group's dimming and the Charge Limit card's content change over 0.25 s
// ease-in-out, on the animation clock; no other change animates. Each time the page comes on screen it asks the
// service to refresh the helper's status.
//
// Main thread only; everything in Dependencies must outlive the page.
class ChargingSettingsView final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        charging::ChargingService& service;
        battery::BatteryService* battery; // the application's battery model; null reads as no battery
        platform::Workspace& workspace;   // opens the Battery pane
        platform::BackgroundWork& work;   // where the workspace is asked
        platform::Scheduler& scheduler;   // the re-lay
        platform::UserDefaults& defaults; // the standard domain, where the charging settings live
    };

    static constexpr platform::Duration kHelperFlipDuration{250};
    static constexpr platform::Duration kHeldBackRetry{100};

    explicit ChargingSettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~ChargingSettingsView() override;

    // The layout the stack shows now.
    const ChargingPageLayout& layoutShown() const { return layout_; }
    // Re-lays the stack at once from the service's current state.
    void relayout();

    QLabel* introduction() const { return intro_; }
    // Null while the disclaimer is not shown.
    QWidget* betaDisclaimer() const { return disclaimer_; }
    QWidget* cardStack() const { return stack_; }
    // The Sailing Mode, Heat Protection, Sleep Prevention and Automatic Discharge cards; null when none is shown.
    QWidget* featureGroup() const { return featureGroup_; }
    // The helper flip's eased progress (0…1); none while nothing animates.
    std::optional<double> animationProgress() const;

    // The Battery pane of System Settings, as the notes' buttons and link open it.
    void openBatterySettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRelayout();
    bool isHeldBack() const;
    void rebuildDisclaimer(const ChargingPageSnapshot& snapshot);
    QWidget* buildStack(const ChargingPageSnapshot& snapshot);
    QWidget* buildChargeLimitCard(QWidget* parent);
    QWidget* noteBox(QWidget* content, QWidget* parent);
    void startHelperFlip(bool helperRunning);
    void stepHelperFlip();

    Dependencies deps_;
    ChargingPageLayout layout_;
    std::optional<bool> helperRunningShown_;
    bool relayoutPending_ = false;

    QVBoxLayout* column_ = nullptr;
    QLabel* intro_ = nullptr;
    QWidget* disclaimer_ = nullptr;
    QWidget* stack_ = nullptr;
    QWidget* featureGroup_ = nullptr;
    QWidget* chargeLimitContent_ = nullptr;

    // The helper flip: its eased share, from 0 at the flip to 1 once it has landed.
    kit::AnimatedValue flip_{this};
    bool flipping_ = false;
    bool flipTowardsRunning_ = false;
    QGraphicsOpacityEffect* groupOpacity_ = nullptr;
    QGraphicsOpacityEffect* contentOpacity_ = nullptr;
    platform::TimerHandle retryTimer_;

    std::vector<QMetaObject::Connection> connections_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace chargingpage
