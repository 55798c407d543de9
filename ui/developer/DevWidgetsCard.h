#pragma once

#include "platform/UserDefaults.h"
#include "ui/developer/DevSectionCard.h"

namespace developer {

class DeveloperTests;

// The "Widgets" card: the playground, the sample feed and its scenario, the refresh of placed widgets and the
// background style; it follows the sample feed's defaults key, whoever writes it, and wears a "SAMPLE DATA" badge
// while the feed is on.
// Main thread; the tests and the services they reach outlive the card.
class DevWidgetsCard final : public DevSectionCard {
    Q_OBJECT

public:
    explicit DevWidgetsCard(DeveloperTests& tests, QWidget* parent = nullptr);

private:
    // Keeps the observation of the sample feed's key while the card lives.
    platform::ObserverToken observer_;
};

} // namespace developer
