#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the About page's acknowledgements sheet for review by eye into `dir` (created when missing):
// "acknowledgements-light.png" and "acknowledgements-dark.png", at the sheet's own size with its default libraries.
// Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderAcknowledgementsShots(const QString& dir);

} // namespace shots
