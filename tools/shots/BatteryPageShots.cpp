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
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

// The sampler of a page that is only shot: nothing samples.
class IdleSampler final : public EnergySamplerService {
public:
    void start(BatteryService&) override {}
    void sampleNow() override {}
};

// A working day in minute samples up to `now` (late afternoon): the night on battery, charging from 38 % in the
// morning, an hour held on the adapter while the battery still lost charge, then on battery again; the temperature
// warming while it charges and wandering with the load otherwise. Then a month of rollups that end at the
// battery's present full-charge capacity and cycle count, so the cards agree with the tiles.
void seedHistory(EnergyStore& store, const QDateTime& now, std::int64_t maxCapacity, std::int64_t cycles)
{
    const QDateTime start = now.addSecs(-24 * 3600);
    double pct = 82;
    double celsius = 30.5;
    for (int minute = 0; minute <= 24 * 60; ++minute) {
        const QDateTime ts = start.addSecs(minute * 60LL);
        const int hour = ts.time().hour();
        bool plugged = false;
        bool charging = false;
        if (hour >= 1 && hour < 7) continue; // asleep: nothing recorded
        if (hour >= 8 && hour < 10) {
            plugged = true;
            charging = pct < 100;
            pct = std::min(100.0, pct + 0.55);
        } else if (hour >= 10 && hour < 11) {
            plugged = true;
            pct = std::max(0.0, pct - 0.05);
        } else {
            pct = std::max(5.0, pct - (hour < 8 ? 0.12 : 0.09));
        }
        store.insertLevelSample(ts, static_cast<int>(pct), charging, plugged);
        const double load = 30.2 + 1.4 * std::sin(minute / 47.0) + 0.6 * std::sin(minute / 13.0);
        celsius += ((charging ? 35.2 : load) - celsius) * 0.06;
        if (minute % 5 == 0) store.insertTempSample(ts, std::round(celsius * 10) / 10);
    }
    for (int day = 29; day >= 0; --day) {
        EnergyStore::DailyBatterySnapshot rollup =
            EnergyStore::DailyBatterySnapshot::empty(store.dayKeys().key(now.date().addDays(-day)));
        // About 2 mAh a day, with the odd day reading a little high, as the gauge does.
        rollup.maxCapacityMah = static_cast<int>(maxCapacity + day * 2 + (day % 4 == 1 ? 9 : 0));
        rollup.cycleCountEnd = static_cast<int>(cycles - day / 2);
        rollup.avgTempC = 31.0 + 0.8 * std::sin(day / 3.0);
        rollup.minTempC = *rollup.avgTempC - 2.5;
        rollup.maxTempC = *rollup.avgTempC + 3.5;
        store.upsertDailyBattery(rollup);
    }
}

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

    const QDateTime now(QDate(2026, 3, 19), QTime(17, 30), QTimeZone::systemTimeZone());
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
    IdleSampler sampler;
    const auto settle = [&] {
        do {
            battery.readQueue().sync([] {});
            store.queue().sync([] {});
            work.waitUntilIdle();
        } while (scheduler.runPending() > 0);
    };
    settle();
    store.queue().sync([&] { seedHistory(store, now, battery.currentMaxCapacity(), battery.cycleCount()); });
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
            auto* view = new SettingsWindowView(
                std::move(environment),
                [&](SettingsPage shown, QWidget* parent) -> QWidget* {
                    if (shown != SettingsPage::battery) return nullptr;
                    page = new BatteryInsightsView(
                        {battery, sampler, BatteryHistoryReads::from(reads), scheduler, QTimeZone::systemTimeZone(),
                         BatteryInsightsView::Dependencies::Chargers{chargerCheck, peripherals, defaults, {}}},
                        parent);
                    page->placeInSlot(BatteryInsightsView::Section::dailyUsage,
                                      new DailyUsageView({DailyUsageView::fetchFrom(reads), sampler, scheduler}));
                    return page;
                },
                &window);
            if (!page) return Rendered::failure(QStringLiteral("the Battery page was not created"));
            showSettingsWindowForShot(window, *view);
            settle();
            if (page->reloadsApplied() == 0) return Rendered::failure(QStringLiteral("the Battery page did not load"));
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
            if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
            const QString path = QDir(dir).filePath(name);
            if (!window.grab().save(path, "PNG")) return Rendered::failure(name);
            written << path;
        }
    }
    settle();
    return Rendered::success(written);
}
