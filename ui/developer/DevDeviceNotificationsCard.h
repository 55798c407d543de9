#pragma once

#include "ui/developer/DevSectionCard.h"

namespace developer {

class DeveloperTests;

// The "Device Notifications" card: a row per detected device (the first six) with its low and full toast tests,
// the arbitrary device test (device, type, colour, level, position, glow) and the GATT diagnostic; the rows follow
// the device service.
// Main thread; the tests and the services they reach outlive the card.
class DevDeviceNotificationsCard final : public DevSectionCard {
    Q_OBJECT

public:
    explicit DevDeviceNotificationsCard(DeveloperTests& tests, QWidget* parent = nullptr);
};

} // namespace developer
