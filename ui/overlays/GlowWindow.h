#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QLineF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <array>

class QScreen;

namespace overlays {

struct OverlayContext;

// One band of the glow: the strip along one edge, filled by a linear gradient from the edge line (the glow's
// colour) to the inner line (transparent), not extended beyond either line.
struct GlowStrip {
    QRectF rect; // the whole strip, across the full width or height of the view
    QLineF ramp; // from the edge to `width` points inwards
};

// Where the glow may paint: the band between `bounds` and `bounds` inset by `width` (even-odd fill). A band
// wider than half the view covers all of it.
QPainterPath glowBandPath(const QRectF& bounds, qreal width);
// The four strips in drawing order: bottom, top, left, right. Corner squares lie in two strips, so the glow is
// stronger there.
std::array<GlowStrip, 4> glowStrips(const QRectF& bounds, qreal width);

// Draws the glow along the four edges of its bounds. It never takes a click: the pointer passes through it to
// whatever lies below. Whoever changes a field repaints it (the setters do).
class GlowView : public QWidget {
    Q_OBJECT

public:
    explicit GlowView(QWidget* parent = nullptr);

    QColor glowColor() const { return glowColor_; }
    void setGlowColor(const QColor& color);
    qreal glowWidth() const { return glowWidth_; }
    void setGlowWidth(qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor glowColor_;
    qreal glowWidth_ = 60;
};

// The transparent full-screen panel a glow is shown in: frameless, above everything (the screen-saver level),
// never activated or focused, and transparent for input, so clicks, scrolls and hovers reach the windows below.
class GlowPanel : public QWidget {
    Q_OBJECT

public:
    // The Mac's screen-saver window level, above the toast panels (25).
    static constexpr int kWindowLevel = 1000;

    explicit GlowPanel(const QRect& frame);

    GlowView* glowView() const { return view_; }
    int windowLevel() const { return kWindowLevel; }

private:
    GlowView* view_;
};

// The screen-edge glow: a short flash of colour along the edges of the main screen, one at a time per presenter (the
// application has one, in its toast presenter). Main thread only; time and settings come from the context, which
// outlives the presenter. Reads "showLowBatteryScreenGlow" (the master switch) and "screenGlowIntensity" on every
// call. The glow on screen goes with its presenter.
//
// Timeline of one glow: fades in over 0.6 s (ease-in), starts fading out 2.0 s after the request (1.0 s,
// ease-out) and is closed 3.0 s after it. A new request closes the glow on screen at once, without a fade. The
// fades are the panel's opacity on the kit's animation clock; the close follows the scheduler, so the timeline holds
// whatever the animations do. Nothing is scheduled while no glow shows.
class GlowWindow {
public:
    explicit GlowWindow(const OverlayContext& context);
    ~GlowWindow();
    GlowWindow(const GlowWindow&) = delete;
    GlowWindow& operator=(const GlowWindow&) = delete;

    static constexpr int kFadeInMs = 600;
    static constexpr int kFadeOutStartMs = 2000;
    static constexpr int kFadeOutMs = 1000;

    // Shows a new glow in `color` (its own alpha is replaced by the strength's) on `screen`, or on the
    // primary screen when none is given. Does nothing at all while the master switch is off.
    void showScreenGlow(const QColor& color, QScreen* screen = nullptr);
    // Starts the fade-out of the glow on screen; the panel is closed when it completes.
    void fadeOutAndClose();
    // Closes `panel`, and forgets it as the glow on screen only if it still is that panel.
    void closeGlowPanel(GlowPanel* panel);

    // The glow panel on screen (or fading out), else null.
    GlowPanel* currentGlowPanel() const { return glowPanel_; }

private:
    const OverlayContext& context_;
    QPointer<GlowPanel> glowPanel_;
    // Starts the fade-out; replaced by each new glow, which cancels it first.
    platform::TimerHandle fadeOutWorkItem_;
    // Closes the panel a fade-out was started for. Not cancelled by a newer glow: it finds that glow in glowPanel_
    // and leaves it alone.
    platform::TimerHandle fadeCompletion_;
};

} // namespace overlays
