#pragma once

#include "ui/kit/ColorScheme.h"
#include "widgets/views/WidgetDrawing.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace widgetviews {

// A thin widget that paints a widget view tree, for the application's previews: the tree is built afresh at every
// paint for the appearance the widget is drawn in (so it follows a change to dark mode), laid out in the widget's
// size and painted at the screen's pixel ratio.
class WidgetTreeView final : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<Node(kit::ColorScheme scheme)>;

    explicit WidgetTreeView(QWidget* parent = nullptr);

    // The content and how the host renders its accent groups; repaints.
    void setContent(Builder builder, PaintOptions options = {});
    // The size the preview asks for, in points (a widget family's size, say).
    void setPreferredSize(QSize size);
    QSize sizeHint() const override { return preferred_; }

    // The link of the innermost hit region under `point`, empty when none.
    QString linkAt(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder builder_;
    PaintOptions options_;
    QSize preferred_{170, 170};
};

} // namespace widgetviews
