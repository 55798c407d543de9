/*
 * Shows a node tree in a QWidget by keeping a builder rather than a tree: painting and link lookup
 * each call it afresh for the current colour scheme and lay the result out at the current size, so
 * no stored layout can go stale.
 */
#include "widgets/views/WidgetTreeView.h"

#include <QtGui/QPainter>

using namespace kit;

namespace widgetviews {

WidgetTreeView::WidgetTreeView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetTreeView::setContent(Builder builder, PaintOptions options)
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
    // Built and laid out just as in paintEvent(), so the link matches what is drawn; a builder
    // whose result changes between calls would break that.
    const Node root = builder_(colorSchemeOf(this));
    return widgetviews::linkAt(widgetviews::layout(root, size()), point);
}

void WidgetTreeView::paintEvent(QPaintEvent*)
{
    if (!builder_) return;
    const Node root = builder_(colorSchemeOf(this));
    const Placed tree = widgetviews::layout(root, size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    widgetviews::paint(painter, tree, options_);
}

} // namespace widgetviews
