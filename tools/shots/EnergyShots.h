#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Writes the energy views for review by eye into `dir` (created when missing), over synthetic energy rows: the
// dropdown's energy list expanded with three apps under the header placeholder ("panel-energy-light.png",
// "-dark.png"), and four insight cards, the first primary with its two buttons, one asking to quit a related app
// ("energy-insights-light.png", "-dark.png"). Returns the files written, or the reason one could not be. Needs a
// QApplication.
platform::Result<QStringList, QString> renderEnergyShots(const QString& dir);
