#pragma once

#include <QtWidgets/QGraphicsEffect>

class QImage;

namespace kit {

// A veil over a whole widget: its picture blurred, desaturated and faded, as one effect, so a sample of a page can sit
// behind a notice without reading as live. The blur grows the drawn area by twice its radius on each side.
class VeilEffect final : public QGraphicsEffect {
public:
    // blurRadius in points (scaled to device pixels when drawn); saturation 1 keeps the colours, 0 makes grey;
    // opacity multiplies the painter's.
    VeilEffect(double blurRadius, double saturation, double opacity, QObject* parent = nullptr);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    void desaturate(QImage& image) const;

    double blurRadius_;
    double saturation_;
    double opacity_;
};

} // namespace kit
