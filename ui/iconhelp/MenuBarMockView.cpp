/*
 * Draws a strip of menu bar with the painter, except for the battery icon, which is a real child
 * widget. layout() works out the places from the current width, and both paintEvent() and
 * resizeEvent() ask it, so the ring and the icon inside it share one centre. Showing the widget
 * starts an animation of the ringOpacity property and hiding it stops that; each step goes through
 * setRingOpacity(), which repaints the strip.
 */
#include "ui/iconhelp/MenuBarMockView.h"

#include "ui/kit/Animation.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/menubar/MenuBarIconPreviewView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using namespace kit;
using namespace menubar;

namespace iconhelp {

namespace {

constexpr double kInset = 12;
constexpr double kSpacing = 8;
constexpr double kLabelSpacing = 4;
constexpr double kLabelTrailing = 4;
// The product name is the brand, shown as it is in every language.
const QString kProductName = QStringLiteral("Ambrel");

SymbolStyle wifiStyle()
{
    return {11, FontWeight::medium, withOpacity(Qt::white, 0.32)};
}

QColor labelColor()
{
    return withOpacity(colorFromHex(u"C7E6D7"), 0.85);
}

SymbolStyle arrowStyle()
{
    return {9, FontWeight::semibold, labelColor()};
}

QFont nameFont()
{
    return systemFont(11, FontWeight::medium);
}

MenuBarIconPreviewView::Inputs iconInputs()
{
    MenuBarIconPreviewView::Inputs inputs;
    inputs.iconType = MenuBarIconType::batteryIndicator;
    inputs.logoColor = StaticLogoColor::white;
    inputs.appearance = BatteryIconAppearance::light;
    inputs.useStatusColors = true;
    inputs.showText = true;
    inputs.scale = 1.0;
    inputs.heightScale = std::nullopt;
    return inputs;
}

} // namespace

MenuBarMockView::MenuBarMockView(QColor green, QWidget* parent) : QWidget(parent), green_(green)
{
    setObjectName(QStringLiteral("menuBarMock"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    icon_ = new MenuBarIconPreviewView(iconInputs(), this);
    // Mouse presses pass through the icon to this widget, so the icon behaves like the rest of the
    // picture.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MenuBarMockView::setRingOpacity(qreal opacity)
{
    ringOpacity_ = opacity;
    update();
}

QSize MenuBarMockView::sizeHint() const
{
    // The width matches a card 372 wide less the help card's side margins of 22 each.
    return {328, kHeight};
}

MenuBarMockView::Layout MenuBarMockView::layout() const
{
    const QSizeF wifi = SymbolProvider::shared().naturalSize("wifi"_sym, wifiStyle());
    const QSizeF arrow = SymbolProvider::shared().naturalSize("arrow.left"_sym, arrowStyle());
    const QFontMetricsF metrics(nameFont());
    // Rounded up so that a fractional text width can't cut off the last letter.
    const double nameWidth = std::ceil(metrics.horizontalAdvance(kProductName));
    // The ring and the icon share one slot as wide as the wider of the two, so neither runs into
    // its neighbours.
    const double stack = std::max(kRingSide, static_cast<double>(icon_->sizeHint().width()));
    const double middle = height() / 2.0;

    Layout l;
    // Works from the right edge to the left, with x as the left edge of the item just placed. At a
    // width of 328 and a name 40 wide, the name starts at 328 - 12 - 4 - 40 = 272. An arrow 10
    // wide then starts at 258, a slot of 30 at 220 with the ring centred in it at 220.5, and a
    // Wi-Fi symbol 14 wide at 198.
    double x = width() - kInset - kLabelTrailing - nameWidth;
    l.name = QRectF(x, middle - metrics.height() / 2, nameWidth, metrics.height());
    x -= kLabelSpacing + arrow.width();
    l.arrow = QRectF(x, middle - arrow.height() / 2, arrow.width(), arrow.height());
    x -= kSpacing + stack;
    l.ring = QRectF(x + (stack - kRingSide) / 2, middle - kRingSide / 2, kRingSide, kRingSide);
    x -= kSpacing + wifi.width();
    l.wifi = QRectF(x, middle - wifi.height() / 2, wifi.width(), wifi.height());
    return l;
}

void MenuBarMockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = icon_->sizeHint();
    const QPointF centre = layout().ring.center();
    icon_->setGeometry(static_cast<int>(std::round(centre.x() - size.width() / 2.0)),
                       static_cast<int>(std::round(centre.y() - size.height() / 2.0)), size.width(), size.height());
}

void MenuBarMockView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pulsing_ = true;
    // The animation finds the property by this string, which must match the name in Q_PROPERTY.
    animateProperty(this, "ringOpacity", kPulsedOpacity, AnimationCurve::easeInOut(1.2).repeatForever(true));
}

void MenuBarMockView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopAnimatingProperty(this, "ringOpacity");
    // Resets the ring after the animation has stopped, so the next showing starts from the resting
    // opacity and not from wherever the pulse was.
    setRingOpacity(kRestingOpacity);
}

void MenuBarMockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath plate = continuousRoundedRect(bounds, 10);
    painter.fillPath(plate, withOpacity(Qt::black, 0.30));
    painter.setPen(QPen(withOpacity(Qt::white, 0.07), 1));
    // The outline is inset by half its pen width to stay inside the widget, and its radius shrinks
    // by the same 0.5 to stay parallel to the plate's edge.
    painter.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));

    const Layout l = layout();
    SymbolProvider::shared().paint(painter, l.wifi, "wifi"_sym, wifiStyle());

    // The ring's glow: the green at 45 % spread over about 3 points, drawn as widening faint strokes.
    const QRectF ring = l.ring.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(Qt::NoBrush);
    // Goes from the widest stroke to the narrowest, so the overlap is strongest near the ring. At
    // rest, step 3 is 7.5 wide at an opacity of 0.033 and step 1 is 3.5 wide at 0.099. Dividing by
    // the resting opacity makes the glow swell with the pulse, to about 2.2 times this at 0.65.
    for (int step = 3; step >= 1; --step) {
        painter.setPen(
            QPen(withOpacity(green_, 0.45 * 0.22 * ringOpacity_ / kRestingOpacity / step), 1.5 + 2.0 * step));
        painter.drawEllipse(ring);
    }
    painter.setPen(QPen(withOpacity(green_, ringOpacity_), 1.5));
    painter.drawEllipse(ring);

    SymbolProvider::shared().paint(painter, l.arrow, "arrow.left"_sym, arrowStyle());
    painter.setFont(nameFont());
    painter.setPen(labelColor());
    painter.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter, kProductName);
}

} // namespace iconhelp
