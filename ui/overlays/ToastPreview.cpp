/*
 * Paints a still picture of the battery toast from a level, a charging state and a scale.
 * toastPreviewLook turns the first two into symbol, texts, colours and shadow; paintEvent fetches
 * that look afresh on each paint and draws shadow, capsule, border, symbol and the two text lines
 * in that order. The layout inside the capsule is computed in the unscaled frame and scaled by the
 * painter's transform. The close control is a child widget, which that transform does not reach,
 * so the constructor scales and places it separately.
 */
#include "ui/overlays/ToastPreview.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/overlays/BatteryGradientBorder.h"
#include "ui/overlays/ToastCloseButton.h"
#include "ui/overlays/ToastRules.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;

namespace overlays {

namespace {

constexpr qreal kBorderInset = 8;
constexpr qreal kRowInsetX = 26;
constexpr qreal kRowInsetY = 20;
constexpr qreal kRowSpacing = 20;
constexpr qreal kTitleSpacing = 4;
constexpr qreal kCloseTrailingInset = 20;
constexpr double kSymbolPointSize = 28;
constexpr double kMinimumTextScale = 0.85;

const ToastCloseButtonLabel kCloseLabel = toastCloseButtonLabel(45, 0.5);

// Pinned to the dark scheme, so symbol and text colours stay the same in a light settings window.
QColor standard(SystemColor color)
{
    return systemColor(color, ColorScheme::dark);
}

// Shrinks the font first and cuts the text second: elidedText returns a line that fits unchanged,
// so an ellipsis appears only when even the reduced font is too wide.
void drawFittedLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& natural,
                    const QColor& color)
{
    const QFont font = toastPreviewLineFont(natural, text, rect.width());
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

// `natural` must have its size set in points, since the reduced sizes are computed from
// pointSizeF(), which is -1 for a font sized in pixels. Empty text has no width and returns early,
// which also keeps the division below away from zero.
QFont toastPreviewLineFont(const QFont& natural, const QString& text, qreal width)
{
    const qreal naturalWidth = QFontMetricsF(natural).horizontalAdvance(text);
    if (naturalWidth <= width || naturalWidth <= 0) return natural;
    // Advances do not scale in proportion with the size (glyph positions are rounded), so the size that the ratio
    // gives can still be a hair too wide and would cut the text: measure again and step down until it fits.
    QFont font = natural;
    // For a 110 wide text in 100, the factor starts at 0.909. If the text then still measures
    // 100.4, the next factor is the smaller of 0.9055 and 0.904, so each round shrinks by at least
    // 0.005 until the floor of 0.85 stops it.
    qreal factor = std::max(kMinimumTextScale, width / naturalWidth);
    for (int step = 0; step < 16; ++step) {
        font.setPointSizeF(natural.pointSizeF() * factor);
        const qreal fitted = QFontMetricsF(font).horizontalAdvance(text);
        if (fitted <= width || factor <= kMinimumTextScale) break;
        factor = std::max(kMinimumTextScale, std::min(factor * width / fitted, factor - 0.005));
    }
    return font;
}

// Charging wins over the level: at 3 % on the charger the look is the green bolt, "Charging" and
// an estimate, with the neutral shadow. At 3 % on battery the title and its percentage turn red,
// the subtitle asks for the charger and the shadow becomes a red glow.
ToastPreviewLook toastPreviewLook(std::int64_t level, bool isCharging)
{
    ToastPreviewLook look;
    look.isCritical = level < 5 && !isCharging;
    if (isCharging) {
        look.symbol = "bolt.fill"_sym;
        look.symbolColor = standard(SystemColor::green);
        look.title = localized(QStringLiteral("Charging"), "toast title while charging");
        look.titleColor = standard(SystemColor::green);
    } else {
        look.symbol = batterySymbolForLevel(level);
        look.symbolColor = batteryLevelColor(level);
        look.title =
            formatLocalized(localized(QStringLiteral("%lld%% Remaining"), "toast title: percent remaining"), {level});
        look.titleColor = level <= 4 ? standard(SystemColor::red) : QColor(Qt::white);
    }
    if (look.isCritical) {
        look.subtitle =
            localized(QStringLiteral("Connect charger immediately"), "toast subtitle: critically low battery");
        look.subtitleColor = withOpacity(standard(SystemColor::red), 0.8);
        look.shadow = {withOpacity(standard(SystemColor::red), 0.3), 18, QPointF(0, 5)};
    } else {
        look.subtitle = ToastPreview::timeRemainingText(level, isCharging);
        look.subtitleColor = withOpacity(Qt::white, 0.75);
        // An alpha of 51 out of 255 is 20 % black.
        look.shadow = {QColor(0, 0, 0, 51), 15, QPointF(0, 5)};
    }
    return look;
}

QString ToastPreview::timeRemainingText(std::int64_t level, bool isCharging)
{
    const double value = static_cast<double>(level);
    if (isCharging) {
        // The missing share of 120 minutes, cut to whole minutes: level 75 gives 30. A level of
        // 100 or more gives zero or less, which the next line raises to 1, so the text never
        // promises "0min".
        const auto minutes = static_cast<std::int64_t>(std::trunc((100.0 - value) / 100.0 * 120.0));
        const std::int64_t shown = std::max<std::int64_t>(minutes, 1);
        // The hour form starts at 61, not 60: level 50 reads "60min until full" and level 49, with
        // 61.2 cut to 61, reads "1h 1min until full".
        if (minutes >= 61)
            return formatLocalized(
                localized(QStringLiteral("%lldh %lldmin until full"), "toast fallback time until full"),
                {shown / 60, shown % 60});
        return formatLocalized(localized(QStringLiteral("%lldmin until full"), "toast fallback time until full"),
                               {shown});
    }
    // Hours and minutes are cut to whole numbers separately. Level 50 gives 2.5, so 2 hours, and
    // 30 minutes: "2h 30min until empty". At level 100 the minutes reach 60, which the remainder
    // turns into 0, for "5h 0min until empty".
    const auto hours = static_cast<std::int64_t>(std::trunc(value / 40.0 * 2.0));
    const std::int64_t minutes = static_cast<std::int64_t>(std::trunc(value / 100.0 * 60.0)) % 60;
    if (hours >= 1)
        return formatLocalized(
            localized(QStringLiteral("%lldh %lldmin until empty"), "toast fallback time until empty"),
            {hours, minutes});
    return formatLocalized(localized(QStringLiteral("%lldmin until empty"), "toast fallback time until empty"),
                           {minutes});
}

ToastPreview::ToastPreview(std::int64_t level, bool isCharging, bool showCloseButton, double scale, QWidget* parent)
    : QWidget(parent), level_(level), isCharging_(isCharging), scale_(std::max(scale, 0.0))
{
    setObjectName(QStringLiteral("toastPreview"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The size is fixed at 388 × 138 and leaves the scale out, so settings pages keep their layout
    // when the scale changes from one preview to another.
    setFixedSize(sizeHint());
    if (showCloseButton) {
        // The control is only shown: pressing it does nothing.
        closeButton_ = new ToastCloseButton(kCloseLabel, this);
        closeButton_->setContentScale(scale_);
        const QRectF frame = frameRect();
        // The control's centre in the unscaled frame: in from the right edge by the row inset, the
        // trailing inset and half the label's diameter, on the vertical middle.
        const QPointF centre(frame.right() - kRowInsetX - kCloseTrailingInset - kCloseLabel.diameter / 2,
                             frame.center().y());
        // Repeats by hand the scaling about the frame's centre that paintEvent applies with its
        // transform; both must use the same centre, or the control drifts off the capsule at
        // scales other than 1. The control is then centred on this point by its own size and
        // rounded, as widgets sit on whole coordinates.
        const QPointF drawn = frame.center() + (centre - frame.center()) * scale_;
        const QSize size = closeButton_->size();
        closeButton_->move(static_cast<int>(std::lround(drawn.x() - size.width() / 2.0)),
                           static_cast<int>(std::lround(drawn.y() - size.height() / 2.0)));
    }
}

QRectF ToastPreview::frameRect() const
{
    return {QPointF(kShadowMargin, kShadowMargin), kSize};
}

QRectF ToastPreview::drawnCapsuleRect() const
{
    const QRectF frame = frameRect();
    const QSizeF size = kSize * scale_;
    return {frame.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

qreal ToastPreview::trailingSpacerLength() const
{
    // Tied to whether the control exists rather than to whether it is visible, so the text column
    // keeps its width if the control is hidden.
    return closeButton_ ? 56 : 8;
}

QSize ToastPreview::sizeHint() const
{
    return {static_cast<int>(kSize.width()) + 2 * kShadowMargin, static_cast<int>(kSize.height()) + 2 * kShadowMargin};
}

void ToastPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame = frameRect();
    const ToastPreviewLook rules = look();

    // The shadow comes after the scale, so it keeps its radius and offset at any scale.
    const QPainterPath drawn = capsulePath(drawnCapsuleRect());
    paintShadow(painter, drawn, rules.shadow);

    // Moving the centre to the origin, scaling and moving back keeps the frame's centre in place.
    // From here on, coordinates are those of the unscaled frame.
    painter.translate(frame.center());
    painter.scale(scale_, scale_);
    painter.translate(-frame.center());

    const QPainterPath capsule = capsulePath(frame);
    paintMaterial(painter, capsule, VisualEffectMaterial::regular, VisualEffectBlendingMode::withinWindow,
                  colorSchemeOf(this));
    // Half-opaque black over the material keeps the white text readable when the material itself
    // follows a light scheme.
    painter.fillPath(capsule, withOpacity(Qt::black, 0.5));

    BatteryGradientBorderModel border;
    border.percentage = level_;
    border.isCharging = isCharging_;
    // The fraction is taken from the model itself, so level and charging state must be filled in
    // before this call.
    border.chargingAnimation = batteryBorderFraction(border);
    border.trailAnimation = 1.0;
    paintBatteryGradientBorder(painter, frame.adjusted(kBorderInset, kBorderInset, -kBorderInset, -kBorderInset),
                               border);

    const QRectF row = frame.adjusted(kRowInsetX, kRowInsetY, -kRowInsetX, -kRowInsetY);
    const SymbolStyle symbolStyle{kSymbolPointSize, FontWeight::bold, rules.symbolColor};
    const QSizeF symbolSize = SymbolProvider::shared().naturalSize(rules.symbol, symbolStyle);
    const QRectF symbolRect(QPointF(row.left(), row.center().y() - symbolSize.height() / 2), symbolSize);
    SymbolProvider::shared().paint(painter, symbolRect, rules.symbol, symbolStyle);

    const QFont titleFont = systemFont(20, FontWeight::bold);
    const QFont subtitleFont = systemFont(14);
    const qreal titleHeight = std::ceil(QFontMetricsF(titleFont).height());
    const qreal subtitleHeight = std::ceil(QFontMetricsF(subtitleFont).height());
    const qreal columnLeft = symbolRect.right() + kRowSpacing;
    // With a symbol 30 wide, the column starts at 100. The row ends at 338, which leaves 162 with
    // the close control and 210 without. A very wide symbol gives 0 instead of a negative width.
    const qreal columnWidth = std::max<qreal>(row.right() - trailingSpacerLength() - kRowSpacing - columnLeft, 0);
    // Centres title, gap and subtitle as one block on the row, so the pair lines up with the
    // middle of the symbol.
    const qreal columnTop = row.center().y() - (titleHeight + kTitleSpacing + subtitleHeight) / 2;
    drawFittedLine(painter, QRectF(columnLeft, columnTop, columnWidth, titleHeight), rules.title, titleFont,
                   rules.titleColor);
    drawFittedLine(painter, QRectF(columnLeft, columnTop + titleHeight + kTitleSpacing, columnWidth, subtitleHeight),
                   rules.subtitle, subtitleFont, rules.subtitleColor);
}

} // namespace overlays
