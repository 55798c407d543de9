#include "ui/kit/CapsuleBadge.h"

#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>

CapsuleBadge::CapsuleBadge(const QString& text, SystemColor fill, QWidget* parent) : QLabel(text, parent), fill_(fill)
{
    setFont(systemFont(8, FontWeight::bold));
    setContentsMargins(6, 2, 6, 2);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
}

void CapsuleBadge::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 4), systemColor(fill_, colorSchemeOf(this)));
    }
    QLabel::paintEvent(event);
}
