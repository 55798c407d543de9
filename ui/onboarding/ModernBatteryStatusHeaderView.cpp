/*
 * Paints a battery status card straight onto one widget, without child widgets or a layout, in one
 * of two forms chosen from the live state. Each paint takes a fresh snapshot through inputs(),
 * asks the statusheader functions for texts and colours, and places everything from the current
 * width and height. The height functions measure with fonts and gaps that the paint functions use
 * too, so a change to one has to be carried over to the other. The bar's fill is the one drawn
 * value kept between paints: batteryChanged sets it moving, while the figure jumps to the new
 * level at once.
 */
#include "ui/onboarding/ModernBatteryStatusHeaderView.h"

#include "battery/BatteryService.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>

using namespace kit;
using namespace charging;
using namespace foundation;
using namespace battery;

namespace onboarding {

namespace {

constexpr double kTopRowSpacing = 16;
constexpr double kColumnSpacing = 6;
constexpr double kCardSpacing = 12;

// `text` in `font` on one line within `width`, shrunk down to `minimumScale` of its size before it is cut.
QFont fittedFont(const QFont& font, const QString& text, double width, double minimumScale)
{
    // The font must be sized in points, since pointSizeF() is -1 for one sized in pixels.
    QFont fitted = font;
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0) return fitted;
    // At 13 pt, a text 200 wide in a space of 160 gets scale 0.8 and is drawn at 10.4 pt. In a
    // space of 100 the ratio is 0.5, a minimum of 0.7 wins, and the text is still too wide;
    // drawLine then cuts it.
    const double scale = std::max(minimumScale, width / natural);
    fitted.setPointSizeF(font.pointSizeF() * scale);
    return fitted;
}

void drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text,
              Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(color);
    // Measured with the font passed in, so callers that shrink the text must pass the fitted font
    // here, or the cut falls in the wrong place. A text that fits comes back unchanged.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, alignment | Qt::TextSingleLine, shown);
}

QColor named(SystemColor color, ColorScheme scheme)
{
    return dynamicColor(color).resolve(scheme);
}

} // namespace

// The fill starts at the present level, so the first paint shows the bar in place and only later
// changes move it. The battery is held by reference and the other two by pointer, none of them
// owned.
ModernBatteryStatusHeaderView::ModernBatteryStatusHeaderView(BatteryService& battery, const ChargingService* charging,
                                                             const LocalizationManager* localization, QWidget* parent)
    : QWidget(parent), battery_(battery), charging_(charging), localization_(localization),
      fillPercent_(this, static_cast<double>(battery.percent()))
{
    setObjectName(QStringLiteral("modernBatteryStatusHeader"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes an enclosing layout ask heightForWidth, which the no-battery form needs because its
    // explanation wraps to more lines as the card narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&battery_, &BatteryService::changed, this, &ModernBatteryStatusHeaderView::batteryChanged);
    if (localization_)
        connect(localization_, &LocalizationManager::languageChanged, this, [this] {
            // No translated text is stored, so a repaint is enough to fetch the new ones. The
            // geometry is renewed as well, since the explanation can wrap to a different number of
            // lines in another language.
            updateGeometry();
            update();
        });
}

statusheader::Inputs ModernBatteryStatusHeaderView::inputs() const
{
    return statusheader::inputsFrom(battery_, charging_);
}

void ModernBatteryStatusHeaderView::batteryChanged()
{
    const double target = static_cast<double>(battery_.percent());
    // Compared with the target, not with the value in motion: while the bar travels from 50 to 60,
    // a further signal at 60 leaves the running animation alone.
    if (fillPercent_.target() != target) fillPercent_.animateTo(target, Motion::levelBar());
    // The change may have switched the card between its battery and no-battery forms, which differ
    // in height.
    updateGeometry();
    update();
}

double ModernBatteryStatusHeaderView::drawnFillWidth() const
{
    // Uses the animated percent rather than the snapshot's, so during a move the bar's length lags
    // behind the figure. The full widget width is the measure because barRect spans it.
    return statusheader::levelFillWidth(width(), fillPercent_.value());
}

QRectF ModernBatteryStatusHeaderView::barRect() const
{
    // Anchored to the bottom edge: when the widget is taller than its hint, the spare room opens
    // between the status line and the bar.
    return QRectF(0, height() - kBarHeight, width(), kBarHeight);
}

int ModernBatteryStatusHeaderView::batteryCardHeight() const
{
    const double level = QFontMetricsF(systemFont(36, FontWeight::bold, FontDesign::rounded)).height();
    // The status line is as high as the taller of its text and its symbol; paintBatteryCard takes
    // the same maximum for lineHeight.
    const double status =
        std::max(QFontMetricsF(systemFont(13, FontWeight::medium)).height(), SymbolProvider::boxHeight(13));
    return static_cast<int>(std::ceil(level + kColumnSpacing + status + kCardSpacing + kBarHeight));
}

int ModernBatteryStatusHeaderView::noBatteryCardHeight(int width) const
{
    const double symbolWidth = SymbolProvider::boxHeight(24) * 1.2;
    const double textWidth = std::max(40.0, width - symbolWidth - kCardSpacing);
    // The same text, font, wrap flags and 2-unit gap appear in paintNoBatteryCard. They have to
    // stay alike, or the height reserved here no longer matches what is drawn.
    const QString body =
        localized(QStringLiteral("This Mac runs on wall power — Ambrel monitors your connected devices."),
                  "No-battery card explanation");
    // The height of 1000 only gives the text room to wrap downwards; the returned rectangle
    // carries the height it really takes.
    const QRectF bodyRect = QFontMetricsF(systemFont(12))
                                .boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap | Qt::AlignLeft, body);
    const double texts = QFontMetricsF(systemFont(15, FontWeight::semibold)).height() + 2 + bodyRect.height();
    return static_cast<int>(std::ceil(std::max(texts, SymbolProvider::boxHeight(24))));
}

int ModernBatteryStatusHeaderView::heightForWidth(int width) const
{
    // The answer depends on the live battery state as well as on the width, which is why
    // batteryChanged has to call updateGeometry.
    return showsBatteryCard() ? batteryCardHeight() : noBatteryCardHeight(width);
}

QSize ModernBatteryStatusHeaderView::sizeHint() const
{
    return {223, heightForWidth(223)};
}

QSize ModernBatteryStatusHeaderView::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

void ModernBatteryStatusHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void ModernBatteryStatusHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One snapshot serves the whole paint, so the form chosen and the values drawn in it belong
    // together.
    const statusheader::Inputs in = inputs();
    if (statusheader::showsBatteryCard(in))
        paintBatteryCard(painter, in);
    else
        paintNoBatteryCard(painter);
}

void ModernBatteryStatusHeaderView::paintBatteryCard(QPainter& painter, const statusheader::Inputs& in)
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor level = named(statusheader::levelColor(in), scheme);
    const QColor primary = named(SystemColor::label, scheme);
    const QColor secondary = named(SystemColor::secondaryLabel, scheme);

    // The right column first: the left one keeps its ideal width, and the status line shrinks into what is left.
    double rightWidth = 0;
    const QFont labelFont = systemFont(10, FontWeight::medium);
    const QFont timeFont = systemFont(14, FontWeight::semibold, FontDesign::rounded);
    const QString label = statusheader::timeLabel(in);
    const QFont badgeFont = systemFont(10, FontWeight::medium);
    const QString badgeText = localized(QStringLiteral("Low Power"), "Low Power Mode badge");
    const double badgeSymbol = SymbolProvider::shared().naturalSize("leaf.fill"_sym, {10}).width();
    // Padding, leaf, gap, text, padding: a leaf 10 wide and a text 50 wide make a badge of 80. The
    // same 8 and 4 place the parts when the badge is drawn further down.
    const double badgeWidth = 8 + badgeSymbol + 4 + QFontMetricsF(badgeFont).horizontalAdvance(badgeText) + 8;
    if (in.timeRemaining) {
        rightWidth = std::max({rightWidth, QFontMetricsF(labelFont).horizontalAdvance(label),
                               QFontMetricsF(timeFont).horizontalAdvance(*in.timeRemaining)});
    }
    if (in.lowPowerMode) rightWidth = std::max(rightWidth, badgeWidth);
    // Caps the column so that the status line keeps more than half the card: at 300 wide the
    // column gets 135 at most. With neither a time nor the badge it stays 0.
    rightWidth = std::min(rightWidth, width() * 0.45);

    // The level line.
    const QFont figureFont = systemFont(36, FontWeight::bold, FontDesign::rounded);
    const QFont percentFont = systemFont(20, FontWeight::medium, FontDesign::rounded);
    const QFontMetricsF figureMetrics(figureFont);
    const QString figure = formatLocalized(localized(QStringLiteral("%lld"), "Battery level figure"),
                                           {static_cast<long long>(in.percent)});
    // drawText with a point places the baseline there, so the ascent as y brings the top of the
    // figure's line to the widget's top edge. The percent sign shares this baseline, raised by 2.
    const double baseline = figureMetrics.ascent();
    painter.setFont(figureFont);
    painter.setPen(level);
    painter.drawText(QPointF(0, baseline), figure);
    const double figureWidth = figureMetrics.horizontalAdvance(figure);
    painter.setFont(percentFont);
    painter.setPen(withOpacity(level, 0.7));
    painter.drawText(QPointF(figureWidth + kColumnSpacing, baseline - 2),
                     localized(QStringLiteral("%"), "Percent sign after the battery level"));

    // The status line.
    const double statusTop = figureMetrics.height() + kColumnSpacing;
    const double symbolHeight = SymbolProvider::boxHeight(13);
    const SymbolName symbol = statusheader::statusSymbol(in);
    const SymbolStyle symbolStyle{13, FontWeight::medium, named(statusheader::statusSymbolColor(in), scheme)};
    const QSizeF symbolSize = SymbolProvider::shared().naturalSize(symbol, symbolStyle);
    const double lineHeight = std::max(symbolHeight, QFontMetricsF(systemFont(13, FontWeight::medium)).height());
    // Centred by its own height within the line, so symbols of different heights keep the same
    // middle as the text beside them.
    SymbolProvider::shared().paint(painter,
                                   QRectF(QPointF(0, statusTop + (lineHeight - symbolSize.height()) / 2), symbolSize),
                                   symbol, symbolStyle);
    const double textLeft = symbolSize.width() + kColumnSpacing;
    // The gap to the right column counts only when that column exists. At 300 wide, with textLeft
    // 20 and a column of 90, the text gets 300 - 20 - 106 = 174; without the column it gets 280.
    // The floor of 10 keeps the rectangle from turning negative on a very narrow card.
    const double textWidth = std::max(10.0, width() - textLeft - (rightWidth > 0 ? rightWidth + kTopRowSpacing : 0));
    const QString status = statusheader::statusText(in);
    drawLine(painter, QRectF(textLeft, statusTop, textWidth, lineHeight),
             fittedFont(systemFont(13, FontWeight::medium), status, textWidth, 0.7), primary, status,
             Qt::AlignLeft | Qt::AlignVCenter);

    // The right column.
    double rightTop = 0;
    // rightTop moves down as rows are drawn, so the badge sits under the time when there is one
    // and at the top edge when there is none.
    const QRectF right(width() - rightWidth, 0, rightWidth, height());
    if (in.timeRemaining) {
        const double labelHeight = QFontMetricsF(labelFont).height();
        drawLine(painter, QRectF(right.left(), rightTop, rightWidth, labelHeight),
                 fittedFont(labelFont, label, rightWidth, 0.7), secondary, label, Qt::AlignRight | Qt::AlignVCenter);
        rightTop += labelHeight + 2;
        const double timeHeight = QFontMetricsF(timeFont).height();
        // Unlike the label above it, the time keeps its full size and is only cut with an ellipsis
        // when the column is too narrow.
        drawLine(painter, QRectF(right.left(), rightTop, rightWidth, timeHeight), timeFont, primary, *in.timeRemaining,
                 Qt::AlignRight | Qt::AlignVCenter);
        rightTop += timeHeight + kColumnSpacing;
    }
    if (in.lowPowerMode) {
        const statusheader::BadgeColors colors = statusheader::lowPowerBadgeColors(scheme);
        const double badgeHeight = QFontMetricsF(badgeFont).height() + 6;
        // When the column was capped below the badge's natural width, the badge narrows with it
        // and its text shrinks, then gets cut. The leaf and the paddings keep their sizes.
        const double shownWidth = std::min(badgeWidth, rightWidth);
        const QRectF badge(width() - shownWidth, rightTop, shownWidth, badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawPath(capsulePath(badge));
        const SymbolStyle leaf{10, FontWeight::regular, colors.foreground};
        const QSizeF leafSize = SymbolProvider::shared().naturalSize("leaf.fill"_sym, leaf);
        SymbolProvider::shared().paint(
            painter, QRectF(QPointF(badge.left() + 8, badge.center().y() - leafSize.height() / 2), leafSize),
            "leaf.fill"_sym, leaf);
        const double badgeTextLeft = badge.left() + 8 + leafSize.width() + 4;
        const double badgeTextWidth = std::max(1.0, badge.right() - 8 - badgeTextLeft);
        drawLine(painter, QRectF(badgeTextLeft, badge.top(), badgeTextWidth, badgeHeight),
                 fittedFont(badgeFont, badgeText, badgeTextWidth, 0.7), colors.foreground, badgeText,
                 Qt::AlignLeft | Qt::AlignVCenter);
    }

    // The level bar.
    const QRectF bar = barRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary, 0.1));
    painter.drawPath(capsulePath(bar));
    const double fill = drawnFillWidth();
    // At zero there is no area to fill and the gradient's two ends would coincide, so only the
    // track is left.
    if (fill > 0) {
        const auto [from, to] = statusheader::levelGradientColors(in, scheme);
        // The gradient ends at the fill's edge, not the bar's, so the opaque colour is reached at
        // any level: a bar 200 wide at 50 runs its gradient from 0 to 100.
        QLinearGradient gradient(bar.topLeft(), QPointF(bar.left() + fill, bar.top()));
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.setBrush(gradient);
        painter.drawPath(capsulePath(QRectF(bar.left(), bar.top(), fill, bar.height())));
    }
}

void ModernBatteryStatusHeaderView::paintNoBatteryCard(QPainter& painter)
{
    const ColorScheme scheme = colorSchemeOf(this);
    const SymbolStyle style{24, FontWeight::medium, colorFromHex(u"04BB66")};
    const QSizeF symbolSize = SymbolProvider::shared().naturalSize("desktopcomputer"_sym, style);
    SymbolProvider::shared().paint(painter, QRectF(QPointF(0, (height() - symbolSize.height()) / 2), symbolSize),
                                   "desktopcomputer"_sym, style);
    const double left = symbolSize.width() + kCardSpacing;
    const double textWidth = std::max(40.0, width() - left);
    const QFont titleFont = systemFont(15, FontWeight::semibold);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const QString body =
        localized(QStringLiteral("This Mac runs on wall power — Ambrel monitors your connected devices."),
                  "No-battery card explanation");
    const QFont bodyFont = systemFont(12);
    const QRectF bodyBounds =
        QFontMetricsF(bodyFont).boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap | Qt::AlignLeft, body);
    // Centres title, gap and explanation as one block: 60 high with a block of 44 starts at 8. The
    // symbol is centred separately by its own height.
    const double top = (height() - (titleHeight + 2 + bodyBounds.height())) / 2;
    drawLine(painter, QRectF(left, top, textWidth, titleHeight), titleFont, named(SystemColor::label, scheme),
             localized(QStringLiteral("No built-in battery"), "No-battery card title"),
             Qt::AlignLeft | Qt::AlignVCenter);
    painter.setFont(bodyFont);
    painter.setPen(named(SystemColor::secondaryLabel, scheme));
    // One unit taller than measured, which leaves room for rounding under the last line.
    painter.drawText(QRectF(left, top + titleHeight + 2, textWidth, bodyBounds.height() + 1),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, body);
}

} // namespace onboarding
