/*
 * Shows a coloured glow along the edges of a screen for a short time. GlowWindow reads the
 * settings, opens a click-through panel over the whole screen and fades its window opacity in; one
 * scheduled task starts the fade-out and a second closes the panel. The panel's view paints four
 * gradient strips clipped to a band. At most one panel is current, and a new glow replaces the one
 * before it.
 */
#include "ui/overlays/GlowWindow.h"

#include "ui/overlays/OverlaySettingKeys.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/Animation.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/ScreenGlowIntensity.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <chrono>

using namespace kit;

namespace overlays {

QPainterPath glowBandPath(const QRectF& bounds, qreal width)
{
    QPainterPath band;
    // Under this rule a point inside both rectangles counts as outside, which cuts the hole.
    band.setFillRule(Qt::OddEvenFill);
    band.addRect(bounds);
    const QRectF inner = bounds.adjusted(width, width, -width, -width);
    // A width of half the shorter side or more leaves no hole: at 100 × 60 and width 30 the inner
    // height is 0, and the band is the whole rectangle.
    if (inner.isValid() && !inner.isEmpty()) band.addRect(inner);
    return band;
}

// Each ramp runs from the outer edge inwards, so its first point takes the full colour. The strips
// overlap in the corners, where two gradients are painted over each other.
std::array<GlowStrip, 4> glowStrips(const QRectF& b, qreal w)
{
    const qreal midX = b.center().x();
    const qreal midY = b.center().y();
    // Qt's y grows downwards, so the Mac's min-y edge (the bottom) is our bottom().
    return {{
        {QRectF(b.left(), b.bottom() - w, b.width(), w), QLineF(midX, b.bottom(), midX, b.bottom() - w)},
        {QRectF(b.left(), b.top(), b.width(), w), QLineF(midX, b.top(), midX, b.top() + w)},
        {QRectF(b.left(), b.top(), w, b.height()), QLineF(b.left(), midY, b.left() + w, midY)},
        {QRectF(b.right() - w, b.top(), w, b.height()), QLineF(b.right(), midY, b.right() - w, midY)},
    }};
}

GlowView::GlowView(QWidget* parent) : QWidget(parent), glowColor_(systemColor(SystemColor::red, ColorScheme::light))
{
    setObjectName(QStringLiteral("glowView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void GlowView::setGlowColor(const QColor& color)
{
    if (color == glowColor_) return;
    glowColor_ = color;
    update();
}

void GlowView::setGlowWidth(qreal width)
{
    if (width == glowWidth_) return;
    glowWidth_ = width;
    update();
}

void GlowView::paintEvent(QPaintEvent*)
{
    const QRectF bounds = rect();
    if (bounds.isEmpty() || glowWidth_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipPath(glowBandPath(bounds, glowWidth_));
    // Same colour with zero alpha, so only the opacity changes along the ramp.
    QColor clear = glowColor_;
    clear.setAlphaF(0);
    for (const GlowStrip& strip : glowStrips(bounds, glowWidth_)) {
        QLinearGradient gradient(strip.ramp.p1(), strip.ramp.p2());
        gradient.setColorAt(0, glowColor_);
        gradient.setColorAt(1, clear);
        gradient.setSpread(QGradient::PadSpread);
        // The strip ends at the ramp's two lines, so padding never paints past them.
        painter.fillRect(strip.rect, gradient);
    }
}

GlowPanel::GlowPanel(const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      view_(new GlowView(this))
{
    setObjectName(QStringLiteral("glowPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // close() also schedules the panel's deletion, so closing is all that its owner has to do.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setGeometry(frame);
}

GlowWindow::GlowWindow(const OverlayContext& context) : context_(context) {}

GlowWindow::~GlowWindow()
{
    // Both tasks capture this, so they are cancelled before the object goes. The panel has no
    // parent to delete it and is closed here.
    fadeOutWorkItem_.cancel();
    fadeCompletion_.cancel();
    if (GlowPanel* panel = glowPanel_) panel->close();
}

void GlowWindow::showScreenGlow(const QColor& color, QScreen* screen)
{
    // Leaves before touching anything, so with the setting off a glow already on screen runs to
    // its end.
    if (!kShowLowBatteryScreenGlow.readFrom(context_.defaults)) return;

    // Otherwise the previous glow's timer would start fading the new panel too early.
    fadeOutWorkItem_.cancel();
    if (glowPanel_) {
        GlowPanel* old = glowPanel_;
        glowPanel_ = nullptr;
        old->close();
    }

    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all nothing new is shown, though the previous glow has already been
    // closed.
    if (!screen) return;
    // The full frame, not the available one: the band also covers the menu bar and the dock.
    const QRect frame = screen->geometry();

    const ScreenGlowAppearance appearance =
        screenGlowAppearance(screenGlowIntensityFromSetting(kScreenGlowIntensity.storedIn(context_.defaults)));
    auto* panel = new GlowPanel(frame);
    QColor edge = color;
    // Replaces any alpha the caller's colour had; the intensity setting alone decides it.
    edge.setAlphaF(static_cast<float>(appearance.opacity));
    panel->glowView()->setGlowColor(edge);
    panel->glowView()->setGlowWidth(appearance.bandWidth);

    // Set before show(), so the panel does not flash at full opacity ahead of the fade.
    panel->setWindowOpacity(0);
    panel->show();
    glowPanel_ = panel;
    animateProperty(panel, "windowOpacity", 1.0, AnimationCurve::easeIn(kFadeInMs / 1000.0));

    // The delay counts from now, so it includes the fade-in.
    fadeOutWorkItem_ =
        context_.scheduler.schedule(std::chrono::milliseconds(kFadeOutStartMs), [this] { fadeOutAndClose(); });
}

void GlowWindow::fadeOutAndClose()
{
    if (!glowPanel_) return;
    // The guarded pointer ties the completion to this panel: if a newer glow has closed and
    // deleted it by then, the task gets null and does nothing.
    QPointer<GlowPanel> panel = glowPanel_;
    animateProperty(panel, "windowOpacity", 0.0, AnimationCurve::easeOut(kFadeOutMs / 1000.0));
    fadeCompletion_ =
        context_.scheduler.schedule(std::chrono::milliseconds(kFadeOutMs), [this, panel] { closeGlowPanel(panel); });
}

void GlowWindow::closeGlowPanel(GlowPanel* panel)
{
    if (!panel) return;
    panel->close();
    // Cleared only if this panel is still the current one, so a late completion cannot drop a
    // newer panel.
    if (glowPanel_ == panel) glowPanel_ = nullptr;
}

} // namespace overlays
