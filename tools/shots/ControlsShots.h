#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the kit's controls for review by eye into `dir` (created when missing), "controls-light.png" and
// "controls-dark.png": every push button style at both control sizes, with and without a symbol, and every pop-up
// button style at both sizes, each normal, pressed, disabled and focused by the keyboard; below them a pop-up with
// its menu open (a heading, a separator, two-line items, the hovered item highlighted). Drawn at 2×. Returns the
// files written, or the reason one could not be (a stock Qt control among them, say). Needs a QApplication.
platform::Result<QStringList, QString> renderControlsShots(const QString& dir);

} // namespace shots
