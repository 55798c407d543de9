#include "ui/overlays/BatteryGradientBorder.h"

#include "ui/kit/ShapePath.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <vector>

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

// Records the brush of every pen and fill a painter sets on it; draws nothing.
class BrushRecorder final : public QPaintEngine {
public:
    BrushRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override
    {
        if (changed.state() & QPaintEngine::DirtyPen) styles.push_back(changed.pen().brush().style());
        if (changed.state() & QPaintEngine::DirtyBrush) styles.push_back(changed.brush().style());
    }
    void drawPath(const QPainterPath&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<Qt::BrushStyle> styles;
};

class RecordingDevice final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable BrushRecorder engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 150;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 2;
        case PdmDevicePixelRatioScaled:
            return 2 * static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// A toast draws its border at a new opacity on every frame of its fades. Qt's raster engine keeps a colour table for
// every gradient and opacity it is asked to draw, sixty at most and never freed, so a month of alerts filled that
// store a table at a time: the border's colour ramps are drawn as textures, at any opacity.
TEST(BatteryGradientBorder, AFadingBorderDrawsItsColourRampsWithoutAGradient)
{
    BatteryGradientBorderModel model;
    model.percentage = 60;
    model.isCharging = true;
    model.chargingAnimation = 0.7;
    model.trailAnimation = 0.9;
    for (const double opacity : {0.05, 0.37, 0.8, 1.0}) {
        SCOPED_TRACE(opacity);
        RecordingDevice device;
        {
            QPainter painter(&device);
            painter.setOpacity(opacity);
            paintBatteryGradientBorder(painter, kBorderRect, model);
        }
        const std::vector<Qt::BrushStyle>& styles = device.engine.styles;
        EXPECT_NE(std::find(styles.begin(), styles.end(), Qt::TexturePattern), styles.end());
        for (const Qt::BrushStyle style : styles)
            EXPECT_TRUE(style != Qt::LinearGradientPattern && style != Qt::RadialGradientPattern &&
                        style != Qt::ConicalGradientPattern)
                << style;
    }
}

} // namespace
