#pragma once

#include <QtWidgets/QWidget>

namespace kit {

// The close, minimise and zoom controls of a titled window whose title bar is hidden and transparent, drawn as the
// system does: 12-point circles 8 points apart in the 28-point title bar at the window's top-left corner. Only close
// is enabled (such windows are neither miniaturisable nor resizable); its cross shows while the pointer is over the
// group, and a click on it closes the window, as the title bar's close button does. A press beside the controls
// passes to the window (which may move by its background). Place it as a direct child of the window and raise it.
class WindowControls final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDiameter = 12;
    static constexpr qreal kFirstCentre = 14;
    static constexpr qreal kPitch = 20;
    static constexpr int kTitleBarHeight = 28;

    explicit WindowControls(QWidget* window);

    // The close button's circle, in the controls' coordinates.
    static QRectF closeRect() { return rectAt(0); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QRectF rectAt(int index);
    void setHovered(bool hovered);

    bool hovered_ = false;
    bool pressedClose_ = false;
};

} // namespace kit
