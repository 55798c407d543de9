/*
 * Draws the small parts a help card is made of: wrapped text, symbols, two kinds of button and the
 * application icon. The text, symbol and button widgets work out their size from the fonts and
 * symbols they paint with, so a change to the drawing usually needs the matching change in the
 * measuring. Text and symbol are linked in one place, where a symbol takes the centre of a text's
 * first line to line up with it. The buttons leave clicking to QAbstractButton and only paint its
 * pressed state.
 */
#include "ui/iconhelp/HelpCardWidgets.h"

#include "ui/kit/ImageAssets.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

using namespace kit;

namespace iconhelp {

namespace {

// Gap between a button's symbol and title. It is counted when measuring the label and again when
// painting it, and the two must agree or the label is off centre.
constexpr double kSymbolSpacing = 5;
// Added on each side, so a wide button grows by 12 in all.
constexpr double kWideInset = 6;

} // namespace

WrappedText::WrappedText(QString text, QFont font, QColor color, double lineSpacing, Qt::Alignment alignment,
                         QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), lineSpacing_(lineSpacing),
      alignment_(alignment)
{
    // The height is fixed to what heightForWidth answers; without the flag a layout would not ask
    // for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double WrappedText::layoutHeight(double width, QPainter* painter) const
{
    QTextLayout layout(text_, font_);
    QTextOption option(alignment_);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font_);
    double y = 0;
    layout.beginLayout();
    // createLine hands out an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing_;
    }
    layout.endLayout();
    // Spacing belongs between lines, so the one added after the last line is taken back.
    if (y > 0) y -= lineSpacing_;
    if (painter) {
        painter->setPen(color_);
        // The lines already carry their own y positions, so the layout is drawn at the origin.
        layout.draw(painter, QPointF(0, 0));
    }
    // Rounded up so that a fractional height does not cut off the last line.
    return std::ceil(y);
}

double WrappedText::firstLineCentre() const
{
    return QFontMetricsF(font_).height() / 2;
}

int WrappedText::heightForWidth(int width) const
{
    // A layout may ask with a width of 0, so at least 1 is used.
    return static_cast<int>(layoutHeight(std::max(1, width)));
}

QSize WrappedText::sizeHint() const
{
    // The width of the text on one line, capped at 328. Text 120.2 wide asks for 121; text 500
    // wide asks for 328 and the height of its wrapped lines.
    const double natural = std::ceil(QFontMetricsF(font_).horizontalAdvance(text_));
    const int width = static_cast<int>(std::min(natural, 328.0));
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const
{
    return {40, heightForWidth(40) > 0 ? static_cast<int>(QFontMetricsF(font_).height()) : 0};
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layoutHeight(width(), &painter);
}

SymbolView::SymbolView(SymbolName name, SymbolStyle style, double columnWidth, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), style_(style), columnWidth_(columnWidth)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Moves the symbol down so its centre meets that of the text's first line. With the centre at 8, a
// symbol 12 high moves down by 2; one 20 high would need -2 and stays at 0. The text is read once
// and not kept, so a later change of font or symbol needs another call.
void SymbolView::alignToFirstLineOf(const WrappedText* text)
{
    const QSizeF size = SymbolProvider::shared().naturalSize(name_, style_);
    topOffset_ = std::max(0.0, text->firstLineCentre() - size.height() / 2);
    // The offset is part of sizeHint, so the layout has to ask again.
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    // At least the column's width, so that symbols of different widths in a column leave the texts
    // beside them aligned.
    const QSizeF size = SymbolProvider::shared().naturalSize(name_, style_);
    return {static_cast<int>(std::ceil(std::max(size.width(), columnWidth_))),
            static_cast<int>(std::ceil(size.height() + topOffset_))};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = SymbolProvider::shared().naturalSize(name_, style_);
    SymbolProvider::shared().paint(painter, QRectF(0, topOffset_, width(), size.height()), name_, style_);
}

HelpCardButton::HelpCardButton(MenuBarIconHelpButton content, QColor tint, Size size, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content)), tint_(tint), size_(size)
{
    // Gives the base class its text, which accessibility reads; measuring and painting use
    // content_.title.
    setText(content_.title);
    // Clicking the button does not take the keyboard focus, and Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont HelpCardButton::titleFont() const
{
    return systemFont(size_ == Size::small ? 10.5 : 13,
                      content_.prominent && size_ == Size::regular ? FontWeight::medium : FontWeight::regular);
}

double HelpCardButton::symbolSize() const
{
    return size_ == Size::small ? 9 : 11;
}

// Width of symbol, gap and title together. sizeHint adds the padding to it and paintEvent centres
// by it.
double HelpCardButton::labelWidth() const
{
    double width = QFontMetricsF(titleFont()).horizontalAdvance(content_.title);
    if (!content_.symbol.isEmpty())
        width += SymbolProvider::shared().naturalSize(content_.symbol, {symbolSize()}).width() + kSymbolSpacing;
    return width;
}

QSize HelpCardButton::sizeHint() const
{
    // Padding for one side. A regular wide button has 12 + 6 = 18, so a label 80 wide makes it 116
    // by 26; a small plain one with a label 40 wide is 56 by 20.
    const double padding = (size_ == Size::small ? 8 : 12) + (content_.wide ? kWideInset : 0);
    return {static_cast<int>(std::ceil(labelWidth() + 2 * padding)), size_ == Size::small ? 20 : 26};
}

void HelpCardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves more room at the bottom for the shadow, which is the same shape half a point lower:
    // at a height of 26 the body ends at 25 and the shadow at 25.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1);
    const qreal radius = size_ == Size::small ? 5 : 7;
    const QPainterPath shape = continuousRoundedRect(bounds, radius);
    // Painted before the body, so that the body lies over it and the shadow shows along the lower
    // edge.
    painter.fillPath(continuousRoundedRect(bounds.translated(0, 0.5), radius), QColor(0, 0, 0, 50));
    QColor foreground;
    if (content_.prominent) {
        painter.fillPath(shape, tint_);
        QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
        sheen.setColorAt(0, QColor(255, 255, 255, 34));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillPath(shape, sheen);
        foreground = Qt::white;
    } else {
        painter.fillPath(shape, withOpacity(Qt::white, 0.14));
        // The label colour of the dark scheme, whatever the system's appearance.
        foreground = systemColor(SystemColor::label, ColorScheme::dark);
    }
    painter.setPen(QPen(withOpacity(Qt::white, content_.prominent ? 0.22 : 0.1), 0.75));
    // Stops short of both ends by the radius, so the highlight stays on the straight part of the
    // top edge.
    painter.drawLine(QPointF(bounds.left() + radius, bounds.top() + 0.4),
                     QPointF(bounds.right() - radius, bounds.top() + 0.4));
    // Darkens the body before the label is drawn, so the title keeps its full colour while
    // pressed.
    if (isDown()) painter.fillPath(shape, withOpacity(Qt::black, content_.prominent ? 0.18 : 0.12));

    // Symbol, gap and title are centred as one block: a label 60 wide in bounds 100 wide starts 20
    // in.
    double x = bounds.left() + (bounds.width() - labelWidth()) / 2;
    if (!content_.symbol.isEmpty()) {
        const SymbolStyle style{symbolSize(), content_.semiboldSymbol ? FontWeight::semibold : FontWeight::regular,
                                foreground};
        const QSizeF size = SymbolProvider::shared().naturalSize(content_.symbol, style);
        SymbolProvider::shared().paint(painter, QRectF(x, bounds.top(), size.width(), bounds.height()), content_.symbol,
                                       style);
        x += size.width() + kSymbolSpacing;
    }
    painter.setFont(titleFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     content_.title);
}

PlainTextButton::PlainTextButton(const QString& title, QFont font, QColor color, QWidget* parent)
    : QAbstractButton(parent), font_(std::move(font)), color_(color)
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainTextButton::sizeHint() const
{
    // The extra 4 and 2 leave two points at each side and one above and below, as the title is
    // drawn centred.
    const QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 4,
            static_cast<int>(std::ceil(metrics.height())) + 2};
}

void PlainTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font_);
    // Pressing changes only the colour, so the title does not move.
    painter.setPen(isDown() ? withOpacity(color_, 0.6) : color_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

ApplicationIconView::ApplicationIconView(double side, QWidget* parent) : QWidget(parent)
{
    // Rounded up to whole points: a side of 22.5 gives a square of 23, and the icon fills it.
    const int whole = static_cast<int>(std::ceil(side));
    setFixedSize(whole, whole);
}

void ApplicationIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paintApplicationIcon(painter, QRectF(rect()));
}

} // namespace iconhelp
