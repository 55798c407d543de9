/*
 * Draws the pieces of the energy list by hand with QPainter. The widgets hold plain values, and
 * their setters return early when nothing changed, else store the value and ask for a repaint.
 * Positions are worked out from font metrics and symbol sizes during painting, so the same fonts
 * and gaps have to be used for measuring and for drawing. A row paints its icon, texts and chevron
 * itself and leaves the middle to a child Sparkline, which keeps its picture until its values,
 * size, palette or style change.
 */
#include "ui/energy/EnergyDashboardRow.h"

#include "foundation/Localized.h"
#include "ui/energy/EnergyDashboardRules.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace {

// Shared by sparklineRect and the row's paintEvent: both subtract the chevron's width from the
// right edge, so a differing size would shift the share column against the sparkline.
constexpr double kChevronPointSize = 11;

QColor tinted(SystemColor color, double opacity, ColorScheme scheme)
{
    return withOpacity(systemColor(color, scheme), opacity);
}

// Absolute spacing adds the same distance after every character whatever the font's size, and
// QFontMetricsF counts it, so text measured with this font is as wide as text drawn with it.
QFont trackedFont(double pointSize, FontWeight weight, double tracking)
{
    QFont font = systemFont(pointSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

} // namespace

// The size is rounded up, so a symbol of 10.3 by 12 gets a box of 11 by 12 and is not cut at the
// edge. The function must not be empty, since it is called at every paint. Mouse events pass
// through to the widget below.
PaintedBox::PaintedBox(QSizeF size, Painter paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint))
{
    setFixedSize(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, QRectF(rect()), colorSchemeOf(this));
}

// The black in the style is a placeholder for measuring. The lambda holds its own copies of symbol
// and style, as it runs long after this call has returned. A given parent owns the new box;
// without one the caller does.
PaintedBox* symbolBox(const SymbolName& symbol, double pointSize, FontWeight weight, SystemColor color, double opacity,
                      QWidget* parent)
{
    const SymbolStyle style{pointSize, weight, Qt::black};
    const QSizeF size = SymbolProvider::shared().naturalSize(symbol, style);
    return new PaintedBox(
        size,
        [symbol, style, color, opacity](QPainter& painter, const QRectF& box, ColorScheme scheme) {
            SymbolStyle tinted = style;
            // The local variable hides the helper function of the same name here, so the colour is
            // put together directly.
            tinted.color = withOpacity(systemColor(color, scheme), opacity);
            SymbolProvider::shared().paint(painter, box, symbol, tinted);
        },
        parent);
}

// The section header

DashboardSectionHeader::DashboardSectionHeader(SymbolName symbol, QString title, Tint symbolTint, Tint titleTint,
                                               QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), title_(std::move(title)), symbolTint_(symbolTint),
      titleTint_(titleTint)
{
    // The height stays at the hint's, while the width may grow past it; that extra width is where
    // the trailing text finds its place.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The size hint depends on the title, so the layout has to be told as well; a repaint alone would
// leave the old width in place.
void DashboardSectionHeader::setTitle(const QString& title)
{
    if (title == title_) return;
    title_ = title;
    updateGeometry();
    update();
}

// No updateGeometry here, because sizeHint leaves the trailing text out.
void DashboardSectionHeader::setTrailingText(const QString& text)
{
    if (text == trailing_) return;
    trailing_ = text;
    update();
}

// Measures the upper-case form in the tracked font, exactly as paintEvent draws it; the stored
// title keeps its own case and would give another width. With a symbol 12 wide and a title 80 wide
// the hint is 12 + 6 + 80 = 98.
QSize DashboardSectionHeader::sizeHint() const
{
    const QSizeF symbol = SymbolProvider::shared().naturalSize(symbol_, {11, FontWeight::medium, Qt::black});
    const QFontMetricsF title(trackedFont(10, FontWeight::semibold, 0.4));
    const double width = symbol.width() + 6 + title.horizontalAdvance(title_.toUpper());
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(symbol.height(), title.height()))));
}

void DashboardSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const SymbolStyle style{11, FontWeight::medium, tinted(symbolTint_.color, symbolTint_.opacity, scheme)};
    const QSizeF symbol = SymbolProvider::shared().naturalSize(symbol_, style);
    // The symbol is centred by its own height, since the header can be as tall as the title's line
    // when that is the taller of the two.
    SymbolProvider::shared().paint(painter, QRectF(QPointF(0, (height() - symbol.height()) / 2), symbol), symbol_,
                                   style);
    const QFont titleFont = trackedFont(10, FontWeight::semibold, 0.4);
    painter.setFont(titleFont);
    painter.setPen(tinted(titleTint_.color, titleTint_.opacity, scheme));
    const QRectF titleRect(symbol.width() + 6, 0, width() - symbol.width() - 6, height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title_.toUpper());
    if (trailing_.isEmpty()) return;
    painter.setFont(systemFont(10));
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    // Aligned within the whole widget and not within the title's rectangle, so it ends at the
    // right edge whatever the title's length.
    painter.drawText(QRectF(rect()), Qt::AlignRight | Qt::AlignVCenter, trailing_);
}

// The sparkline

Sparkline::Sparkline(std::vector<double> values, QWidget* parent) : QWidget(parent), values_(std::move(values))
{
    // A click on the chart has to reach the row under it, which is the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(28);
}

// Comparing first matters: equal values keep the finished picture, so a reload without new figures
// costs no redrawing of the line.
void Sparkline::setValues(std::vector<double> values)
{
    if (values == values_) return;
    values_ = std::move(values);
    picture_.invalidate();
    update();
}

// The points are scaled to the widget's size, so a picture made for the old size no longer fits.
void Sparkline::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    picture_.invalidate();
}

void Sparkline::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colour follows the palette and the style (the light and dark appearance).
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) picture_.invalidate();
}

void Sparkline::paintEvent(QPaintEvent*)
{
    // One value gives a single point and no line, so nothing is drawn below two values, nor in a
    // box without area, which sparklineRect can produce in a narrow row.
    if (values_.size() < 2 || width() <= 0 || height() <= 0) return;
    picture_.paint(*this, [this](QPainter& painter) { paintLine(painter); });
}

void Sparkline::paintLine(QPainter& painter) const
{
    const std::vector<QPointF> points = energydashboard::sparklinePoints(values_, QSizeF(size()));
    if (points.empty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = systemColor(energydashboard::sparklineColor(values_), colorSchemeOf(this));
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    // The area starts as a copy of the line, which ends at the right edge, then goes down to the
    // bottom right corner, along to the bottom left and back up to the first point. The line
    // itself stays open, so its stroke does not run round the area.
    QPainterPath area = line;
    area.lineTo(width(), height());
    area.lineTo(0, height());
    area.closeSubpath();
    QPen pen(color, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // The limit counts in pen widths, so at 1.5 a sharp peak may reach 15 units before its point
    // is cut; Qt's default of 2 would flatten such peaks much earlier.
    pen.setMiterLimit(10);
    painter.strokePath(line, pen);
    painter.fillPath(area, withOpacity(color, 0.15));
}

// The consumers row

EnergyDashboardRow::EnergyDashboardRow(EnergyAppAggregate row, QWidget* parent)
    : QAbstractButton(parent), row_(std::move(row))
{
    setObjectName(QStringLiteral("consumerRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reads the member, because the parameter has been moved from by now. The row draws its texts
    // itself and sets no button text, so this name is what assistive tools get.
    setAccessibleName(row_.displayName);
    // Owned by this row as its Qt parent; resizeEvent gives it its place.
    sparkline_ = new Sparkline(energydashboard::seriesValues(row_.series), this);
}

// The sparkline compares its values again, so a row whose share alone changed repaints its texts
// and keeps the drawn line.
void EnergyDashboardRow::setRow(EnergyAppAggregate row)
{
    if (row == row_) return;
    row_ = std::move(row);
    setAccessibleName(row_.displayName);
    sparkline_->setValues(energydashboard::seriesValues(row_.series));
    update();
}

void EnergyDashboardRow::setShowsDivider(bool shows)
{
    if (shows == divider_) return;
    divider_ = shows;
    update();
}

QSize EnergyDashboardRow::sizeHint() const
{
    return QSize(480, kHeight);
}

// The left edge is fixed at 16 + 28 + 14 + 200 + 14 = 272: margin, icon, gap, texts, gap. With a
// row 480 wide and a chevron of 8, the right edge is 480 - 16 - 8 - 14 - 60 - 14 = 368, leaving
// 96. A row of 384 or less leaves 0, never a negative width. These numbers must match those in
// paintEvent.
QRect EnergyDashboardRow::sparklineRect() const
{
    const double chevron = SymbolProvider::shared()
                               .naturalSize("chevron.right"_sym, {kChevronPointSize, FontWeight::medium, Qt::black})
                               .width();
    const int left = 16 + 28 + 14 + 200 + 14;
    const int right = int(width() - 16 - chevron - 14 - 60 - 14);
    return QRect(left, (height() - 28) / 2, std::max(0, right - left), 28);
}

void EnergyDashboardRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    sparkline_->setGeometry(sparklineRect());
}

void EnergyDashboardRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    // Dims what this painter draws while the button is pressed. The sparkline is a child that
    // paints itself, so it keeps its full strength.
    if (isDown()) painter.setOpacity(0.7);
    const double top = (height() - 28) / 2.0;
    paintAppIcon(painter, QRectF(16, top, 28, 28), row_.bundleId, row_.appPath, scheme, row_.displayName);

    // Name over bundle identifier, 4 points apart, centred on the row.
    const QFont nameFont = systemFont(13, FontWeight::medium);
    const QFont idFont = systemFont(10);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF idMetrics(idFont);
    const double textLeft = 16 + 28 + 14;
    // With line heights of 16 and 12 the block is 32 high and starts at 10 in a row of 52.
    // drawText at a point takes the baseline, hence the ascent added below.
    const double textHeight = nameMetrics.height() + 4 + idMetrics.height();
    const double textTop = (height() - textHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(systemColor(SystemColor::label, scheme));
    painter.drawText(QPointF(textLeft, textTop + nameMetrics.ascent()),
                     nameMetrics.elidedText(row_.displayName, Qt::ElideRight, 200));
    painter.setFont(idFont);
    painter.setPen(tinted(SystemColor::secondaryLabel, 0.7, scheme));
    painter.drawText(QPointF(textLeft, textTop + nameMetrics.height() + 4 + idMetrics.ascent()),
                     idMetrics.elidedText(row_.bundleId, Qt::ElideRight, 200));

    // The share over "of total", right-aligned in 60 points before the chevron.
    const SymbolStyle chevronStyle{kChevronPointSize, FontWeight::medium,
                                   tinted(SystemColor::secondaryLabel, 0.5, scheme)};
    const QSizeF chevron = SymbolProvider::shared().naturalSize("chevron.right"_sym, chevronStyle);
    SymbolProvider::shared().paint(
        painter, QRectF(QPointF(width() - 16 - chevron.width(), (height() - chevron.height()) / 2), chevron),
        "chevron.right"_sym, chevronStyle);
    // The column's right edge: 442 for a row of 480 and a chevron of 8. Both lines are placed by
    // subtracting their own width from it.
    const double shareRight = width() - 16 - chevron.width() - 14;
    const QFont shareFont = systemFont(13, FontWeight::semibold, FontDesign::rounded);
    const QFont ofTotalFont = systemFont(9);
    const QFontMetricsF shareMetrics(shareFont);
    const QFontMetricsF ofTotalMetrics(ofTotalFont);
    const QString share = formatSharePercent(row_.share);
    const QString ofTotal = localized(QStringLiteral("of total"), "Under an app's share in the top consumers list");
    const double columnTop = (height() - (shareMetrics.height() + 2 + ofTotalMetrics.height())) / 2;
    painter.setPen(systemColor(SystemColor::label, scheme));
    drawMonospacedDigits(
        painter, QPointF(shareRight - monospacedDigitsWidth(shareFont, share), columnTop + shareMetrics.ascent()),
        shareFont, share);
    painter.setFont(ofTotalFont);
    painter.setPen(systemColor(SystemColor::secondaryLabel, scheme));
    painter.drawText(QPointF(shareRight - ofTotalMetrics.horizontalAdvance(ofTotal),
                             columnTop + shareMetrics.height() + 2 + ofTotalMetrics.ascent()),
                     ofTotal);

    if (divider_) {
        // Undoes the dimming of a pressed row, so the divider looks the same in either state.
        painter.setOpacity(1);
        painter.setPen(QPen(systemColor(SystemColor::separator, scheme), 1));
        painter.drawLine(QPointF(56, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}

} // namespace energyui
