/*
 * Sets up a frameless scroll area that switches off both of Qt's own bars and installs an overlay
 * scroller for each requested orientation. An orientation not requested keeps a null pointer,
 * which overlayBar() returns and the destructor can delete harmlessly.
 */
#include "ui/kit/ScrollArea.h"

#include "ui/kit/OverlayScrollBar.h"

namespace kit {

ScrollArea::ScrollArea(Qt::Orientations orientations, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (orientations & Qt::Vertical) vertical_ = installOverlayScrollBar(this, Qt::Vertical);
    if (orientations & Qt::Horizontal) horizontal_ = installOverlayScrollBar(this, Qt::Horizontal);
}

// The scrollers go first, while the area they follow is still whole.
ScrollArea::~ScrollArea()
{
    delete vertical_;
    delete horizontal_;
}

OverlayScrollBar* ScrollArea::overlayBar(Qt::Orientation orientation) const
{
    return orientation == Qt::Vertical ? vertical_ : horizontal_;
}

} // namespace kit
