/*
 * Drives the battery service on a fake Mac with a clock moved by hand, and checks what it reads,
 * publishes and logs. Reads run on the service's read queue and post their results to the
 * scheduler, so a test changes the Mac, requests a read or moves the clock, and then settles both
 * sides before it looks at the service. The constructor takes the first reading, so whatever that
 * reading should see is set up before start(). The closing test runs two services side by side,
 * one over a registry that ignores which keys were asked for, and compares everything a live
 * sample publishes.
 */
#include "battery/BatteryService.h"

#include "FakeMac.h"
#include "battery/BatteryHealthReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <ostream>
#include <thread>

using namespace battery;

namespace {

using platform::Value;
using Dictionary = Value::Dictionary;
using std::chrono::seconds;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

// What the first reading logs of a Mac on AC at 80 % with addSmartBattery()'s battery.
const char* const kFirstReadingLinesOnACAt80[] = {
    "✅ IOKit power source notifications registered (instant plug/unplug detection)",
    "✅ SMCService opened (live 1 Hz battery telemetry)",
    "Charge flow changed: charging (pluggedIn=true pct=80)",
    "Battery level changed: 80%",
    "Charging state changed: ON",
    "🔋 Battery gauge [AppleSmartBattery]: design=5000 max=4600 remaining=3000 cycles=120 → health=92%",
    "BatteryService initialized with adaptive polling (5s <15%, 30s ≥15%) + instant charging notifications"};

// Gives each test a fresh fake Mac and no service, so the test decides what the first reading
// finds.
class BatteryServiceTest : public testing::Test {
protected:
    // Builds the service with its first reading already applied. The new service is constructed
    // before the assignment destroys an old one, so a test that wants a second service resets the
    // first beforehand. The reference is valid until the service is reset or replaced.
    BatteryService& start()
    {
        service = std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                   *mac.defaults, mac.scheduler, *mac.logger);
        return *service;
    }

    // A smart battery as an Apple-silicon Mac shows it; extra keys replace the defaults.
    platform::RegistryEntryId addSmartBattery(const Dictionary& extra = {})
    {
        // The expected values in the tests follow from these numbers: 4600 of 5000 is 92 % health,
        // 12000 is published as 12.0 V, -1000 as -1.0 A with the minus sign for discharging, and
        // 3050 as 30.5 °C.
        Dictionary properties{{"DesignCapacity", 5000},
                              {"NominalChargeCapacity", 4600},
                              {"AppleRawCurrentCapacity", 3000},
                              {"CycleCount", 120},
                              {"Voltage", 12000},
                              {"InstantAmperage", -1000},
                              {"Temperature", 3050}};
        for (const auto& [key, value] : extra)
            properties[key] = value;
        // The returned id lets a test change a single property later, while the service is
        // running.
        return mac.registry.add(QStringLiteral("AppleSmartBattery"), properties);
    }

    // Waits for the reads queued so far and runs what they posted back, until neither
    // has work left.
    void settle()
    {
        // Without a service there is no read queue to wait for; anything already posted is left
        // for the test to run itself.
        if (!service) return;
        // A result run by runPending() may queue the next read, for example one that was held back
        // while another was in flight, so both sides are drained until a round runs nothing.
        do
            service->readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    }
    // Moves the clock one timer deadline at a time, so every read lands at the virtual
    // time its timer fired, as it would with a Mac that answers at once.
    void advance(seconds duration)
    {
        const platform::Duration until = mac.scheduler.elapsed() + duration;
        // Finishes reads requested before the call at the current time, so their results are not
        // stamped with a later one.
        settle();
        // The deadline is fetched anew on each round because a read may retime the poll: a level
        // falling from 15 to 14 % turns the next stop from 30 s into 5 s. A timer due exactly at
        // the end still fires, as the comparison includes it.
        for (auto next = mac.scheduler.nextDeadline(); next && *next <= until; next = mac.scheduler.nextDeadline()) {
            mac.scheduler.advance(*next - mac.scheduler.elapsed());
            settle();
        }
        // Covers the rest of the span, in which no timer is due. From 0 with only a 30 s timer,
        // advance(29 s) skips the loop and this line alone moves the clock to 29 s.
        mac.scheduler.advance(until - mac.scheduler.elapsed());
    }

    // Declared before the service, which holds references into it, so the service is destroyed
    // first.
    FakeMac mac;
    std::unique_ptr<BatteryService> service;
};

// start() is not followed by settle(): the values must be there when the constructor returns.
TEST_F(BatteryServiceTest, ConstructionOnACReadsAtOnceAndLogsTheFirstChanges)
{
    mac.setPowerSource(PowerSourceDescription::onAC(80));
    addSmartBattery();
    BatteryService& battery = start();

    EXPECT_EQ(battery.percent(), 80);
    // The level held before the first reading is the placeholder 100, and the first change to 80
    // moves it into previousPercent().
    EXPECT_EQ(battery.previousPercent(), 100);
    EXPECT_TRUE(battery.isCharging());
    EXPECT_TRUE(battery.isActuallyCharging());
    EXPECT_EQ(battery.timeRemaining(), QStringLiteral("24m"));
    EXPECT_EQ(battery.batteryHealth(), 92);
    EXPECT_THAT(mac.logLines(), ElementsAreArray(kFirstReadingLinesOnACAt80));
    EXPECT_EQ(mac.scheduler.pendingTimers(), 2u) << "the polling timer and the plug-in drain probe";
}

TEST_F(BatteryServiceTest, AFirstReadingCompletedLaterPublishesNothingBeforeAndTheSameStateAfter)
{
    mac.setPowerSource(PowerSourceDescription::onAC(80));
    addSmartBattery();
    service = std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults,
                                               mac.scheduler, *mac.logger, BatteryService::FirstReading::whenCompleted);
    BatteryService& battery = *service;
    EXPECT_EQ(battery.percent(), 100) << "the placeholder, until the reading is applied";
    EXPECT_THAT(mac.logLines(),
                ElementsAre("✅ IOKit power source notifications registered (instant plug/unplug detection)"));

    // The second call must change nothing. The exact list of log lines below would show a reading
    // applied twice.
    battery.completeFirstReading();
    battery.completeFirstReading();
    EXPECT_TRUE(mac.smc->isOpen()) << "opened on the reader's queue";
    EXPECT_EQ(battery.percent(), 80);
    EXPECT_TRUE(battery.isCharging());
    EXPECT_EQ(battery.batteryHealth(), 92);
    EXPECT_THAT(mac.logLines(), ElementsAreArray(kFirstReadingLinesOnACAt80));
}

// Covers the two ways a deferred first reading can end without completeFirstReading(): a later
// read comes back, or the service is destroyed. In the first case both readings are applied,
// oldest first; in the second the SMC still has to end up closed.
TEST_F(BatteryServiceTest, AFirstReadingNeverCompletedIsAppliedBeforeALaterReadOrEndsWithTheService)
{
    mac.setPowerSource(PowerSourceDescription::onBattery(40));
    const auto make = [this] {
        service =
            std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults,
                                             mac.scheduler, *mac.logger, BatteryService::FirstReading::whenCompleted);
    };
    make();
    // The first reading has been taken, not applied, when the Mac moves on.
    service->readQueue().sync([] {});
    mac.setPowerSource(PowerSourceDescription::onBattery(39));
    service->refresh();
    settle();
    EXPECT_EQ(service->percent(), 39) << "the later read, applied over the first";
    const auto lines = mac.logLines();
    const auto at = [&lines](const char* line) {
        return std::find(lines.begin(), lines.end(), QString::fromUtf8(line));
    };
    // find() returns end() for a line that is missing, and end() is not less than any position, so
    // a first reading that was skipped fails here as well.
    EXPECT_LT(at("Battery level changed: 40%"), at("Battery level changed: 39%"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         QStringLiteral("BatteryService initialized with adaptive polling (5s <15%, 30s ≥15%) + "
                                        "instant charging notifications")),
              1);

    // The old service goes before the new one is made, so that two never share the one SMC
    // connection. The new one is then destroyed with its first reading still unapplied.
    service.reset();
    make();
    service.reset();
    EXPECT_FALSE(mac.smc->isOpen()) << "a reading that opened the SMC has ended before the SMC is closed";
}

TEST_F(BatteryServiceTest, AnSmcThatWillNotOpenIsLoggedAndTheReadsGoOn)
{
    // Has to come before start(), because the constructor's first reading is what opens the SMC.
    mac.smcClient.setOpenRefused(true);
    BatteryService& battery = start();
    EXPECT_THAT(mac.logLines(), Contains("⚠️ SMCService failed to open — falling back to IOKit cadence"));
    EXPECT_EQ(battery.percent(), 80);
}

// Checks both sides of the boundary: exactly 15 % still polls every 30 s and 14 % polls every 5 s.
// The timer is replaced only when the interval changes, not on every read.
TEST_F(BatteryServiceTest, PollingIsRetimedWhenTheLevelCrosses15Percent)
{
    mac.setPowerSource(PowerSourceDescription::onBattery(15));
    BatteryService& battery = start();
    EXPECT_EQ(battery.pollingInterval(), seconds(30));
    // Called only to discard the start-up lines; the next call returns what was logged after this
    // one.
    mac.newLogLines();

    mac.setPowerSource(PowerSourceDescription::onBattery(14));
    // The poll is due at 30 s, so at 29 s the old level must still show. The remaining second
    // brings the read that publishes 14 % and shortens the interval.
    advance(seconds(29));
    EXPECT_EQ(battery.percent(), 15);
    advance(seconds(1));
    EXPECT_EQ(battery.pollingInterval(), seconds(5));
    EXPECT_THAT(mac.newLogLines(),
                ElementsAre("Battery level changed: 14%", "⚡ Polling interval adjusted to 5.0s (battery at 14%)"));

    // Ten seconds at the 5 s interval are two polls. If an unchanged read restarted or retimed the
    // timer, the count or the log would differ.
    const int reads = mac.powerSources.snapshotCalls();
    advance(seconds(10));
    EXPECT_EQ(mac.powerSources.snapshotCalls(), reads + 2);
    EXPECT_THAT(mac.newLogLines(), IsEmpty()) << "a second read at 14 % keeps the timer";

    mac.setPowerSource(PowerSourceDescription::onBattery(15));
    // One short interval is enough to see the level return to 15 %; from that read on the 30 s
    // interval counts, so the next poll comes neither at 5 s nor at 29 s.
    advance(seconds(5));
    EXPECT_EQ(battery.pollingInterval(), seconds(30));
    EXPECT_THAT(mac.newLogLines(),
                ElementsAre("Battery level changed: 15%", "⚡ Polling interval adjusted to 30.0s (battery at 15%)"));
    const int slowReads = mac.powerSources.snapshotCalls();
    advance(seconds(29));
    EXPECT_EQ(mac.powerSources.snapshotCalls(), slowReads);
    advance(seconds(1));
    EXPECT_EQ(mac.powerSources.snapshotCalls(), slowReads + 1);
}

TEST_F(BatteryServiceTest, DesktopModeIsLoggedOnceAndLeftSilently)
{
    BatteryService& battery = start();
    mac.newLogLines();

    // Three ways of having no internal battery, one per poll: a UPS alone, an empty list, and a
    // battery with a maximum capacity of 0, from which no percentage can be formed.
    const platform::Value::Dictionary ups{{"Type", "UPS"}, {"Current Capacity", 40}, {"Max Capacity", 100}};
    PowerSourceDescription noCapacity = PowerSourceDescription::onBattery(50);
    noCapacity.maxCapacity = 0;
    const std::vector<std::vector<std::optional<Dictionary>>> withoutBattery = {{ups}, {}, {noCapacity.toDictionary()}};
    for (const auto& descriptions : withoutBattery) {
        mac.powerSources.setDescriptions(descriptions);
        // One polling interval, so each description is read exactly once. Three such reads in a
        // row still leave a single desktop-mode line.
        advance(seconds(30));
    }

    EXPECT_FALSE(battery.detectedHasBattery());
    EXPECT_EQ(battery.percent(), 80) << "the rest of the model keeps its values";
    EXPECT_THAT(mac.newLogLines(), ElementsAre("🖥️ No internal battery detected — running in desktop-Mac mode"));

    // The return of a battery logs its new level and no line about leaving desktop mode.
    mac.setPowerSource(PowerSourceDescription::onBattery(60));
    advance(seconds(30));
    EXPECT_TRUE(battery.detectedHasBattery());
    EXPECT_THAT(mac.newLogLines(), ElementsAre("Battery level changed: 60%"));
}

TEST_F(BatteryServiceTest, PublishesOnlyRealChangesAndPreviousPercentFirst)
{
    BatteryService& battery = start();
    std::vector<QString> events;
    // The handler reads previousPercent() while the signal is being delivered, so the recorded
    // text shows whether the old level was stored before percentChanged went out.
    QObject::connect(&battery, &BatteryService::percentChanged, [&](std::int64_t value) {
        events.push_back(QStringLiteral("percent %1 after previous %2").arg(value).arg(battery.previousPercent()));
    });
    QObject::connect(&battery, &BatteryService::timeRemainingChanged,
                     [&](const std::optional<QString>& text) { events.push_back(text.value_or(QString())); });
    QObject::connect(&battery, &BatteryService::changed, [&] { events.push_back(QStringLiteral("changed")); });

    // Two reads that find what is already published must emit no signal, not even the general one.
    battery.refresh();
    battery.refresh();
    settle();
    EXPECT_THAT(events, IsEmpty());

    mac.setPowerSource(PowerSourceDescription::onBattery(50));
    battery.refresh();
    EXPECT_THAT(events, IsEmpty()) << "published when the read is back, never from inside refresh()";
    settle();
    // The single-value signals come first and one changed closes the batch, so a listener to
    // changed sees all values of the read together.
    EXPECT_THAT(events, ElementsAre("percent 50 after previous 80", "2h 30m", "changed"));
}

TEST_F(BatteryServiceTest, MissingStateKeysKeepOrFollowThePluggedInState)
{
    // Plugged in without charging. isCharging() follows the plugged-in state and
    // isActuallyCharging() the charging flag, so the two differ from the start.
    mac.setPowerSource(PowerSourceDescription::onAC(60, false));
    BatteryService& battery = start();
    ASSERT_TRUE(battery.isCharging());
    ASSERT_FALSE(battery.isActuallyCharging());

    // Starts from a battery description so that no other key hints at AC, then drops the two state
    // keys. The first getter must keep its old value, and the second must turn true although it
    // was false before.
    PowerSourceDescription noState = PowerSourceDescription::onBattery(60);
    noState.powerSourceState.reset();
    noState.isCharging.reset();
    mac.setPowerSource(noState);
    battery.refresh();
    settle();
    EXPECT_TRUE(battery.isCharging()) << "no \"Power Source State\" keeps the last plugged-in state";
    EXPECT_TRUE(battery.isActuallyCharging()) << "no \"Is Charging\" follows the plugged-in state";
}

// With the optimized-charging flag a hold counts at once, hence heldFor=0s in the log. Without it,
// plugged in and not charging is only a candidate until it has lasted 90 s.
TEST_F(BatteryServiceTest, ChargeHoldIsConfirmedByTheFlagOrAfter90Seconds)
{
    PowerSourceDescription held = PowerSourceDescription::onAC(80, false);
    held.optimizedChargingEngaged = true;
    mac.setPowerSource(held);
    BatteryService& battery = start();
    EXPECT_TRUE(battery.isSystemHoldingCharge());
    EXPECT_FALSE(battery.isPluggedInNotCharging());
    EXPECT_THAT(mac.newLogLines(),
                Contains("macOS charge hold detected (pluggedIn=true isCharging=false pct=80 obc=true heldFor=0s)"));

    mac.setPowerSource(PowerSourceDescription::onAC(80, true));
    advance(seconds(30));
    EXPECT_FALSE(battery.isSystemHoldingCharge());
    EXPECT_THAT(mac.newLogLines(),
                Contains("macOS charge hold cleared (pluggedIn=true isCharging=true pct=80 obc=false heldFor=0s)"));

    // The change is made at 30 s but first seen by the poll at 60 s. After the poll at 90 s it has
    // lasted 30 s, and the poll at 150 s finds the full 90 s and confirms it.
    mac.setPowerSource(PowerSourceDescription::onAC(80, false));
    advance(seconds(60));
    EXPECT_FALSE(battery.isSystemHoldingCharge()) << "the candidacy began 30 s ago";
    // While the hold is unconfirmed the state is reported as plugged in but not charging; a
    // confirmed hold, as at the start of this test, takes its place.
    EXPECT_TRUE(battery.isPluggedInNotCharging());
    advance(seconds(60));
    EXPECT_TRUE(battery.isSystemHoldingCharge());
    EXPECT_THAT(mac.newLogLines(),
                Contains("macOS charge hold detected (pluggedIn=true isCharging=false pct=80 obc=false heldFor=90s)"));
}

// Confirming and releasing a drain each take 10 s of steady samples, counted from the first sample
// that points that way and not from the change itself. Unplugging ends the drain without waiting.
TEST_F(BatteryServiceTest, DrainOnACIsConfirmedAfterItsWindowAndReleasedByItsOwn)
{
    mac.setPowerSource(PowerSourceDescription::onAC(80, true));
    const auto entry = addSmartBattery({{"InstantAmperage", -500}, {"AdapterDetails", Dictionary{{"Watts", 30}}}});
    BatteryService& battery = start();
    // The first owner takes a sample at once, so the suspected drain dates from 0 s and is
    // confirmed by the sample at 10 s.
    battery.startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
    mac.newLogLines();

    advance(seconds(9));
    EXPECT_FALSE(battery.isDrainingOnAC());
    EXPECT_EQ(battery.amperage(), 0.0) << "held at 0 while the drain is only suspected";
    advance(seconds(1));
    EXPECT_TRUE(battery.isDrainingOnAC());
    EXPECT_THAT(mac.newLogLines(), ElementsAre("Draining on AC: confirmed (current=-500 mA, pct=80, adapter=30 W)"));
    EXPECT_TRUE(battery.isPluggedInNotCharging()) << "draining although the system reports charging";
    // 3000 mAh remaining at a drain of 500 mA last 6 hours.
    EXPECT_EQ(battery.drainOnACTimeText(), QStringLiteral("6h 0m"));
    // The current held at 0 during the suspicion shows its real value, -500 mA or -0.5 A, by the
    // sample after the confirmation.
    advance(seconds(1));
    EXPECT_EQ(battery.amperage(), -0.5);

    // Changed at 11 s and first sampled at 12 s. At 21 s the weaker current has lasted 9 s and the
    // drain still stands; the sample at 22 s completes the 10 s.
    mac.registry.setProperty(entry, QStringLiteral("InstantAmperage"), -40);
    advance(seconds(10));
    EXPECT_TRUE(battery.isDrainingOnAC()) << "9 s since the first sample at -40 mA";
    advance(seconds(1));
    EXPECT_FALSE(battery.isDrainingOnAC());
    EXPECT_EQ(battery.drainOnACTimeText(), std::nullopt);
    EXPECT_THAT(mac.newLogLines(), ElementsAre("Draining on AC: cleared (current=-40 mA)"));

    // Set at 22 s and first sampled at 23 s, so confirming it again needs 11 s here instead of 10.
    mac.registry.setProperty(entry, QStringLiteral("InstantAmperage"), -500);
    advance(seconds(11));
    ASSERT_TRUE(battery.isDrainingOnAC());
    mac.setPowerSource(PowerSourceDescription::onBattery(80));
    battery.refresh();
    settle();
    EXPECT_FALSE(battery.isDrainingOnAC());
    // The log also holds the line of the second confirmation, so only the presence of the clearing
    // line is checked.
    EXPECT_THAT(mac.newLogLines(), Contains("Draining on AC: cleared (unplugged)"));
}

// With no live owner, the probe started on plugging in is what notices the drain. Its timer beside
// the polling timer makes two pending timers, and the count shows when it has ended.
TEST_F(BatteryServiceTest, TheDrainProbeReadsTheRegistryEveryTwoSecondsUntilItEnds)
{
    mac.setPowerSource(PowerSourceDescription::onAC(80, true));
    const auto entry = addSmartBattery({{"InstantAmperage", -300}});
    BatteryService& battery = start();
    ASSERT_EQ(mac.scheduler.pendingTimers(), 2u);

    // Ticks fall at 2, 4, 6 s and so on. The suspicion starts at 2 s, so the 10 s window is full
    // at the tick at 12 s and not yet at 11 s.
    advance(seconds(11));
    EXPECT_FALSE(battery.isDrainingOnAC()) << "the candidacy began with the tick at 2 s";
    advance(seconds(1));
    EXPECT_TRUE(battery.isDrainingOnAC());
    advance(seconds(2));
    EXPECT_EQ(mac.scheduler.pendingTimers(), 1u) << "a confirmed drain stops the probe";

    // Plugged in again with a current that proves nothing: the 30 s probe runs out.
    mac.registry.setProperty(entry, QStringLiteral("InstantAmperage"), -100);
    // The Mac has to be seen unplugged and then plugged in again: only that change starts a new
    // probe. Each state is settled, so neither read is merged away.
    mac.setPowerSource(PowerSourceDescription::onBattery(80));
    battery.refresh();
    settle();
    mac.setPowerSource(PowerSourceDescription::onAC(80, true));
    battery.refresh();
    settle();
    // The probe counts its 30 s from the moment it restarted. One second earlier both timers are
    // pending, and afterwards only the polling timer is left.
    advance(seconds(29));
    EXPECT_EQ(mac.scheduler.pendingTimers(), 2u);
    advance(seconds(1));
    EXPECT_EQ(mac.scheduler.pendingTimers(), 1u);
}

// Owners are kept by name, not counted: starting twice under one name still needs one stop, and a
// stop under an unknown name does nothing. The timer runs as long as one owner remains.
TEST_F(BatteryServiceTest, TwoLiveOwnersKeepTheTimerUntilTheLastStops)
{
    const auto entry = addSmartBattery({{"InstantAmperage", -1000}});
    BatteryService& battery = start();
    const QString insights = QString::fromLatin1(BatteryService::settingsChargersOwner);
    const QString dropdown = QString::fromLatin1(BatteryService::dropdownOwner);

    battery.startLivePower(insights);
    settle();
    EXPECT_EQ(battery.amperage(), -1.0) << "the first owner takes a sample at once";
    battery.startLivePower(dropdown);
    battery.startLivePower(dropdown);
    battery.stopLivePower(insights);
    EXPECT_TRUE(battery.isLivePowerRunning());

    // The value changes after the first owner has left, so the new current can only come from a
    // timer tick that the second owner keeps alive.
    mac.registry.setProperty(entry, QStringLiteral("InstantAmperage"), -2000);
    advance(seconds(1));
    EXPECT_EQ(battery.amperage(), -2.0);

    battery.stopLivePower(QStringLiteral("not an owner"));
    battery.stopLivePower(dropdown);
    EXPECT_FALSE(battery.isLivePowerRunning());
    mac.registry.setProperty(entry, QStringLiteral("InstantAmperage"), -3000);
    // Five seconds would hold five live samples, but not yet a 30 s poll. The current must stay at
    // the last sampled value.
    advance(seconds(5));
    EXPECT_EQ(battery.amperage(), -2.0) << "no samples without an owner";

    // After the last stop this is a first owner again, so it gets an immediate sample and does not
    // wait for the timer.
    battery.startLivePower(dropdown);
    settle();
    EXPECT_EQ(battery.amperage(), -3.0);
}

// No smart battery is added to the registry, so the temperature can only come from the power
// source description or from the sensor read with the snapshot.
TEST(BatteryServicePollTemperatureTest, ThePollsSensorCountsWhenTheDescriptionHasNoneAndTheSmcIsOpen)
{
    struct Case {
        const char* name;
        // Hundredths of a degree, so 2950 is published as 29.5 °C. Without a value the key is left
        // out of the description, which is not the same as a temperature of 0.
        std::optional<std::int64_t> descriptionHundredths;
        std::optional<double> sensor;
        bool smcRefused = false;
        // 0.0 stands for no temperature: it is what the service shows when neither source gives an
        // acceptable one.
        double published;
    };
    const Case cases[] = {
        {"the sensor read beside the snapshot", std::nullopt, 31.5, false, 31.5},
        {"the description's own temperature wins", 2950, 31.5, false, 29.5},
        {"an implausible sensor is no reading", std::nullopt, 0.25, false, 0.0},
        {"no sensor", std::nullopt, std::nullopt, false, 0.0},
        {"our SMC connection refused", std::nullopt, 31.5, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Mac for each case, since the SMC refusal and the sensor must be in place before
        // the constructor takes the only reading looked at here.
        FakeMac mac;
        PowerSourceDescription description;
        if (c.descriptionHundredths) description.extra[QStringLiteral("Temperature")] = *c.descriptionHundredths;
        mac.setPowerSource(description);
        mac.powerSources.setBatteryTemperature(c.sensor);
        mac.smcClient.setOpenRefused(c.smcRefused);
        BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                               *mac.logger);
        EXPECT_DOUBLE_EQ(battery.temperature(), c.published);
    }
}

// The SMC and the registry disagree about the voltage on purpose, so each published value shows
// which of the two it came from.
TEST_F(BatteryServiceTest, ALiveSamplePublishesTelemetryAndSettlesOnTheRegistryVoltage)
{
    addSmartBattery({{"Voltage", 12000}, {"InstantAmperage", -1000}});
    ASSERT_TRUE(mac.smc->open());
    mac.setSmcSi16(QStringLiteral("B0AV"), 12400);
    mac.setSmcSi16(QStringLiteral("B0AC"), -1000);
    BatteryService& battery = start();
    battery.sampleLivePower();
    settle();

    // 12.4 V from the SMC times -1 A gives -12.4 W, and on battery the system load is the same
    // amount with a positive sign.
    EXPECT_DOUBLE_EQ(battery.powerTelemetry().batteryPower, -12.4) << "with the SMC's voltage";
    EXPECT_DOUBLE_EQ(battery.powerTelemetry().systemLoad, 12.4);
    EXPECT_DOUBLE_EQ(battery.voltage(), 12.0) << "the registry's voltage, applied after the telemetry";
    // The registry's 12.0 V at 1 A, published without a sign, while the telemetry keeps the 12.4 W
    // from the SMC.
    EXPECT_DOUBLE_EQ(battery.powerUsage(), 12.0);
    EXPECT_DOUBLE_EQ(battery.temperature(), 30.5);
}

TEST_F(BatteryServiceTest, APowerSourceNotificationReadsAndSamplesAtOnce)
{
    addSmartBattery();
    BatteryService& battery = start();
    battery.startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
    mac.newLogLines();
    const int reads = mac.powerSources.snapshotCalls();

    // Changing the fake Mac alone tells the service nothing; emitChange() below delivers the
    // notification.
    mac.setPowerSource(PowerSourceDescription::onAC(80));
    mac.powerSources.emitChange();
    EXPECT_FALSE(battery.isCharging()) << "the notification hops to the main queue first";
    settle();

    // One snapshot for the notification; the live sample that follows takes none of its own. The
    // clock does not move, so no poll adds to the count.
    EXPECT_EQ(mac.powerSources.snapshotCalls(), reads + 1);
    EXPECT_TRUE(battery.powerTelemetry().isPluggedIn) << "sampled after the read";
    const std::vector<QString> lines = mac.newLogLines();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), QStringLiteral("⚡ Instant charging state update (IOKit notification)")),
        1);
    EXPECT_THAT(lines, Contains("Charging state changed: ON"));
}

// Power-source notifications come in bursts and for fields the service does not read: a burst is one read, and a
// notified read that finds what was last applied changes nothing and says nothing.
TEST_F(BatteryServiceTest, ABurstOfNotificationsIsOneReadAndAnUnchangedOneIsDropped)
{
    addSmartBattery();
    BatteryService& battery = start();
    int changes = 0;
    QObject::connect(&battery, &BatteryService::changed, [&] { ++changes; });
    mac.newLogLines();
    const int reads = mac.powerSources.snapshotCalls();

    // All four arrive before the scheduler runs anything, so they must merge into one pending
    // read. That read finds nothing new, so neither a signal nor the instant-update line may
    // follow.
    for (int i = 0; i < 4; ++i)
        mac.powerSources.emitChange();
    settle();
    EXPECT_EQ(mac.powerSources.snapshotCalls(), reads + 1);
    EXPECT_EQ(changes, 0);
    EXPECT_THAT(mac.newLogLines(), IsEmpty());

    // The same path with a real difference, to show that dropping unchanged readings does not
    // swallow a change.
    mac.setPowerSource(PowerSourceDescription::onAC(80));
    mac.powerSources.emitChange();
    settle();
    EXPECT_TRUE(battery.isCharging()) << "a change is applied at once";
    EXPECT_THAT(mac.newLogLines(), Contains("⚡ Instant charging state update (IOKit notification)"));
}

TEST_F(BatteryServiceTest, AFailingStreakIsLoggedOnceAndPublishesNothingUntilAGoodRead)
{
    BatteryService& battery = start();
    mac.newLogLines();
    int changes = 0;
    QObject::connect(&battery, &BatteryService::changed, [&] { ++changes; });
    const std::optional<QString> timeRemaining = battery.timeRemaining();

    // From here every snapshot fails. That is different from an empty list of sources, which would
    // mean a desktop Mac.
    mac.powerSources.setSnapshot(std::nullopt);
    const int reads = mac.powerSources.snapshotCalls();
    // Two polls in 60 s and one notification make three failed reads. The warning appears with the
    // first of them only, and the notified read still logs its own line although it publishes
    // nothing.
    advance(seconds(60));
    mac.powerSources.emitChange();
    settle();
    EXPECT_EQ(mac.powerSources.snapshotCalls(), reads + 3) << "polling goes on";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(battery.timeRemaining(), timeRemaining);
    EXPECT_THAT(mac.newLogLines(),
                ElementsAre("⚠️ Power sources unavailable: keeping the last reading until the next good read",
                            "⚡ Instant charging state update (IOKit notification)"));

    // A good read ends the streak: it logs the recovery before it applies the new level, and the
    // next failure counts as a new streak.
    mac.setPowerSource(PowerSourceDescription::onBattery(79));
    advance(seconds(30));
    EXPECT_EQ(battery.percent(), 79);
    EXPECT_THAT(mac.newLogLines(), ElementsAre("✅ Power sources readable again", "Battery level changed: 79%"));

    mac.powerSources.setSnapshot(std::nullopt);
    advance(seconds(30));
    EXPECT_THAT(mac.newLogLines(),
                ElementsAre("⚠️ Power sources unavailable: keeping the last reading until the next good read"))
        << "a new streak is logged again";
}

TEST_F(BatteryServiceTest, RequestsWhileAReadIsInFlightCoalesceIntoOneMore)
{
    BatteryService& battery = start();
    const int reads = mac.powerSources.snapshotCalls();
    std::promise<void> release;
    // Blocks the read queue until the promise is set, so that the requests below pile up behind a
    // read that cannot finish. The future is shared to make the captured handle copyable.
    battery.readQueue().async([held = release.get_future().share()] { held.wait(); });

    // The first round starts one read of each kind, and the other four only mark that one more is
    // wanted. Ten requests thus end in two polls and two detailed reads.
    for (int i = 0; i < 5; ++i) {
        battery.refresh();
        battery.refreshHealthMetrics();
    }
    // Must come before settle(), which waits for the queue and would otherwise never return.
    release.set_value();
    settle();

    EXPECT_EQ(mac.powerSources.snapshotCalls(), reads + 2) << "the read in flight and one after it";
    const std::vector<QString> lines = mac.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), QStringLiteral("🔄 Manual refresh: detailed battery stats")), 2)
        << "the same for the detailed read";
}

// Covers two moments of teardown: the reads are done and their results wait in the scheduler, or
// the reads themselves have not yet run.
TEST_F(BatteryServiceTest, AReadThatLandsAfterTeardownDoesNothing)
{
    addSmartBattery();
    BatteryService& battery = start();
    mac.newLogLines();
    mac.setPowerSource(PowerSourceDescription::onAC(80));
    battery.refresh();
    battery.refreshHealthMetrics();
    battery.sampleLivePower();
    // Finishes the reads on the queue but leaves their results unapplied in the scheduler. They
    // run after reset(), when the service they were meant for no longer exists.
    battery.readQueue().sync([] {});
    service.reset();
    mac.scheduler.runPending();
    EXPECT_THAT(mac.newLogLines(), IsEmpty());

    // Torn down while reads still wait behind a held queue: no deadlock, and nothing lands.
    BatteryService& second = start();
    mac.newLogLines();
    mac.setPowerSource(PowerSourceDescription::onBattery(40));
    std::promise<void> release;
    second.readQueue().async([held = release.get_future().share()] { held.wait(); });
    second.refresh();
    second.sampleLivePower();
    // The queue is released from another thread because reset() occupies this one and may have to
    // wait for the held queue.
    std::thread releaser([&] { release.set_value(); });
    service.reset();
    // Joined before the check, so the promise is not destroyed while the other thread still uses
    // it.
    releaser.join();
    mac.scheduler.runPending();
    EXPECT_THAT(mac.newLogLines(), IsEmpty());
}

TEST_F(BatteryServiceTest, ANotificationThatArrivesAfterTeardownDoesNothing)
{
    start();
    // The notification is only posted here. The service is gone by the time the scheduler runs it,
    // so it must neither read nor log.
    mac.powerSources.emitChange();
    service.reset();
    mac.scheduler.runPending();
    EXPECT_THAT(mac.logLines(), Not(Contains("⚡ Instant charging state update (IOKit notification)")));
    EXPECT_EQ(mac.smcClient.openConnections(), 0) << "teardown closes the SMC";
}

// The detailed read has no timer of its own here: it runs with the poll that falls on 300 s after
// the last one. A request runs it earlier.
TEST_F(BatteryServiceTest, DetailedHealthIsReadAtStartAfter300SecondsAndOnRequest)
{
    const auto entry = addSmartBattery();
    BatteryService& battery = start();
    EXPECT_EQ(battery.cycleCount(), 120);
    EXPECT_TRUE(battery.hasHealthData());

    mac.registry.setProperty(entry, QStringLiteral("CycleCount"), 121);
    // Nine polls go by and none of them picks up the new cycle count. 270 s are 4.5 minutes, shown
    // as 4 because the text counts whole minutes.
    advance(seconds(270));
    EXPECT_EQ(battery.cycleCount(), 120);
    EXPECT_EQ(battery.lastUpdatedText(), QStringLiteral("Updated 4 min ago"));
    mac.newLogLines();
    advance(seconds(30));
    EXPECT_EQ(battery.cycleCount(), 121);
    EXPECT_EQ(battery.lastUpdatedText(), QStringLiteral("Updated just now"));
    EXPECT_THAT(mac.newLogLines(), ElementsAre("🔋 Battery gauge [AppleSmartBattery]: design=5000 max=4600 "
                                               "remaining=3000 cycles=121 → health=92%"));

    // 4275 of 5000 is 85.5 %, which is rounded up to 86.
    mac.registry.setProperty(entry, QStringLiteral("NominalChargeCapacity"), 4275);
    battery.refreshHealthMetrics();
    settle();
    EXPECT_EQ(battery.batteryHealth(), 86);
    EXPECT_THAT(mac.newLogLines(), ElementsAre("🔋 Battery gauge [AppleSmartBattery]: design=5000 max=4275 "
                                               "remaining=3000 cycles=121 → health=86%",
                                               "🔄 Manual refresh: detailed battery stats"));
}

// A poll that finds nothing new must not post to the main thread at all, yet the detailed read
// hidden behind such polls still has to come on time.
TEST_F(BatteryServiceTest, UnchangedPollsStayOffTheMainThreadAndTheDetailedReadKeepsItsTime)
{
    mac.setPowerSource(PowerSourceDescription::onBattery(80));
    const auto entry = addSmartBattery();
    BatteryService& battery = start();
    mac.registry.setProperty(entry, QStringLiteral("CycleCount"), 121);

    // Steps from poll to poll while the next one falls before the limit: with 30 s polls and a
    // limit of 300 s it stops at 270 s. It does not use advance(), whose settle() would run posted
    // work without counting it.
    const auto unchangedPollsUntil = [&](seconds until, const char* trace) {
        SCOPED_TRACE(trace);
        while (mac.scheduler.elapsed() + battery.pollingInterval() < until) {
            mac.scheduler.advance(battery.pollingInterval());
            service->readQueue().sync([] {});
            // runPending() returns how many posted tasks it ran, so 0 shows that the poll ended on
            // the read queue.
            EXPECT_EQ(mac.scheduler.runPending(), 0u) << "at " << mac.scheduler.elapsed().count() << " ms";
        }
    };
    unchangedPollsUntil(seconds(300), "before the first 300 s");
    EXPECT_EQ(battery.cycleCount(), 120);
    // Goes the last 30 s to the limit through advance(), which does run posted work, so the result
    // of the detailed read is applied.
    advance(std::chrono::duration_cast<seconds>(seconds(300) - mac.scheduler.elapsed()));
    settle();
    EXPECT_EQ(battery.cycleCount(), 121) << "the poll at 300 s still runs the detailed read";
    EXPECT_EQ(battery.lastUpdatedText(), QStringLiteral("Updated just now"));

    // The poll after the detailed read re-applies the description; then quiet again until the next 300 s.
    advance(seconds(30));
    // Changed after the detailed read at 300 s, so the new count must stay unseen until 600 s.
    // This shows that the period starts anew with each detailed read.
    mac.registry.setProperty(entry, QStringLiteral("CycleCount"), 122);
    unchangedPollsUntil(seconds(600), "before 600 s");
    EXPECT_EQ(battery.cycleCount(), 121);
    advance(std::chrono::duration_cast<seconds>(seconds(600) - mac.scheduler.elapsed()));
    settle();
    EXPECT_EQ(battery.cycleCount(), 122);
}

TEST_F(BatteryServiceTest, DischargeSamplesDriveTheTimeRemaining)
{
    BatteryService& battery = start();
    EXPECT_EQ(battery.timeRemaining(), QStringLiteral("4h 48m")) << "one sample is no rate yet";
    advance(seconds(150));
    // Changed at 150 s but seen by the poll at 180 s. One point in 180 s is 3 minutes a point, so
    // 79 points last 237 minutes, or 3h 57m.
    mac.setPowerSource(PowerSourceDescription::onBattery(79));
    advance(seconds(30));
    EXPECT_EQ(battery.timeRemaining(), QStringLiteral("3h 57m"));
}

TEST_F(BatteryServiceTest, LowPowerModeIsReadWithEveryRefresh)
{
    BatteryService& battery = start();
    mac.newLogLines();
    // Nothing in the power sources changes with it, so this also shows that a refresh does not
    // stop at an unchanged battery description.
    mac.systemInfo.setLowPowerMode(true);
    battery.refresh();
    settle();
    EXPECT_TRUE(battery.isLowPowerMode());
    EXPECT_THAT(mac.newLogLines(), ElementsAre("Low Power Mode changed: ON"));
}

TEST_F(BatteryServiceTest, TheFakeBatteryChangesOnlyTheEffectiveValues)
{
    BatteryService& battery = start();
    mac.newLogLines();
    // The arguments are percent, charging and low power, as the log line below names them. The
    // effective getters switch over at once, with no read and no settle().
    battery.setFakeBatteryState(20, true, false);
    EXPECT_EQ(battery.effectivePercent(), 20);
    EXPECT_TRUE(battery.effectiveIsCharging());
    EXPECT_EQ(battery.percent(), 80);
    EXPECT_FALSE(battery.isCharging());

    battery.resetFakeBatteryState();
    EXPECT_EQ(battery.effectivePercent(), 80);
    EXPECT_FALSE(battery.effectiveIsCharging());
    // Resetting only stops the use of the fake values; the chosen percentage is kept.
    EXPECT_EQ(battery.fakeBatteryPercent(), 20);
    EXPECT_THAT(mac.newLogLines(), ElementsAre("🎬 Fake battery state enabled: 20%, charging: true, low power: false",
                                               "🔄 Reset to real battery state: 80%, charging: false"));
}

TEST_F(BatteryServiceTest, TheDesktopSwitchIsStoredAndLoggedOnlyOnChange)
{
    BatteryService& battery = start();
    mac.newLogLines();
    // False is already the value, so nothing may be stored: the key stays absent from the
    // defaults, which differs from a stored false.
    battery.setSimulateNoBattery(false);
    EXPECT_FALSE(mac.defaults->hasStoredValue(QString::fromLatin1(BatteryService::simulateNoBatteryKey)));
    EXPECT_THAT(mac.newLogLines(), IsEmpty());

    battery.setSimulateNoBattery(true);
    EXPECT_EQ(mac.defaults->object(QString::fromLatin1(BatteryService::simulateNoBatteryKey)), Value(true));
    EXPECT_THAT(mac.newLogLines(), ElementsAre("🖥️ Simulate desktop Mac ON"));
    EXPECT_TRUE(battery.detectedHasBattery()) << "the service keeps reading the real battery";

    // The defaults belong to the fake Mac and outlive the service, so a second service finds the
    // stored switch.
    service.reset();
    EXPECT_TRUE(start().simulateNoBattery()) << "read back at construction";
}

// The registry as the live sample read it before it asked for named keys: a named lookup answers the whole
// dictionaries, so a service over it publishes what the whole-dictionary read published.
class WholeDictionaryRegistry final : public platform::Registry {
public:
    explicit WholeDictionaryRegistry(platform::Registry& registry) : registry_(registry) {}

    // Interface: platform::Registry
    std::vector<platform::RegistryEntryId> matchingServices(const QString& className) override
    {
        return registry_.matchingServices(className);
    }
    platform::RegistryServiceListing servicesWithProperties(const QString& className) override
    {
        return registry_.servicesWithProperties(className);
    }
    // The one override that differs from plain forwarding: it drops the list of keys and returns
    // complete dictionaries. Any key that a live reader needs but does not ask for is therefore
    // present here and missing on the other path, and the comparison shows it.
    platform::RegistryServiceListing servicesWithPropertiesNamed(const QString& className, const QStringList&) override
    {
        return registry_.servicesWithProperties(className);
    }
    std::optional<QString> className(platform::RegistryEntryId entry) override { return registry_.className(entry); }
    std::optional<Dictionary> properties(platform::RegistryEntryId entry) override
    {
        return registry_.properties(entry);
    }
    std::optional<Value> property(platform::RegistryEntryId entry, const QString& key) override
    {
        return registry_.property(entry, key);
    }
    platform::RegistryEntryId serviceRoot() override { return registry_.serviceRoot(); }
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId entry) override
    {
        return registry_.children(entry);
    }

private:
    // Borrowed; the wrapped registry has to outlive this object and every service built over it.
    platform::Registry& registry_;
};

// Everything a live sample publishes.
struct LiveValues {
    double voltage = 0.0;
    double amperage = 0.0;
    double powerUsage = 0.0;
    double temperature = 0.0;
    std::int64_t designCapacity = 0;
    std::int64_t currentMaxCapacity = 0;
    std::int64_t remainingCapacity = 0;
    std::int64_t cycleCount = 0;
    QString serial;
    bool isDrainingOnAC = false;
    PowerTelemetry telemetry;

    static LiveValues of(const BatteryService& battery)
    {
        // Positional, in the order of the fields above. Several neighbours share a type, so a swap
        // would compile and put values under the wrong names; a new field must be added here at
        // the same place.
        return {battery.voltage(),           battery.amperage(),       battery.powerUsage(),
                battery.temperature(),       battery.designCapacity(), battery.currentMaxCapacity(),
                battery.remainingCapacity(), battery.cycleCount(),     battery.batterySerialNumber(),
                battery.isDrainingOnAC(),    battery.powerTelemetry()};
    }
    // Compares all fields, telemetry included, with exact equality for the doubles. That is right
    // here, since both paths should do the same arithmetic on the same input.
    bool operator==(const LiveValues&) const = default;
    // GoogleTest prints values through this operator when a comparison fails; without it the
    // message would show raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const LiveValues& v)
    {
        return out << "V=" << v.voltage << " A=" << v.amperage << " W=" << v.powerUsage << " °C=" << v.temperature
                   << " design=" << v.designCapacity << " max=" << v.currentMaxCapacity
                   << " remaining=" << v.remainingCapacity << " cycles=" << v.cycleCount
                   << " serial=" << v.serial.toStdString() << " draining=" << v.isDrainingOnAC
                   << " battery=" << v.telemetry.batteryPower << " in=" << v.telemetry.systemPowerIn
                   << " load=" << v.telemetry.systemLoad << " adapter=" << v.telemetry.adapterWatts << " "
                   << v.telemetry.adapterName.value_or(QStringLiteral("-")).toStdString()
                   << " loss=" << v.telemetry.adapterEfficiencyLoss << " reason=" << v.telemetry.notChargingReason;
    }
};

// The keys a real smart battery carries that no live reader looks at, which the named read leaves behind.
Dictionary unreadKeys()
{
    Dictionary unread{{"IOUserClientClass", "AppleSmartBatteryManagerUserClient"},
                      {"DeviceName", "bq40z651"},
                      {"CellVoltage", Value::Array{4012, 4010, 4015}},
                      {"LifetimeData", Dictionary{{"TotalOperatingTime", 9001}, {"MaximumTemperature", 4100}}}};
    // Forty more keys make the full dictionary clearly larger than the named subset, as on a real
    // battery.
    for (int i = 0; i < 40; ++i)
        unread[QStringLiteral("Unread%1").arg(i)] = i;
    return unread;
}

Dictionary withUnreadKeys(Dictionary properties)
{
    // merge() adds only keys that are not there yet, so a case's own value would win over a filler
    // of the same name.
    properties.merge(unreadKeys());
    return properties;
}

// Runs the same Mac twice, once over the plain registry and once over the wrapper that returns
// whole dictionaries, and expects equal values and equal logs. A key missing from the named list
// shows up as a difference.
TEST(LiveSampleNamedKeysTest, PublishesWhatTheWholeDictionaryPublished)
{
    const Dictionary adapter{{"Watts", 96}, {"Name", "96W USB-C Power Adapter"}, {"Voltage", 20000}, {"Current", 4800}};
    struct Case {
        const char* name;
        PowerSourceDescription description;
        Dictionary battery; // the smart battery's entry; empty for none
        Dictionary pack;    // the pack entry under it; empty for none
        // The registry class the battery is added under; one case uses another class to cover a
        // Mac where only that one exists.
        const char* batteryClass = "AppleSmartBattery";
        // With the SMC refused, voltage, current and temperature can only come from the registry,
        // which puts the named keys to the full test.
        bool smcRefused = false;
        bool vanishes = false; // the battery goes after the first samples
    };
    const Case cases[] = {
        {"charging, with the adapter, telemetry, charger data and a pack",
         PowerSourceDescription::onAC(60),
         {{"Voltage", 12600},
          {"InstantAmperage", 2100},
          {"AdapterDetails", adapter},
          {"PowerTelemetryData", Dictionary{{"AdapterEfficiencyLoss", 4200}, {"SystemPowerIn", 61000}}},
          {"ChargerData", Dictionary{{"NotChargingReason", 0}}},
          {"BatteryData", Dictionary{{"DesignCapacity", 5103}, {"CycleCount", 88}}},
          {"AppleRawMaxCapacity", 4702},
          {"AppleRawCurrentCapacity", 2820},
          {"Serial", "F8Y2317004XQ1KLAK"},
          {"Temperature", 3120}},
         {{"DesignCapacity", 5103}, {"BatteryData", Dictionary{{"DesignCapacity", 5103}, {"CycleCount", 90}}}}},
        {"discharging, the temperature only in the pack, the SMC's finer current",
         PowerSourceDescription::onBattery(45),
         {{"Voltage", 11800}, {"Amperage", -1450}, {"NominalChargeCapacity", 4500}, {"RemainingCapacity", 2000}},
         {{"DesignCapacity", 5000}, {"BatteryData", Dictionary{{"DesignCapacity", 5000}, {"Temperature", 2890}}}}},
        {"no SMC: the registry alone, no temperature anywhere",
         PowerSourceDescription::onAC(80, false),
         {{"Voltage", 12900}, {"InstantAmperage", -300}, {"AdapterDetails", adapter}, {"DesignCapacity", 5000}},
         {},
         "AppleSmartBattery",
         true},
        {"missing keys: no voltage, no current, an adapter without its name, only the power source's class",
         PowerSourceDescription::onAC(90),
         {{"AdapterDetails", Dictionary{{"Watts", 30}}},
          {"VirtualTemperature", 2990},
          {"MaxCapacity", 4100},
          {"ChargerData", Dictionary{{"NotChargingReason", 4}}}},
         {},
         "IOPMPowerSource"},
        {"the battery vanishes: the last values stay",
         PowerSourceDescription::onBattery(30),
         {{"Voltage", 11500}, {"InstantAmperage", -2000}, {"DesignCapacity", 5000}, {"CycleCount", 300}},
         {},
         "AppleSmartBattery",
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate Macs, so that each path has its own clock, log and registry and neither
        // service can affect the other.
        FakeMac named;
        FakeMac whole;
        // Filled in loop order: index 0 is the entry on the named Mac and index 1 the one on the
        // whole Mac. The removals below rely on that.
        std::vector<platform::RegistryEntryId> batteries;
        for (FakeMac* mac : {&named, &whole}) {
            mac->setPowerSource(c.description);
            mac->smcClient.setOpenRefused(c.smcRefused);
            // The same SMC readings on both sides, different from the registry's voltage and
            // current, so a mix-up of the sources would be visible.
            mac->setSmcSi16(QStringLiteral("B0AV"), 12350);
            mac->setSmcSi16(QStringLiteral("B0AC"), -1500);
            mac->setSmcSp78(QStringLiteral("TB0T"), 33.5);
            const auto battery = mac->registry.add(QString::fromLatin1(c.batteryClass), withUnreadKeys(c.battery));
            // Added as a child of the battery, since the pack is found under the battery's entry
            // and not as a service of its own.
            if (!c.pack.empty())
                mac->registry.add(QString::fromLatin1(BatteryHealthReader::packNodeKey), withUnreadKeys(c.pack),
                                  battery);
            batteries.push_back(battery);
        }
        WholeDictionaryRegistry wholeRegistry(whole.registry);
        BatteryService newPath(named.powerSources, named.registry, named.systemInfo, *named.smc, *named.defaults,
                               named.scheduler, *named.logger);
        BatteryService oldPath(whole.powerSources, wholeRegistry, whole.systemInfo, *whole.smc, *whole.defaults,
                               whole.scheduler, *whole.logger);
        // Takes the samples one at a time and settles both services after each, so that requests
        // are not merged and both have seen the same number of samples.
        const auto sample = [&](int times) {
            for (int i = 0; i < times; ++i) {
                newPath.sampleLivePower();
                oldPath.sampleLivePower();
                const auto settle = [](BatteryService& battery, FakeMac& mac) {
                    do
                        battery.readQueue().sync([] {});
                    while (mac.scheduler.runPending() > 0);
                };
                settle(newPath, named);
                settle(oldPath, whole);
            }
        };
        // Counted after construction, so lookups made by the first reading cannot satisfy the
        // check that the live samples use named keys.
        const int namedBefore = named.registry.namedLookups();
        sample(2);
        EXPECT_GT(named.registry.namedLookups(), namedBefore) << "the live sample asks for named keys";
        EXPECT_EQ(LiveValues::of(newPath), LiveValues::of(oldPath));
        EXPECT_EQ(named.logLines(), whole.logLines());
        if (!c.vanishes) continue;
        // Keeps the values from while the battery was there. Comparing the two paths alone would
        // not notice if both cleared their values in the same way.
        const LiveValues before = LiveValues::of(newPath);
        // Only the registry entry goes; the power source description still reports a battery, so
        // the live sample itself has to cope with the missing entry.
        named.registry.remove(batteries[0]);
        whole.registry.remove(batteries[1]);
        sample(2);
        EXPECT_EQ(LiveValues::of(newPath), LiveValues::of(oldPath));
        EXPECT_EQ(LiveValues::of(newPath), before) << "a sample without a battery publishes nothing";
        EXPECT_EQ(named.logLines(), whole.logLines());
    }
}

} // namespace
