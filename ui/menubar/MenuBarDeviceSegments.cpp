/*
 * Lays out and draws the battery readings of devices as a row of columns: a symbol, a bolt while
 * charging, the percentage and, when enabled, a bar below. One function computes a column's
 * rectangles from its own top-left corner, and both measuring and painting call it, so the
 * measured width is the drawn one. Painting shifts those rectangles to the column's place. Level
 * colours are chosen apart from layout, with limits at 10 and 20 percent that the bar and the
 * overall tint share.
 */
#include "ui/menubar/MenuBarDeviceSegments.h"

#include "foundation/Localized.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

using namespace kit;
using namespace foundation;
using namespace devices;

namespace menubar {

namespace {

QFont percentFont()
{
    return systemFont(MenuBarDeviceSegmentsView::kPercentPointSize, FontWeight::semibold);
}

SymbolStyle boltStyle(const QColor& color)
{
    return {MenuBarDeviceSegmentsView::kBoltPointSize, FontWeight::bold, color};
}

// Half the shorter side as radius makes the ends round: 20 by 4 points gives 2.
void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

// The first known level below 20 decides, not the lowest: 15 followed by 5 gives orange.
std::optional<QColor> lowBatteryTint(const std::vector<MenuBarDeviceSegment>& segments)
{
    for (const MenuBarDeviceSegment& segment : segments) {
        if (segment.isMissing || !segment.percent) continue;
        if (*segment.percent < 20) return *segment.percent <= 9 ? kRed : kOrange;
    }
    return std::nullopt;
}

// Maps the level to 0 to 1, with an unknown one as 0; values outside 0 to 100 are held at the
// ends.
double MenuBarSegmentBar::fillFraction() const
{
    if (!segment.percent || *segment.percent < 0) return 0;
    if (*segment.percent >= 100) return 1;
    return static_cast<double>(*segment.percent) / 100.0;
}

// A missing device keeps the plain colour whatever its percentage.
QColor MenuBarSegmentBar::fillColor() const
{
    if (!segment.isMissing && segment.percent) {
        if (*segment.percent < 10) return kRed;
        if (*segment.percent < 20) return kOrange;
    }
    return color;
}

// No value means nothing to fill, at 0 or unknown. Above that the minimum width keeps a tiny level
// visible, where 1 percent of 20 points would be 0.2.
std::optional<double> MenuBarSegmentBar::levelWidth(double width) const
{
    const double fraction = fillFraction();
    if (fraction <= 0) return std::nullopt;
    return std::max(kMinimumLevelWidth, width * fraction);
}

void MenuBarSegmentBar::paint(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * opacity());
    const QRectF track(frame.left(), frame.top(), frame.width(), kHeight);
    QColor trackColor = color;
    trackColor.setAlphaF(trackColor.alphaF() * 0.25f);
    fillCapsule(painter, track, trackColor);
    if (const auto level = levelWidth(track.width()))
        fillCapsule(painter, QRectF(track.left(), track.top(), *level, kHeight), fillColor());
    painter.restore();
}

double MenuBarDeviceSegmentsView::symbolPointSize(const QString& symbolName, bool showBars)
{
    const bool headphones =
        symbolName.startsWith(QLatin1String("airpods.max")) || symbolName.startsWith(QLatin1String("headphones")) ||
        symbolName.startsWith(QLatin1String("beats.headphones")) || symbolName == QLatin1String("airpodsmax");
    return (headphones ? 12.0 : 13.0) - (showBars ? 1.0 : 0.0);
}

// Points to move a symbol down, since y grows downwards in the column.
double MenuBarDeviceSegmentsView::symbolDrop(const QString& symbolName)
{
    for (const char* prefix : {"magicmouse", "computermouse", "iphone", "ipad"})
        if (symbolName.startsWith(QLatin1String(prefix))) return 1.0;
    for (const char* prefix : {"keyboard", "trackpad"})
        if (symbolName.startsWith(QLatin1String(prefix))) return 1.5;
    return 0.0;
}

// An empty text makes the column leave out the percentage and its spacing.
QString MenuBarDeviceSegmentsView::percentText(const MenuBarDeviceSegment& segment)
{
    if (!segment.percent || segment.isMissing) return {};
    return formatLocalized(localized(QStringLiteral("%lld%%"), "Pinned device battery percentage in the menu bar"),
                           {static_cast<long long>(*segment.percent)});
}

MenuBarDeviceSegmentsView::Column MenuBarDeviceSegmentsView::column(const MenuBarDeviceSegment& segment) const
{
    Column c;
    c.symbolPointSize = symbolPointSize(segment.symbolName, showBars);
    c.symbolOpacity = segment.isMissing ? 0.4 : 1.0;
    const SymbolProvider& symbols = SymbolProvider::shared();
    const QSizeF symbolSize =
        symbols.naturalSize(SymbolName::fromString(segment.symbolName), {c.symbolPointSize, FontWeight::regular});
    const QFontMetricsF metrics(percentFont());
    c.percentText = percentText(segment);

    // The row's items share the percent's baseline; the symbols sit on it as the system's symbols sit on text.
    const double rowHeight = std::max(symbolSize.height(), metrics.height());
    // Centres the capitals in the row: height 16 and cap height 9 put the baseline at 12.5. A
    // symbol 14 high then starts at 12.5 - 11.5 = 1 and ends at 15, centred on the same line,
    // before any drop.
    const double baseline = (rowHeight + metrics.capHeight()) / 2;
    double x = 0;
    c.symbol = QRectF(x, baseline - (metrics.capHeight() + symbolSize.height()) / 2 + symbolDrop(segment.symbolName),
                      symbolSize.width(), symbolSize.height());
    x = c.symbol.right();
    if (segment.isCharging) {
        const QSizeF boltSize = symbols.naturalSize(SymbolName::fromString(QStringLiteral("bolt.fill")), boltStyle({}));
        x += kItemSpacing;
        c.bolt =
            QRectF(x, baseline - (metrics.capHeight() + boltSize.height()) / 2, boltSize.width(), boltSize.height());
        x = c.bolt->right();
    }
    if (!c.percentText.isEmpty()) {
        x += kItemSpacing;
        const double width = metrics.horizontalAdvance(c.percentText);
        // Starting an ascent above the baseline puts top-aligned text exactly on it.
        c.percent = QRectF(x, baseline - metrics.ascent(), width, metrics.height());
        x = c.percent->right();
    }
    c.width = x;
    c.height = rowHeight;
    if (showBars) {
        // The inset comes off both sides, and a column narrower than that gets a bar of width 0
        // rather than a negative one.
        c.bar = QRectF(kBarInset, rowHeight + kColumnSpacing, std::max(0.0, c.width - 2 * kBarInset),
                       MenuBarSegmentBar::kHeight);
        c.height = c.bar->bottom();
    }
    return c;
}

// The height passed in is a minimum that a taller column raises. Without segments the width is 0.
QSizeF MenuBarDeviceSegmentsView::size(double height) const
{
    double width = 0;
    double tallest = height;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Column c = column(segments[i]);
        width += c.width + (i > 0 ? kSegmentSpacing : 0);
        tallest = std::max(tallest, c.height);
    }
    return {width, tallest};
}

void MenuBarDeviceSegmentsView::paint(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const SymbolProvider& symbols = SymbolProvider::shared();
    double x = frame.left();
    for (const MenuBarDeviceSegment& segment : segments) {
        const Column c = column(segment);
        const QPointF origin(x, frame.top() + (frame.height() - c.height) / 2);
        painter.save();
        // Dims the symbol alone; the restore below brings bolt and text back to the row's own
        // opacity.
        painter.setOpacity(painter.opacity() * c.symbolOpacity);
        symbols.paint(painter, c.symbol.translated(origin), SymbolName::fromString(segment.symbolName),
                      {c.symbolPointSize, FontWeight::regular, color});
        painter.restore();
        if (c.bolt)
            symbols.paint(painter, c.bolt->translated(origin), SymbolName::fromString(QStringLiteral("bolt.fill")),
                          boltStyle(color));
        if (c.percent) {
            painter.setFont(percentFont());
            painter.setPen(color);
            painter.drawText(c.percent->translated(origin), Qt::AlignLeft | Qt::AlignTop, c.percentText);
        }
        if (c.bar) MenuBarSegmentBar{segment, color}.paint(painter, c.bar->translated(origin));
        // The measured size leaves out the spacing after the last column; here it only moves x
        // past the end.
        x += c.width + kSegmentSpacing;
    }
    painter.restore();
}

} // namespace menubar
