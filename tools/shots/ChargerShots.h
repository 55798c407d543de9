#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace shots {

// Writes the charger views for review by eye into `dir` (created when missing): a chain whose 3 A cable limits a
// charger, with the cable's popover open and drawn in the same image ("chain-popover-light.png", "-dark.png"), and
// the remembered chargers as rows of a card, one named, one weak and one plugged in now ("charger-history-light.png",
// "-dark.png"). Returns the files written, or the reason one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderChargerShots(const QString& dir);

} // namespace shots
