#include "tools/shots/BatteryPageShots.h"

#include "battery/BatteryService.h"
#include "energy/EnergyReads.h"
#include "energy/EnergySamplerService.h"
#include "energy/EnergyStore.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/ManualScheduler.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBackends.h"
#include "power/ChargerCheckService.h"
#include "power/USBPeripheralService.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "tests/fakes/FakeEnergySamplerService.h"
#include "tools/shots/SettingsShots.h"
#include "tools/shots/ShotSupport.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/energy/DailyUsageView.h"
#include "ui/insights/BatteryInsightsView.h"
#include "ui/insights/WearCards.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace shots {

using namespace energy;
using namespace foundation;
using namespace battery;
using namespace power;
using namespace settings;
using namespace kit;
using namespace energyui;
using namespace insights;

namespace {

ChargerHistoryEntry historyEntry(const QString& charger, const QString& cable, double watts, const QDateTime& lastSeen)
{
    ChargerHistoryEntry entry;
    entry.id = charger + u'|' + cable;
    entry.connector = ChargerCheckSnapshot::Connector::usbC;
    entry.chargerTitle = charger;
    entry.cableTitle = cable;
    entry.chargerWatts = watts;
    entry.capableWatts = watts;
    entry.peakDeliveredWatts = watts * 0.9;
    entry.firstSeen = lastSeen.addDays(-20);
    entry.lastSeen = lastSeen;
    return entry;
}

} // namespace

platform::Result<QStringList, QString> renderBatteryPageShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));
    auto machine = sim::loadScenario(QStringLiteral("laptop-apple-silicon-battery"));
    if (!machine) return Rendered::failure(machine.error());

    const QDateTime now = shotClock();
    platform::ManualScheduler scheduler(now.toUTC());
    auto channel = std::make_shared<sim::InProcessChannel>(std::move(machine).value());
    platform::Platform::Backends backends = platform::simBackends(channel, scheduler);
    LogManager log(memoryOnlyLog());
    SMCService smc(*backends.registry, *backends.smcUserClient, log);
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel.shots"), scratch.filePath("defaults.json"));
    platform::NotificationCenter notifications;
    BatteryService battery(*backends.powerSources, *backends.registry, *backends.systemInfo, smc, defaults, scheduler,
                           log);
    platform::BackgroundWork work(scheduler);
    ChargerCheckService chargerCheck(
        {defaults, scheduler, log, *backends.registry, *backends.systemInfo, work, [] { return false; }});
    USBPeripheralService peripherals({*backends.registry, scheduler, log, work});
    const auto clock = [&scheduler] { return scheduler.now(); };
    EnergyStore store(platform::Paths::underRoot(scratch.filePath("home")), log, clock);
    EnergyReads reads(store, defaults, scheduler, clock);
    // A sampler that last sampled a little while ago, as one that kept the seeded history has.
    FakeEnergySamplerService sampler;
    sampler.setAvailable(true);
    sampler.setLastSampleAt(now.addSecs(-38));
    // The level chart draws its picture on the global pool and hands it back through the scheduler.
    const auto settle = [&] {
        do {
            battery.readQueue().sync([] {});
            store.queue().sync([] {});
            work.waitUntilIdle();
            QThreadPool::globalInstance()->waitForDone();
        } while (scheduler.runPending() > 0);
    };
    settle();
    store.queue().sync([&] {
        seedShotHistory(store, now, ShotBatteryFacts{battery.currentMaxCapacity(), battery.cycleCount()});
    });
    // The remembered chargers the cards' shot lists, as developer mode shows them; last seen relative to the clock.
    chargerCheck.setHistory(
        {historyEntry(QStringLiteral("96 W USB-C charger"), QStringLiteral("USB-C 240 W cable"), 96, now.addDays(-1)),
         historyEntry(QStringLiteral("30 W USB-C charger"), QStringLiteral("USB-C cable"), 30, now.addDays(-6))});

    // The whole page as a user first finds it; then the page scrolled to its cards, the health explainer open and
    // the charger history shown, the window as tall as the cards.
    enum class Shot { page, cards };
    QStringList written;
    for (const Shot shot : {Shot::page, Shot::cards}) {
        developersettings::kDeveloperModeVisible.writeTo(defaults, shot == Shot::cards);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString name = (shot == Shot::page ? QStringLiteral("settings-battery-%1.png")
                                                     : QStringLiteral("settings-battery-cards-%1.png"))
                                     .arg(schemeName(scheme));
            QWidget window;
            setWindowColorScheme(&window, scheme);
            window.setAutoFillBackground(true);
            SettingsWindowView::Environment environment{notifications, defaults};
            environment.initialPage = SettingsPage::battery;
            BatteryInsightsView* page = nullptr;
            DailyUsageView* usage = nullptr;
            auto* view = new SettingsWindowView(
                std::move(environment),
                [&](SettingsPage shown, QWidget* parent) -> QWidget* {
                    if (shown != SettingsPage::battery) return nullptr;
                    page = new BatteryInsightsView(
                        {battery, sampler, BatteryHistoryReads::from(reads), scheduler, QTimeZone::systemTimeZone(),
                         BatteryInsightsView::Dependencies::Chargers{chargerCheck, peripherals, defaults, {}}},
                        parent);
                    usage = new DailyUsageView({DailyUsageView::fetchFrom(reads), sampler, scheduler});
                    page->placeInSlot(BatteryInsightsView::Section::dailyUsage, usage);
                    return page;
                },
                &window);
            if (!page) return Rendered::failure(QStringLiteral("the Battery page was not created"));
            showSettingsWindowForShot(window, *view);
            settle();
            // Shot once the history has arrived and every card below the level card has been built with it.
            if (page->reloadsApplied() == 0 || page->sectionsPending() != 0 || usage->reloadsApplied() == 0)
                return Rendered::failure(name + QStringLiteral(": the Battery page did not finish loading"));
            if (shot == Shot::cards) page->setExplainerShown(BatteryInsightsView::Section::health, true);
            QApplication::processEvents();
            growSettingsWindowToPage(window, *view);
            if (shot == Shot::cards) {
                // From the health card down, scrolled so that it stands at the top; the window grows by what the
                // scroll bar's width made the page gain in height.
                auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("settingsPageScroll"));
                if (!scroll) return Rendered::failure(QStringLiteral("the settings window has no page scroll"));
                const int top = page->healthCard()->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12;
                view->resize(view->width(), view->height() - top);
                for (int pass = 0; pass < 3; ++pass) {
                    window.resize(view->size());
                    QApplication::processEvents();
                    scroll->verticalScrollBar()->setValue(top);
                    const int missing = scroll->verticalScrollBar()->maximum() - top;
                    if (missing <= 0) break;
                    view->resize(view->width(), view->height() + missing);
                }
            }
            // The chargers card in view holds live power: let a few of its one-second samples and the charger
            // check's reads land.
            for (int second = 0; second < 3; ++second) {
                scheduler.advance(std::chrono::seconds(1));
                settle();
            }
            QApplication::processEvents();
            // The window's last resizes asked the level chart for a picture at its final size.
            settle();
            if (page->sectionsPending() != 0)
                return Rendered::failure(name + QStringLiteral(": the Battery page's level chart was not drawn"));
            if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
            const auto saved = saveShot(window.grab(), QDir(dir).filePath(name));
            if (!saved) return Rendered::failure(saved.error());
            written << saved.value();
        }
    }
    settle();
    return Rendered::success(written);
}

} // namespace shots
