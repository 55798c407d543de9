/*
 * Draws a column of sample energy insight cards once in light and once in dark, and prepares the
 * dropdown's energy section for shots taken elsewhere. The cards come from fixed data and
 * callbacks that do nothing. The section helpers share one stored setting: expanding it hands back
 * the old value, which the caller keeps and passes to the restore once its pictures are taken. In
 * between, one helper tells whether enough rows are listed and another scrolls them into view.
 */
#include "tools/shots/EnergyShots.h"
#include "tools/shots/StockControlCheck.h"

#include "energy/EnergySamplerService.h"
#include "platform/UserDefaults.h"
#include "tools/shots/ShotSupport.h"
#include "ui/energy/EnergyInsight.h"
#include "ui/energy/EnergyInsightCard.h"
#include "ui/energy/MenuBarEnergyTopList.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace shots {

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

constexpr int kInsightsWidth = 520;

// Checks the controls before grabbing the window, so a picture that fails the check is not written
// and the caller gets its reason instead of a path.
platform::Result<QString, QString> save(QWidget& window, const QString& dir, const QString& name)
{
    if (auto clean = checkNoStockControls(window, name); !clean)
        return platform::Result<QString, QString>::failure(clean.error());
    return saveShot(window.grab(), QDir(dir).filePath(name));
}

std::vector<EnergyInsight> reviewInsights()
{
    EnergyAppAggregate orbit;
    orbit.bundleId = QStringLiteral("com.example.orbit");
    orbit.displayName = QStringLiteral("Orbit");
    orbit.appPath = QStringLiteral("/Applications/Orbit.app");
    orbit.share = 0.64;
    orbit.batteryMinutesCost = 47;
    // The second entry runs as "com.example.sync.Agent" while the live row below is
    // "com.example.sync", which gives the spike card a related helper to name.
    const std::vector<platform::RunningApplication> running{
        {501, QStringLiteral("com.example.orbit"), QStringLiteral("Orbit"), QStringLiteral("/Applications/Orbit.app")},
        {502, QStringLiteral("com.example.sync.Agent"), QStringLiteral("Sync Agent"), QString()}};
    const EnergyInsightQuitting quitting{running, [](const QString&) {}};
    std::vector<EnergyInsight> insights = EnergyInsight::build(
        {orbit}, {{orbit.bundleId, orbit.displayName, orbit.appPath, 95, 0.96}}, EnergyTimeWindow::last24h,
        [](const QString&) {}, quitting);
    LiveEnergyRow sync{QStringLiteral("com.example.sync"), QStringLiteral("Sync"), std::nullopt, 40, 0.5};
    // Of the four cards, build supplies the first two, so this one lands at index 2, where
    // renderEnergyShots clicks. An insight added ahead of it would move that click to another
    // card.
    insights.push_back(EnergyInsight::liveSpike(
        sync, 3.4, [](const QString&) {}, quitting));
    insights.push_back(EnergyInsight::allQuiet(EnergyTimeWindow::last7d));
    return insights;
}

} // namespace

platform::Result<QStringList, QString> renderEnergyShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QStringList written;

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(8);
        const std::vector<EnergyInsight> insights = reviewInsights();
        for (std::size_t i = 0; i < insights.size(); ++i) {
            auto* card = new EnergyInsightCard(insights[i], i == 0, &window);
            layout->addWidget(card);
            // The third card asks before quitting the helper that runs in place of its app, and names it.
            if (i == 2)
                if (auto* quit = card->findChild<QAbstractButton*>(QStringLiteral("secondaryAction"))) quit->click();
        }
        window.setFixedWidth(kInsightsWidth);
        window.show();
        QApplication::processEvents();
        // Wrapped text makes the height depend on the width, so it is measured only after the
        // width is fixed and the quit question is open; a height taken earlier could cut cards
        // off.
        window.setFixedHeight(layout->totalHeightForWidth(kInsightsWidth));
        QApplication::processEvents();
        const auto saved = save(window, dir, QStringLiteral("energy-insights-%1.png").arg(schemeName(scheme)));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

platform::Value expandEnergyAppsForReview(platform::UserDefaults& defaults)
{
    // Read before the write below, or the value handed back would be the true just stored. The raw
    // key tells an absent setting from a stored false.
    platform::Value before = defaults.object(MenuBarEnergyTopList::kExpanded.key()).value_or(platform::Value());
    MenuBarEnergyTopList::kExpanded.writeTo(defaults, true);
    return before;
}

void restoreEnergyAppsForReview(platform::UserDefaults& defaults, const platform::Value& before)
{
    defaults.set(MenuBarEnergyTopList::kExpanded.key(), before);
}

bool energyAppsListedForReview(const QWidget& panel, int rows)
{
    const auto* list = panel.findChild<MenuBarEnergyTopList*>();
    return list && list->isExpandedSetting() && static_cast<int>(list->rows().size()) >= rows;
}

void showEnergyAppsForReview(QWidget& panel)
{
    auto* list = panel.findChild<MenuBarEnergyTopList*>();
    auto* scroll = panel.findChild<QScrollArea*>();
    if (!list || !scroll || !scroll->widget()) return;
    // Runs pending layout work first, so the scroll distance is worked out from the list's current
    // place. The zero margins replace Qt's default of 50 pixels, which would scroll further than
    // needed.
    QApplication::processEvents();
    scroll->ensureWidgetVisible(list, 0, 0);
    QApplication::processEvents();
}

} // namespace shots
