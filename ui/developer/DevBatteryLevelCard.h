#pragma once

#include "ui/developer/DevSectionCard.h"

namespace developer {

class DeveloperTests;

// The "Battery Level & State" card: a level slider and a charging switch over the tests' level-test state, and
// the button that fires the notification for them.
// Main thread; the tests and the services they reach outlive the card.
class DevBatteryLevelCard final : public DevSectionCard {
    Q_OBJECT

public:
    explicit DevBatteryLevelCard(DeveloperTests& tests, QWidget* parent = nullptr);
};

} // namespace developer
