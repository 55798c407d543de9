#pragma once

#include "ui/developer/DevSectionCard.h"

namespace developer {

class DeveloperTests;

// The "Content Creation Mode" card: the fake battery display and its editor, the desktop-Mac simulation, the
// What's New preview and the content tools; it follows the battery model and the charge limit, and wears an
// "ACTIVE" badge while a fake state is on.
// Main thread; the tests and the services they reach outlive the card.
class DevContentCreationCard final : public DevSectionCard {
    Q_OBJECT

public:
    explicit DevContentCreationCard(DeveloperTests& tests, QWidget* parent = nullptr);
};

} // namespace developer
