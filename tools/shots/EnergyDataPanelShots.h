#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the energy data panel for review by eye into `dir` (created when missing): the panel over a temporary store
// with a week of samples, in developer mode (Show in Finder showing), after an export (its message under the
// actions) and with the wipe confirmation open ("energy-data-panel-light.png", "-dark.png"). Returns the files
// written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderEnergyDataPanelShots(const QString& dir);

} // namespace shots
