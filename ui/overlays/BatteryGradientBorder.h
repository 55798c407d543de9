#pragma once

#include "ui/kit/Animation.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace overlays {

// What the ring around a battery toast draws: a capsule track, the outline filled to the level, and while charging
// a one-time sweep from the start to the level followed by a faint trail round to the start. The two animation
// values are fractions of the outline (0…1).
struct BatteryGradientBorderModel {
    std::int64_t percentage = 0;
    bool isCharging = false;
    std::optional<QColor> alertColor; // none lets the level choose
    double chargingAnimation = 0;
    double trailAnimation = 0;

    friend bool operator==(const BatteryGradientBorderModel&, const BatteryGradientBorderModel&) = default;
};

// The level colour of toast fills and symbols: green above 40, orange from 11 to 40, red at 10 and below.
QColor batteryLevelColor(std::int64_t percentage);
// The fill colour: the alert's colour; else green while charging; else the level colour.
QColor batteryBorderFillColor(const BatteryGradientBorderModel& model);
// percentage / 100, not clamped.
double batteryBorderFraction(const BatteryGradientBorderModel& model);

// One stroke of the ring, bottom to top. Every layer but the track is turned by 180 degrees about the centre, so all
// trimmed layers start at the same point and run the same way. A range whose end lies before its start draws nothing.
struct BatteryBorderLayer {
    enum class Kind { track, fill, trail, highlight, sweep };
    struct Shadow {
        QColor color;
        qreal radius = 0;
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };

    Kind kind = Kind::track;
    double from = 0;
    double to = 1;
    qreal lineWidth = 6;
    bool roundCaps = true;
    bool rotated = true;
    // One colour is a plain stroke; more are a leading-to-trailing gradient through them, evenly spaced.
    std::vector<QColor> colors;
    std::vector<Shadow> shadows;
    qreal blurRadius = 0;

    bool drawsNothing() const { return !(to > from); }
    friend bool operator==(const BatteryBorderLayer&, const BatteryBorderLayer&) = default;
};
std::vector<BatteryBorderLayer> batteryBorderLayers(const BatteryGradientBorderModel& model);

// Strokes the layers on the capsule that fills `rect` (half of each line lies outside it).
void paintBatteryGradientBorder(QPainter& painter, const QRectF& rect, const BatteryGradientBorderModel& model);

// The timing of the charging sweep for fill fraction f: the sweep grows to f in f × 2.2 s, then the trail runs on
// to the full circumference in (1 − f) × 2.2 s, so a full circle always takes 2.2 s. Durations never go below 0.
struct BatteryBorderSweepTiming {
    double sweepSeconds = 0;
    double trailDelaySeconds = 0;
    double trailSeconds = 0;

    friend bool operator==(const BatteryBorderSweepTiming&, const BatteryBorderSweepTiming&) = default;
};
BatteryBorderSweepTiming batteryBorderSweepTiming(double fraction);

// The two animation values of one border on screen, with the one-time sweep. Views that draw the ring themselves
// (the toasts) keep one and read its values; each step repaints the owner, which must outlive it.
class BatteryBorderAnimation {
public:
    explicit BatteryBorderAnimation(QWidget* owner, double chargingStart = 0, double trailStart = 0);

    // The trail is set to `fraction` at once, then the sweep and the trail run linearly as timed above.
    void startSweep(double fraction);

    kit::AnimatedValue chargingAnimation;
    kit::AnimatedValue trailAnimation;
};

// The ring as a view that takes all the space it is given and lets clicks through. It runs the sweep each time it is
// shown while charging.
class BatteryGradientBorder : public QWidget {
    Q_OBJECT

public:
    BatteryGradientBorder(std::int64_t percentage, bool isCharging, std::optional<QColor> alertColor,
                          double chargingAnimation = 0, double trailAnimation = 0, QWidget* parent = nullptr);

    BatteryGradientBorderModel model() const;
    BatteryBorderAnimation& animation() { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::int64_t percentage_;
    bool isCharging_;
    std::optional<QColor> alertColor_;
    BatteryBorderAnimation animation_;
};

} // namespace overlays
