#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace kit {

// The system's translucent materials: the window-level materials of the visual-effect view and the
// thickness scale of view backgrounds (ultra thin … ultra thick).
enum class VisualEffectMaterial {
    titlebar,
    selection,
    menu,
    popover,
    sidebar,
    headerView,
    sheet,
    windowBackground,
    hudWindow,
    fullScreenUI,
    toolTip,
    contentBackground,
    underWindowBackground,
    underPageBackground,
    ultraThin,
    thin,
    regular,
    thick,
    ultraThick,
    bar,
};

// Whether a material blends with what lies behind the window or with the window's own content beneath it.
enum class VisualEffectBlendingMode { behindWindow, withinWindow };

// Paints `material` into `shape` for `scheme`: a tinted translucent fill over a blurred copy of `backdrop`
// when one is given (what lies beneath, already in the shape's coordinates), else over whatever was
// painted before. No compositor blurs the desktop for us, so behind-window blending uses a denser tint
// than within-window blending to stay legible over anything.
void paintMaterial(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                   VisualEffectBlendingMode blending, ColorScheme scheme, const QImage& backdrop = QImage());

// The translucent material behind content, as a widget: children are drawn over it. Always active,
// whether or not its window is the key window. The colour scheme is that of its window (colorSchemeOf).
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectView(VisualEffectMaterial material,
                              VisualEffectBlendingMode blending = VisualEffectBlendingMode::withinWindow,
                              QWidget* parent = nullptr);

    VisualEffectMaterial material() const { return material_; }
    VisualEffectBlendingMode blendingMode() const { return blending_; }
    void setMaterial(VisualEffectMaterial material);
    void setBlendingMode(VisualEffectBlendingMode blending);

    // What lies beneath the view, for the material's blur (a wallpaper behind a preview, say); drawn to
    // cover the view. A null image turns the blur off.
    void setBackdrop(const QImage& backdrop);
    // Corner radius of the material's shape (continuous corners); 0 for a plain rectangle.
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    VisualEffectMaterial material_;
    VisualEffectBlendingMode blending_;
    QImage backdrop_;
    qreal cornerRadius_ = 0;
};

} // namespace kit
