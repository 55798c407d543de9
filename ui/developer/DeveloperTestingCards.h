/*
 * Builds the developer section's testing cards and hands each back as a plain QWidget pointer, so
 * the calling code needs no card class by name. The functions share one signature, taking the
 * DeveloperTests that runs the tests and the parent widget, which lets a caller keep them in one
 * table and walk it in order.
 */
#pragma once

#include "ui/developer/DevBatteryAlertsCard.h"
#include "ui/developer/DevBatteryLevelCard.h"
#include "ui/developer/DevContentCreationCard.h"
#include "ui/developer/DevDeviceNotificationsCard.h"
#include "ui/developer/DevMockDevicesCard.h"
#include "ui/developer/DevOnboardingCard.h"
#include "ui/developer/DevWidgetsCard.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/dropdown/DropdownEnvironment.h"

// The seven testing cards of the developer section, in the section's order. Each returns its card, tools included.
namespace developer {
inline QWidget* makeBatteryAlertsCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevBatteryAlertsCard(tests, parent);
}
inline QWidget* makeDeviceNotificationsCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevDeviceNotificationsCard(tests, parent);
}
inline QWidget* makeMockDevicesCard(DeveloperTests& tests, QWidget* parent)
{
    // Unlike its neighbours, this card is not given the DeveloperTests object: it works on the
    // Bluetooth service and the pins, both reached through env().
    return new DevMockDevicesCard(tests.env().dropdown.bluetooth, tests.env().pins, parent);
}
inline QWidget* makeBatteryLevelCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevBatteryLevelCard(tests, parent);
}
inline QWidget* makeContentCreationCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevContentCreationCard(tests, parent);
}
inline QWidget* makeWidgetsCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevWidgetsCard(tests, parent);
}
inline QWidget* makeOnboardingCard(DeveloperTests& tests, QWidget* parent)
{
    return new DevOnboardingCard(tests, parent);
}
} // namespace developer
