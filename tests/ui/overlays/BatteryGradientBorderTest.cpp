#include "ui/overlays/BatteryGradientBorder.h"

#include "ui/kit/ShapePath.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

using namespace overlays;
using namespace kit;

namespace {

// The toast's capsule and the border's rectangle inside it, as the toasts and their previews place them.
const QRectF kCapsule(0, 0, 340, 90);
const QRectF kBorderRect = kCapsule.adjusted(8, 8, -8, -8);
// Half the border's line, and the reach of the level's glow (its radius of 4 points blurs out over 1.5 radii).
constexpr qreal kHalfLine = 3;
constexpr qreal kGlowReach = 6;

struct Stage {
    const char* name;
    qreal scale; // the painter's scale about the capsule's centre
    qreal ratio; // pixels per point
};

// The border of `level` drawn on a transparent canvas with room around the capsule, under the stage's scale.
QImage paintBorder(std::int64_t level, const Stage& stage)
{
    const QSizeF room(400, 150);
    QImage image((room * stage.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(stage.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(room.width() / 2, room.height() / 2);
    painter.scale(stage.scale, stage.scale);
    painter.translate(-kCapsule.center());
    BatteryGradientBorderModel model;
    model.percentage = level;
    paintBatteryGradientBorder(painter, kBorderRect, model);
    return image;
}

// A pixel's centre in the capsule's own points.
QPointF capsulePoint(int x, int y, const Stage& stage)
{
    const QPointF drawn((x + 0.5) / stage.ratio, (y + 0.5) / stage.ratio);
    return (drawn - QPointF(200, 75)) / stage.scale + kCapsule.center();
}

// The level's arc lies on the grey track and its glow stays within its reach, whatever the painter's scale: the glow
// is blurred on a layer of its own, which must be drawn at the painter's scale also when that is below one pixel a
// point (a small toast on a plain display, the Alerts page's preview pill), or the glow lands beside the arc.
TEST(BatteryGradientBorder, PictureTheArcLiesOnTheTrackAndItsGlowWithinReachAtEveryScale)
{
    const Stage stages[] = {
        {"full size at 2x", 1.0, 2},
        {"the small toast on a 1x display", 0.85, 1},
        {"the preview pill at 2x", 0.4, 2},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        const QImage track = paintBorder(0, stage);
        const QPainterPath glowBounds =
            capsulePath(kBorderRect.adjusted(-kHalfLine - kGlowReach - 1 / (stage.scale * stage.ratio),
                                             -kHalfLine - kGlowReach - 1 / (stage.scale * stage.ratio),
                                             kHalfLine + kGlowReach + 1 / (stage.scale * stage.ratio),
                                             kHalfLine + kGlowReach + 1 / (stage.scale * stage.ratio)));
        for (const std::int64_t level : {3, 15, 50}) {
            SCOPED_TRACE(level);
            const QImage drawn = paintBorder(level, stage);
            int arcOffTrack = 0;
            int glowBeyondReach = 0;
            for (int y = 1; y + 1 < drawn.height(); ++y)
                for (int x = 1; x + 1 < drawn.width(); ++x) {
                    const int alpha = drawn.pixelColor(x, y).alpha();
                    if (alpha > 8 && !glowBounds.contains(capsulePoint(x, y, stage))) ++glowBeyondReach;
                    // The arc's own stroke, not its faint glow: on the track, give or take a pixel of antialiasing.
                    if (alpha < 100) continue;
                    bool onTrack = false;
                    for (int dy = -1; dy <= 1 && !onTrack; ++dy)
                        for (int dx = -1; dx <= 1 && !onTrack; ++dx)
                            onTrack = track.pixelColor(x + dx, y + dy).alpha() > 19;
                    if (!onTrack) ++arcOffTrack;
                }
            EXPECT_EQ(arcOffTrack, 0);
            EXPECT_EQ(glowBeyondReach, 0);
        }
    }
}

} // namespace
