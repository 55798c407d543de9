/*
 * Wraps one content widget in an evenly padded column and paints a translucent outlined panel
 * behind it.
 */
#include "ui/onboarding/CompletionCard.h"

#include "ui/kit/ShapePath.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace kit;

namespace onboarding {

CompletionCard::CompletionCard(QWidget* content, std::optional<int> minimumHeight, QWidget* parent)
    : QWidget(parent), content_(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->addWidget(content_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (minimumHeight) setMinimumHeight(*minimumHeight);
}

void CompletionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-wide outline is centred on the path, so the path runs half a unit inside the widget:
    // at 100 wide it goes from 0.5 to 99.5 and the stroke covers 0 to 100 uncut.
    const QRectF rect = QRectF(this->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(rect, kCornerRadius);
    painter.fillPath(shape, QColor(255, 255, 255, qRound(255 * 0.06)));
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.1)), 1));
    painter.drawPath(shape);
}

} // namespace onboarding
