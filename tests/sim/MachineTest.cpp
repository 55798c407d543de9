/*
 * Tests the simulated machine directly: what it publishes as power sources, when it announces a
 * change, and how settings and SMC writes steer the battery model. The fixture counts change
 * callbacks, while published descriptions are read back as typed values. Requests such as plug,
 * setLevel and advance refresh the published description at once, whereas tick leaves measured
 * values alone until a discrete change or the end of the gauge period. Several tests therefore
 * arrange a state first, reset the counter, and then check what a single step does.
 */
#include "sim/Machine.h"
#include "platform/sim/SimProtocol.h"
#include "sim/PowerSourceList.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using platform::Value;
using sim::Machine;

namespace {

// Dereferences the parsed code without a check, so the name must be a valid four-character key.
std::uint32_t key(const char* name)
{
    return *sim::fourCharCode(QString::fromLatin1(name));
}

// A default machine (on battery at 62 %) that counts its change notifications.
struct MachineTest : ::testing::Test {
    MachineTest()
    {
        machine.setChangeCallback([this] { ++changes; });
    }
    // Returns a copy of the first description, so a value kept from it does not follow later
    // changes; call it again after each step. It needs a snapshot with at least one source, so
    // tests without either read powerSources() themselves.
    Value::Dictionary battery() const { return *machine.powerSources()->descriptions.at(0); }
    // A fatal assertion leaves just this helper: a refused setting is reported as a failure, but
    // the calling test carries on.
    void set(const char* path, const QJsonValue& value) { ASSERT_TRUE(machine.set(QString::fromLatin1(path), value)); }

    Machine machine;
    // Counts callbacks from construction on; tests set it back to 0 after their own preparations.
    int changes = 0;
};

TEST_F(MachineTest, InternalBatteryDescriptionIsTyped)
{
    const Value d(battery());

    EXPECT_EQ(d["Type"].asString(), QStringLiteral("InternalBattery"));
    EXPECT_EQ(d["Power Source State"].asString(), QStringLiteral("Battery Power"));
    EXPECT_EQ(d["Current Capacity"].asInt64(), 62);
    EXPECT_EQ(d["Max Capacity"].asInt64(), 100);
    EXPECT_TRUE(d["Current Capacity"].isInteger());
    EXPECT_TRUE(d["Is Charging"].isBool());
    EXPECT_TRUE(d["Optimized Battery Charging Engaged"].isBool());
    // Negative while discharging; the sign gives the direction of the current.
    EXPECT_LT(*d["Current"].asInt64(), 0);
    EXPECT_GT(*d["Time to Empty"].asInt64(), 0);
    EXPECT_EQ(d["BatteryHealth"].asString(), QStringLiteral("Good"));
    // The condition key is left out altogether for a healthy battery, not published as empty text.
    EXPECT_FALSE(d.contains(QStringLiteral("BatteryHealthCondition")));
    EXPECT_EQ(machine.powerSources()->providingPowerSourceType, QStringLiteral("Battery Power"));
}

// Plugging in alters several keys at once, such as the power source and the charging flag, but
// makes one callback.
TEST_F(MachineTest, PlugAndUnplugEachNotifyOnce)
{
    ASSERT_TRUE(machine.plug(96));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Value(battery())["Power Source State"].asString(), QStringLiteral("AC Power"));
    EXPECT_EQ(Value(battery())["Is Charging"].asBool(), true);

    machine.unplug();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Value(battery())["Power Source State"].asString(), QStringLiteral("Battery Power"));
}

TEST_F(MachineTest, UnchangedDescriptionsDoNotNotify)
{
    // The level is set before plugging in, so the battery is already full when AC arrives and has
    // nothing left to charge.
    ASSERT_TRUE(machine.setLevel(100));
    ASSERT_TRUE(machine.plug(96));
    machine.advance(120); // the estimating window passes: one more change
    changes = 0;

    machine.advance(600);          // full on AC: nothing moves
    ASSERT_TRUE(machine.plug(96)); // already plugged in
    machine.advance(0);
    set("adapter.name", QStringLiteral("Desk charger")); // not in the description
    machine.setDisplayBrightness(1, 0.2);
    EXPECT_EQ(changes, 0);
}

// An hour passes in one call and whole percents are lost on the way, yet the callback comes once
// for the call, not once for each step of the level.
TEST_F(MachineTest, EachChangedAdvanceNotifiesOnce)
{
    machine.advance(3600);
    EXPECT_EQ(changes, 1);
    EXPECT_LT(*Value(battery())["Current Capacity"].asInt64(), 62);
}

TEST_F(MachineTest, LowPowerModeShowsInTheDescription)
{
    machine.setLowPowerMode(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Value(battery())["LPM Active"].asBool(), true);
    EXPECT_TRUE(machine.system().config().lowPowerMode);
}

TEST_F(MachineTest, LowPowerModeSwitchesAreAnnouncedBeforeTheDescriptionChanges)
{
    // Both callbacks write to the same list, so its order proves which was called first. The
    // repeated call adds no entry, and changing the setting by its path gives the same pair as the
    // method.
    QStringList heard;
    machine.setChangeCallback([&] { heard << QStringLiteral("sources"); });
    machine.setEventCallback([&](const QString& event, const QJsonObject& fields) {
        if (event == QLatin1String(platform::simproto::kEventPowerStateChanged))
            heard << event + QLatin1Char(' ') + (fields.value(QStringLiteral("lowPowerMode")).toBool() ? "on" : "off");
    });

    machine.setLowPowerMode(true);
    machine.setLowPowerMode(true); // no switch
    set("system.lowPowerMode", false);
    EXPECT_EQ(heard, (QStringList{"powerStateChanged on", "sources", "powerStateChanged off", "sources"}));
}

// --- the battery's gauge: what the ticks of the machine's own clock publish ---------------------------

std::optional<platform::PowerSourcesSnapshot> liveSources(const Machine& m)
{
    // Builds the description from the battery as it stands now, bypassing what the machine last
    // published.
    return sim::buildPowerSources(m.battery(), m.powerSourceConfig(), m.registryConfig().gaugeKeys,
                                  m.system().config().lowPowerMode);
}

// Compares the descriptions alone, not the providing source. It needs a snapshot to exist, since
// both sides are dereferenced.
bool publishedIsLive(const Machine& m)
{
    const auto live = liveSources(m);
    return live->descriptions == m.powerSources()->descriptions;
}

TEST_F(MachineTest, TicksLeaveMeasuredValuesToTheGaugeWhileRequestsRefreshAtOnce)
{
    ASSERT_TRUE(machine.setLevel(62)); // mid-percent: the next minutes stay at 62 %
    changes = 0;
    const qint64 voltage = *Value(battery())["Voltage"].asInt64();
    machine.tick(30);
    // The pack's voltage has moved, but the whole percent has not, so the tick publishes nothing
    // and readers keep the old figure.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(*Value(battery())["Voltage"].asInt64(), voltage);
    // Rounded before comparing, because the published voltage is a whole number.
    EXPECT_NE(std::lround(machine.batteryReading().voltageMv), voltage) << "the pack has drifted meanwhile";
    EXPECT_FALSE(publishedIsLive(machine));

    machine.advance(1); // "step" is a request
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(publishedIsLive(machine));

    machine.tick(30);
    machine.setCurrentOverride(-900);
    // Two changes in all, one for each request. The tick between them published nothing, but its
    // drift is included in what the override brings out.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(publishedIsLive(machine));
}

// Each row prepares a machine and gives the simulated second at which its first change must be
// published. Ticks are 10 s long, so an event between two ticks shows at the later one: an
// estimate of 25 s is still running at 20 and is published as over at 30.
TEST(MachineGaugeTest, DiscreteChangesPublishAtTheirTickAndTheRestOncePerGaugePeriod)
{
    struct Case {
        const char* name;
        std::function<void(Machine&)> arrange;
        int publishedAt; // simulated seconds into 10 s ticks
    };
    const auto estimatingFor = [](Machine& m, double seconds) {
        ASSERT_TRUE(m.set(QStringLiteral("battery.estimatingSeconds"), seconds));
    };
    const Case cases[] = {
        {"nothing discrete: the gauge's next report", [](Machine&) {}, static_cast<int>(Machine::kGaugePeriodSeconds)},
        {"the whole percent falls", [](Machine& m) { ASSERT_TRUE(m.setLevel(62.01)); }, 10},
        {"the estimate on battery ends",
         [&](Machine& m) {
             // The machine starts on battery, so it is plugged in and unplugged again to begin a
             // new estimate.
             estimatingFor(m, 25);
             ASSERT_TRUE(m.plug());
             m.unplug();
         },
         30},
        {"the estimate while charging ends",
         [&](Machine& m) {
             estimatingFor(m, 25);
             // Just above 50 leaves nearly a whole percent to charge, so no step of the level can
             // publish before the estimate ends.
             ASSERT_TRUE(m.setLevel(50.01));
             ASSERT_TRUE(m.plug());
         },
         30},
        {"charging stops at the optimized hold",
         [&](Machine& m) {
             // No estimating time, so the end of an estimate cannot be what publishes. 79.9 is
             // near enough to the hold for the first tick to reach it.
             estimatingFor(m, 0);
             ASSERT_TRUE(m.set(QStringLiteral("battery.optimizedHold"), true));
             ASSERT_TRUE(m.setLevel(79.9));
             ASSERT_TRUE(m.plug());
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        ASSERT_TRUE(machine.setLevel(62));
        c.arrange(machine);
        int changes = 0;
        // Attached after the arrangement, so the changes made there are not counted.
        machine.setChangeCallback([&] { ++changes; });
        int publishedAt = 0;
        // Stops at the first change. If none comes within 120 s, publishedAt stays 0 and matches
        // no row, so the gauge period has to be a multiple of 10 and at most 120.
        for (int second = 10; second <= 120 && changes == 0; second += 10) {
            machine.tick(10);
            if (changes > 0) publishedAt = second;
        }
        EXPECT_EQ(publishedAt, c.publishedAt);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(publishedIsLive(machine)) << "a discrete change brings fresh measured values too";
    }
}

TEST_F(MachineTest, ChargeInhibitWriteStopsCharging)
{
    ASSERT_TRUE(machine.plug(96));
    ASSERT_EQ(machine.smcWrite(key("CHTE"), QByteArray::fromHex("01000000")), sim::kSmcResultSuccess);
    // Ten minutes on AC would normally add charge; with the inhibit set the current is 0 and the
    // level stays at 62.
    machine.advance(600);
    const Value d(battery());

    EXPECT_EQ(d["Power Source State"].asString(), QStringLiteral("AC Power"));
    EXPECT_EQ(d["Is Charging"].asBool(), false);
    EXPECT_EQ(d["Current"].asInt64(), 0);
    EXPECT_EQ(d["Current Capacity"].asInt64(), 62);

    ASSERT_EQ(machine.smcWrite(key("CHTE"), QByteArray::fromHex("00000000")), sim::kSmcResultSuccess);
    // Clearing the control takes effect with the write itself, without any time passing.
    EXPECT_EQ(Value(battery())["Is Charging"].asBool(), true);
}

TEST_F(MachineTest, ForcedDischargeRunsOnBatteryWhilePluggedIn)
{
    ASSERT_TRUE(machine.plug(96));
    changes = 0;
    ASSERT_EQ(machine.smcWrite(key("CHIE"), QByteArray::fromHex("08")), sim::kSmcResultSuccess);
    EXPECT_EQ(changes, 1);
    machine.advance(600);
    const Value d(battery());

    EXPECT_EQ(d["Power Source State"].asString(), QStringLiteral("Battery Power"));
    EXPECT_LT(*d["Current"].asInt64(), 0);
    // The adapter is still connected even though the description reports battery power: the two
    // are tracked separately.
    EXPECT_TRUE(machine.batteryReading().externalConnected);
}

TEST_F(MachineTest, FirmwareLimitStopsChargingAtTheLimit)
{
    set("smc.chargeKeys", QJsonArray{QStringLiteral("BCLM")});
    ASSERT_TRUE(machine.plug(96));
    // The key takes the limit as a percentage in one byte: hex 46 is 4 * 16 + 6 = 70.
    ASSERT_EQ(machine.smcWrite(key("BCLM"), QByteArray::fromHex("46")), sim::kSmcResultSuccess); // 70
    // Four hours is ample for 62 to 70 %, so the level has stopped because of the limit, not for
    // want of time.
    machine.advance(4 * 3600);

    EXPECT_EQ(Value(battery())["Current Capacity"].asInt64(), 70);
    EXPECT_EQ(Value(battery())["Is Charging"].asBool(), false);
}

TEST_F(MachineTest, BandActivationWithImpossibleBoundsDoesNotStick)
{
    set("smc.chargeKeys", QJsonArray{QStringLiteral("bfD0"), QStringLiteral("bfE0"), QStringLiteral("bfF0")});
    ASSERT_EQ(machine.smcWrite(key("bfD0"), QByteArray::fromHex("50000000")), sim::kSmcResultSuccess); // 80
    ASSERT_EQ(machine.smcWrite(key("bfE0"), QByteArray::fromHex("5a000000")), sim::kSmcResultSuccess); // 90
    ASSERT_EQ(machine.smcWrite(key("bfF0"), QByteArray::fromHex("02")), sim::kSmcResultSuccess);
    // The activating write reports success, yet reads back as 0. With 80 in bfD0, the 90 in bfE0
    // is out of order, so a caller has to read the key back to learn whether the band is active.
    EXPECT_EQ(machine.smcKeys().storedBytes(key("bfF0")), QByteArray(1, '\0'));

    // Only this bound is written again; the 80 in bfD0 is kept from before. 75 lies below it, so
    // the same activation now holds.
    ASSERT_EQ(machine.smcWrite(key("bfE0"), QByteArray::fromHex("4b000000")), sim::kSmcResultSuccess); // 75
    ASSERT_EQ(machine.smcWrite(key("bfF0"), QByteArray::fromHex("02")), sim::kSmcResultSuccess);
    EXPECT_EQ(machine.smcKeys().storedBytes(key("bfF0")), QByteArray(1, '\2'));
    EXPECT_TRUE(machine.battery().controls().bandActive);
}

TEST_F(MachineTest, WritesAreRefusedUnlessTheKeyIsWritable)
{
    struct Case {
        const char* name;
        const char* key;
        QByteArray bytes;
        std::uint8_t result;
    };
    set("smc.failingWrites", QJsonArray{QStringLiteral("CHIE")});
    // One row for each kind of refusal. The last key exists, can be written and gets the right
    // size; it fails just because it is listed in smc.failingWrites.
    const Case cases[] = {
        {"sensor key", "B0AC", QByteArray(4, '\0'), sim::kSmcResultNotWritable},
        {"unknown key", "ZZZZ", QByteArray(1, '\0'), sim::kSmcResultKeyNotFound},
        {"wrong size", "CHTE", QByteArray(1, '\1'), sim::kSmcResultSizeMismatch},
        {"firmware refuses", "CHIE", QByteArray(1, '\x08'), sim::kSmcResultError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(machine.smcWrite(key(c.key), c.bytes), c.result);
    }
    // A refused write must leave the battery's controls as they were, not merely return an error
    // code.
    EXPECT_FALSE(machine.battery().controls().inhibit);
    EXPECT_FALSE(machine.battery().controls().forceDischarge);
}

// Controls written through SMC keys are state of the machine, so changing an unrelated smc setting
// afterwards must not reset them.
TEST_F(MachineTest, WrittenControlsSurviveOtherSettings)
{
    ASSERT_EQ(machine.smcWrite(key("CHTE"), QByteArray::fromHex("01000000")), sim::kSmcResultSuccess);
    ASSERT_EQ(machine.smcWrite(key("ACLC"), QByteArray::fromHex("04")), sim::kSmcResultSuccess);
    set("smc.batteryCurrentUnit", QStringLiteral("mA"));

    EXPECT_TRUE(machine.battery().controls().inhibit);
    EXPECT_EQ(machine.cableLed(), 4);
    EXPECT_EQ(machine.status()[QStringLiteral("smc")][QStringLiteral("controls")][QStringLiteral("cableLed")], 4);
}

TEST_F(MachineTest, DesktopListsNoSourcesAndRunsOnAC)
{
    set("battery.present", false);
    const auto snapshot = machine.powerSources();

    // A machine without a battery still has a snapshot, with an empty list. That is a different
    // case from a missing snapshot, which has no value at all.
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->descriptions.empty());
    EXPECT_EQ(snapshot->providingPowerSourceType, QStringLiteral("AC Power"));
    EXPECT_FALSE(machine.smcKeys().contains(key("B0AC")));
}

TEST_F(MachineTest, UpsOnlyIsNoInternalBattery)
{
    set("battery.present", false);
    set("powerSources.ups", true);
    const auto snapshot = machine.powerSources();

    ASSERT_EQ(snapshot->descriptions.size(), 1u);
    EXPECT_EQ(Value(*snapshot->descriptions[0])["Type"].asString(), QStringLiteral("UPS"));
    // The UPS is listed as a source, but power still comes from the mains.
    EXPECT_EQ(snapshot->providingPowerSourceType, QStringLiteral("AC Power"));
}

TEST_F(MachineTest, OmittedAndForcedKeysAndAMissingSnapshot)
{
    set("powerSources.omitKeys", QJsonArray{QStringLiteral("Power Source State"), QStringLiteral("Is Charging")});
    EXPECT_FALSE(Value(battery()).contains(QStringLiteral("Power Source State")));
    EXPECT_FALSE(Value(battery()).contains(QStringLiteral("Is Charging")));

    set("powerSources.overrides", QJsonObject{{QStringLiteral("Current Capacity"), 2},
                                              {QStringLiteral("Max Capacity"), 3},
                                              {QStringLiteral("Hardware Serial Number"), QJsonValue()}});
    // Forced values are published as given, 2 out of 3, without being scaled to a percentage; a
    // null override removes its key.
    EXPECT_EQ(Value(battery())["Current Capacity"], Value(2));
    EXPECT_EQ(Value(battery())["Max Capacity"], Value(3));
    EXPECT_FALSE(Value(battery()).contains(QStringLiteral("Hardware Serial Number")));

    changes = 0;
    set("powerSources.snapshotMissing", true);
    EXPECT_FALSE(machine.powerSources());
    // Losing the snapshot counts as a change, so listeners are told of it too.
    EXPECT_EQ(changes, 1);
}

// An unknown path, a value of the wrong type and an app that does not exist are each refused with
// an error that names the culprit. The cycle count keeps its 87.
TEST_F(MachineTest, SettingsAreCheckedAndNamed)
{
    const auto unknown = machine.set(QStringLiteral("battery.colour"), 1);
    const auto mistyped = machine.set(QStringLiteral("battery.cycleCount"), QStringLiteral("many"));
    const auto noApp = machine.set(QStringLiteral("apps.com.example.none.ignoresQuit"), true);

    ASSERT_FALSE(unknown);
    EXPECT_TRUE(unknown.error().contains(QStringLiteral("battery.colour")));
    ASSERT_FALSE(mistyped);
    EXPECT_TRUE(mistyped.error().contains(QStringLiteral("battery.cycleCount")));
    EXPECT_TRUE(mistyped.error().contains(QStringLiteral("\"many\"")));
    ASSERT_FALSE(noApp);
    EXPECT_TRUE(noApp.error().contains(QStringLiteral("com.example.none")));
    EXPECT_EQ(machine.battery().cycleCount(), 87);
}

TEST_F(MachineTest, SystemVersionTakesTextOrTheNumberTheCommandLineMakes)
{
    struct Case {
        const char* name;
        QJsonValue value;
        const char* expected; // versionString's number, or nullptr when refused (the version stays 15.2)
    };
    // A number cannot carry a trailing zero: 26.10 would arrive as 26.1, so that version has to be
    // given as text. A bare 26 is accepted as a number and becomes 26.0, while the text "26" is
    // refused.
    const Case cases[] = {
        {"text with patch", QStringLiteral("15.2.1"), "15.2.1"},
        {"minor ending in 0, quoted", QStringLiteral("26.10"), "26.10"},
        {"number from `set … 15.5`", 15.5, "15.5"},
        {"whole number is major.0", 26, "26.0"},
        {"major alone as text", QStringLiteral("26"), nullptr},
        {"negative number", -1, nullptr},
        {"not a version", QStringLiteral("15.x"), nullptr},
        {"too large", 1000.5, nullptr},
        {"boolean", true, nullptr},
    };
    for (const Case& c : cases) {
        // A new machine for each row, so a version accepted earlier cannot be mistaken for the
        // default of 15.2 that a refusal must leave.
        Machine fresh;
        const auto result = fresh.set(QStringLiteral("system.osVersion"), c.value);
        EXPECT_EQ(static_cast<bool>(result), c.expected != nullptr) << c.name;
        // The text runs on to " (Build", so 15.2 does not also match 15.2.1.
        const QString expected = QStringLiteral("Version %1 (Build")
                                     .arg(c.expected ? QString::fromLatin1(c.expected) : QStringLiteral("15.2"));
        EXPECT_TRUE(fresh.system().versionString().startsWith(expected))
            << c.name << ": " << fresh.system().versionString().toStdString();
    }
}

TEST_F(MachineTest, AppsIgnoringQuitNeedForce)
{
    set("apps.com.apple.Safari.ignoresQuit", true);

    EXPECT_TRUE(machine.terminateApp(1377));
    EXPECT_FALSE(machine.isAppTerminated(1377));
    EXPECT_TRUE(machine.forceTerminateApp(1377));
    EXPECT_TRUE(machine.isAppTerminated(1377));
    // Asking an app that has already ended returns false, unlike asking one that ignores the
    // request.
    EXPECT_FALSE(machine.terminateApp(1377));

    EXPECT_TRUE(machine.terminateApp(412));
    EXPECT_TRUE(machine.isAppTerminated(412));
    // A pid that belongs to no app counts as terminated.
    EXPECT_TRUE(machine.isAppTerminated(99999));
}

TEST_F(MachineTest, BrightnessIsClampedAndNeedsTheLibrary)
{
    double brightness = 0;
    // A value above the range is accepted and stored as 1.0, with status 0 for success.
    EXPECT_EQ(machine.setDisplayBrightness(1, 1.7), 0);
    EXPECT_EQ(machine.displayBrightness(1, &brightness), 0);
    EXPECT_DOUBLE_EQ(brightness, 1.0);
    EXPECT_NE(machine.displayBrightness(7, &brightness), 0);
    // NaN is refused instead of clamped: it compares false with both bounds, so clamping would let
    // it through.
    EXPECT_NE(machine.setDisplayBrightness(1, std::nan("")), 0);

    set("displays.libraryMissing", true);
    EXPECT_NE(machine.displayBrightness(1, &brightness), 0);
}

TEST_F(MachineTest, SysctlAnswersTextWithItsTerminatingZero)
{
    set("system.model", QStringLiteral("Mac14,7"));
    // The explicit length of 8 takes in the zero after the seven characters; without it the
    // comparison would stop at the text.
    EXPECT_EQ(machine.system().sysctl(QStringLiteral("hw.model")), QByteArray("Mac14,7", 8));
    EXPECT_FALSE(machine.system().sysctl(QStringLiteral("hw.nonsense")));

    set("system.appleSilicon", false);
    // Without Apple silicon the name is unknown and gives no value, rather than an answer of 0.
    EXPECT_FALSE(machine.system().sysctl(QStringLiteral("hw.optional.arm64")));
}

} // namespace
