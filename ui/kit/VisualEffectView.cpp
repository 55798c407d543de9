/*
 * Paints translucent materials as a flat tint over an optional blurred backdrop. tintOf supplies a
 * light and a dark colour for each material, and paintMaterial chooses between them, adjusts the
 * opacity and fills the shape. VisualEffectView is a thin widget round that function: its setters
 * store a value and schedule a repaint, and paintEvent passes the stored state on. The scheme is
 * looked up at every paint rather than stored.
 */
#include "ui/kit/VisualEffectView.h"

#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

namespace kit {

namespace {

// One material's fill for each colour scheme; the alpha decides how much of what lies beneath
// shows through.
struct Tint {
    QColor light;
    QColor dark;
};

QColor rgba(int r, int g, int b, double a)
{
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// The switch has no default, so a compiler that checks enumeration switches can point out a
// material without a case. A value that matches none gets the same pair as regular.
Tint tintOf(VisualEffectMaterial material)
{
    // clang-format off
    using M = VisualEffectMaterial;
    switch (material) {
    case M::titlebar: return {rgba(232, 232, 232, 0.88), rgba(40, 40, 40, 0.88)};
    case M::selection: return {rgba(0, 122, 255, 0.3), rgba(10, 132, 255, 0.3)};
    case M::menu: return {rgba(240, 240, 240, 0.86), rgba(34, 34, 36, 0.86)};
    case M::popover: return {rgba(246, 246, 246, 0.88), rgba(38, 38, 40, 0.88)};
    case M::sidebar: return {rgba(226, 226, 228, 0.84), rgba(38, 38, 40, 0.8)};
    case M::headerView: return {rgba(245, 245, 245, 0.9), rgba(42, 42, 42, 0.9)};
    case M::sheet: return {rgba(242, 242, 242, 0.92), rgba(44, 44, 46, 0.92)};
    case M::windowBackground: return {rgba(236, 236, 236, 0.96), rgba(50, 50, 50, 0.96)};
    case M::hudWindow: return {rgba(220, 220, 222, 0.8), rgba(28, 28, 30, 0.8)};
    case M::fullScreenUI: return {rgba(240, 240, 240, 0.85), rgba(30, 30, 30, 0.85)};
    case M::toolTip: return {rgba(248, 248, 248, 0.94), rgba(48, 48, 48, 0.94)};
    case M::contentBackground: return {rgba(255, 255, 255, 0.94), rgba(30, 30, 30, 0.94)};
    case M::underWindowBackground: return {rgba(220, 220, 220, 0.8), rgba(22, 22, 24, 0.8)};
    case M::underPageBackground: return {rgba(200, 200, 200, 0.9), rgba(40, 40, 40, 0.9)};
    // The thickness scale: a light veil over light content, a lifted grey over dark content.
    case M::ultraThin: return {rgba(252, 252, 252, 0.45), rgba(64, 64, 66, 0.4)};
    case M::thin: return {rgba(250, 250, 250, 0.6), rgba(58, 58, 60, 0.55)};
    case M::regular: return {rgba(246, 246, 246, 0.72), rgba(50, 50, 52, 0.7)};
    case M::bar: return {rgba(246, 246, 246, 0.8), rgba(46, 46, 48, 0.8)};
    case M::thick: return {rgba(242, 242, 242, 0.84), rgba(44, 44, 46, 0.82)};
    case M::ultraThick: return {rgba(238, 238, 238, 0.92), rgba(38, 38, 40, 0.92)};
    }
    // clang-format on
    return {rgba(246, 246, 246, 0.72), rgba(50, 50, 52, 0.7)};
}

// Blur of the material, as the system's (which is about 30 points).
constexpr qreal kMaterialBlurRadius = 30;

} // namespace

void paintMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                   VisualEffectBlendingMode blending, ColorScheme scheme, const QImage& backdrop)
{
    // An empty shape has nothing to fill and no bounds to scale a backdrop to.
    if (shape.isEmpty()) {
        return;
    }
    const Tint tint = tintOf(material);
    QColor colour = scheme == ColorScheme::dark ? tint.dark : tint.light;
    // Without a backdrop nothing is blurred, so the tint itself has to hide more. The sidebar's
    // light alpha goes from 0.84 to 0.92, while windowBackground's 0.96 stops at 1.
    if (blending == VisualEffectBlendingMode::behindWindow && backdrop.isNull()) {
        colour.setAlphaF(std::min(1.0f, colour.alphaF() + 0.08f));
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip the caller has already set. The clip also confines the backdrop,
    // which is drawn to the shape's bounding rectangle and beyond, to the shape itself.
    painter.setClipPath(shape, Qt::IntersectClip);
    if (!backdrop.isNull()) {
        const QRectF bounds = shape.boundingRect();
        paintBlurred(painter, bounds, kMaterialBlurRadius, [&](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Scales the backdrop to cover the bounds without distortion and centres it, letting
            // the excess fall outside. A 400 × 200 image over 100 × 100 bounds becomes 200 × 100,
            // with 50 points overhanging on the left and on the right.
            const QSizeF cover = backdrop.deviceIndependentSize().scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(bounds.center() - QPointF(cover.width() / 2, cover.height() / 2), cover), backdrop);
        });
    }
    // The tint goes on after the backdrop, since the other order would bury it.
    painter.fillPath(shape, colour);
    // Gives the caller back its own clip and render hints.
    painter.restore();
}

VisualEffectView::VisualEffectView(VisualEffectMaterial material, VisualEffectBlendingMode blending, QWidget* parent)
    : QWidget(parent), material_(material), blending_(blending)
{
    // Stops Qt from filling the widget's background first, which would otherwise sit under the
    // translucent tint.
    setAttribute(Qt::WA_TranslucentBackground);
}

void VisualEffectView::setMaterial(VisualEffectMaterial material)
{
    // Setting the current material again costs no repaint.
    if (material_ != material) {
        material_ = material;
        update();
    }
}

void VisualEffectView::setBlendingMode(VisualEffectBlendingMode blending)
{
    if (blending_ != blending) {
        blending_ = blending;
        update();
    }
}

void VisualEffectView::setBackdrop(const QImage& backdrop)
{
    // Stored without a comparison, since comparing two images can mean going through their pixels;
    // each call therefore schedules a repaint.
    backdrop_ = backdrop;
    update();
}

void VisualEffectView::setCornerRadius(qreal radius)
{
    cornerRadius_ = radius;
    update();
}

void VisualEffectView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // A radius of zero or less gives the plain rectangle, so a negative value never reaches
    // continuousRoundedRect.
    const QPainterPath shape = cornerRadius_ > 0 ? continuousRoundedRect(bounds, cornerRadius_) : [&] {
        QPainterPath p;
        p.addRect(bounds);
        return p;
    }();
    paintMaterial(painter, shape, material_, blending_, colorSchemeOf(this), backdrop_);
}

void VisualEffectView::changeEvent(QEvent* event)
{
    // A palette change can accompany a switch between light and dark, and the repaint looks the
    // scheme up again.
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    // The base class still has to see every change event, including the one handled above.
    QWidget::changeEvent(event);
}

} // namespace kit
