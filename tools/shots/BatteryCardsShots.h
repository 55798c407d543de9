#pragma once

#include "platform/Result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Writes the Battery page's health, cycles, temperature and chargers cards for review by eye into `dir` (created
// when missing), stacked in a column as the page stacks them, the health explainer open and the charger history
// shown as in developer mode: "settings-battery-cards-light.png" and "-dark.png". The trend cards show a month of
// the energy engine's synthetic history; the chargers card runs over the real battery, charger-check and USB
// services on an in-process simulated Mac, driven by the manual scheduler. Returns the files written, or the reason
// one could not be. Needs a QApplication.
platform::Result<QStringList, QString> renderBatteryCardsShots(const QString& dir);
