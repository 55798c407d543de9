#pragma once

#include "ui/developer/DevSectionCard.h"

namespace developer {

class DeveloperTests;

// The "Battery Alerts" card: a tile per preset level that fires its test, then, while the alert list has
// alerts a test can fire, a tile per custom alert, two to a row, rebuilt whenever the alert list changes.
// Main thread; the tests and the services they reach outlive the card.
class DevBatteryAlertsCard final : public DevSectionCard {
    Q_OBJECT

public:
    explicit DevBatteryAlertsCard(DeveloperTests& tests, QWidget* parent = nullptr);
};

} // namespace developer
