#include "ui/developer/DeveloperDataCards.h"

#include "ui/developer/DevSectionCard.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/dropdown/DropdownEnvironment.h"

#include <QtWidgets/QVBoxLayout>

namespace developerdatacards {

DevCardFrame* makeChargingCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevCardFrame(SystemColor::green, parent);
    card->setObjectName(QStringLiteral("chargingDataCard"));
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(8);
    // The Intel-layout emulation and the charging debug panel go here.
    return card;
}

DevSectionCard* makeEnergyAndWrappedCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card =
        new DevSectionCard("bolt.fill"_sym, QStringLiteral("Energy & Wrapped"), SystemColor::indigo, {}, parent);
    card->setObjectName(QStringLiteral("energyDataCard"));
    DropdownEnvironment& env = tests.env().dropdown;
    if (env.actions.openEnergyDataPanel) {
        // Until the About page presents it as its sheet, the panel opens in a window of its own.
        card->contentLayout()->addWidget(new DevActionButton(
            "bolt.fill"_sym, QStringLiteral("Open Energy Data Panel"), SystemColor::indigo, false,
            [&env] {
                if (env.actions.closeKeyWindow) env.actions.closeKeyWindow();
                env.actions.openEnergyDataPanel();
            },
            card));
        card->contentLayout()->itemAt(0)->widget()->setObjectName(QStringLiteral("openEnergyDataPanel"));
    }
    return card;
}

DevSectionCard* makeAnalyticsCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevSectionCard("chart.bar.xaxis"_sym, QStringLiteral("Analytics"), SystemColor::cyan, {}, parent);
    card->setObjectName(QStringLiteral("analyticsDataCard"));
    return card;
}

DevSectionCard* makeSystemToolsCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevSectionCard("wrench.and.screwdriver.fill"_sym, QStringLiteral("System Tools"),
                                    SystemColor::gray, {}, parent);
    card->setObjectName(QStringLiteral("systemToolsDataCard"));
    return card;
}

DevSectionCard* makeUpdatesCard(DeveloperTests&, QWidget* parent)
{
    // Named after the update framework the application ships with.
    auto* card = new DevSectionCard("arrow.triangle.2.circlepath"_sym, QStringLiteral("Ambrel Updater Updates"),
                                    SystemColor::blue, {}, parent);
    card->setObjectName(QStringLiteral("updatesDataCard"));
    return card;
}

DevSectionCard* makeDangerZoneCard(DeveloperTests&, QWidget* parent)
{
    auto* card = new DevSectionCard("exclamationmark.octagon.fill"_sym, QStringLiteral("Danger Zone"), SystemColor::red,
                                    {}, parent);
    card->setObjectName(QStringLiteral("dangerZoneDataCard"));
    return card;
}

} // namespace developerdatacards
