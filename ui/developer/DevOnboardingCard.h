#pragma once

#include "ui/developer/DevSectionCard.h"

namespace developer {

class DeveloperTests;

// The "Onboarding & Help" card: the welcome guide, the onboarding reset and the menu-bar help card.
// Main thread; the tests and the services they reach outlive the card.
class DevOnboardingCard final : public DevSectionCard {
    Q_OBJECT

public:
    explicit DevOnboardingCard(DeveloperTests& tests, QWidget* parent = nullptr);
};

} // namespace developer
