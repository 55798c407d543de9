/*
 * Builds a frameless window that takes no focus around one content widget, and sizes and positions
 * it from that widget. setView swaps the widget and its margins, fittingSize reads the layout that
 * results, and place resizes before it moves, so a caller sets the view before placing the panel.
 */
#include "ui/overlays/ToastPanel.h"

#include "ui/kit/ColorScheme.h"

#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace overlays {

ToastPanel::ToastPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("ToastPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Closing hides; the presenter decides when the panel goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowColorScheme(this, ColorScheme::dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->setSpacing(0);
}

void ToastPanel::setView(QWidget* view, const QMargins& margins)
{
    layout()->setContentsMargins(margins);
    if (view_) {
        layout()->removeWidget(view_);
        // The old view goes for good here, so `view` must not be the one already held.
        delete view_;
    }
    view_ = view;
    if (view_) layout()->addWidget(view_);
}

QSize ToastPanel::fittingSize() const
{
    if (!view_) return kEmptySize;
    // The layout's answer honours a view of fixed size as well as one that states a size hint.
    return layout()->sizeHint().expandedTo(layout()->minimumSize());
}

void ToastPanel::place(const QScreen* screen, bool centered)
{
    const QSize size = fittingSize();
    resize(size);
    if (screen) move(originOn(screen->geometry(), size, centered));
}

QPoint ToastPanel::originOn(const QRect& screenFrame, const QSize& size, bool centered)
{
    const int x = screenFrame.x() + (screenFrame.width() - size.width()) / 2;
    // On a 1440 × 900 screen at (0, 0), a 460 × 310 panel gets x = 490, and y = 295 when centred
    // or -40 at the top.
    const int y =
        centered ? screenFrame.y() + (screenFrame.height() - size.height()) / 2 : screenFrame.y() - kTopOverhang;
    return {x, y};
}

} // namespace overlays
