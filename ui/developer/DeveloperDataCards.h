#pragma once

#include "ui/developer/DevSectionCard.h"

#include <functional>

class QWidget;

// The six data cards of the developer section, in the section's order. Each makes its card with the section's
// symbol, title and tint and builds that card's tools into it (the charging card into its own green frame, the
// others into DevSectionCard::contentLayout()).
namespace developer {

class DeveloperTests;

// The question a destructive tool asks first, inside its card under the button: the message, Cancel and the red
// confirming button; hidden until asked. Nothing blocks while it waits.
class DevConfirmation final : public DevCardFrame {
    Q_OBJECT

public:
    DevConfirmation(const QString& message, const QString& confirmTitle, std::function<void()> confirmed,
                    QWidget* parent);
    void ask();
    // As the confirming button does: hides the question and runs the tool.
    void confirm();

private:
    std::function<void()> confirmed_;
};

DevCardFrame* makeChargingCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeEnergyAndWrappedCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeAnalyticsCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeSystemToolsCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeUpdatesCard(DeveloperTests& tests, QWidget* parent);
DevSectionCard* makeDangerZoneCard(DeveloperTests& tests, QWidget* parent);

} // namespace developer
