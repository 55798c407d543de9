#pragma once

#include "widgets/views/WidgetLayout.h"
#include "widgets/views/WidgetNode.h"
#include "widgets/views/WidgetPaint.h"
#include "widgets/views/WidgetTreeDump.h"

namespace widgetviews {

// The widgets' drawing toolkit: a small retained tree of layout and drawing nodes, laid out the way the
// Mac's declarative views lay out (a parent proposes a size, the child answers with its own, the parent places
// it), then painted onto an image. The widget views are builders of such trees; the same tree also gives a
// JSON dump of every placed node (type, rect, text, symbol, colour, opacity, accent flag), which the tests read
// instead of pixels.
//
// Unlike the rest of the UI (one QWidget per view), the widgets are stills painted by another process and
// handed over as images with their accent groups, so their views are values, not widgets.
//
// All sizes are in points. Trees are plain values: build, lay out and paint on any one thread at a time.
//
// The toolkit in four parts: the nodes and their builders (WidgetNode), their layout (WidgetLayout), painting
// (WidgetPaint) and the dump and hit regions of a laid-out tree (WidgetTreeDump).

} // namespace widgetviews
