#pragma once

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

class QPainter;

namespace overlays {

// The look of a toast's close control: a circle `diameter` points across filled with gray at 5 % (nearly
// invisible, it gives the control its round hit area) and over it the "xmark" symbol in the 12-point medium
// system font, white at `symbolOpacity`. It has no state and no action; the button around it supplies the action.
struct ToastCloseButtonLabel {
    qreal diameter = 42;
    qreal symbolOpacity = 0.46;

    QColor circleColor() const;
    QColor symbolColor() const;
    // Draws the label centred on `centre`, in the painter's current coordinates.
    void paint(QPainter& painter, QPointF centre) const;

    friend bool operator==(const ToastCloseButtonLabel&, const ToastCloseButtonLabel&) = default;
};

// The alert and device toasts ask for (42, 0.46), the preview for (45, 0.5).
ToastCloseButtonLabel toastCloseButtonLabel(qreal diameter, qreal symbolOpacity);

// A plain button (no chrome) around the label. Overlay views that scale or fade as a whole draw it at their scale
// and opacity: the widget's own size is the label's diameter × contentScale, and only the circle takes clicks.
class ToastCloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToastCloseButton(ToastCloseButtonLabel label, QWidget* parent = nullptr);

    const ToastCloseButtonLabel& label() const { return label_; }

    // The scale the label is drawn at (its owner's scale times the control's own); the widget is resized to fit.
    qreal contentScale() const { return contentScale_; }
    void setContentScale(qreal scale);
    qreal contentOpacity() const { return contentOpacity_; }
    void setContentOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    ToastCloseButtonLabel label_;
    qreal contentScale_ = 1;
    qreal contentOpacity_ = 1;
};

} // namespace overlays
