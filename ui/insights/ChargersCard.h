#pragma once

#include "power/ChargerCheckSnapshot.h"
#include "power/ChargerHistoryEntry.h"
#include "ui/insights/InsightCardPieces.h"
#include "ui/insights/model/InsightChoices.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace powerui {
class PowerFlowView;
}
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace battery {
class BatteryService;
} // namespace battery

namespace platform {
class Scheduler;
}

namespace power {
class ChargerCheckService;
class USBPeripheralService;
} // namespace power

namespace insights {
namespace chargerscard {

// The watts every row's bar is scaled to: the larger of the history's largest capable watts (1 for an empty history)
// and the Mac's maximum (0 when unknown).
double scaleWatts(const std::vector<power::ChargerHistoryEntry>& history, std::optional<double> macMaxWatts);
// The pair plugged in now: the snapshot's pair key while the page's `live` says charging and a snapshot exists.
std::optional<QString> currentPairKey(bool isCharging, const std::optional<power::ChargerCheckSnapshot>& snapshot);
// The share of `card` (in the viewport's coordinates) that lies inside `viewport`: 0 for an empty card.
double visibleFraction(const QRect& card, const QRect& viewport);
// The card holds live power while at least this share of it is in view.
inline constexpr double kVisibleThreshold = 0.25;
// Removes every row with `id` from the history (none there removes nothing) and saves the history once.
void forgetCharger(power::ChargerCheckService& chargerCheck, const QString& id);

} // namespace chargerscard

// The Battery page's Chargers card: the title, the subtitle, the live power flow (160 points) on a faint inset and,
// in developer mode, the remembered chargers ranked as the charger check keeps them, each with a context menu to
// rename or forget it, and a caption; or a placeholder while none is remembered.
//
// It is the page's holder of the battery service's live power: while at least a quarter of it lies inside the
// nearest enclosing scroll area's viewport (the window, without one) it holds the owner "settings-chargers" (one
// sample at once, then every second) and tells the power flow it is live; under a quarter, hidden or destroyed, it
// lets go. The services must outlive it. Main thread.
class ChargersCard final : public InsightCard {
    Q_OBJECT
public:
    struct Dependencies {
        battery::BatteryService& battery;
        power::ChargerCheckService& chargerCheck;
        power::USBPeripheralService& peripherals;
        platform::Scheduler& scheduler;
        // The charging service's forced discharge; empty reads as false.
        std::function<bool()> isDischargingByUs;
    };

    explicit ChargersCard(Dependencies dependencies, QWidget* parent = nullptr);
    ~ChargersCard() override;

    // The page's throttled battery values: whether a row can be the current one.
    void setLive(const InsightBatteryFields& live);
    // The hidden developer mode (the page reads its setting): shows the history section.
    void setDeveloperModeVisible(bool visible);
    bool isDeveloperModeVisible() const { return developerMode_; }

    // Whether the card holds "settings-chargers".
    bool holdsLivePower() const { return holdsLive_; }
    powerui::PowerFlowView* powerFlow() const { return flow_; }
    // The history rows shown, top to bottom.
    std::vector<QWidget*> historyRows() const;

    // The row menu's actions, by the row's id.
    void beginRename(const QString& id);
    // The open rename alert, or null.
    QWidget* renameAlert() const { return alert_; }
    // Saves `name` for the pair being renamed (the service trims it) and closes the alert; nothing open does nothing.
    void saveRename(const QString& name);
    void cancelRename();
    void forget(const QString& id);

    // Measures again how much of the card is in view; the card does so itself on scrolling, resizing and showing.
    void updateVisibility();

Q_SIGNALS:
    // The card took or let go of "settings-chargers".
    void livePowerHeldChanged(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void followScrollArea();
    void setHoldsLivePower(bool hold);
    void rebuildHistory();
    void openRowMenu(const QString& id, const QPoint& globalPos);

    Dependencies env_;
    powerui::PowerFlowView* flow_ = nullptr;
    QWidget* history_ = nullptr;
    QVBoxLayout* historyLayout_ = nullptr;
    std::vector<QWidget*> rows_;
    InsightBatteryFields live_;
    bool developerMode_ = false;
    bool holdsLive_ = false;
    // The scroll area the card is measured against, its viewport and bars. Held as the plain widgets they are
    // while a scroll area is destroyed (its children see events after its own destructor has run), so no pointer
    // is ever cast to a type the object no longer has.
    QPointer<QWidget> scrollArea_;
    QPointer<QWidget> viewport_;
    QPointer<QScrollBar> verticalBar_;
    QPointer<QScrollBar> horizontalBar_;
    std::optional<QString> renaming_;
    QPointer<QWidget> alert_;
};

} // namespace insights
