#pragma once

#include "ui/power/FlowCanvas.h"
#include "ui/power/PowerFlowCardRules.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;
namespace battery {
class BatteryService;
} // namespace battery
namespace power {
class ChargerCheckService;
class USBPeripheralService;
} // namespace power
namespace kit {
class FoldingBox;
} // namespace kit
namespace platform {
class Scheduler;
} // namespace platform

namespace powerui {

class ChargerChainView;

// The "Power Flow" card: the header, a row of the source tile (plug or battery over the watts coming in), the flow
// canvas across the width between the tiles and a column of sink tiles, the status line with its detail, and the
// charger chain below them while a charger reading exists on external power, fading in and out over 0.25 s as the card
// makes room for it. It draws no chrome of its own; the embedding view gives it a card.
//
// It observes the services it is handed (all must outlive it) and re-evaluates on their change signals; it starts
// no sampling itself, the embedding view decides isLive. The tiles' pulses and the canvas share one 30 Hz clock,
// which runs only while the card is live and has a reading: while paused it asks for no frame. On each telemetry change
// while shown, and each time it comes on screen, it asks the charger check for a fresh reading when the card's
// model says so. Light or dark follows the window's ColorScheme. Main thread only.
class PowerFlowView final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        battery::BatteryService& battery;
        power::USBPeripheralService& peripherals;
        power::ChargerCheckService& chargerCheck;
        // The charging service's forced discharge; empty reads as false.
        std::function<bool()> isDischargingByUs;
        platform::Scheduler& scheduler;
    };

    // What both embedding views give as the card's height budget, in points.
    static constexpr int kDefaultFixedHeight = 160;

    explicit PowerFlowView(Dependencies dependencies, QWidget* parent = nullptr, int fixedHeight = kDefaultFixedHeight);
    ~PowerFlowView() override;

    bool isLive() const { return isLive_; }
    void setIsLive(bool live);

    // The state the card shows now, as last evaluated.
    const PowerFlowCardState& state() const { return state_; }
    // Reads the services again and updates every part.
    void reevaluate();

    FlowClock& clock() { return clock_; }
    FlowCanvas* canvas() const { return canvas_; }
    // The chain while it is shown, else null.
    ChargerChainView* chain() const { return chain_; }
    // The sink tiles' endpoint ids, top to bottom, and the tile of one id (null when there is none).
    QStringList sinkTileIds() const;
    QWidget* sinkTile(const QString& id) const;
    QWidget* sourceTile() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class HeaderRow;
    class SourceTile;
    class SinkTile;
    class StatusLine;
    class DetailLine;

    PowerFlowCardState readState() const;
    void updateSinkColumn(const std::vector<FlowEndpoint>& endpoints, bool placeholder);
    void updateChain();
    void handleTelemetryChange();
    void handleAppear();
    double currentPhase() const;

    Dependencies env_;
    bool isLive_ = false;
    PowerFlowCardState state_;
    double cyclePeriod_ = 6.5;
    bool animating_ = false;
    bool placeholder_ = true;

    FlowClock clock_;
    SourceTile* source_ = nullptr;
    FlowCanvas* canvas_ = nullptr;
    QVBoxLayout* sinkColumn_ = nullptr;
    // Keyed by endpoint id, so a tile lives on across updates as long as its endpoint does.
    QHash<QString, SinkTile*> sinks_;
    QStringList sinkOrder_;
    StatusLine* statusLine_ = nullptr;
    DetailLine* detail_ = nullptr;
    kit::FoldingBox* chainHolder_ = nullptr;
    ChargerChainView* chain_ = nullptr;
};

} // namespace powerui
