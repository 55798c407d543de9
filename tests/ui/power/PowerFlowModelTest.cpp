/*
 * Checks the pure functions of PowerFlowModel, which turn one PowerFlowInputs value into the
 * endpoints of the flow display, the length of its animation cycle and the inputs of the charger
 * verdict. The small builders below compose: a plugged or on-battery reading is made first, then
 * wrapped to add a drain flag or peripherals. Most tests walk a table of such inputs, with rows
 * placed on and just beside a threshold so that a change from a strict to an inclusive comparison
 * shows up. NaN readings run through several tables, since a missing reading must fall out of the
 * comparisons instead of producing a flow.
 */
#include "ui/power/PowerFlowModel.h"

#include "ui/kit/SystemColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace power;
using namespace powerui;
using namespace kit;

// No localization manager is installed, so the localized names are their English keys.

namespace {

using namespace PowerFlowModel;

// NaN compares false with everything, itself included, so it shows whether a threshold is written
// in a form that drops an unusable reading.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Battery power is positive while charging and negative while the battery supplies power. The load
// defaults to 0, which keeps the Mac endpoint out of cases that are about the battery.
PowerFlowInputs plugged(double batteryPower, double systemLoad = 0)
{
    PowerFlowInputs in;
    in.telemetry.isPluggedIn = true;
    in.telemetry.batteryPower = batteryPower;
    in.telemetry.systemLoad = systemLoad;
    return in;
}

PowerFlowInputs onBattery(double batteryPower, double systemLoad = 0)
{
    PowerFlowInputs in = plugged(batteryPower, systemLoad);
    in.telemetry.isPluggedIn = false;
    return in;
}

// Sets the confirmation flag alone. The sign of the battery power still decides whether there is a
// drain to show, so a test can combine the flag with a charging or an unplugged reading.
PowerFlowInputs draining(PowerFlowInputs in)
{
    in.isDrainingOnAC = true;
    return in;
}

// Adds peripherals with ids usb-0, usb-1 and so on, in list order. The inputs carry both the list
// and its total, and the Mac's share is worked out from the total, so both have to be filled
// together.
PowerFlowInputs withPeripherals(PowerFlowInputs in, std::vector<double> watts)
{
    for (std::size_t i = 0; i < watts.size(); ++i) {
        in.peripherals.push_back({QStringLiteral("usb-%1").arg(i), QStringLiteral("Device %1").arg(i),
                                  QStringLiteral("externaldrive.fill"), watts[i]});
        in.totalEstimatedWatts += watts[i];
    }
    return in;
}

// The part of an endpoint that the threshold table compares. Icon, name and tint are left out here
// and have tests of their own.
struct Shape {
    QString id;
    double watts;
    bool isEstimate;
    bool reversed;

    // Watts are compared exactly, without a tolerance. That works because the rows use values that
    // pass through unchanged or subtract exactly, such as 10 - 2.5 = 7.5; a new row with an
    // inexact difference could fail on rounding.
    bool operator==(const Shape&) const = default;
};

// GoogleTest finds this operator by argument lookup and uses it to print the lists when a row
// fails.
std::ostream& operator<<(std::ostream& os, const Shape& s)
{
    return os << s.id.toStdString() << " " << s.watts << (s.isEstimate ? " est" : "") << (s.reversed ? " rev" : "");
}

std::vector<Shape> shapesOf(const std::vector<FlowEndpoint>& endpoints)
{
    std::vector<Shape> shapes;
    for (const FlowEndpoint& e : endpoints)
        shapes.push_back({e.id, e.watts, e.isEstimate, e.reversed});
    return shapes;
}

struct EndpointCase {
    const char* name;
    PowerFlowInputs inputs;
    std::vector<Shape> expected;
};

// The order of the expected lists matters as much as their content: charging battery, Mac,
// confirmed drain, then peripherals. Plugged in, the Mac's watts are the system load less the
// peripherals' total, so a load of 2 W against 2.5 W leaves no Mac at all. On battery the outflow
// takes the place of the load: 12 W out less 2 W gives 10 W, and the 9 W load plays no part. The
// Mac's figure counts as an estimate once a peripheral has been subtracted from it.
TEST(PowerFlowModel, EndpointsFollowTheStrictThresholdsInOrder)
{
    const EndpointCase cases[] = {
        {"plugged, battery at exactly 1.5 W", plugged(1.5), {}},
        {"plugged, battery at 1.6 W", plugged(1.6), {{"battery", 1.6, false, false}}},
        {"plugged, Mac at 10 W", plugged(0, 10), {{"mac", 10, false, false}}},
        {"plugged, Mac share after peripherals is an estimate",
         withPeripherals(plugged(0, 10), {1.0, 1.5}),
         {{"mac", 7.5, true, false}, {"usb-0", 1.0, true, false}, {"usb-1", 1.5, true, false}}},
        {"plugged, Mac at 1.2 W", plugged(0, 1.2), {}},
        {"plugged, load below the peripherals' estimate",
         withPeripherals(plugged(0, 2), {2.5}),
         {{"usb-0", 2.5, true, false}}},
        {"plugged, charging battery before the Mac",
         plugged(20, 30),
         {{"battery", 20, false, false}, {"mac", 30, false, false}}},
        {"plugged, confirmed drain after the Mac",
         draining(plugged(-5, 10)),
         {{"mac", 10, false, false}, {"battery-drain", 5, false, true}}},
        {"plugged, unconfirmed drain", plugged(-5, 10), {{"mac", 10, false, false}}},
        {"plugged, confirmed drain of exactly 1.5 W", draining(plugged(-1.5, 10)), {{"mac", 10, false, false}}},
        {"plugged, NaN readings", draining(plugged(kNaN, kNaN)), {}},
        {"on battery, outflow less the peripherals",
         withPeripherals(onBattery(-12, 9), {2}),
         {{"mac-discharge", 10, true, false}, {"usb-0", 2, true, false}}},
        {"on battery, outflow of 1 W", onBattery(-1, 9), {}},
        {"on battery, a stale positive reading", onBattery(3, 9), {}},
        {"on battery, a drain flag is ignored", draining(onBattery(-12)), {{"mac-discharge", 12, false, false}}},
        {"on battery, NaN outflow leaves the peripheral alone",
         withPeripherals(onBattery(kNaN), {0.5}),
         {{"usb-0", 0.5, true, false}}},
    };
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shapesOf(buildEndpoints(c.inputs)), c.expected);
    }
}

TEST(PowerFlowModel, BuiltInEndpointsCarryTheirSymbolsNamesAndColours)
{
    PowerFlowInputs in = withPeripherals(draining(plugged(-5, 20)), {3});
    // Overwrites the -5 W from the builder while the drain flag stays set. The result must be the
    // charging battery, which shows that the flag alone does not make a drain. The Mac still
    // appears, with 20 - 3 = 17 W.
    in.telemetry.batteryPower = 4; // a charging battery, not a drain
    const std::vector<FlowEndpoint> charging = buildEndpoints(in);
    ASSERT_EQ(charging.size(), 3u);
    EXPECT_EQ(charging[0].icon, "battery.100.bolt");
    EXPECT_EQ(charging[0].displayName, "Battery");
    EXPECT_EQ(charging[0].tint, QColor(4, 187, 102));
    EXPECT_EQ(charging[1].icon, "laptopcomputer");
    EXPECT_EQ(charging[1].displayName, "Mac");
    EXPECT_EQ(charging[2].icon, "externaldrive.fill");
    EXPECT_EQ(charging[2].displayName, "Device 0");

    for (bool light : {true, false}) {
        // With a load of 0 the Mac drops out, which leaves the drain endpoint as the single entry
        // to look at.
        PowerFlowInputs drain = draining(plugged(-5, 0));
        drain.light = light;
        const std::vector<FlowEndpoint> helping = buildEndpoints(drain);
        ASSERT_EQ(helping.size(), 1u);
        EXPECT_EQ(helping[0].icon, "battery.25");
        EXPECT_EQ(helping[0].displayName, "Battery (helping out)");
        EXPECT_EQ(helping[0].tint, systemColor(SystemColor::orange, light ? ColorScheme::light : ColorScheme::dark));
    }
}

// The level is compared with a tolerance because a QColor keeps its components as integers, so
// 0.42 comes back slightly off. Equal red, green and blue make it a neutral grey, and the alpha
// check rules out a grey obtained through transparency.
void expectGrey(const QColor& color, double white)
{
    EXPECT_NEAR(color.redF(), white, 1e-3);
    EXPECT_EQ(color.red(), color.green());
    EXPECT_EQ(color.green(), color.blue());
    EXPECT_EQ(color.alpha(), 255);
}

TEST(PowerFlowModel, GreysFollowTheAppearance)
{
    struct GreyCase {
        bool light;
        double mac;
        double peripheral;
        double placeholder;
    };
    for (const GreyCase& c : {GreyCase{true, 0.5, 0.42, 0.55}, GreyCase{false, 0.85, 0.72, 0.62}}) {
        SCOPED_TRACE(c.light ? "light" : "dark");
        PowerFlowInputs pluggedIn = withPeripherals(plugged(0, 10), {1});
        PowerFlowInputs unplugged = onBattery(-10);
        // Both inputs need the same appearance, because the Mac's grey is checked once for the
        // plugged-in endpoint and once for the on-battery one.
        pluggedIn.light = unplugged.light = c.light;
        const std::vector<FlowEndpoint> a = buildEndpoints(pluggedIn);
        const std::vector<FlowEndpoint> b = buildEndpoints(unplugged);
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 1u);
        expectGrey(a[0].tint, c.mac);
        expectGrey(a[1].tint, c.peripheral);
        expectGrey(b[0].tint, c.mac);
        expectGrey(placeholderEndpoint(c.light).tint, c.placeholder);
    }
}

TEST(PowerFlowModel, DisplayEndpointsFallBackToThePlaceholderOnlyWhenNothingIsBuilt)
{
    // An outflow of 1 W is too small to build an endpoint, so the list is empty and the
    // placeholder steps in.
    PowerFlowInputs empty = onBattery(-1);
    empty.light = false;
    const std::vector<FlowEndpoint> shown = displayEndpoints(empty);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], placeholderEndpoint(false));
    EXPECT_EQ(shown[0].id, "placeholder-mac");
    EXPECT_EQ(shown[0].watts, 0);
    EXPECT_EQ(shown[0].icon, "laptopcomputer");
    EXPECT_EQ(shown[0].displayName, "Mac");
    EXPECT_FALSE(shown[0].isEstimate);
    EXPECT_FALSE(shown[0].reversed);

    // A single 0.5 W peripheral is enough to keep the placeholder away, even though the Mac itself
    // has nothing to show.
    const PowerFlowInputs peripheralOnly = withPeripherals(onBattery(-1), {0.5});
    EXPECT_EQ(displayEndpoints(peripheralOnly), buildEndpoints(peripheralOnly));
}

TEST(PowerFlowModel, EndpointsWithNaNWattsAreNeverEqual)
{
    // Compares one object with itself, so equality has to look at the watts and may not take a
    // shortcut through the address. Code that compares endpoint lists to detect a change will see
    // a NaN entry as changed each time.
    FlowEndpoint a{QStringLiteral("usb-1"), kNaN, QColor(Qt::gray), QStringLiteral("cable"), QStringLiteral("x")};
    EXPECT_NE(a, a);
}

// The peak is the larger of the battery power's magnitude and the system load, and the period is
// 72 / peak held between 3.2 and 6.5. For example 72 / 15 = 4.8, while 72 / 11 = 6.55 is cut to
// 6.5 and 72 / 40 = 1.8 is raised to 3.2. A NaN battery reading must not hide a usable load.
TEST(PowerFlowModel, CyclePeriodIsSeventyTwoOverThePeakWithinItsClamps)
{
    struct PeriodCase {
        const char* name;
        PowerFlowInputs inputs;
        double expected;
    };
    const PeriodCase cases[] = {
        {"all below 1 W", plugged(0.4, 0.8), 6.5},
        {"peak 11 W is still the slowest", plugged(0, 11), 6.5},
        {"charging at 15 W", plugged(15, 5), 4.8},
        {"discharging at 15 W", onBattery(-15, 5), 4.8},
        {"load of 20 W", plugged(2, 20), 3.6},
        {"peak 40 W", plugged(0, 40), 3.2},
        {"NaN battery falls back to the load", plugged(kNaN, 15), 4.8},
        {"NaN everywhere", plugged(kNaN, kNaN), 6.5},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(cyclePeriod(c.inputs), c.expected, 1e-9);
    }
}

TEST(PowerFlowModel, SnapshotAndVerdictOnlyWhilePluggedIn)
{
    ChargerCheckSnapshot snapshot;
    snapshot.connector = ChargerCheckSnapshot::Connector::usbC;
    snapshot.charger.menuMaxWatts = snapshot.charger.negotiatedWatts = 30;
    snapshot.cable.kind = ChargerCheckSnapshot::CableKind::of(ChargerCheckSnapshot::CableKind::Case::threeAmp);
    snapshot.macMaxWatts = 96;

    PowerFlowInputs unplugged = onBattery(-10);
    unplugged.snapshot = snapshot;
    EXPECT_FALSE(pluggedInSnapshot(unplugged));
    EXPECT_FALSE(chargerVerdict(unplugged));

    // Plugged in but without a snapshot there is nothing to judge, so there is no verdict either.
    EXPECT_FALSE(chargerVerdict(plugged(-10, 20)));

    PowerFlowInputs pluggedIn = draining(plugged(-10, 20));
    pluggedIn.percent = 40;
    pluggedIn.snapshot = snapshot;
    EXPECT_EQ(pluggedInSnapshot(pluggedIn), snapshot);
    // The expected verdict is computed from the same snapshot and live inputs, so this checks how
    // the pieces are passed on and not which verdict comes out.
    EXPECT_EQ(chargerVerdict(pluggedIn), snapshot.verdict(verdictInputs(pluggedIn)));
}

// Charging needs strictly more than 0.5 W. Draining needs both the flag and the charger, whereas
// the outflow is reported with or without the charger: -7 W gives 7 in both rows. Charging or NaN
// power gives an outflow of 0.
TEST(PowerFlowModel, VerdictInputsComeFromTheLiveReadings)
{
    struct InputsCase {
        const char* name;
        PowerFlowInputs inputs;
        bool isDraining;
        bool batteryCharging;
        double outflow;
    };
    const InputsCase cases[] = {
        {"charging above 0.5 W", plugged(0.6), false, true, 0},
        {"charging at exactly 0.5 W", plugged(0.5), false, false, 0},
        {"confirmed drain", draining(plugged(-7)), true, false, 7},
        {"drain flag while unplugged", draining(onBattery(-7)), false, false, 7},
        {"NaN battery power", plugged(kNaN), false, false, 0},
    };
    for (const InputsCase& c : cases) {
        SCOPED_TRACE(c.name);
        PowerFlowInputs in = c.inputs;
        // Set on each row after copying it, because the percentage and the discharge flag are
        // passed through whatever the battery power is.
        in.percent = 73;
        in.isDischargingByUs = true;
        const ChargerVerdictInputs live = verdictInputs(in);
        EXPECT_EQ(live.isDraining, c.isDraining);
        EXPECT_TRUE(live.isDischargingByUs);
        EXPECT_EQ(live.batteryCharging, c.batteryCharging);
        EXPECT_EQ(live.percent, 73);
        EXPECT_EQ(live.batteryOutflowWatts, c.outflow);
    }
    EXPECT_FALSE(verdictInputs(plugged(0)).isDischargingByUs);
}

TEST(PowerFlowModel, FreshReadingRulesWaitFiveSecondsWhileLiveAndTwoOnAppear)
{
    const QDateTime lastRead(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    struct RuleCase {
        const char* name;
        // Both rules share this signature of flag, current time and time of the last reading,
        // which lets one table drive them. The two times have the same type, so swapping them
        // would compile and turn the age negative.
        bool (*rule)(bool, const QDateTime&, const QDateTime&);
        bool flag; // isLive or isPluggedIn
        int ageMs;
        bool expected;
    };
    const RuleCase cases[] = {
        {"telemetry, live, 4.9 s", shouldRefreshOnTelemetryChange, true, 4900, false},
        {"telemetry, live, 5.0 s", shouldRefreshOnTelemetryChange, true, 5000, true},
        {"telemetry, paused, long ago", shouldRefreshOnTelemetryChange, false, 600000, false},
        {"appear, plugged, 1.9 s", shouldRefreshOnAppear, true, 1900, false},
        {"appear, plugged, 2.0 s", shouldRefreshOnAppear, true, 2000, true},
        {"appear, plugged, 2.5 s", shouldRefreshOnAppear, true, 2500, true},
        {"appear, on battery, long ago", shouldRefreshOnAppear, false, 600000, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule(c.flag, lastRead.addMSecs(c.ageMs), lastRead), c.expected);
    }
    // A default-constructed QDateTime is invalid and has no age to measure, so this case needs an
    // answer of its own.
    EXPECT_TRUE(shouldRefreshOnAppear(true, lastRead, QDateTime())) << "never read counts as long ago";
}

} // namespace
