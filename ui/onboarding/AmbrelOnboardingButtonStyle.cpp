/*
 * Draws the pager's capsule buttons and works out their size. The style supplies colours, pressed
 * scale and timing, while the button turns presses into an animated scale that applies to painting
 * alone. Size hint and painting measure with the same title font, symbol style and spacing, and
 * these must change together or the content no longer fits its capsule.
 */
#include "ui/onboarding/AmbrelOnboardingButtonStyle.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using namespace kit;

namespace onboarding {

namespace {

constexpr double kHorizontalInset = 24;
constexpr double kVerticalInset = 12;
constexpr double kSymbolSpacing = 8;

QFont titleFont()
{
    return systemFont(16, FontWeight::semibold);
}

SymbolStyle symbolStyle(const QColor& color)
{
    return {14, FontWeight::semibold, color};
}

} // namespace

AmbrelOnboardingButtonStyle::Look AmbrelOnboardingButtonStyle::look(Style style)
{
    const QColor white(Qt::white);
    // The primary stroke has zero alpha, which paintEvent takes as the sign to draw no outline.
    if (style == Style::primary) return {QColor(Qt::black), white, withOpacity(white, 0)};
    return {white, withOpacity(white, 0.1), withOpacity(white, 0.2)};
}

AmbrelOnboardingButton::AmbrelOnboardingButton(const QString& title, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(style), scale_(this, 1.0)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // QAbstractButton also emits released when the pointer is dragged off a held button, and
    // pressed when it returns, so the scale follows the pointer and not just the click.
    connect(this, &QAbstractButton::pressed, this, [this] {
        scale_.animateTo(AmbrelOnboardingButtonStyle::pressedScale(true), AmbrelOnboardingButtonStyle::pressCurve());
    });
    connect(this, &QAbstractButton::released, this, [this] {
        scale_.animateTo(AmbrelOnboardingButtonStyle::pressedScale(false), AmbrelOnboardingButtonStyle::pressCurve());
    });
}

void AmbrelOnboardingButton::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

void AmbrelOnboardingButton::setTrailingSymbol(std::optional<SymbolName> symbol)
{
    // The base class knows nothing of this member, so the layout must be told that the size hint
    // changed and the button must be asked to repaint.
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

QSize AmbrelOnboardingButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    double width = metrics.horizontalAdvance(text());
    double height = metrics.height();
    if (symbol_) {
        // Only the size is used here, so the colour passed in does not matter.
        const QSizeF symbol = SymbolProvider::shared().naturalSize(*symbol_, symbolStyle(Qt::black));
        width += kSymbolSpacing + symbol.width();
        height = std::max(height, symbol.height());
    }
    // Rounded up to whole points. A title 40.2 wide with a symbol 10 wide gives 40.2 + 8 + 10 + 2
    // * 24 = 106.2, hence 107.
    return {static_cast<int>(std::ceil(width + 2 * kHorizontalInset)),
            static_cast<int>(std::ceil(height + 2 * kVerticalInset))};
}

void AmbrelOnboardingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Scales about the centre. The widget's geometry and click area stay at full size, so a 100 pt
    // wide button held down is drawn 95 wide with 2.5 free on each side.
    painter.translate(centre);
    painter.scale(scale_.value(), scale_.value());
    painter.translate(-centre);

    const AmbrelOnboardingButtonStyle::Look look = AmbrelOnboardingButtonStyle::look(style_);
    // A 1 pt pen straddles its path, so the half-point inset keeps the whole outline inside the
    // widget.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = capsulePath(body);
    painter.fillPath(capsule, look.fill);
    if (look.stroke.alpha() > 0) {
        painter.setPen(QPen(look.stroke, 1));
        painter.drawPath(capsule);
    }

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text());
    QSizeF symbol;
    if (symbol_) symbol = SymbolProvider::shared().naturalSize(*symbol_, symbolStyle(look.foreground));
    const double contentWidth = textWidth + (symbol_ ? kSymbolSpacing + symbol.width() : 0);
    // Title, gap and symbol are centred as one group, so adding a symbol shifts the title to the
    // left.
    double x = centre.x() - contentWidth / 2;
    painter.setFont(font);
    painter.setPen(look.foreground);
    // The extra point is slack against clipping the last glyph. It is left out of the symbol's
    // position below, so the gap remains 8.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (symbol_) {
        x += textWidth + kSymbolSpacing;
        SymbolProvider::shared().paint(painter, QRectF(QPointF(x, centre.y() - symbol.height() / 2), symbol), *symbol_,
                                       symbolStyle(look.foreground));
    }
}

} // namespace onboarding
