/*
 * Replays a widget's drawing from a pixmap, redrawing only when none is kept or its size in device
 * pixels or its scale no longer matches the widget.
 */
#include "ui/kit/KeptPicture.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace kit {

void KeptPicture::paint(QWidget& widget, const std::function<void(QPainter&)>& draw)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QSize pixels = (QSizeF(widget.size()) * ratio).toSize();
    if (picture_.isNull() || picture_.size() != pixels || !qFuzzyCompare(picture_.devicePixelRatio(), ratio)) {
        picture_ = QPixmap(pixels);
        picture_.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, and `draw` may leave parts uncovered.
        picture_.fill(Qt::transparent);
        QPainter onPicture(&picture_);
        draw(onPicture);
    }
    QPainter painter(&widget);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace kit
