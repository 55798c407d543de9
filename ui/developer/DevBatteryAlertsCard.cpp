/*
 * Fills a card with buttons that hand work to the developer tests. The preset tiles are made once,
 * from a fixed table, and stay for the card's life. The custom alert tiles live in their own
 * nested layout, which one lambda empties and refills: the constructor runs it once, then the
 * alert manager's change signal runs it again. Clicks go straight to the tests object, held by
 * reference, so this code keeps no copy of the alert list beyond the alerts captured by the tiles.
 */
#include "ui/developer/DevBatteryAlertsCard.h"

#include "battery/AlertManager.h"
#include "foundation/Localized.h"
#include "ui/developer/DevCardLayout.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/kit/TileButton.h"
#include "ui/settings/alerts/AlertCardRules.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace alertspage;
using namespace foundation;
using namespace battery;

namespace developer {

using devcardlayout::clearLayout;

namespace {

// The shown titles of the developer tables' entries, looked up by their English text.
QString presetTitle(std::int64_t level)
{
    switch (level) {
    case 3:
        return localized(QStringLiteral("Crit (3%)"), "Developer preset test: the critical level");
    case 15:
        return localized(QStringLiteral("15%"), "Developer preset test: 15 percent");
    case 50:
        return localized(QStringLiteral("50%"), "Developer preset test: 50 percent");
    case 85:
        return localized(QStringLiteral("85%"), "Developer preset test: 85 percent");
    }
    // A level without a title of its own still gets a readable one: 20 gives "20%", the second
    // percent sign being literal text.
    return QStringLiteral("%1%").arg(level);
}

} // namespace

DevBatteryAlertsCard::DevBatteryAlertsCard(DeveloperTests& tests, QWidget* parent)
    : DevSectionCard("bell.badge.fill"_sym, QStringLiteral("Battery Alerts"), SystemColor::orange,
                     QStringLiteral("Test battery notifications with preset levels"), parent)
{
    setObjectName(QStringLiteral("batteryAlertsCard"));

    auto* presets = new QHBoxLayout;
    presets->setSpacing(4);
    for (const DeveloperTests::Preset& preset : DeveloperTests::presets()) {
        using Line = TileButton::Line;
        // The table's tooltip flag doubles as the mark of the critical preset: it adds the tooltip
        // and also passes 1.0 instead of 0.5 to the tile.
        const bool critical = preset.hasTooltip;
        auto* tile = new TileButton({{Line::Kind::symbol, QString::fromLatin1(preset.symbol), 10, FontWeight::bold},
                                     {Line::Kind::text, presetTitle(preset.level), 7}},
                                    preset.color, 0.2, critical ? 1.0 : 0.5, 1, this);
        tile->setObjectName(QStringLiteral("preset%1").arg(preset.level));
        if (critical)
            tile->setToolTip(localized(
                QStringLiteral("Tests critical notification (3%) with Screen Glow and Centered Toast effects"),
                "Tooltip of the developer section's critical preset"));
        // Copied out so that the click handler holds the number itself and not a reference into
        // the loop.
        const std::int64_t level = preset.level;
        QObject::connect(tile, &QAbstractButton::clicked, this, [&tests, level] { tests.firePresetTest(level); });
        presets->addWidget(tile);
    }
    contentLayout()->addLayout(presets);

    // The custom alerts follow the alert list.
    auto* custom = new QVBoxLayout;
    custom->setSpacing(6);
    contentLayout()->addLayout(custom);
    AlertManager& alerts = tests.env().alerts;
    // The connection below keeps this lambda after the constructor returns, so the local layout
    // pointer is captured by value; the two references name objects that live outside the card.
    const auto rebuild = [&tests, &alerts, custom, this] {
        // Clearing comes before the early return, so when the last testable alert goes, the old
        // heading and tiles go with it and the section stays empty.
        clearLayout(custom);
        const std::vector<BatteryAlert>& all = alerts.batteryAlerts();
        if (!DeveloperTests::showsCustomAlertHeading(all)) return;
        auto* heading = new DevLabel(localized(QStringLiteral("Test Your Custom Alerts"),
                                               "Heading of the developer section's custom alert tests"),
                                     systemFont(10), SystemColor::blue, this);
        heading->setObjectName(QStringLiteral("customAlertsHeading"));
        custom->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(3);
        int index = 0;
        for (const BatteryAlert& alert : DeveloperTests::customAlertTestAlerts(all)) {
            using Line = TileButton::Line;
            const QString percent =
                formatLocalized(localized(QStringLiteral("%lld%"), "Developer custom alert test: its percentage"),
                                {static_cast<long long>(alert.percentage)});
            const QString kind = alert.type == AlertType::lowBattery
                                     ? localized(QStringLiteral("Low"), "Developer custom alert test: low battery")
                                     : localized(QStringLiteral("Charged"), "Developer custom alert test: charged");
            auto* tile = new TileButton(
                {{Line::Kind::dot, QString(), 8}, {Line::Kind::text, percent, 7}, {Line::Kind::text, kind, 6}},
                alertSystemColor(alert.color), 0.15, 0.3, 0.5, this);
            tile->setObjectName(QStringLiteral("customAlertTest"));
            // The alert is captured by value because the list may change or be replaced while the
            // tile exists; a click tests the alert as it was at the last rebuild.
            QObject::connect(tile, &QAbstractButton::clicked, this, [&tests, alert] { tests.testCustomAlert(alert); });
            // Fills row by row, two columns wide: index 0 and 1 go to row 0, index 2 starts row 1
            // at column 0.
            grid->addWidget(tile, index / 2, index % 2);
            ++index;
        }
        // Equal stretch shares the spare width evenly between the two columns.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        custom->addLayout(grid);
    };
    rebuild();
    // With the card as context, the connection ends when the card is destroyed, so a later change
    // can't reach a dead layout.
    QObject::connect(&alerts, &AlertManager::batteryAlertsChanged, this, rebuild);
}

} // namespace developer
