/*
 * Draws the tutorial animation with no state kept between frames: each image is worked out from
 * its second alone, so frames can be asked for in any order. A fixed timeline is turned by
 * progress and easeInOut into fractions from 0 to 1, which drive positions, opacities and scales.
 * paintScene lays out the bar from its right edge, then layers the battery, the puff, the pointer
 * and the key over it. render scales that scene up to the frame and blends the end of the loop
 * into its first image.
 */
#include "ui/tutorial/TutorialVideoFrames.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/menubar/BatteryIconView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

using namespace menubar;
using namespace kit;

namespace tutorial {

namespace {

// The scene is a close-up of the right end of the menu bar, drawn in bar points scaled by kZoom.
constexpr qreal kZoom = 1.6;
constexpr qreal kBarHeight = 24;
// 320 / 1.6 by 180 / 1.6, so the scene measures 200 by 112.5 points.
constexpr qreal kSceneWidth = TutorialVideoFrames::kWidth / kZoom;
constexpr qreal kSceneHeight = TutorialVideoFrames::kHeight / kZoom;
constexpr qreal kItemSpacing = 14;
// Both battery icons take this level, so they agree with each other.
constexpr int kLevel = 82;

// Timeline, in seconds.
constexpr double kKeyIn = 0.4, kKeyDown = 0.8;
// The pointer arrives at 1.6 and rests until the drag starts at 1.7; the icon then hangs still
// from 2.9 until the release at 3.2. The drag must end before the release, or the pointer would
// jump to its released position.
constexpr double kMoveStart = 0.8, kMoveEnd = 1.6;
constexpr double kDragStart = 1.7, kDragEnd = 2.9;
constexpr double kRelease = 3.2, kGone = 3.6;
constexpr double kCloseEnd = 4.2;
constexpr double kLeaveEnd = 5.0;
constexpr double kLoopFadeStart = 5.4;
// How far down the icon is dragged, and from where on the X shows.
constexpr qreal kDragDistance = 40;
constexpr qreal kXShowsAt = 22;

double progress(double t, double from, double to)
{
    // Before the span the result stays 0 and after it 1, so a finished movement holds its end
    // position: for 0.8 to 1.6, second 1.2 gives 0.5 and second 3 gives 1. The span must not be
    // empty, as its length is the divisor.
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

double easeInOut(double p)
{
    // Two parabolas that meet at 0.5 with the same slope, so the speed has no jump: 0.25 gives
    // 0.125 and 0.75 gives 0.875.
    return p < 0.5 ? 2 * p * p : 1 - std::pow(-2 * p + 2, 2) / 2;
}

QPointF lerp(QPointF a, QPointF b, double p)
{
    return a + (b - a) * p;
}

BatteryIconView ambrelIcon()
{
    BatteryIconView icon;
    icon.colorScheme = ColorScheme::dark;
    icon.batteryLevel = kLevel;
    icon.style = MenuBarIconType::batteryIndicator;
    icon.appearance = BatteryIconAppearance::light;
    icon.useStatusColors = true;
    icon.scale = 1.05;
    icon.heightScale = 1.1;
    return icon;
}

constexpr QSizeF kSystemBatterySize{25, 12};

// The system's own battery glyph: a plain outline with a level fill and a nub, no text.
void paintSystemBattery(QPainter& painter, QPointF center, double opacity)
{
    painter.save();
    painter.setOpacity(opacity);
    // The body leaves 2.5 points of the width to the nub: 22.5, a gap of 0.8 and a nub of 1.7 make
    // 25 again.
    const QRectF body(center.x() - kSystemBatterySize.width() / 2, center.y() - kSystemBatterySize.height() / 2,
                      kSystemBatterySize.width() - 2.5, kSystemBatterySize.height());
    const QColor ink = withOpacity(Qt::white, 0.95);
    // Inset by half the line's width, so the 1-point stroke stays inside the body.
    strokePath(painter, continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 3.2), withOpacity(ink, 0.55), 1);
    const QRectF track = body.adjusted(2, 2, -2, -2);
    QRectF fill = track;
    // The fill keeps the track's left edge and ends earlier on the right: 18.5 points at 82 % give
    // 15.17.
    fill.setWidth(track.width() * kLevel / 100.0);
    painter.fillPath(continuousRoundedRect(fill, 1.6), ink);
    const QRectF nub(body.right() + 0.8, center.y() - 2, 1.7, 4);
    painter.fillPath(continuousRoundedRect(nub, 0.8), withOpacity(ink, 0.55));
    painter.restore();
}

void paintWallpaper(QPainter& painter, const QRectF& scene)
{
    QLinearGradient sky(scene.topLeft(), scene.bottomRight());
    sky.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    sky.setColorAt(0.55, QColor(0x2c, 0x6e, 0x73));
    sky.setColorAt(1, QColor(0xd9, 0x9a, 0x5b));
    painter.fillRect(scene, sky);
    QRadialGradient glow(QPointF(scene.width() * 0.25, scene.height() * 0.95), scene.width() * 0.7);
    glow.setColorAt(0, QColor(0x04, 0xbb, 0x66, 90));
    // The same green at alpha 0, so the glow fades out without a change of hue or a visible edge.
    glow.setColorAt(1, QColor(0x04, 0xbb, 0x66, 0));
    painter.fillRect(scene, glow);
}

void paintPointer(QPainter& painter, QPointF tip, bool pressed)
{
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 15);
    arrow.lineTo(3.6, 11.6);
    arrow.lineTo(6.2, 17.2);
    arrow.lineTo(8.6, 16.1);
    arrow.lineTo(6.1, 10.7);
    arrow.lineTo(11, 10.7);
    arrow.closeSubpath();
    painter.save();
    // The arrow's tip is its origin, so the pressed scaling below shrinks the arrow towards the
    // tip, which stays in place.
    painter.translate(tip);
    if (pressed) painter.scale(0.92, 0.92);
    paintShadow(painter, arrow, ShadowStyle{QColor(0, 0, 0, 110), 3, QPointF(0, 1)});
    painter.fillPath(arrow, Qt::black);
    strokePath(painter, arrow, Qt::white, 1.1);
    painter.restore();
}

// The ⌘ key, pressed while held.
void paintCommandKey(QPainter& painter, QPointF topLeft, double opacity, bool down)
{
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(opacity);
    // A pressed key sits 1.5 points lower; below it also loses its shadow and turns darker.
    const QRectF key(topLeft + QPointF(0, down ? 1.5 : 0), QSizeF(30, 28));
    const QPainterPath shape = continuousRoundedRect(key, 6);
    if (!down) paintShadow(painter, shape, ShadowStyle{QColor(0, 0, 0, 120), 4, QPointF(0, 2)});
    painter.fillPath(shape, down ? QColor(0xd8, 0xdc, 0xe0) : QColor(0xf5, 0xf6, 0xf7));
    strokePath(painter, shape, QColor(0, 0, 0, 40), 0.8);
    SymbolProvider::shared().paint(painter, key, "command"_sym, {14, FontWeight::medium, QColor(0x33, 0x36, 0x3a)});
    painter.restore();
}

void paintRemovalBadge(QPainter& painter, QPointF center, double opacity)
{
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(opacity);
    const QRectF disc(center.x() - 6, center.y() - 6, 12, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5a, 0x5d, 0x62));
    painter.drawEllipse(disc);
    SymbolProvider::shared().paint(painter, disc, "xmark"_sym, {8, FontWeight::bold, Qt::white});
    painter.restore();
}

// The scene at `t` seconds, in bar points.
void paintScene(QPainter& painter, double t)
{
    const QRectF scene(0, 0, kSceneWidth, kSceneHeight);
    paintWallpaper(painter, scene);

    // The bar: a light translucent strip over the wallpaper.
    const QRectF bar(0, 0, kSceneWidth, kBarHeight);
    painter.fillRect(bar, QColor(255, 255, 255, 46));
    painter.fillRect(QRectF(0, kBarHeight - 0.5, kSceneWidth, 0.5), QColor(0, 0, 0, 40));
    const qreal midY = kBarHeight / 2;

    // From the right: the clock, the system's battery, Wi-Fi, Ambrel. Once the battery is gone, the two items to
    // its left slide right over its place.
    painter.setFont(systemFont(12, FontWeight::medium));
    const QString clock = QStringLiteral("9:41");
    const qreal clockWidth = QFontMetricsF(painter.font()).horizontalAdvance(clock);
    const qreal clockX = kSceneWidth - 10 - clockWidth;
    painter.setPen(withOpacity(Qt::white, 0.95));
    // The 2 extra points leave room for the last glyph; the text is left-aligned, so they do not
    // move it.
    painter.drawText(QRectF(clockX, 0, clockWidth + 2, kBarHeight), Qt::AlignVCenter | Qt::AlignLeft, clock);

    const qreal batteryCenterX = clockX - kItemSpacing - kSystemBatterySize.width() / 2;
    const qreal gap = kSystemBatterySize.width() + kItemSpacing;
    // The shift grows from 0 at second 3.6 to the battery's width plus one spacing, 39 points, at
    // 4.2, and is 19.5 halfway. Wi-Fi's right edge then stands where the battery's was, one
    // spacing from the clock.
    const double closing = easeInOut(progress(t, kGone, kCloseEnd));
    const qreal shift = gap * closing;

    const SymbolStyle wifiStyle{13, FontWeight::medium, withOpacity(Qt::white, 0.95)};
    const QSizeF wifiSize = SymbolProvider::shared().naturalSize("wifi"_sym, wifiStyle);
    const qreal wifiX = batteryCenterX - kSystemBatterySize.width() / 2 - kItemSpacing - wifiSize.width() + shift;
    SymbolProvider::shared().paint(painter, QRectF(QPointF(wifiX, midY - wifiSize.height() / 2), wifiSize), "wifi"_sym,
                                   wifiStyle);

    const BatteryIconView ambrel = ambrelIcon();
    const QSizeF ambrelSize = ambrel.naturalRasterSize();
    // Measured from wifiX, which already holds the shift, so this icon slides together with Wi-Fi.
    const qreal ambrelX = wifiX - kItemSpacing - ambrelSize.width() + 2;
    const QRectF ambrelFrame(QPointF(ambrelX, midY - ambrelSize.height() / 2), ambrelSize);
    ambrel.paint(painter, ambrelFrame);

    // After the gap has closed, a soft green ring shows that Ambrel's icon stays.
    const double ring = progress(t, kCloseEnd, kCloseEnd + 0.5) * (1 - progress(t, kLeaveEnd, kLoopFadeStart));
    // The ring rises from 4.2 to 4.7 and falls from 5.0 to 5.4, so it has gone by the time the
    // loop's fade starts.
    if (ring > 0) {
        const QPainterPath outline = continuousRoundedRect(ambrelFrame.adjusted(-4, 1, 4, -1), 5);
        painter.save();
        painter.setOpacity(ring);
        // The glow is given the ring's line as a shape, not the filled outline, so it follows the
        // ring and not the whole icon.
        QPainterPathStroker stroker;
        stroker.setWidth(1.5);
        paintGlow(painter, stroker.createStroke(outline), QColor(0x04, 0xbb, 0x66, 200), 4);
        strokePath(painter, outline, QColor(0x04, 0xbb, 0x66, 200), 1.5);
        painter.restore();
    }

    // The system's battery, the pointer and the key.
    const QPointF home(batteryCenterX, midY);
    const QPointF pointerStart(kSceneWidth * 0.42, kSceneHeight * 0.7);
    const QPointF grip(3, 3); // where the pointer's tip sits on the icon
    const double drag = easeInOut(progress(t, kDragStart, kDragEnd));
    // The drag fraction stays 1 after 2.9, so the icon hangs 6 points left of its home and 40
    // below it until it has gone.
    const QPointF iconCenter = home + QPointF(-6 * drag, kDragDistance * drag);
    const double gone = progress(t, kRelease, kGone);
    // At 3.6 the icon's opacity has reached 0, so leaving it out from then on shows no jump.
    if (t < kGone) {
        // Lifted off the bar, the icon floats slightly translucent, as a dragged item does.
        const double lifted = t >= kDragStart ? 0.85 : 1.0;
        painter.save();
        // The icon is painted around the origin after this shift, so it shrinks about its own
        // centre, down to 0.4 of its size.
        painter.translate(iconCenter);
        const double shrink = 1 - 0.6 * gone;
        painter.scale(shrink, shrink);
        paintSystemBattery(painter, QPointF(0, 0), lifted * (1 - gone));
        painter.restore();
        // The X is invisible until the icon is 22 points down, half opaque at 31 and full at 40;
        // after the release it fades with the icon. It is painted outside the icon's transform, so
        // it does not shrink.
        const double xOpacity =
            std::clamp((kDragDistance * drag - kXShowsAt) / (kDragDistance - kXShowsAt), 0.0, 1.0) * (1 - gone);
        paintRemovalBadge(painter, iconCenter + QPointF(-kSystemBatterySize.width() / 2 - 1, -8), xOpacity);
    }
    // A puff where the icon vanished.
    if (t >= kRelease && t < kGone + 0.3) {
        // The puff outlasts the icon by 0.3 seconds: from 3.2 to 3.9 its radius grows from 6 to 20
        // while its opacity falls from 0.5 to 0.
        const double puff = progress(t, kRelease, kGone + 0.3);
        painter.save();
        painter.setOpacity(0.5 * (1 - puff));
        painter.setPen(QPen(Qt::white, 1.2));
        painter.setBrush(Qt::NoBrush);
        const qreal radius = 6 + 14 * puff;
        painter.drawEllipse(iconCenter, radius, radius * 0.8);
        painter.restore();
    }

    // The branches join without a jump: at 1.7 the drag is still 0, so the icon's centre is home,
    // and at 3.2 it is 1, which gives the released position. From 5.0 on the pointer is back at
    // its start, as in the first frame.
    QPointF pointer;
    if (t < kMoveStart) {
        pointer = pointerStart;
    } else if (t < kDragStart) {
        pointer = lerp(pointerStart, home + grip, easeInOut(progress(t, kMoveStart, kMoveEnd)));
    } else if (t < kRelease) {
        pointer = iconCenter + grip;
    } else {
        const QPointF released = home + QPointF(-6, kDragDistance) + grip;
        pointer = lerp(released, pointerStart, easeInOut(progress(t, kCloseEnd, kLeaveEnd)));
    }
    // The press begins 0.1 seconds before the icon moves, as the pointer arrives.
    const bool pressed = t >= kDragStart - 0.1 && t < kRelease;
    paintPointer(painter, pointer, pressed);

    // The key fades in from 0.4 to 0.8 and out from 3.6 to 4.0. It comes up at 3.3, just after the
    // icon is let go, because ⌘ has to be held for the whole drag.
    const double keyOpacity = progress(t, kKeyIn, kKeyDown) * (1 - progress(t, kGone, kGone + 0.4));
    const bool keyDown = t >= kKeyDown && t < kRelease + 0.1;
    paintCommandKey(painter, QPointF(10, kSceneHeight - 38), keyOpacity, keyDown);
}

} // namespace

QImage TutorialVideoFrames::render(double seconds)
{
    auto paint = [](QPainter& painter, double t) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // With this scale paintScene can work in bar points and still fill the frame.
        painter.scale(kZoom, kZoom);
        paintScene(painter, t);
    };
    QImage frame = renderCanvas(QSizeF(kWidth, kHeight), kPixelRatio,
                                [&](QPainter& painter, const QRectF&) { paint(painter, seconds); });
    // The last moments fade into the first frame, so the loop has no jump.
    const double fade = progress(seconds, kLoopFadeStart, kDurationSeconds);
    // The fade is 0 up to 5.4, 0.5 at 5.7 and 1 only at 6.0. At 15 frames a second the last frame,
    // at about 5.93, is blended to 0.89 and the restart completes the fade. The blend also brings
    // the system's battery back into the bar.
    if (fade > 0) {
        const QImage first = renderCanvas(QSizeF(kWidth, kHeight), kPixelRatio,
                                          [&](QPainter& painter, const QRectF&) { paint(painter, 0); });
        // This painter ends with the block, so it has let go of the frame before the conversion
        // below.
        QPainter blend(&frame);
        blend.setOpacity(fade);
        blend.drawImage(QRectF(0, 0, kWidth, kHeight), first);
    }
    // This format has no alpha, so the frame comes out opaque.
    return frame.convertToFormat(QImage::Format_RGB32);
}

} // namespace tutorial
