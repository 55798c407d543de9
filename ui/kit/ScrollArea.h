#pragma once

#include <QtWidgets/QScrollArea>

namespace kit {

class OverlayScrollBar;

// The kit's scroll area: a frameless QScrollArea whose content takes its whole width and height, scrolled with the
// Mac's overlay scrollers (OverlayScrollBar) in place of Qt's scroll bars. `orientations` says which ways show a
// scroller; the other way never shows a bar. The viewport paints no background of its own, so
// the content sits on whatever is behind the area.
class ScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollArea(Qt::Orientations orientations = Qt::Vertical, QWidget* parent = nullptr);
    ~ScrollArea() override;

    // The overlay scroller of `orientation`, or null when the area does not scroll that way.
    OverlayScrollBar* overlayBar(Qt::Orientation orientation) const;

private:
    OverlayScrollBar* vertical_ = nullptr;
    OverlayScrollBar* horizontal_ = nullptr;
};

} // namespace kit
