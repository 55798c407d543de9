/*
 * Renders four battery cards in one column, once per colour scheme, and saves each column as a
 * PNG. The trend cards are fed prepared series and fixed live figures, while the chargers card
 * reads services running over a simulated machine. Time there moves only through the manual
 * scheduler, so the code has to advance and settle it before a grab. Both passes share one machine
 * and one set of series; the windows and cards are built afresh.
 */
#include "tools/shots/BatteryCardsShots.h"

#include "battery/BatteryService.h"
#include "energy/DayKeyFormatter.h"
#include "energy/EnergyMockData.h"
#include "foundation/LogManager.h"
#include "foundation/SMCService.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSystemInfo.h"
#include "power/ChargerCheckService.h"
#include "power/USBPeripheralService.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "tools/shots/StockControlCheck.h"
#include "ui/insights/BatteryInsightsModel.h"
#include "ui/insights/ChargersCard.h"
#include "ui/insights/InsightsHeader.h"
#include "ui/insights/TemperatureCard.h"
#include "ui/insights/WearCards.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <climits>

namespace {

using namespace std::chrono_literals;

constexpr int kMargin = 24;
constexpr int kColumnWidth = 560;

// Gives the log a folder lookup that answers nullopt, so it is offered no application support
// folder to write to.
LogManager::Environment memoryOnlyLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    return environment;
}

// The services the chargers card observes, over one simulated Mac.
struct SimulatedMac {
    // Takes over the machine through the channel, and settles once at the end so that work the
    // services queue while being built is done before a caller uses them.
    SimulatedMac(std::unique_ptr<sim::Machine> machine, const QString& defaultsPath)
        : channel(std::move(machine)), powerSources(channel, scheduler), registry(channel, scheduler),
          systemInfo(channel), smcClient(channel), log(memoryOnlyLog()), smc(registry, smcClient, log),
          defaults(QStringLiteral("io.tarnwick.ambrel.shots"), defaultsPath),
          battery(powerSources, registry, systemInfo, smc, defaults, scheduler, log), work(scheduler),
          chargerCheck({defaults, scheduler, log, registry, systemInfo, work, [] { return false; }}),
          peripherals({registry, scheduler, log, work})
    {
        settle();
    }

    // Runs everything due now without moving the clock. Each round waits for the battery's read
    // queue and the background work, then runs what they handed to the scheduler. Those callbacks
    // may start new reads, so it goes round again until a round finds nothing to run.
    void settle()
    {
        do {
            battery.readQueue().sync([] {});
            work.waitUntilIdle();
        } while (scheduler.runPending() > 0);
    }
    // Moves the clock by `duration`, stopping at each deadline on the way rather than jumping to
    // the end. With timers due at 1 s and 5 s, advance(3s) stops at 1 s, settles, then moves the
    // last 2 s and leaves the 5 s timer waiting. The next deadline is read again after settling,
    // so a timer armed by a callback still gets its turn if it falls within the span.
    void advance(platform::Duration duration)
    {
        const platform::Duration until = scheduler.elapsed() + duration;
        settle();
        for (auto next = scheduler.nextDeadline(); next && *next <= until; next = scheduler.nextDeadline()) {
            scheduler.advance(*next - scheduler.elapsed());
            settle();
        }
        scheduler.advance(until - scheduler.elapsed());
        settle();
    }

    // Declaration order matters here: members are built from top to bottom and destroyed in
    // reverse. The scheduler, channel and log come before the services constructed from them, and
    // so outlive them. Move a member only together with what it depends on.
    platform::ManualScheduler scheduler;
    sim::InProcessChannel channel;
    platform::SimPowerSources powerSources;
    platform::SimRegistry registry;
    platform::SimSystemInfo systemInfo;
    platform::SimSmcUserClient smcClient;
    LogManager log;
    SMCService smc;
    platform::UserDefaults defaults;
    BatteryService battery;
    platform::BackgroundWork work;
    ChargerCheckService chargerCheck;
    USBPeripheralService peripherals;
};

// Builds one charger and cable pair, with an id joining the two titles by a bar. The other figures
// follow from the arguments: 96 W gives a peak delivery of 86.4 W, and the first sighting is 20
// days before the last.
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

QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

platform::Result<QStringList, QString> renderBatteryCardsShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    // Declared before the simulated machine, so the folder holding its defaults file is removed
    // only after the services using it are gone.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Rendered::failure(QStringLiteral("no temporary folder"));

    const QTimeZone zone = QTimeZone::systemTimeZone();
    // A fixed moment, so the trend data does not shift with the day the shots are made. The
    // chargers card goes by the scheduler's clock instead.
    const QDateTime now(QDate(2025, 6, 14), QTime(16, 30), zone);
    const auto rollups = EnergyMockData::dailyBatteryRollups(30, now, zone, DayKeyFormatter(zone));
    const auto tempSamples = EnergyMockData::tempSamples(24, now);

    // The series the page builds from its rollups: the running minimum of the capacity, the cycle counts.
    std::vector<TrendPoint> healthPoints;
    std::vector<double> healthValues;
    // Starts at the largest int, so that the first real capacity is below it.
    int runningMinimum = INT_MAX;
    std::vector<TrendPoint> cyclePoints;
    std::vector<double> cycleValues;
    for (const auto& rollup : rollups) {
        // Points and values are added together, which keeps the two lists the same length and in
        // step. A rollup that yields no point is left out of both, so the capacity and cycle
        // series may differ in length.
        if (auto point = insights::capacityTrendPoint(rollup, runningMinimum, zone, now)) {
            healthPoints.push_back(*point);
            healthValues.push_back(point->value);
        }
        if (auto point = insights::cycleTrendPoint(rollup, zone, now)) {
            cyclePoints.push_back(*point);
            cycleValues.push_back(point->value);
        }
    }

    InsightBatteryFields live;
    live.hasHealthData = true;
    // Agrees with the capacities below: 4350 / 4990 is about 0.872, or 87 percent.
    live.batteryHealth = 87;
    live.temperature = 33.4;
    live.cycleCount = 214;
    live.currentMaxCapacity = 4350;
    live.designCapacity = 4990;

    auto machine = sim::loadScenario(QStringLiteral("laptop-apple-silicon-battery"));
    if (!machine) return Rendered::failure(QStringLiteral("laptop-apple-silicon-battery: ") + machine.error());
    // Shared by both passes, so its clock runs on: the light shot is taken after 3 simulated
    // seconds, the dark one after 6.
    SimulatedMac mac(std::move(machine).value(), scratch.filePath(QStringLiteral("battery-cards.json")));
    // The rows say when each pair was last seen, relative to the clock the card reads.
    const QDateTime seen = mac.scheduler.now();
    mac.chargerCheck.setHistory(
        {historyEntry(QStringLiteral("96 W USB-C charger"), QStringLiteral("USB-C 240 W cable"), 96, seen.addDays(-1)),
         historyEntry(QStringLiteral("30 W USB-C charger"), QStringLiteral("USB-C cable"), 30, seen.addDays(-6))});

    QStringList written;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("settings-battery-cards-%1.png").arg(schemeName(scheme));
        QWidget window;
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        column->setSpacing(18);

        auto* health = new HealthCard(&window);
        health->setLive(live);
        health->setData(healthPoints, healthValues);
        health->setExplainerOpen(true);
        auto* cycles = new CyclesCard(&window);
        cycles->setLive(live);
        cycles->setData(cyclePoints, cycleValues);
        auto* temperature = new TemperatureCard(&window);
        temperature->setLive(live);
        temperature->setData(tempSamples, rollups, now);
        // This card refers to the machine's services. The window that owns it dies at the end of
        // the pass, while the machine lives on past the loop.
        auto* chargers = new ChargersCard({mac.battery, mac.chargerCheck, mac.peripherals, mac.scheduler, {}}, &window);
        chargers->setLive(live);
        chargers->setDeveloperModeVisible(true);
        // The list type is spelled out because the four pointers have different types, from which
        // none could be deduced.
        for (QWidget* card : std::initializer_list<QWidget*>{health, cycles, temperature, chargers}) {
            card->setFixedWidth(kColumnWidth);
            column->addWidget(card, 0, Qt::AlignTop | Qt::AlignLeft);
        }
        column->addStretch(1);

        // As wide as the page's column and as tall as the wrapped texts need at that width.
        const int width = kColumnWidth + 2 * kMargin;
        window.show();
        QApplication::processEvents();
        // The chargers card holds live power while shown: let its samples and the charger check's reads land.
        mac.advance(3s);
        QApplication::processEvents();
        // Sized only after the simulated reads have landed, as they may change the texts and so
        // the height. The width is 560 + 2 * 24 = 608.
        window.resize(width, column->totalHeightForWidth(width));
        QApplication::processEvents();

        if (auto clean = checkNoStockControls(window, name); !clean) return Rendered::failure(clean.error());
        const QString path = QDir(dir).filePath(name);
        // The word-wrapped texts make the window's minimum taller than the cards: shoot down to the last card.
        const QRect shown(0, 0, window.width(), chargers->geometry().bottom() + 1 + kMargin);
        if (!window.grab(shown).save(path, "PNG")) return Rendered::failure(name);
        written << path;
    }
    // Finishes work still queued after the windows have closed, while the services it may use
    // still exist.
    mac.settle();
    return Rendered::success(written);
}
