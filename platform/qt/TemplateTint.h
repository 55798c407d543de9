#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace platform {

// A template image keeps only its alpha and takes the given colour, as the Mac
// draws template images in the menu bar.
inline QImage tintedTemplateImage(const QImage& image, const QColor& colour)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    painter.end();
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace platform
