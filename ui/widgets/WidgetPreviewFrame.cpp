/*
 * Paints one widget preview in layers from back to front: shadow, card, content, outline. Showing
 * it on screen and rendering it to an image both end in paintFrame, so the two differ only in the
 * colour scheme and pixel ratio handed in. The setters just store values and request a repaint;
 * the content function runs again on each paint, with a context built from the stored settings.
 * Decisions that depend on the mode or the system version sit in two free functions that return
 * plain values, which paintFrame then applies.
 */
#include "ui/widgets/WidgetPreviewFrame.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "widgets/views/WidgetGallery.h"

#include <QtGui/QPainter>

using namespace kit;

namespace widgetpages {

using widgetviews::Node;

namespace {

// Radius and downward offset add up to 14, which stays under the 16 of kShadowMargin. Raising
// either one means checking that margin again.
constexpr double kShadowRadius = 10;
constexpr QPointF kShadowOffset{0, 4};

// Saturation 0: every pixel becomes its luminance (Rec. 709 weights), its alpha kept. Premultiplied pixels stay
// valid, since the grey of a premultiplied colour is the premultiplied grey.
void desaturate(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Rows are read as QRgb, so the image must hold 32-bit pixels. The non-const scanLine
        // detaches a shared image first, so other copies keep their colours.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 1, so white stays 255 and the grey never exceeds the largest
            // channel. The cast truncates, hence the added 0.5: pure red gives 54.213 + 0.5,
            // stored as 54.
            const int grey = static_cast<int>(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p) + 0.5);
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
}

// The system's glass has no equivalent here: a translucent window-coloured fill with a soft sheen from the top and
// a hairline highlight, which reads as glass over the window behind it.
void paintGlass(QPainter& painter, const QRectF& rect, const QPainterPath& shape, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    painter.fillPath(shape, withOpacity(systemColor(SystemColor::windowBackground, scheme), dark ? 0.62 : 0.7));
    painter.fillPath(shape, linearGradient(rect, {QColor(255, 255, 255, dark ? 28 : 110), QColor(255, 255, 255, 0)},
                                           UnitPoint::top(), UnitPoint::bottom()));
    // A stroke is centred on its path, so the inset of half its width keeps the whole line inside
    // the shape, where the caller's clip does not cut it.
    strokePath(painter, continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), widgetviews::kWidgetCornerRadius),
               QColor(255, 255, 255, dark ? 40 : 150), 1);
}

} // namespace

WidgetPreviewTreatment previewTreatment(widgetviews::WidgetRenderContext::Mode mode)
{
    switch (mode) {
    case widgetviews::WidgetRenderContext::Mode::fullColor:
        return {1, 1};
    case widgetviews::WidgetRenderContext::Mode::accented:
        return {0, 1};
    case widgetviews::WidgetRenderContext::Mode::vibrant:
        return {0, 0.9};
    }
    // Reached only by a value outside the enum; the defaults then leave the content unchanged.
    return {};
}

WidgetPreviewChrome previewChrome(int operatingSystemMajor, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    // The outline opacity of 0 makes paintFrame skip the outline. Version 26 in dark gives glass
    // with shadow 0.3, version 25 a solid card with shadow 0.35 and outline 0.12.
    if (operatingSystemMajor >= 26) return {true, dark ? 0.3 : 0.1, 0};
    return {false, dark ? 0.35 : 0.12, dark ? 0.12 : 0.08};
}

WidgetPreviewFrame::WidgetPreviewFrame(widgetmodel::WidgetFamily family, Content content, int operatingSystemMajor,
                                       QWidget* parent)
    : QWidget(parent), family_(family), content_(std::move(content)), operatingSystemMajor_(operatingSystemMajor)
{
    setObjectName(QStringLiteral("widgetPreviewFrame.") + rawValue(family));
    setAttribute(Qt::WA_TranslucentBackground);
    const QSizeF size = previewSize(family);
    // The margin counts twice per axis: a 170×170 family gives a 202×202 widget.
    setFixedSize(static_cast<int>(size.width()) + 2 * kShadowMargin,
                 static_cast<int>(size.height()) + 2 * kShadowMargin);
}

QSizeF WidgetPreviewFrame::previewSize(widgetmodel::WidgetFamily family)
{
    return widgetviews::widgetFamilySize(family);
}

void WidgetPreviewFrame::setContent(Content content)
{
    content_ = std::move(content);
    // Functions cannot be compared, so each call repaints, unlike setSettings.
    update();
}

void WidgetPreviewFrame::setSettings(const WidgetPreviewSettings& settings)
{
    // The time is part of the comparison, so a tick with a new time repaints even when the mode is
    // the same.
    if (settings == settings_) return;
    settings_ = settings;
    update();
}

widgetviews::WidgetRenderContext WidgetPreviewFrame::renderContext() const
{
    widgetviews::WidgetRenderContext context;
    context.family = family_;
    context.mode = settings_.mode;
    context.showsBackground = true;
    // The time comes from the settings and not from the clock; until setSettings is called it is a
    // null QDateTime.
    context.now = settings_.now;
    context.isPlaceholder = false;
    return context;
}

QRectF WidgetPreviewFrame::widgetRect() const
{
    return QRectF(QPointF(kShadowMargin, kShadowMargin), previewSize(family_));
}

QImage WidgetPreviewFrame::renderImage(ColorScheme scheme, qreal ratio) const
{
    return renderCanvas(QSizeF(size()), ratio,
                        [&](QPainter& painter, const QRectF&) { paintFrame(painter, widgetRect(), scheme, ratio); });
}

void WidgetPreviewFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter, widgetRect(), colorSchemeOf(this), devicePixelRatioF());
}

void WidgetPreviewFrame::paintFrame(QPainter& painter, const QRectF& widget, ColorScheme scheme, qreal ratio) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const WidgetPreviewChrome chrome = previewChrome(operatingSystemMajor_, scheme);
    const QPainterPath shape = continuousRoundedRect(widget, widgetviews::kWidgetCornerRadius);
    // Drawn before the clip is set, because the shadow lies mostly outside the shape.
    paintShadow(
        painter, shape,
        ShadowStyle{QColor::fromRgbF(0, 0, 0, static_cast<float>(chrome.shadowOpacity)), kShadowRadius, kShadowOffset});

    // This inner save confines the clip to card and content; its restore lifts the clip before the
    // outline is stroked.
    painter.save();
    painter.setClipPath(shape);
    if (chrome.glass) {
        paintGlass(painter, widget, shape, scheme);
    } else {
        // The background is laid out from the origin, so the painter moves to the card's corner
        // and back again. Without the way back the content would be shifted by the margin twice.
        painter.translate(widget.topLeft());
        const Node background = widgetviews::WidgetTheme::background(scheme);
        widgetviews::paint(painter, widgetviews::layout(background, widget.size()));
        painter.translate(-widget.topLeft());
    }
    if (content_) {
        // The content is drawn on a layer first, so the treatment applies to it alone and not to the card.
        const QRectF inner =
            widget.marginsRemoved(QMarginsF(widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin,
                                            widgetviews::kWidgetContentMargin, widgetviews::kWidgetContentMargin));
        // The laid-out tree points into its nodes, so the root is kept while the tree is painted.
        const Node root = content_(renderContext(), scheme);
        const widgetviews::Placed tree = widgetviews::layout(root, inner.size());
        QImage layer = renderCanvas(inner.size(), ratio, [&](QPainter& p, const QRectF&) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            widgetviews::paint(p, tree);
        });
        const WidgetPreviewTreatment treatment = previewTreatment(settings_.mode);
        if (treatment.saturation == 0 && !layer.isNull()) desaturate(layer);
        // Opacity applies to the finished layer as a whole, so overlapping parts of the content do
        // not show through each other.
        painter.setOpacity(treatment.opacity);
        painter.drawImage(inner, layer);
        painter.setOpacity(1);
    }
    painter.restore();

    if (chrome.outlineOpacity > 0)
        painter.strokePath(
            continuousRoundedRect(widget.adjusted(0.25, 0.25, -0.25, -0.25), widgetviews::kWidgetCornerRadius),
            QPen(withOpacity(systemColor(SystemColor::label, scheme), chrome.outlineOpacity), 0.5));
    painter.restore();
}

} // namespace widgetpages
