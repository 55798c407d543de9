#pragma once

class DeveloperTests;
class QWidget;

// The seven testing cards of the developer section, in the section's order. Each returns its card, tools included.
namespace developertestingcards {
QWidget* makeBatteryAlertsCard(DeveloperTests& tests, QWidget* parent);
QWidget* makeDeviceNotificationsCard(DeveloperTests& tests, QWidget* parent);
QWidget* makeMockDevicesCard(DeveloperTests& tests, QWidget* parent);
QWidget* makeBatteryLevelCard(DeveloperTests& tests, QWidget* parent);
QWidget* makeContentCreationCard(DeveloperTests& tests, QWidget* parent);
QWidget* makeWidgetsCard(DeveloperTests& tests, QWidget* parent);
QWidget* makeOnboardingCard(DeveloperTests& tests, QWidget* parent);
} // namespace developertestingcards
