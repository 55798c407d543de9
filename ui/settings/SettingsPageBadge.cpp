/*
 * Paints a settings page's badge, a gradient square with a white mark, around the centre of the
 * caller's rectangle. The mark is the page's symbol from the symbol provider, except for Devices,
 * which is built from paths here. Both functions save and restore the painter, so their pen, brush
 * and render hint do not reach the caller's later drawing.
 */
#include "ui/settings/SettingsPageBadge.h"

#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace kit;

namespace settings {

namespace {

// The application's "devices" template image: a phone beside an earbud, one colour so it takes the tint. Drawn in a
// 15 × 15 box.
void paintDevicesMark(QPainter& painter, const QRectF& box, const QColor& color)
{
    // Heights are scaled by the width's unit too, so the mark keeps its proportions: in a box 30
    // wide, u is 2 and the phone is 14.4 by 26.
    const double u = box.width() / 15.0;
    auto at = [&](double x, double y) { return QPointF(box.left() + x * u, box.top() + y * u); };
    QPainterPath phone = continuousRoundedRect(QRectF(at(7.2, 1.0), QSizeF(7.2 * u, 13.0 * u)), 2.0 * u);
    QPainterPath screen = continuousRoundedRect(QRectF(at(8.5, 2.6), QSizeF(4.6 * u, 9.0 * u)), 0.8 * u);
    QPainterPath bud;
    bud.addEllipse(QRectF(at(0.6, 3.2), QSizeF(5.2 * u, 5.2 * u)));
    QPainterPath stem = continuousRoundedRect(QRectF(at(2.0, 6.2), QSizeF(2.4 * u, 7.0 * u)), 1.2 * u);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Cutting the screen out leaves a hole that shows the badge behind it, which is how a mark of
    // one colour gets a visible screen.
    painter.drawPath(phone.subtracted(screen));
    painter.drawPath(bud.united(stem));
    painter.restore();
}

} // namespace

void paintSettingsPageBadge(QPainter& painter, const QRectF& rect, SettingsPage page)
{
    // The side is fixed and rect gives only the centre, so a rect smaller than the badge is
    // painted over its edges.
    QRectF badge(0, 0, kSettingsPageBadgeSide, kSettingsPageBadgeSide);
    badge.moveCenter(rect.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(standardGradient(pageColor(page), badge.topLeft(), badge.bottomLeft()));
    painter.drawPath(continuousRoundedRect(badge, 8));
    if (page == SettingsPage::devices) {
        QRectF box(0, 0, 15, 15);
        box.moveCenter(badge.center());
        paintDevicesMark(painter, box, Qt::white);
    } else {
        SymbolProvider::shared().paint(painter, badge, pageSymbol(page),
                                       SymbolStyle{14, FontWeight::semibold, QColor(Qt::white)});
    }
    painter.restore();
}

} // namespace settings
