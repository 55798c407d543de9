/*
 * Draws a chevron symbol turned by a rotation property, which setExpanded() either animates along
 * the caller's curve or sets at once. Each changed value passes through setRotation(), which
 * schedules the repaint.
 */
#include "ui/kit/SectionDisclosureChevron.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtGui/QPainter>

#include <cmath>

namespace kit {

namespace {

const SymbolName& chevronSymbol()
{
    static const SymbolName name = "chevron.down"_sym;
    return name;
}

} // namespace

SectionDisclosureChevron::SectionDisclosureChevron(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through to the widget this one lies on, so a click on the chevron reaches
    // its parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SectionDisclosureChevron::setExpanded(bool expanded, std::optional<AnimationCurve> curve)
{
    expanded_ = expanded;
    // Negative degrees turn counterclockwise, so opening and closing retrace the same half circle.
    const qreal target = expanded ? -180.0 : 0.0;
    if (curve) {
        animateProperty(this, "rotation", target, *curve);
    } else {
        // Ends a curve still running, so it does not turn the chevron back.
        animateProperty(this, "rotation", target, AnimationCurve::linear(0));
        setRotation(target);
    }
}

void SectionDisclosureChevron::setRotation(qreal degrees)
{
    if (rotation_ == degrees) return;
    rotation_ = degrees;
    update();
}

QSize SectionDisclosureChevron::sizeHint() const
{
    const QSizeF natural = SymbolProvider::shared().naturalSize(chevronSymbol(), {kPointSize, FontWeight::medium});
    // Square, so the half turn stays inside the widget.
    const int side = static_cast<int>(std::ceil(std::max(natural.width(), natural.height())));
    return {side, side};
}

void SectionDisclosureChevron::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor color = scheme == ColorScheme::light ? withOpacity(systemColor(SystemColor::label, scheme), 0.5)
                                                      : systemColor(SystemColor::secondaryLabel, scheme);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the turn pivot there: in a 10 by 10 widget at
    // -180, the point (5, 0) lands on (5, 10).
    painter.translate(centre);
    painter.rotate(rotation_);
    painter.translate(-centre);
    SymbolProvider::shared().paint(painter, rect(), chevronSymbol(), {kPointSize, FontWeight::medium, color});
}

} // namespace kit
