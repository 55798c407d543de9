#include "ui/dropdown/battery/DimmedInLightEffect.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace dropdownbattery {

DimmedInLightEffect::DimmedInLightEffect(double whiteLevel, QObject* parent)
    : QGraphicsEffect(parent), whiteLevel_(std::clamp(whiteLevel, 0.0, 1.0))
{
}

void DimmedInLightEffect::draw(QPainter* painter)
{
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    {
        // Black at (1 − level) drawn "source atop" scales each premultiplied colour by the level and leaves alpha
        // alone: exactly a multiply by the grey, also on anti-aliased edges (a plain multiply would fill the
        // transparent pixels).
        QPainter dim(&pixmap);
        dim.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        dim.fillRect(QRect(QPoint(0, 0), pixmap.size()), QColor::fromRgbF(0, 0, 0, float(1.0 - whiteLevel_)));
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace dropdownbattery
