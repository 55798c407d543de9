/*
 * Feeds card states into the rules of the power flow card and checks what it would show: the
 * status line with its icon and colour, the detail below it, the source tile, and the timing of
 * the pulses. A small builder describes each state by what differs from a plugged-in Mac at rest,
 * and two ready-made snapshots lead the model to blame the cable or the charger. The rules are
 * functions of the state and, for the animation, of a time or phase, so no widget or running clock
 * is needed.
 */
#include "ui/power/PowerFlowCardRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace power;
using namespace powerui;
using namespace kit;

namespace {

using Snapshot = ChargerCheckSnapshot;
using R = WorkloadBand;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 96 W charger behind a 3 A cable: while charging the verdict blames the cable.
Snapshot cappedByCable()
{
    // The largest option, 20 × 3, gives the 60 W that is on offer, while the charger is rated at
    // 96 W and the Mac would take 96 W. The gap thus lies with the 3 A cable and not with the
    // charger.
    Snapshot s;
    s.connector = Snapshot::Connector::usbC;
    s.charger.options = {{5, 3}, {9, 3}, {15, 3}, {20, 3}};
    s.charger.menuMaxWatts = 60;
    s.charger.negotiatedWatts = 60;
    s.charger.nameplateWatts = 96;
    s.cable.kind = Snapshot::CableKind::of(Snapshot::CableKind::Case::threeAmp);
    s.macMaxWatts = 96;
    return s;
}

// A 30 W charger on a Mac that takes 96 W: charging a low battery, the verdict blames the charger.
Snapshot smallCharger()
{
    // Here 15 × 2 gives 30 W, and the cable is marked as not limiting, so the shortfall against 96
    // W can only be put on the charger. The rating is left unset.
    Snapshot s;
    s.connector = Snapshot::Connector::usbC;
    s.charger.options = {{5, 3}, {9, 3}, {15, 2}};
    s.charger.menuMaxWatts = 30;
    s.charger.negotiatedWatts = 30;
    s.cable.kind = Snapshot::CableKind::of(Snapshot::CableKind::Case::notLimiting);
    s.macMaxWatts = 96;
    return s;
}

// One reading; each case sets what matters.
class Reading {
public:
    Reading unplugged() const
    {
        return with([](Reading& r) { r.plugged_ = false; });
    }
    // Positive watts flow into the battery, negative watts out of it.
    Reading bp(double watts) const
    {
        return with([=](Reading& r) { r.bp_ = watts; });
    }
    Reading load(double watts) const
    {
        return with([=](Reading& r) { r.load_ = watts; });
    }
    Reading powerIn(double watts) const
    {
        return with([=](Reading& r) { r.powerIn_ = watts; });
    }
    Reading adapter(double watts) const
    {
        return with([=](Reading& r) { r.adapter_ = watts; });
    }
    // A set of bits that may be combined. The cases below use 0x01 for full, 0x02 for warm, 0x04
    // for cold and 0x80 for the optimizer, so 0x03 is full and warm at once.
    Reading reason(std::int64_t bits) const
    {
        return with([=](Reading& r) { r.reason_ = bits; });
    }
    Reading percent(int value) const
    {
        return with([=](Reading& r) { r.percent_ = value; });
    }
    Reading drain() const
    {
        return with([](Reading& r) { r.drain_ = true; });
    }
    Reading forced() const
    {
        return with([](Reading& r) { r.forced_ = true; });
    }
    Reading paused() const
    {
        return with([](Reading& r) { r.live_ = false; });
    }
    Reading snapshot(const Snapshot& s) const
    {
        return with([&](Reading& r) { r.snapshot_ = s; });
    }

    PowerFlowCardState state() const
    {
        PowerFlowCardState s;
        s.inputs.telemetry.isPluggedIn = plugged_;
        s.inputs.telemetry.batteryPower = bp_;
        s.inputs.telemetry.systemLoad = load_;
        s.inputs.telemetry.systemPowerIn = powerIn_;
        s.inputs.telemetry.adapterWatts = adapter_;
        s.inputs.telemetry.notChargingReason = reason_;
        s.inputs.percent = percent_;
        s.inputs.isDrainingOnAC = drain_;
        s.inputs.isDischargingByUs = forced_;
        s.inputs.snapshot = snapshot_;
        s.isLive = live_;
        return s;
    }

private:
    // Works on a copy and returns it, so a chain of calls never alters the reading it began with.
    // A reading in a case table can be extended again without spoiling later checks.
    template <typename Change> Reading with(Change change) const
    {
        Reading copy = *this;
        change(copy);
        return copy;
    }

    // Left alone, these defaults give "Not charging" with the light-use phrase: the battery rests
    // at 0 W, 10 W is a light load, and 50 % lies outside the band that counts as an optimized
    // hold. With the optimizer bit set, 50 % would be a hold, so the cases that use the bit choose
    // their own percentage.
    bool plugged_ = true;
    double bp_ = 0;
    double load_ = 10;
    double powerIn_ = 0;
    double adapter_ = 0;
    std::int64_t reason_ = 0;
    int percent_ = 50;
    bool drain_ = false;
    bool forced_ = false;
    bool live_ = true;
    std::optional<Snapshot> snapshot_;
};

DynamicColor named(SystemColor color)
{
    return dynamicColor(color);
}

// Shows both variants in a failure message, since two dynamic colours may differ in the dark one
// alone.
std::string describe(const DynamicColor& c)
{
    return c.light.name(QColor::HexArgb).toStdString() + "/" + c.dark.name(QColor::HexArgb).toStdString();
}

// --- the status line and the detail, row by row ---

struct StatusCase {
    const char* what;
    Reading reading;
    const char* icon;
    DynamicColor color;
    const char* text;
    StatusLineKind kind;
    const char* detail; // nullptr: the verdict's sentence
};

TEST(PowerFlowCardRules, StatusAndDetailFollowTheirRowsInOrder)
{
    // Asks the model for the verdict on the same inputs, so the cases with no detail of their own
    // check that the card passes the sentence on, whatever its wording. Without a verdict the
    // result is empty.
    const auto sentenceOf = [](const Reading& r) {
        const auto verdict = PowerFlowModel::chargerVerdict(r.state().inputs);
        return verdict ? verdict->sentence : QString();
    };
    const DynamicColor optimized = DynamicColor::fixed(colorFromHex(u"8FC866"));
    // Status and detail are decided separately, so a battery that is full and warm says "full"
    // above and "cools" below. On battery the figure is the outflow alone: -9.4 reads 9 W, and a
    // leftover +0.3 reads 0 W. The draining line needs the drain flag, so -3 W without it is a
    // plain discharge; a forced discharge also gets the plain line although the flag is set. Any
    // verdict while charging turns the bolt orange, whether it blames the cable or the charger.
    const StatusCase cases[] = {
        {"on battery: the outflow, the workload", Reading{}.unplugged().bp(-9.4).load(9), "battery.50",
         named(SystemColor::secondaryLabel), "On battery • 9 W", StatusLineKind::text,
         "Light use: typical for web and docs"},
        {"on battery with a stale positive reading", Reading{}.unplugged().bp(0.3).load(3), "battery.50",
         named(SystemColor::secondaryLabel), "On battery • 0 W", StatusLineKind::text,
         "Sipping power: idle or light tasks"},
        {"on battery, a snapshot left over: no verdict",
         Reading{}.unplugged().bp(-20).load(20).snapshot(cappedByCable()), "battery.50",
         named(SystemColor::secondaryLabel), "On battery • 20 W", StatusLineKind::text,
         "Normal workload: comfortably within range"},
        {"charging, the cable blamed", Reading{}.bp(30).load(20).snapshot(cappedByCable()), "bolt.fill",
         named(SystemColor::orange), "Charging at 30 W", StatusLineKind::text, nullptr},
        {"charging, the charger blamed", Reading{}.bp(10).load(15).percent(30).snapshot(smallCharger()), "bolt.fill",
         named(SystemColor::orange), "Charging at 10 W", StatusLineKind::text, nullptr},
        {"charging without a verdict", Reading{}.bp(30.4).load(20), "bolt.fill", named(SystemColor::green),
         "Charging at 30 W", StatusLineKind::text, "Normal workload: comfortably within range"},
        {"draining, confirmed, charger unknown", Reading{}.bp(-5).load(40).drain(), "exclamationmark.circle.fill",
         named(SystemColor::orange), "Plugged In | Battery still draining", StatusLineKind::pluggedInDraining,
         "The charger can't keep up, so the battery is helping out."},
        {"draining, confirmed, with a verdict", Reading{}.bp(-5).load(40).drain().snapshot(cappedByCable()),
         "exclamationmark.circle.fill", named(SystemColor::orange), "Plugged In | Battery still draining",
         StatusLineKind::pluggedInDraining, nullptr},
        {"forced discharge: the reasons decide the symbol", Reading{}.bp(-12).drain().forced(), "pause.circle.fill",
         named(SystemColor::secondaryLabel), "Discharging at 12 W", StatusLineKind::text,
         "Light use: typical for web and docs"},
        {"unconfirmed discharge while warm", Reading{}.bp(-3).reason(0x02), "thermometer.high",
         named(SystemColor::orange), "Discharging at 3 W", StatusLineKind::text, "Will resume when the battery cools"},
        {"0.1 W exactly is neither charging nor discharging", Reading{}.bp(0.1), "pause.circle.fill",
         named(SystemColor::secondaryLabel), "Not charging", StatusLineKind::text,
         "Light use: typical for web and docs"},
        {"-0.1 W exactly likewise", Reading{}.bp(-0.1), "pause.circle.fill", named(SystemColor::secondaryLabel),
         "Not charging", StatusLineKind::text, "Light use: typical for web and docs"},
        {"full", Reading{}.reason(0x01), "checkmark.circle.fill", named(SystemColor::green), "Battery full",
         StatusLineKind::text, "Light use: typical for web and docs"},
        {"full and warm: full wins, the detail still says warm", Reading{}.reason(0x03), "checkmark.circle.fill",
         named(SystemColor::green), "Battery full", StatusLineKind::text, "Will resume when the battery cools"},
        {"warm", Reading{}.reason(0x02), "thermometer.high", named(SystemColor::orange),
         "Charging paused — battery warm", StatusLineKind::text, "Will resume when the battery cools"},
        {"cold", Reading{}.reason(0x04), "thermometer.low", named(SystemColor::blue), "Charging paused — battery cold",
         StatusLineKind::text, "Will resume when the battery warms"},
        {"held at 80 %", Reading{}.percent(80), "leaf.fill", optimized, "Optimized Charging", StatusLineKind::text,
         "Light use: typical for web and docs"},
        {"held at 83 % by the optimizer bit", Reading{}.reason(0x80).percent(83), "leaf.fill", optimized,
         "Optimized Charging", StatusLineKind::text, "Light use: typical for web and docs"},
        {"the optimizer bit below 50 %", Reading{}.reason(0x80).percent(45), "pause.circle.fill",
         named(SystemColor::secondaryLabel), "Not charging", StatusLineKind::text,
         "Light use: typical for web and docs"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PowerFlowCardState state = c.reading.state();
        EXPECT_EQ(PowerFlowCardRules::statusIcon(state).toString(), QString::fromUtf8(c.icon));
        EXPECT_EQ(PowerFlowCardRules::statusColor(state), c.color) << describe(PowerFlowCardRules::statusColor(state));
        EXPECT_EQ(PowerFlowCardRules::statusText(state), QString::fromUtf8(c.text));
        EXPECT_EQ(PowerFlowCardRules::statusLineKind(state), c.kind);
        if (c.detail) {
            EXPECT_EQ(PowerFlowCardRules::statusDetail(state), QString::fromUtf8(c.detail));
        } else {
            const QString sentence = sentenceOf(c.reading);
            // Without this check an empty sentence could match an empty detail, and the case would
            // pass without testing the verdict.
            ASSERT_FALSE(sentence.isEmpty()) << "the case needs a verdict";
            EXPECT_EQ(PowerFlowCardRules::statusDetail(state), sentence);
        }
    }
}

TEST(PowerFlowCardRules, PausedCardShowsThePauseWhateverTheReadings)
{
    // These three would otherwise show three different lines: charging with a verdict, on battery,
    // and draining. The pause has to be tested ahead of all of them.
    for (const Reading& reading :
         {Reading{}.bp(30).snapshot(cappedByCable()), Reading{}.unplugged().bp(-9), Reading{}.bp(-5).drain()}) {
        Reading paused = reading;
        paused = paused.paused();
        const PowerFlowCardState state = paused.state();
        EXPECT_EQ(PowerFlowCardRules::statusLineKind(state), StatusLineKind::paused);
        EXPECT_EQ(PowerFlowCardRules::statusDetail(state), QStringLiteral("Hover the card to resume live updates"));
        EXPECT_FALSE(PowerFlowCardRules::animating(state));
    }
}

TEST(PowerFlowCardRules, WattFiguresThatAreNotFiniteShowTheDash)
{
    // Infinity still passes the charging test, so the line keeps its wording and just the figure
    // is replaced.
    EXPECT_EQ(PowerFlowCardRules::statusText(Reading{}.bp(kInf).state()), QStringLiteral("Charging at — W"));
    EXPECT_EQ(PowerFlowCardRules::statusText(Reading{}.unplugged().bp(-kInf).state()),
              QStringLiteral("On battery • — W"));
    // A NaN fails every test: on battery it supplies nothing, plugged in it is neither charging nor discharging.
    EXPECT_EQ(PowerFlowCardRules::statusText(Reading{}.unplugged().bp(kNaN).state()),
              QStringLiteral("On battery • 0 W"));
    EXPECT_EQ(PowerFlowCardRules::statusText(Reading{}.bp(kNaN).state()), QStringLiteral("Not charging"));
}

// --- the optimized-charging hold ---

TEST(PowerFlowCardRules, OptimizedChargingHoldNeedsARestingBatteryInItsBand)
{
    // A hold needs the charger plugged in, a battery power strictly within 0.1 W of zero, and a
    // level either from 78 to 82 % or, with the optimizer bit, of at least 50 %. NaN fails the
    // comparison and so never counts as resting.
    const struct {
        const char* what;
        Reading reading;
        bool held;
    } cases[] = {
        {"78 %", Reading{}.percent(78), true},
        {"82 %", Reading{}.percent(82), true},
        {"77 %", Reading{}.percent(77), false},
        {"83 % without the bit", Reading{}.percent(83), false},
        {"the bit at 50 %", Reading{}.reason(0x80).percent(50), true},
        {"the bit at 49 %", Reading{}.reason(0x80).percent(49), false},
        {"a trickle of 0.09 W", Reading{}.bp(0.09).percent(80), true},
        {"0.1 W is no longer resting", Reading{}.bp(0.1).percent(80), false},
        {"-0.1 W likewise", Reading{}.bp(-0.1).percent(80), false},
        {"a NaN reading is not resting", Reading{}.bp(kNaN).percent(80), false},
        {"on battery", Reading{}.unplugged().percent(80), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PowerFlowCardRules::isOptimizedChargingHold(c.reading.state()), c.held) << c.what;
    }
}

// --- the workload phrase ---

TEST(PowerFlowCardRules, WorkloadBandsStartAtTheirLowerBound)
{
    // Bands include their lower bound and exclude the upper one: 5.99 W is still sipping and 6 W
    // is light, with further steps at 15, 30, 55 and 85. NaN is below none of the bounds and so
    // falls through to the last band.
    const struct {
        double load;
        R band;
    } cases[] = {
        {0, R::sipping},    {5.99, R::sipping},  {6, R::light},        {14.99, R::light}, {15, R::normal},
        {29.99, R::normal}, {30, R::active},     {54.99, R::active},   {55, R::heavy},    {84.99, R::heavy},
        {85, R::veryHeavy}, {400, R::veryHeavy}, {kNaN, R::veryHeavy},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PowerFlowCardRules::workloadBand(c.load), c.band) << c.load;

    EXPECT_EQ(PowerFlowCardRules::workloadPhrase(55), QStringLiteral("Heavy workload: compiling or editing"));
    EXPECT_EQ(PowerFlowCardRules::workloadPhrase(kNaN), QStringLiteral("Very heavy: intensive task running"));
}

// --- the source tile ---

TEST(PowerFlowCardRules, SourceLabelTakesThePowerInThenTheRating)
{
    // The incoming power is used when it is above 0.5 W; exactly 0.5, zero and NaN go on to the
    // adapter's rating, and a rating of zero gives the dash. Infinity does pass that test, so it
    // ends as a dash and does not fall back to the 96 W rating. On battery none of these figures
    // is looked at.
    const struct {
        const char* what;
        Reading reading;
        const char* label;
    } cases[] = {
        {"power coming in", Reading{}.powerIn(61.4), "61W"},
        {"halves away from zero", Reading{}.powerIn(60.5), "61W"},
        {"0.5 W in falls to the rating", Reading{}.powerIn(0.5).adapter(96), "96W"},
        {"a NaN power in falls to the rating", Reading{}.powerIn(kNaN).adapter(96), "96W"},
        {"nothing known", {}, "—"},
        {"an infinite power in", Reading{}.powerIn(kInf).adapter(96), "—"},
        {"an infinite rating", Reading{}.adapter(kInf), "—"},
        {"on battery", Reading{}.unplugged().powerIn(61.4), "Batt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PowerFlowCardRules::sourceLabel(c.reading.state()), QString::fromUtf8(c.label)) << c.what;
    }
    EXPECT_EQ(PowerFlowCardRules::sourceSymbol(Reading{}.state()), "powerplug.fill"_sym);
    EXPECT_EQ(PowerFlowCardRules::sourceSymbol(Reading{}.unplugged().state()), "battery.50"_sym);
}

TEST(PowerFlowCardRules, OnlyAChargerBlamedWhilePluggedInTurnsTheSourceTileOrange)
{
    // The first case is the one that warns, and each of the others removes one condition: the
    // cable is blamed instead, the battery is at 97 % where a small charger is no longer held to
    // blame, or the same readings come while unplugged.
    EXPECT_TRUE(PowerFlowCardRules::warning(Reading{}.bp(10).percent(30).snapshot(smallCharger()).state()));
    EXPECT_FALSE(PowerFlowCardRules::warning(Reading{}.bp(30).snapshot(cappedByCable()).state()));
    EXPECT_FALSE(PowerFlowCardRules::warning(Reading{}.bp(10).percent(97).snapshot(smallCharger()).state()));
    EXPECT_FALSE(
        PowerFlowCardRules::warning(Reading{}.unplugged().bp(10).percent(30).snapshot(smallCharger()).state()));
}

// --- the phase and the pulses ---

TEST(PowerFlowCardRules, PulsesPeakAtTheirPointOfTheCycleAndRestWhenNotAnimating)
{
    // Each pulse is a single hump a quarter of the cycle wide. The source swells from 0 to 0.25
    // with its peak at 0.125, the sink from 0.7 to 0.95 with its peak at 0.825, so the two never
    // overlap.
    const struct {
        double phase;
        double source;
        double sink;
    } cases[] = {
        {0.0, 0, 0}, {0.125, 1, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {0.7, 0, 0}, {0.825, 0, 1}, {0.95, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(PowerFlowCardRules::sourcePulse(c.phase, true), c.source, 1e-9) << c.phase;
        EXPECT_NEAR(PowerFlowCardRules::sinkPulse(c.phase, true), c.sink, 1e-9) << c.phase;
        // Compared exactly: without animation the pulse is a plain zero at any phase, including
        // the two peaks.
        EXPECT_EQ(PowerFlowCardRules::sourcePulse(c.phase, false), 0) << c.phase;
        EXPECT_EQ(PowerFlowCardRules::sinkPulse(c.phase, false), 0) << c.phase;
    }
}

TEST(PowerFlowCardRules, PhaseRunsOverTheStatesCyclePeriod)
{
    // 15 W at peak: a 4.8 s cycle.
    const PowerFlowCardState state = Reading{}.load(15).state();
    // 2.4 s is half of the 4.8 s cycle. A thousand whole cycles drop out and leave 1.2 / 4.8 =
    // 0.25, and 1.2 s before the reference wraps round to 0.75 and does not turn negative.
    EXPECT_NEAR(PowerFlowCardRules::phase(state, 2.4), 0.5, 1e-9);
    EXPECT_NEAR(PowerFlowCardRules::phase(state, 4.8 * 1000 + 1.2), 0.25, 1e-9);
    const double before = PowerFlowCardRules::phase(state, -1.2);
    EXPECT_NEAR(before, 0.75, 1e-9);
}

TEST(PowerFlowCardRules, ThePlaceholderNeverAnimates)
{
    // An outflow of 1 W on battery is treated as no usable reading yet, while 12 W is. The state
    // is live by default, so the placeholder, not a pause, is what stops the animation here.
    const PowerFlowCardState waiting = Reading{}.unplugged().bp(-1).state();
    EXPECT_TRUE(PowerFlowCardRules::isPlaceholder(waiting));
    EXPECT_FALSE(PowerFlowCardRules::animating(waiting));
    EXPECT_TRUE(PowerFlowCardRules::animating(Reading{}.unplugged().bp(-12).state()));
    EXPECT_EQ(PowerFlowCardRules::sinkTooltip(PowerFlowModel::placeholderEndpoint(true), true),
              QStringLiteral("Waiting for a power reading…"));
}

} // namespace
