#pragma once

#include <QtCore/QObject>

class QWidget;

namespace kit {

// Follows the pointer over a widget: hovered from enter to leave (and not while the widget is hidden or
// disabled). Owned by the widget it watches.
class HoverTracker : public QObject {
    Q_OBJECT
public:
    explicit HoverTracker(QWidget* target);

    bool isHovered() const { return hovered_; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* target_;
    bool hovered_ = false;
};

} // namespace kit
