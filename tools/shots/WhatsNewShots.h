#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the release notes' windows for review by eye into `dir` (created when missing): the What's New sheet a user
// last on 1.5.6 gets ("whatsnew.png", always dark), the release-notes history with its first card open
// ("history-light.png", "-dark.png") and the translation feedback form for German with a rating, an issue and a
// comment, over a light and a dark desktop ("feedback-light.png", "-dark.png"). Returns the files written, or the
// reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderWhatsNewShots(const QString& dir);

} // namespace shots
