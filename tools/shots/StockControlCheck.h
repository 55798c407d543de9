#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

#include <optional>

class QWidget;

// The review shows the kit's controls only: a Qt combo box or push button (or a subclass of either) left in a
// shot's widget tree is a view that escaped the kit. Names the first one found in `root`'s tree (root included),
// as "objectName (ClassName) is a stock QPushButton", or "(unnamed)" for a widget without a name; nullopt when
// the tree is clean.
std::optional<QString> stockControlIn(const QWidget& root);

// The same, as a shot's result: failure with the shot's `name` and the reason.
platform::Result<void, QString> checkNoStockControls(const QWidget& root, const QString& name);
