#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>

namespace bench {

// Counts the paint events of the widgets it filters: a window's first frame has been drawn once one arrived and event
// processing returned.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace bench
