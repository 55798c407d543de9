#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace shots {

// The review shows the kit's controls only: a Qt combo box, push button or slider (or a subclass of one) left in a
// shot's widget tree is a view that escaped the kit, and so is a Qt scroll bar that can show: one of its own, or a
// scroll area's bar whose policy is not Qt::ScrollBarAlwaysOff (the kit's overlay scrollers hide the area's bars
// for good). Names the first one found in `root`'s tree (root included), as "objectName (ClassName) is a stock
// QPushButton" ("(unnamed)" for a widget without a name) or "the vertical bar of areaName (ClassName) is a stock
// QScrollBar"; nullopt when the tree is clean.
std::optional<QString> stockControlIn(const QWidget& root);

// The same, as a shot's result: failure with the shot's `name` and the reason.
platform::Result<void, QString> checkNoStockControls(const QWidget& root, const QString& name);

} // namespace shots
