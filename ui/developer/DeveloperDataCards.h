#pragma once

class DevCardFrame;
class DevSectionCard;
class DeveloperTests;
class QWidget;

// The six data cards of the developer section, in the section's order. Each makes its card with the section's
// symbol, title and tint and builds that card's tools into it (the charging card into its own green frame, the
// others into DevSectionCard::contentLayout()).
namespace developerdatacards {
DevCardFrame* makeChargingCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeEnergyAndWrappedCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeAnalyticsCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeSystemToolsCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeUpdatesCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeDangerZoneCard(DeveloperTests& tests, QWidget* parent);
} // namespace developerdatacards
