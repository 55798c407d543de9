#pragma once

#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

class QScreen;

namespace overlays {

// The borderless floating panel that hosts one toast view: above ordinary windows at the status level,
// transparent, without a shadow of its own, never key and never activating the application (it is shown
// without taking focus), and receiving the mouse so the view's hover and close button work. Its appearance
// is pinned dark. The view's entrance and exit motion needs room around the toast: either the view carries it
// (the battery toast) or the panel keeps it as a margin around the view (the device toast).
//
// X11 and Wayland have no notion of "every space"; the panel asks the window manager to keep it on top and
// out of the task bar, which is what a status-level panel looks like there.
class ToastPanel final : public QWidget {
    Q_OBJECT

public:
    // The room a view without its own needs around it: 160 points above, 60 on the other edges.
    static constexpr QMargins kViewMargins{60, 160, 60, 60};
    // The panel's size while it holds no view.
    static constexpr QSize kEmptySize{340, 140};
    // How far the panel's top edge lies above the screen's top edge when the toast sits at the top.
    static constexpr int kTopOverhang = 40;

    ToastPanel();

    // Takes `view` as the panel's content (the panel owns it) inside `margins`.
    void setView(QWidget* view, const QMargins& margins);
    QWidget* view() const { return view_; }

    // The view's fitting size plus the margins; kEmptySize without a view.
    QSize fittingSize() const;
    // Resizes to fittingSize() and, when there is a screen, moves to the toast's place on it.
    void place(const QScreen* screen, bool centered);

    // Where a panel of `size` goes on a screen whose full frame is `screenFrame` (top-left origin): centred
    // horizontally, and either centred vertically or with its top kTopOverhang above the screen's top.
    static QPoint originOn(const QRect& screenFrame, const QSize& size, bool centered);

private:
    QWidget* view_ = nullptr;
};

} // namespace overlays
