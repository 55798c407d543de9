#pragma once

#include "ui/overlays/ScreenGlowIntensity.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>

namespace settings {

// One band of the preview: the colour's opacity at the edge, fading to clear inwards over `thickness` points.
struct ScreenGlowPreviewBand {
    double opacity = 0;
    double thickness = 0; // points

    bool operator==(const ScreenGlowPreviewBand&) const = default;
};
// The preview is a scale model of the real glow: the glow's own opacity and 0.15 of its band width on screen
// (soft 0.4 / 6, subtle 0.55 / 9, normal 0.7 / 12, bold 0.85 / 16.5).
ScreenGlowPreviewBand screenGlowPreviewBand(overlays::ScreenGlowIntensity intensity);

enum class GlowEdge { top, bottom, left, right };
// A band's rectangle within `bounds` (top and bottom full width, left and right full height; bands overlap in
// the corners and, in a box thinner than two bands, across the whole box), and the gradient's start and end
// (the edge, then inwards).
struct GlowBandGeometry {
    GlowEdge edge = GlowEdge::top;
    QRectF rect;
    QPointF gradientStart;
    QPointF gradientEnd;
};
// In drawing order: top, bottom, left, right.
std::array<GlowBandGeometry, 4> glowBandGeometry(const QRectF& bounds, double thickness);

// A still model of the screen-edge glow over whatever lies beneath: four edge bands. It fills the space it is given,
// draws no background and does not clip itself (the caller's panel clips it).
class ScreenGlowPreview final : public QWidget {
    Q_OBJECT

public:
    ScreenGlowPreview(overlays::ScreenGlowIntensity intensity, QColor glowColor, QWidget* parent = nullptr);

    overlays::ScreenGlowIntensity intensity() const { return intensity_; }
    QColor glowColor() const { return glowColor_; }
    void setIntensity(overlays::ScreenGlowIntensity intensity);
    void setGlowColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    overlays::ScreenGlowIntensity intensity_;
    QColor glowColor_;
};

} // namespace settings
