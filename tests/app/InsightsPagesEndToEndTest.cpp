// The Battery and App Usage pages as the settings window's page factory builds them, over the process's own energy
// store (seeded here), charger check and, for the helper processes, the simulated Mac's process table.

#include "ShellHarness.h"

#include "app/SettingsScene.h"
#include "energy/EnergyStore.h"
#include "platform/sim/SimProcessList.h"
#include "power/ChargerCheckService.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "ui/energy/DailyUsageView.h"
#include "ui/energy/EnergyDashboardDetail.h"
#include "ui/energy/EnergyDashboardView.h"
#include "ui/energy/HelperProcessesSection.h"
#include "ui/insights/BatteryInsightsView.h"
#include "ui/insights/ChargersCard.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/power/ChargerHistoryRow.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace energy;
using namespace power;
using namespace powerui;
using namespace settings;
using namespace kit;
using namespace energyui;
using namespace insights;

namespace {

const QString kOrbit = QStringLiteral("com.example.orbit");

// Joins a simulated machine, its in-process channel and an app run, and opens settings pages on
// top of them. The members are declared in the order they depend on each other and so are
// destroyed in reverse: the page first, then the shell, then the channel that the shell's process
// list uses.
class InsightsPagesEndToEnd : public testing::Test {
protected:
    InsightsPagesEndToEnd()
    {
        // The simulated browser's helpers have been running a while.
        mac.advance(300);
        // Installed before shell.start(), so that the run gets a process list that asks the
        // simulated machine through the channel.
        shell.moreBackends = [this](platform::Platform::Backends& backends) {
            backends.processList = std::make_unique<platform::SimProcessList>(channel);
        };
        run = &shell.start(62);
        run->launch();
    }
    ~InsightsPagesEndToEnd() override
    {
        // The page goes while the services it uses still exist. Objects given to deleteLater() are
        // flushed by hand, since no event loop runs here to do it, and settle() then finishes work
        // the page had started.
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    EnergyStore& store() { return run->shared->energyStore(); }
    // Runs the workers, the store's queue and the main loop until nothing more is delivered.
    void settle()
    {
        // Work can go round: a worker's result is posted to the main loop, whose handler may queue
        // another read. The loop therefore drains the three background queues first and stops only
        // when runPending() found nothing to run. The empty sync blocks just wait for the work
        // queued ahead of them.
        do {
            run->app->battery().readQueue().sync([] {});
            run->platform->backgroundWork().waitUntilIdle();
            store().queue().sync([] {});
        } while (run->scheduler.runPending() > 0);
    }
    template <typename Page> Page& openPage(SettingsPage which)
    {
        // Made without a parent, so the unique_ptr is the sole owner; opening another page deletes
        // the one before and ends references to it.
        page.reset(run->app->settingsScene()->makePage(which, nullptr));
        auto* made = qobject_cast<Page*>(page.get());
        EXPECT_NE(made, nullptr) << "the page is the page's own view";
        page->resize(760, 2400);
        page->show();
        // Runs after show(), so that loads started by building or showing the page are delivered
        // before the test looks at it.
        settle();
        return *made;
    }

    std::unique_ptr<sim::Machine> owned = std::make_unique<sim::Machine>();
    // Bound before the channel takes over the pointer. Moving a unique_ptr leaves the machine
    // itself in place, so this reference stays valid for as long as the channel keeps it.
    sim::Machine& mac = *owned;
    sim::InProcessChannel channel{std::move(owned)};
    ShellHarness shell;
    ShellRun* run = nullptr;
    std::unique_ptr<QWidget> page;
};

TEST_F(InsightsPagesEndToEnd, TheBatteryPageShowsTheStoredDaysAndTheRememberedChargers)
{
    const QDateTime now = run->scheduler.now();
    QStringList days;
    // The store is written on its own queue. sync() blocks until the block is done, so the block
    // may capture locals by reference and the days are complete afterwards.
    store().queue().sync([&] {
        // Goes from two days ago to today, which puts the expected list in the order the page
        // should show.
        for (int ago : {2, 1, 0}) {
            // The day key comes from the store's own calendar and the scheduler's clock, so the
            // rows fall on the days the page will ask for.
            EnergyStore::DailyBatterySnapshot row =
                EnergyStore::DailyBatterySnapshot::empty(store().dayKeys().key(now.addDays(-ago)));
            row.screenOnMinutes = 90;
            row.batteryConsumedPct = 20;
            store().upsertDailyBattery(row);
            days << row.date;
        }
    });
    ChargerHistoryEntry charger;
    charger.id = QStringLiteral("usb-c:96");
    charger.chargerTitle = QStringLiteral("96W USB-C Power Adapter");
    charger.cableTitle = QStringLiteral("USB-C cable");
    charger.chargerWatts = charger.capableWatts = 96;
    charger.firstSeen = now.addDays(-10);
    charger.lastSeen = now.addDays(-1);
    ChargerCheckService& chargerCheck = run->shared->chargerCheckService();
    chargerCheck.setHistory({charger});
    // Follows setHistory(), so that the stored copy holds the new entry as well as the one in
    // memory.
    chargerCheck.persistHistory();
    // The remembered chargers are listed in developer mode.
    developersettings::kDeveloperModeVisible.writeTo(run->defaults(), true);

    auto& battery = openPage<BatteryInsightsView>(SettingsPage::battery);
    auto* daily = battery.sectionSlot(BatteryInsightsView::Section::dailyUsage)->findChild<DailyUsageView*>();
    ASSERT_NE(daily, nullptr) << "the daily usage section sits in its slot";
    QStringList shown;
    for (const EnergyStore::DailyBatterySnapshot& row : daily->rollups())
        shown << row.date;
    EXPECT_EQ(shown, days) << "the stored days, oldest first";
    // isVisibleTo() asks about visibility within the page, so the result does not depend on
    // whether the window itself is on screen.
    EXPECT_TRUE(daily->chartsBox()->isVisibleTo(&battery));

    ChargersCard* card = battery.chargersCard();
    ASSERT_NE(card, nullptr) << "the chargers card is built with its services";
    EXPECT_TRUE(card->isVisibleTo(&battery));
    const std::vector<QWidget*> rows = card->historyRows();
    ASSERT_EQ(rows.size(), 1u);
    // The cast relies on historyRows() returning rows of this type; the matching id shows that the
    // row belongs to the seeded charger.
    EXPECT_EQ(static_cast<ChargerHistoryRow*>(rows[0])->inputs().entry.id, charger.id);
}

TEST_F(InsightsPagesEndToEnd, AnAppsDetailPageShowsItsHelperProcesses)
{
    const QDateTime now = run->scheduler.now();
    store().queue().sync([&] {
        store().upsertApp(kOrbit, QStringLiteral("Orbit"), QStringLiteral("/Applications/Orbit.app"), now);
        // Five samples of 60 seconds, placed 60, 120, 180, 240 and 300 seconds before now, so the
        // app has usage for the last five minutes and can be selected.
        for (int minutes = 1; minutes <= 5; ++minutes)
            store().insertSamples(now.addSecs(-60 * minutes), 60, true, {{kOrbit, {}, 12.0, {}}});
    });
    run->energySampler->setAvailable(true);

    auto& dashboard = openPage<EnergyDashboardView>(SettingsPage::energy);
    dashboard.selectApp(kOrbit);
    // Selecting the app starts further reads off the main thread, so the page is settled again
    // before its detail is examined.
    settle();
    auto* detail = qobject_cast<EnergyDashboardDetail*>(dashboard.detailPage());
    ASSERT_NE(detail, nullptr) << "choosing the app opens its detail page";
    auto* helpers = detail->helpersContainer()->findChild<HelperProcessesSection*>();
    ASSERT_NE(helpers, nullptr) << "the detail page holds the helper processes";
    EXPECT_TRUE(helpers->helpersLoaded()) << "the lookup starts with the page";
    // The simulated browser: its main process, two renderers, a GPU, a plugin and a network helper.
    EXPECT_EQ(helpers->helpers().size(), 6u);
    EXPECT_TRUE(detail->helpersContainer()->isVisibleTo(detail));
    // The six processes must also have been turned into blocks on the page, not merely loaded.
    EXPECT_FALSE(helpers->groupBlocks().empty());
}

} // namespace
