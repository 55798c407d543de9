#include "widgets/views/WidgetTreeView.h"

#include <QtGui/QPainter>

WidgetTreeView::WidgetTreeView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetTreeView::setContent(Builder builder, widgetdraw::PaintOptions options)
{
    builder_ = std::move(builder);
    options_ = options;
    update();
}

void WidgetTreeView::setPreferredSize(QSize size)
{
    preferred_ = size;
    updateGeometry();
}

QString WidgetTreeView::linkAt(QPointF point) const
{
    if (!builder_) return {};
    const widgetdraw::Node root = builder_(colorSchemeOf(this));
    return widgetdraw::linkAt(widgetdraw::layout(root, size()), point);
}

void WidgetTreeView::paintEvent(QPaintEvent*)
{
    if (!builder_) return;
    const widgetdraw::Node root = builder_(colorSchemeOf(this));
    const widgetdraw::Placed tree = widgetdraw::layout(root, size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    widgetdraw::paint(painter, tree, options_);
}
