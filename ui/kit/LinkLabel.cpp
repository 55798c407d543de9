/*
 * Adds a click action to the self-colouring label it derives from.
 */
#include "ui/kit/LinkLabel.h"

#include <QtGui/QMouseEvent>

namespace kit {

LinkLabel::LinkLabel(const QString& text, const QFont& font, DynamicColor color, std::function<void()> action,
                     QWidget* parent)
    : DynamicColorLabel(text, font, color, parent), action_(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignHCenter);
    setWordWrap(true);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the label cancels the click. An empty action is skipped, as calling an
    // empty std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
}

} // namespace kit
