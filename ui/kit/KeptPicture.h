#pragma once

#include <QtGui/QPixmap>

#include <functional>

class QWidget;
class QPainter;

namespace kit {

// A widget's costly drawing kept as a picture at the widget's size and scale: a page that relays out or scrolls
// repaints its widgets far more often than their data, size or colours change. The owner drops the picture with
// invalidate() on each such change (resizes and new scales are noticed here).
class KeptPicture {
public:
    void invalidate() { picture_ = QPixmap(); }
    // Paints the kept picture into `widget`, drawing it anew through `draw` first when none fits.
    void paint(QWidget& widget, const std::function<void(QPainter&)>& draw);
    bool isKept() const { return !picture_.isNull(); }

private:
    QPixmap picture_;
};

} // namespace kit
