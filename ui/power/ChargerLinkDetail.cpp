/*
 * Measures and paints the body of a link's popover: a header, an optional box of facts and an
 * optional explanation, stacked from top to bottom. New content goes through rebuild(), which
 * fixes the widget's size from the measured height and asks for a repaint. Painting lays the same
 * texts out again with the same helpers, so the space reserved and the space used agree only as
 * long as detailHeight() and paintEvent() keep the same order, gaps and widths.
 */
#include "ui/power/ChargerLinkDetail.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SpacedTextLayout.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace powerui {

namespace {

// In points. The outer inset leaves 270 - 28 = 242 for the content, and the box inset leaves 222
// of that for a row of facts.
constexpr qreal kInset = 14;
constexpr qreal kSpacing = 10;
constexpr qreal kHeaderSpacing = 8;
constexpr qreal kBoxInset = 10;
constexpr qreal kRowSpacing = 5;
constexpr qreal kLabelValueGap = 12;
constexpr qreal kBoxRadius = 8;
constexpr int kTitleMaxLines = 2;

QFont titleFont()
{
    return systemFont(13, FontWeight::semibold);
}
QFont labelFont()
{
    return systemFont(11);
}
QFont valueFont()
{
    return systemFont(11, FontWeight::semibold, FontDesign::rounded);
}
QFont whyFont()
{
    return systemFont(11);
}
SymbolStyle iconStyle(const QColor& color)
{
    // The 12 here is also the size passed to boxHeight() in headerHeight(); change both together,
    // or the header may no longer fit its symbol.
    return SymbolStyle{12, FontWeight::semibold, color};
}

qreal contentWidth()
{
    return ChargerLinkDetail::kWidth - 2 * kInset;
}

qreal symbolWidth(const QString& icon)
{
    // Black is only a filler, as just the width is read; the real tint is chosen while painting.
    return SymbolProvider::shared().naturalSize(SymbolName::fromString(icon), iconStyle(Qt::black)).width();
}

qreal titleWidth(const QString& icon)
{
    // A wider symbol narrows the title and can push it onto a second line, so height depends on
    // the icon as well as on the text.
    return contentWidth() - symbolWidth(icon) - kHeaderSpacing;
}

// The title's lines, at most two; their height.
qreal layOutTitle(QTextLayout& layout, const QString& title, qreal width)
{
    // The layout still holds lines beyond the second. They are left out of the height, so whoever
    // draws must stop at the same limit, as paintEvent() does.
    layOutSpacedText(layout, title, titleFont(), static_cast<int>(width), 0);
    qreal height = 0;
    for (int i = 0; i < std::min(layout.lineCount(), kTitleMaxLines); ++i) {
        height += layout.lineAt(i).height();
    }
    return height;
}

qreal rowHeight()
{
    // Label and value use different font designs, so the taller one sets the row.
    return std::max(QFontMetricsF(labelFont()).height(), QFontMetricsF(valueFont()).height());
}

qreal factsHeight(std::size_t rows)
{
    // Needed because rows is unsigned: rows - 1 would wrap around to a huge number for 0. Three
    // rows take 20 points of inset, three row heights and two gaps of 5.
    if (rows == 0) return 0;
    return 2 * kBoxInset + static_cast<qreal>(rows) * rowHeight() + static_cast<qreal>(rows - 1) * kRowSpacing;
}

qreal headerHeight(const ChargerLinkContent& content)
{
    QTextLayout title;
    const qreal text = layOutTitle(title, content.title, titleWidth(content.icon));
    // A one-line title may be lower than the symbol's box, so the taller of the two counts.
    return std::max(text, SymbolProvider::boxHeight(12));
}

qreal whyHeight(const QString& why)
{
    QTextLayout layout;
    return layOutSpacedText(layout, why, whyFont(), static_cast<int>(contentWidth()), 0);
}

int detailHeight(const ChargerLinkContent& content)
{
    qreal height = kInset + headerHeight(content);
    // A missing section takes its gap with it, leaving no double spacing. The paint code skips
    // under the same conditions.
    if (!content.facts.empty()) height += kSpacing + factsHeight(content.facts.size());
    if (!content.why.isEmpty()) height += kSpacing + whyHeight(content.why);
    height += kInset;
    // Rounded up, since a widget's height is whole and rounding down could cut the last line.
    return static_cast<int>(std::ceil(height));
}

} // namespace

ChargerLinkDetail::ChargerLinkDetail(const Content& content, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContent(content);
}

void ChargerLinkDetail::setContent(const Content& content)
{
    content_ = content;
    rebuild();
}

void ChargerLinkDetail::rebuild()
{
    // Fixed rather than hinted, so the widget takes its new size as soon as the content changes.
    setFixedSize(kWidth, detailHeight(content_));
    update();
}

void ChargerLinkDetail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are looked up anew in each paint, and the height does not depend on them, so a
    // repaint is enough.
    if (event->type() == QEvent::PaletteChange) update();
}

void ChargerLinkDetail::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor primary = systemColor(SystemColor::label, scheme);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    const QColor orange = systemColor(SystemColor::orange, scheme);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Header: the symbol centred on the title's lines.
    const qreal header = headerHeight(content_);
    qreal y = kInset;
    const qreal iconWidth = symbolWidth(content_.icon);
    SymbolProvider::shared().paint(painter, QRectF(kInset, y, iconWidth, header), SymbolName::fromString(content_.icon),
                                   iconStyle(content_.weak ? orange : secondary));
    QTextLayout title;
    const qreal titleHeight = layOutTitle(title, content_.title, titleWidth(content_.icon));
    painter.setPen(primary);
    // Centres the title in the header when the symbol is taller; when the title sets the height
    // the offset is 0.
    const QPointF titleOrigin(kInset + iconWidth + kHeaderSpacing, y + (header - titleHeight) / 2);
    for (int i = 0; i < std::min(title.lineCount(), kTitleMaxLines); ++i) {
        title.lineAt(i).draw(&painter, titleOrigin);
    }
    y += header;

    if (!content_.facts.empty()) {
        y += kSpacing;
        const QRectF box(kInset, y, contentWidth(), factsHeight(content_.facts.size()));
        painter.fillPath(continuousRoundedRect(box, kBoxRadius), withOpacity(primary, 0.05));
        const QFont label = labelFont();
        const QFont value = valueFont();
        const QFontMetricsF labelMetrics(label);
        const QFontMetricsF valueMetrics(value);
        const qreal inner = box.width() - 2 * kBoxInset;
        qreal rowY = box.top() + kBoxInset;
        for (const auto& [labelText, valueText] : content_.facts) {
            // The value gets its width first and the label is elided into what remains. With 222
            // points inside the box, a value 60 wide leaves 222 - 12 - 60 = 150 for the label.
            const qreal valueWidth = std::min(monospacedDigitsWidth(value, valueText), inner - kLabelValueGap);
            const QString shownLabel =
                labelMetrics.elidedText(labelText, Qt::ElideRight, inner - kLabelValueGap - valueWidth);
            // Centres the label's ascent and descent in the row: at row height 14, ascent 11 and
            // descent 3 the baseline lies 11 below the top. The value shares this baseline, so
            // both texts line up despite their different fonts.
            const qreal baseline = rowY + (rowHeight() + labelMetrics.ascent() - labelMetrics.descent()) / 2;
            painter.setFont(label);
            painter.setPen(secondary);
            painter.drawText(QPointF(box.left() + kBoxInset, baseline), shownLabel);
            painter.setPen(primary);
            // Starts at the right edge less the measured width, which right-aligns the values
            // across rows. Measuring and drawing both use the monospaced-digit helpers, so the
            // widths match.
            drawMonospacedDigits(painter, QPointF(box.right() - kBoxInset - valueWidth, baseline), value, valueText);
            rowY += rowHeight() + kRowSpacing;
        }
        // Resumes from the box rather than from rowY, which already includes a gap after the last
        // row.
        y = box.bottom();
    }

    if (!content_.why.isEmpty()) {
        y += kSpacing;
        QTextLayout why;
        layOutSpacedText(why, content_.why, whyFont(), static_cast<int>(contentWidth()), 0);
        painter.setPen(secondary);
        why.draw(&painter, QPointF(kInset, y));
    }
}

} // namespace powerui
