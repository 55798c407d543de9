/*
 * Paints a small model of the glow as four gradient-filled rectangles, one along each edge. Each
 * paint derives the band's opacity and thickness from the current intensity, lays the four bands
 * out for the widget's present size and fills them in turn. The setters only store a value and
 * schedule that paint.
 */
#include "ui/settings/ScreenGlowPreview.h"

#include "ui/kit/SystemColor.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

using namespace overlays;
using namespace kit;

namespace settings {

ScreenGlowPreviewBand screenGlowPreviewBand(ScreenGlowIntensity intensity)
{
    // A 0.15 scale model of the glow on screen, at the glow's own opacity.
    const ScreenGlowAppearance glow = screenGlowAppearance(intensity);
    // Normal's preview thickness of 12 thus stands for a band of 80 on screen (80 * 0.15).
    return {glow.opacity, glow.bandWidth * 0.15};
}

// With b 200 x 100 at the origin and t = 12, the bottom band covers y 88 to 100 and its gradient
// runs from 100 up to 88. The zero coordinates are harmless: a linear gradient varies only along
// its own direction.
std::array<GlowBandGeometry, 4> glowBandGeometry(const QRectF& b, double t)
{
    return {{
        {GlowEdge::top, QRectF(b.left(), b.top(), b.width(), t), QPointF(0, b.top()), QPointF(0, b.top() + t)},
        {GlowEdge::bottom, QRectF(b.left(), b.bottom() - t, b.width(), t), QPointF(0, b.bottom()),
         QPointF(0, b.bottom() - t)},
        {GlowEdge::left, QRectF(b.left(), b.top(), t, b.height()), QPointF(b.left(), 0), QPointF(b.left() + t, 0)},
        {GlowEdge::right, QRectF(b.right() - t, b.top(), t, b.height()), QPointF(b.right(), 0),
         QPointF(b.right() - t, 0)},
    }};
}

ScreenGlowPreview::ScreenGlowPreview(ScreenGlowIntensity intensity, QColor glowColor, QWidget* parent)
    : QWidget(parent), intensity_(intensity), glowColor_(std::move(glowColor))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ScreenGlowPreview::setIntensity(ScreenGlowIntensity intensity)
{
    if (intensity_ == intensity) return;
    intensity_ = intensity;
    update();
}

void ScreenGlowPreview::setGlowColor(const QColor& color)
{
    if (glowColor_ == color) return;
    glowColor_ = color;
    update();
}

void ScreenGlowPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ScreenGlowPreviewBand band = screenGlowPreviewBand(intensity_);
    // Where two bands cross, their opacities build up: an opaque colour at 0.7 reaches 0.91 in the
    // very corner. Converting to QRectF first makes right() and bottom() the true edges, which
    // QRect reports one pixel short.
    for (const GlowBandGeometry& geometry : glowBandGeometry(QRectF(rect()), band.thickness)) {
        QLinearGradient gradient(geometry.gradientStart, geometry.gradientEnd);
        gradient.setColorAt(0, withOpacity(glowColor_, band.opacity));
        gradient.setColorAt(1, withOpacity(glowColor_, 0));
        painter.fillRect(geometry.rect, gradient);
    }
}

} // namespace settings
