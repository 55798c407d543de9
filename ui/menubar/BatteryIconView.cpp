/*
 * Draws the battery icon from its settings alone: each paint derives layout and palette afresh and
 * hands both to a painter, and the render overloads run that same paint on an off-screen canvas.
 */
#include "ui/menubar/BatteryIconView.h"

#include "ui/kit/Canvas.h"
#include "ui/menubar/BatteryIconPainter.h"

#include <algorithm>
#include <cmath>

using namespace kit;

namespace menubar {

void BatteryIconView::paint(QPainter& painter, const QRectF& frame) const
{
    const BatteryIconLayout l = layout();
    const BatteryIconGeometry g = l.geometry();
    const double margin = 1 + scale;
    const QMarginsF margins = renderForTemplate ? l.templatePadding() : QMarginsF(margin, margin, margin, margin);
    const QPointF iconOrigin(frame.center().x() - g.iconWidth / 2, frame.center().y() - g.iconHeight / 2);
    BatteryIconPainter(g, palette().colors(), renderForTemplate).paint(painter, iconOrigin, margins);
}

QImage BatteryIconView::render(QSizeF rasterSize, qreal devicePixelRatio) const
{
    return renderCanvas(rasterSize, devicePixelRatio,
                        [this](QPainter& painter, const QRectF& frame) { paint(painter, frame); });
}

QImage BatteryIconView::render(qreal devicePixelRatio) const
{
    return render(naturalRasterSize(), devicePixelRatio);
}

QSizeF BatteryIconView::naturalRasterSize() const
{
    const BatteryIconLayout l = layout();
    // Rounding up before adding 2 leaves at least a point per side: a 25.3 point width gives 26 +
    // 2 = 28, and a negative one counts as 0.
    return {std::max(0.0, std::ceil(l.iconWidth())) + 2, std::max(0.0, std::ceil(l.iconHeight())) + 2};
}

} // namespace menubar
