#pragma once

#include "platform/Scheduler.h"
#include "ui/kit/ColorScheme.h"
#include "ui/power/FlowCanvasGeometry.h"

#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include <vector>

class QPainter;

namespace powerui {

// The power-flow card's one animation clock: while running it follows the frames of the process's AnimationClock,
// passing on every other one (about 30 Hz, all the flow needs); while stopped it asks for no frame at all. The
// canvas and the card's tiles read the same instant from it, so their pulses line up.
class FlowClock : public QObject {
    Q_OBJECT

public:
    // The shortest time between two ticks.
    static constexpr platform::Duration kFrameInterval{33};

    explicit FlowClock(platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~FlowClock() override;

    // Starts or stops the ticks. Starting takes the scheduler's instant at once; stopping keeps the last one,
    // so a paused drawing stays where it was.
    void setRunning(bool running);
    bool isRunning() const;

    // Seconds since 1 January 2001 UTC: of the last tick, or of the last start or construction.
    double instant() const { return instant_; }

Q_SIGNALS:
    // After each tick, with the new instant.
    void ticked(double instant);

private:
    class Frames;
    void frame();

    platform::Scheduler& scheduler_;
    Frames* frames_;
    double instant_ = 0;
    platform::Duration lastTick_{0};
};

// The drawing in the middle of the power-flow card: one ribbon per endpoint above 1.5 W with a travelling
// highlight and a watt label, or the grey placeholder band with a dash. Draws flowCanvasGeometry of its
// inputs at the clock's instant; transparent, no state of its own beyond the inputs.
class FlowCanvas : public QWidget {
    Q_OBJECT

public:
    // With a clock shared with the card's tiles (it must outlive the canvas).
    explicit FlowCanvas(FlowClock& clock, QWidget* parent = nullptr);
    // With a clock of its own on `scheduler`.
    explicit FlowCanvas(platform::Scheduler& scheduler, QWidget* parent = nullptr);

    // The card's endpoints in display order, whether it animates (live and not the placeholder), the cycle
    // length in seconds and whether no real endpoint exists. Starts or stops the clock by isLive and repaints.
    void setInputs(std::vector<FlowEndpoint> endpoints, bool isLive, double cyclePeriod, bool isPlaceholder);

    const std::vector<FlowEndpoint>& endpoints() const { return endpoints_; }
    bool isLive() const { return isLive_; }
    double cyclePeriod() const { return cyclePeriod_; }
    bool isPlaceholder() const { return isPlaceholder_; }
    FlowClock& clock() const { return *clock_; }

    // The geometry the next paint draws.
    FlowCanvasGeometry currentGeometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlowClock* clock_;
    std::vector<FlowEndpoint> endpoints_;
    bool isLive_ = false;
    double cyclePeriod_ = 6.5;
    bool isPlaceholder_ = true;
};

// Paints `geometry` on `painter` (in points, origin at the canvas's top-left) in the colours of `scheme`.
void paintFlowCanvas(QPainter& painter, const FlowCanvasGeometry& geometry, kit::ColorScheme scheme);

} // namespace powerui
