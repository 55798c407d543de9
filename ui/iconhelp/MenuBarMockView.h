#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace menubar {
class MenuBarIconPreviewView;
}

namespace iconhelp {

// The help card's small picture of a menu bar: a neighbour's Wi-Fi item, then the application's battery icon
// ringed by a pulsing green circle, then an arrow and the product name pointing at it. The first showing
// starts the pulse, which runs until the picture goes; it rests while the picture is hidden, so nothing ticks
// for a picture nobody sees.
class MenuBarMockView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal ringOpacity READ ringOpacity WRITE setRingOpacity)
public:
    static constexpr int kHeight = 36;
    static constexpr double kRingSide = 29;
    static constexpr double kRestingOpacity = 0.30;
    static constexpr double kPulsedOpacity = 0.65;

    explicit MenuBarMockView(QColor green, QWidget* parent = nullptr);

    // The ring's stroke opacity, 0.30 at rest; the pulse swings it to 0.65 and back.
    qreal ringOpacity() const { return ringOpacity_; }
    void setRingOpacity(qreal opacity);
    bool isPulsing() const { return pulsing_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the ring and the icon stand, and where the label starts.
    struct Layout {
        QRectF wifi;
        QRectF ring;
        QRectF arrow;
        QRectF name;
    };
    Layout layout() const;

    QColor green_;
    menubar::MenuBarIconPreviewView* icon_ = nullptr;
    qreal ringOpacity_ = kRestingOpacity;
    bool pulsing_ = false;
};

} // namespace iconhelp
