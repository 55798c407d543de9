/*
 * Paints the power flow and drives its motion. The inputs and the clock's instant are turned into
 * a geometry for each paint, and a free function draws that geometry without knowing the widget.
 * FlowClock thins the animation frames to about every second one and signals each tick, which
 * makes the canvas repaint and read the new instant. Setting the inputs also starts or stops the
 * clock, so a canvas that is not live repaints only for other reasons.
 */
#include "ui/power/FlowCanvas.h"

#include "foundation/Localized.h"
#include "ui/kit/AnimationClock.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QAbstractAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

using namespace kit;
using namespace foundation;

namespace powerui {

namespace {

constexpr double kOutlineWidth = 0.5;

QLinearGradient gradientOf(const QColor& tint, double fromX, double toX, double y,
                           const std::vector<FlowGradientStop>& stops)
{
    // Both ends share one y, so the colour changes only from left to right. Past the ends Qt's
    // default spread continues the outer stops, which is why a glow must begin and end at zero
    // opacity to stay local.
    QLinearGradient gradient(QPointF(fromX, y), QPointF(toX, y));
    for (const FlowGradientStop& stop : stops)
        gradient.setColorAt(stop.location, withOpacity(tint, stop.opacity));
    return gradient;
}

// Centred on `centre` after measuring within the canvas, as flowLabelCentre expects.
void drawLabel(QPainter& painter, const FlowLabel& label, QSizeF canvasSize, const QColor& color)
{
    const QFont font = systemFont(label.pointSize, FontWeight::semibold, FontDesign::rounded);
    // Measured for the painter's own device, so the size fits the resolution being drawn to.
    const QFontMetricsF metrics(font, painter.device());
    const QSizeF measured = metrics.boundingRect(QRectF(QPointF(0, 0), canvasSize), Qt::AlignCenter, label.text).size();
    const QPointF centre = flowLabelCentre(label, measured, canvasSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(centre - QPointF(measured.width() / 2, measured.height() / 2), measured), Qt::AlignCenter,
                     label.text);
}

void paintPlaceholder(QPainter& painter, const FlowCanvasGeometry& geometry, ColorScheme scheme)
{
    const double width = geometry.size.width();
    const double height = geometry.size.height();
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);

    FlowRibbon band;
    band.leftBottom = band.rightBottom = height;
    // The same radius on all four corners gives the band the outline of a single full-height
    // ribbon.
    band.rightRadius = band.topLeftRadius = band.bottomLeftRadius = geometry.placeholderRadius;
    const QPainterPath path = flowRibbonPath(band, width);
    painter.fillPath(path, withOpacity(secondary, 0.08));
    painter.strokePath(path, QPen(withOpacity(secondary, 0.16), kOutlineWidth));

    const QString dash = localized(QStringLiteral("—"), "Power flow canvas placeholder: no power reading yet");
    const QFont font = systemFont(15, FontWeight::semibold, FontDesign::rounded);
    const QFontMetricsF metrics(font, painter.device());
    const QSizeF measured = metrics.boundingRect(QRectF(QPointF(0, 0), geometry.size), Qt::AlignCenter, dash).size();
    // Raised by 8 % of its height, the same lift flowLabelCentre() gives the watt labels: 1.6
    // points for a height of 20.
    const QPointF centre(width / 2, height / 2 - 0.08 * measured.height());
    painter.setFont(font);
    painter.setPen(withOpacity(secondary, 0.5));
    painter.drawText(QRectF(centre - QPointF(measured.width() / 2, measured.height() / 2), measured), Qt::AlignCenter,
                     dash);
}

} // namespace

void paintFlowCanvas(QPainter& painter, const FlowCanvasGeometry& geometry, ColorScheme scheme)
{
    // Balanced on both ways out, so the caller gets its pen, font and render hints back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (geometry.placeholder) {
        paintPlaceholder(painter, geometry, scheme);
        painter.restore();
        return;
    }

    const double width = geometry.size.width();
    const QColor primary = withOpacity(systemColor(SystemColor::label, scheme), 0.95);
    // Each ribbon completely before the next, so a later one covers an earlier one where they overlap.
    for (const FlowRibbon& ribbon : geometry.ribbons) {
        const QPainterPath path = flowRibbonPath(ribbon, width);
        // Order matters within a ribbon too: body, glow on the same path, outline, then the label,
        // so the text lies above its own ribbon's fill.
        painter.fillPath(path, gradientOf(ribbon.tint, 0, width, ribbon.midY, flowBodyStops()));
        if (ribbon.highlight) {
            const FlowHighlight& glow = *ribbon.highlight;
            painter.fillPath(path, gradientOf(ribbon.tint, glow.centreX - glow.halfWidth, glow.centreX + glow.halfWidth,
                                              ribbon.midY, glow.stops));
        }
        painter.strokePath(path, QPen(withOpacity(ribbon.tint, 0.22), kOutlineWidth));
        if (ribbon.label) drawLabel(painter, *ribbon.label, geometry.size, primary);
    }
    painter.restore();
}

// An animation without an end whose every frame is one of the clock's: it runs on the AnimationClock like every
// other motion, so the card asks for frames only while it animates and tests move it on the manual scheduler.
class FlowClock::Frames final : public QAbstractAnimation {
public:
    explicit Frames(FlowClock& owner) : QAbstractAnimation(&owner), owner_(owner) {}
    // -1 is Qt's value for an undefined duration: the animation runs until it is stopped.
    int duration() const override { return -1; }

protected:
    // The animation's own time is ignored; frame() asks the scheduler instead.
    void updateCurrentTime(int) override { owner_.frame(); }

private:
    FlowClock& owner_;
};

FlowClock::FlowClock(platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), frames_(new Frames(*this)),
      instant_(secondsSinceReferenceDate(scheduler.now()))
{
}

FlowClock::~FlowClock()
{
    // Frames is a child and is deleted only by the QObject base, after this class's members are
    // gone. Stopping here keeps it from calling frame() on a half-destroyed owner.
    frames_->stop();
}

bool FlowClock::isRunning() const
{
    return frames_->state() == QAbstractAnimation::Running;
}

void FlowClock::setRunning(bool running)
{
    // Matters because setInputs() calls this on each update: without it, frequent updates would
    // keep resetting lastTick_ and hold back the next tick.
    if (running == isRunning()) return;
    if (!running) {
        frames_->stop();
        return;
    }
    // Both values are refreshed before start(), so the first frame measures its gap from this
    // start and not from a tick before the pause.
    instant_ = secondsSinceReferenceDate(scheduler_.now());
    lastTick_ = scheduler_.elapsed();
    frames_->start();
}

void FlowClock::frame()
{
    // Half a frame of slack, so every second 16 ms frame ticks rather than every third.
    const platform::Duration now = scheduler_.elapsed();
    // With 16 ms frames the threshold is 33 - 8 = 25 ms: the frame at 16 is dropped and the one at
    // 32 ticks.
    if (now - lastTick_ < kFrameInterval - AnimationClock::kFrameInterval / 2) return;
    lastTick_ = now;
    // Spacing between ticks comes from elapsed(), the position in the cycle from now().
    instant_ = secondsSinceReferenceDate(scheduler_.now());
    Q_EMIT ticked(instant_);
}

FlowCanvas::FlowCanvas(FlowClock& clock, QWidget* parent) : QWidget(parent), clock_(&clock)
{
    // The overload without arguments drops the instant; painting reads it from the clock. The
    // clock is not owned here, and the connection ends with the canvas.
    connect(clock_, &FlowClock::ticked, this, qOverload<>(&QWidget::update));
}

// The base is built before clock_ is, so the clock can take the canvas as its parent.
FlowCanvas::FlowCanvas(platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), clock_(new FlowClock(scheduler, this))
{
    connect(clock_, &FlowClock::ticked, this, qOverload<>(&QWidget::update));
}

void FlowCanvas::setInputs(std::vector<FlowEndpoint> endpoints, bool isLive, double cyclePeriod, bool isPlaceholder)
{
    endpoints_ = std::move(endpoints);
    isLive_ = isLive;
    cyclePeriod_ = cyclePeriod;
    isPlaceholder_ = isPlaceholder;
    // On a shared clock this starts or stops the ticks for its other listeners as well.
    clock_->setRunning(isLive && !isPlaceholder);
    // Required even when live is off, since a stopped clock sends no tick to show the new inputs.
    update();
}

FlowCanvasGeometry FlowCanvas::currentGeometry() const
{
    // While the clock is stopped its instant stays put, so repeated paints show the highlight in
    // the same place.
    return flowCanvasGeometry(endpoints_, QSizeF(size()), flowPhase(clock_->instant(), cyclePeriod_), isPlaceholder_);
}

QSize FlowCanvas::sizeHint() const
{
    return {160, 100};
}

QSize FlowCanvas::minimumSizeHint() const
{
    return {40, 40};
}

void FlowCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFlowCanvas(painter, currentGeometry(), colorSchemeOf(this));
}

} // namespace powerui
