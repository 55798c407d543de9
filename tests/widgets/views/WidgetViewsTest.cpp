/*
 * Tests the three widgets, all batteries, Mac battery and single device, from the choice of state
 * down to the finished layout. Planning functions are called directly with altered copies of one
 * sample snapshot, while views are laid out in the family's content area and queried through their
 * JSON dump. The gallery tests then run the stock states and the fixtures through the same layout,
 * and compare a few rendered pictures with stored ones. All ages are measured from one fixed
 * instant, so the results do not depend on the clock.
 */
#include "tests/widgets/views/DumpQuery.h"
#include "widgets/views/BatteriesWidgetContentView.h"
#include "widgets/views/DeviceWidgetContentView.h"
#include "widgets/views/MacBatteryWidgetContentView.h"
#include "widgets/views/WidgetGallery.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace widgetviews;
using namespace kit;

namespace {

// Tests make a snapshot old by moving its generatedAt back from this instant, which is also the
// now of each context built here.
const QDateTime kNow(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

WidgetRenderContext contextFor(widgetmodel::WidgetFamily family)
{
    WidgetRenderContext context;
    context.family = family;
    context.now = kNow;
    return context;
}

WidgetEnvironment environment(widgetmodel::WidgetFamily family)
{
    WidgetEnvironment env;
    env.context = contextFor(family);
    return env;
}

widgetmodel::WidgetSnapshot sample()
{
    return widgetmodel::WidgetSnapshot::sample(kNow);
}

// The margin comes off all four sides, so width and height each shrink by twice its value.
// Rectangles in the dumps start at the corner of this inner area, not at the widget's edge.
QSizeF contentSize(widgetmodel::WidgetFamily family)
{
    return widgetFamilySize(family).shrunkBy(
        QMarginsF(kWidgetContentMargin, kWidgetContentMargin, kWidgetContentMargin, kWidgetContentMargin));
}

// Pass the same family here as in the environment of the node, or the content is planned for one
// size and laid out in another.
QJsonObject dumpOf(const Node& node, widgetmodel::WidgetFamily family)
{
    return dump(layout(node, contentSize(family)));
}

// ---- all batteries -----------------------------------------------------------------------------------------

TEST(BatteriesWidget, StateSelection)
{
    // Only the device list is emptied; the sample's Mac stays in the snapshot, so the cases that
    // need nothing to show also use a configuration without the Mac.
    widgetmodel::WidgetSnapshot empty = sample();
    empty.devices.clear();
    const auto withStatus = [&](std::optional<widgetmodel::WidgetBluetoothStatus> status) {
        widgetmodel::WidgetSnapshot s = empty;
        s.bluetoothStatus = status;
        return s;
    };
    widgetmodel::WidgetSnapshot quit = sample();
    quit.appIsRunning = false;
    widgetmodel::WidgetSnapshot old = sample();
    // Half a second past the hour, which is the nearest step the test takes beyond the limit.
    old.generatedAt = kNow.addMSecs(-3600500);
    widgetmodel::WidgetBatteriesConfig noMac;
    noMac.includeMac = false;
    widgetmodel::WidgetBatteriesConfig forgotten = noMac;
    forgotten.selection = widgetmodel::WidgetDeviceSelection::custom;
    // This key matches no device of the sample, as when a chosen device is gone.
    forgotten.customKeys = {QStringLiteral("dev:nothing")};
    widgetmodel::WidgetBatteriesConfig forgottenWithMac = forgotten;
    forgottenWithMac.includeMac = true;
    const widgetmodel::WidgetBatteriesConfig defaults;

    using State = BatteriesWidgetState;
    // The cases follow the order of decisions. A missing snapshot means setup, and a stopped app
    // or an old snapshot hides the devices even if there are some. Custom keys that match nothing
    // give devicesAway only while the snapshot has devices; with an empty list the same keys give
    // noDevicesYet. A missing Bluetooth status is reported as authorized.
    const struct {
        const char* name;
        std::optional<widgetmodel::WidgetSnapshot> snapshot;
        widgetmodel::WidgetBatteriesConfig config;
        State state;
        std::optional<widgetmodel::WidgetBluetoothStatus> nudge;
    } cases[] = {
        {"no snapshot", std::nullopt, defaults, State::setup, std::nullopt},
        {"not running, however fresh", quit, defaults, State::notRunning, std::nullopt},
        {"older than an hour", old, defaults, State::notRunning, std::nullopt},
        {"devices", sample(), defaults, State::devices, std::nullopt},
        {"no devices, monitoring off", withStatus(widgetmodel::WidgetBluetoothStatus::monitoringOff), noMac,
         State::bluetoothNudge, widgetmodel::WidgetBluetoothStatus::monitoringOff},
        {"no devices, authorized", withStatus(widgetmodel::WidgetBluetoothStatus::authorized), noMac,
         State::noDevicesYet, widgetmodel::WidgetBluetoothStatus::authorized},
        {"no devices, no status", withStatus(std::nullopt), noMac, State::noDevicesYet,
         widgetmodel::WidgetBluetoothStatus::authorized},
        {"custom keys matching nothing", sample(), forgotten, State::devicesAway, std::nullopt},
        {"the same with the Mac", sample(), forgottenWithMac, State::devices, std::nullopt},
        {"the same keys with no devices and no status", withStatus(std::nullopt), forgotten, State::noDevicesYet,
         widgetmodel::WidgetBluetoothStatus::authorized},
    };
    for (const auto& c : cases) {
        // A null pointer stands for the missing snapshot; otherwise the plan reads the copy held
        // in the table.
        const BatteriesWidgetPlan plan = planBatteriesWidget(c.snapshot ? &*c.snapshot : nullptr, c.config,
                                                             contextFor(widgetmodel::WidgetFamily::systemMedium));
        EXPECT_EQ(plan.state, c.state) << c.name;
        EXPECT_EQ(plan.nudgeStatus, c.nudge) << c.name;
    }
}

TEST(BatteriesWidget, FooterAgingLabelWinsOverTheBluetoothHint)
{
    // With the devices gone the default configuration still shows the Mac, so the widget stays in
    // its normal state and a Bluetooth problem can only be mentioned in the footer.
    widgetmodel::WidgetSnapshot macOnly = sample();
    macOnly.devices.clear();
    const auto plan = [&](std::optional<widgetmodel::WidgetBluetoothStatus> status, double age) {
        widgetmodel::WidgetSnapshot s = macOnly;
        s.bluetoothStatus = status;
        // Milliseconds keep the fraction of the age: 1500.5 s becomes -1500500, which whole
        // seconds would cut to the limit itself.
        s.generatedAt = kNow.addMSecs(qint64(-age * 1000));
        return planBatteriesWidget(&s, {}, contextFor(widgetmodel::WidgetFamily::systemSmall));
    };
    EXPECT_EQ(plan(widgetmodel::WidgetBluetoothStatus::denied, 0).footerNudge,
              widgetmodel::WidgetBluetoothStatus::denied);
    // Monitoring that is off earns no footer hint while the Mac is shown, although it does fill
    // the whole widget when there is nothing to show.
    EXPECT_FALSE(plan(widgetmodel::WidgetBluetoothStatus::monitoringOff, 0).footerNudge);
    EXPECT_FALSE(plan(widgetmodel::WidgetBluetoothStatus::denied, 0).showsAgingLabel);
    // At exactly 1500 s the snapshot still counts as fresh, and without a hint there is no footer
    // at all.
    EXPECT_FALSE(plan(std::nullopt, 1500).hasFooter);
    // Half a second past the limit the label appears even though the denied status would ask for
    // the hint.
    const BatteriesWidgetPlan aging = plan(widgetmodel::WidgetBluetoothStatus::denied, 1500.5);
    EXPECT_TRUE(aging.showsAgingLabel);
    EXPECT_TRUE(aging.hasFooter);
    // A full hour is the oldest age still shown with the label; past it the widget changes to
    // notRunning.
    EXPECT_TRUE(plan(std::nullopt, 3600).showsAgingLabel);

    widgetmodel::WidgetSnapshot denied = macOnly;
    denied.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::denied;
    const QJsonObject tree =
        dumpOf(BatteriesWidgetContentView{&denied, {}, contextFor(widgetmodel::WidgetFamily::systemSmall)}.body(
                   environment(widgetmodel::WidgetFamily::systemSmall)),
               widgetmodel::WidgetFamily::systemSmall);
    // Reads fullText because the drawn text may be shortened to fit the small widget.
    EXPECT_EQ(nodesOfType(nodesNamed(tree, "bluetoothHint").front(), "text").front().value("fullText").toString(),
              QStringLiteral("Allow Bluetooth for Ambrel to see your devices"));
    EXPECT_EQ(nodesNamed(tree, "DeviceTileView").size(), 1u) << "the Mac alone, as the hero";
}

TEST(BatteriesWidget, RingsArrangementTable)
{
    using Kind = RingsArrangement::Kind;
    using Size = DeviceTileView::Size;
    // Each pair of neighbouring cases straddles a switch. On medium, three named tiles fit one row
    // and a fourth makes a grid of three columns, so rows of 3 and 1; without names four fit and a
    // fifth starts a second row. On large, the seventh named tile makes the tiles compact, while
    // without names it adds a fourth column instead. A footer takes 16 points off the small hero's
    // ring, from 68 to 52. Named tiles on medium give up the percentage.
    const struct {
        const char* name;
        widgetmodel::WidgetFamily family;
        bool names;
        int shown;
        bool footer;
        Kind kind;
        int columns;
        Size size;
        double diameter;
        bool percent;
    } cases[] = {
        {"small hero", widgetmodel::WidgetFamily::systemSmall, true, 1, false, Kind::hero, 1, Size::hero, 68, true},
        {"small hero with footer", widgetmodel::WidgetFamily::systemSmall, true, 1, true, Kind::hero, 1, Size::hero, 52,
         true},
        {"small grid", widgetmodel::WidgetFamily::systemSmall, true, 3, false, Kind::grid, 2, Size::compact, 40, true},
        {"medium named row", widgetmodel::WidgetFamily::systemMedium, true, 3, false, Kind::singleRow, 3, Size::regular,
         60, false},
        {"medium named grid", widgetmodel::WidgetFamily::systemMedium, true, 4, false, Kind::grid, 3, Size::compact, 44,
         false},
        {"medium row", widgetmodel::WidgetFamily::systemMedium, false, 4, false, Kind::singleRow, 4, Size::regular, 48,
         true},
        {"medium grid", widgetmodel::WidgetFamily::systemMedium, false, 5, false, Kind::grid, 4, Size::compact, 40,
         true},
        {"large named six", widgetmodel::WidgetFamily::systemLarge, true, 6, false, Kind::grid, 3, Size::regular, 56,
         true},
        {"large named seven", widgetmodel::WidgetFamily::systemLarge, true, 7, false, Kind::grid, 3, Size::compact, 44,
         true},
        {"large six", widgetmodel::WidgetFamily::systemLarge, false, 6, false, Kind::grid, 3, Size::regular, 58, true},
        {"large seven", widgetmodel::WidgetFamily::systemLarge, false, 7, false, Kind::grid, 4, Size::regular, 52,
         true},
        {"extra large six", widgetmodel::WidgetFamily::systemExtraLarge, true, 6, false, Kind::grid, 6, Size::regular,
         60, true},
        {"extra large twelve", widgetmodel::WidgetFamily::systemExtraLarge, false, 12, false, Kind::grid, 6,
         Size::regular, 48, true},
    };
    for (const auto& c : cases) {
        // The arguments are family, whether names are shown, the number of tiles and whether there
        // is a footer; the result depends on these alone, so no snapshot is needed.
        const RingsArrangement a = ringsArrangement(c.family, c.names, c.shown, c.footer);
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.columns, c.columns) << c.name;
        EXPECT_EQ(a.tileSize, c.size) << c.name;
        EXPECT_DOUBLE_EQ(a.ringDiameter, c.diameter) << c.name;
        EXPECT_EQ(a.showPercent, c.percent) << c.name;
    }
}

TEST(BatteriesWidget, SmallRingsShowFourOfFiveTilesAndFillShortRows)
{
    const WidgetEnvironment env = environment(widgetmodel::WidgetFamily::systemSmall);
    widgetmodel::WidgetBatteriesConfig config;
    // Leaving the Mac out makes the number of tiles equal the number of devices set below.
    config.includeMac = false;
    widgetmodel::WidgetSnapshot five = sample();
    five.devices.resize(5);
    QJsonObject tree = dumpOf(BatteriesWidgetContentView{&five, config, env.context}.body(env),
                              widgetmodel::WidgetFamily::systemSmall);
    // The small grid is two by two, so the fifth device is dropped, and a full grid needs no
    // filler.
    EXPECT_EQ(nodesNamed(tree, "DeviceTileView").size(), 4u);
    EXPECT_TRUE(nodesNamed(tree, "filler").empty());

    widgetmodel::WidgetSnapshot three = sample();
    three.devices.resize(3);
    tree = dumpOf(BatteriesWidgetContentView{&three, config, env.context}.body(env),
                  widgetmodel::WidgetFamily::systemSmall);
    const auto tiles = nodesNamed(tree, "DeviceTileView");
    const auto fillers = nodesNamed(tree, "filler");
    // Both counts must hold before the elements are indexed. Three tiles make rows of 2 and 1, and
    // the one filler takes the free place.
    ASSERT_EQ(tiles.size(), 3u);
    ASSERT_EQ(fillers.size(), 1u);
    EXPECT_NEAR(rectOf(tiles[2]).width(), rectOf(tiles[0]).width(), 0.01) << "the lone tile keeps a full row's width";
    EXPECT_NEAR(rectOf(tiles[2]).left(), rectOf(tiles[0]).left(), 0.01);
    // The rows sit in the middle of the widget, the filler taking no height of its own.
    const double content = contentSize(widgetmodel::WidgetFamily::systemSmall).height();
    // The space above the first row must equal the space below the last one, within half a point.
    EXPECT_NEAR(rectOf(tiles[0]).top(), content - rectOf(tiles[2]).bottom(), 0.5);
    EXPECT_EQ(rectOf(fillers[0]).height(), 0);
}

TEST(BatteriesWidget, ExtraLargeListSplitsNineOrMoreIntoTwoColumnsWithoutALastDivider)
{
    const WidgetEnvironment env = environment(widgetmodel::WidgetFamily::systemExtraLarge);
    widgetmodel::WidgetBatteriesConfig config;
    config.style = widgetmodel::WidgetLayoutStyle::list;
    config.includeMac = false;
    widgetmodel::WidgetSnapshot snapshot = sample();
    // A copy, not a reference, because the list it comes from is cleared next.
    const widgetmodel::WidgetDevice model = snapshot.devices.front();
    snapshot.devices.clear();
    for (int i = 0; i < 9; ++i) {
        widgetmodel::WidgetDevice d = model;
        // The copies get keys and names of their own, so they stand for nine different devices.
        d.key = QStringLiteral("dev:%1").arg(i);
        d.name = QStringLiteral("Device %1").arg(i);
        d.percent = 10 + i;
        d.batteries.clear();
        snapshot.devices.push_back(d);
    }
    // Lays out the first count devices and returns the number of rows per column, left to right,
    // with the total number of dividers.
    const auto columns = [&](int count) {
        widgetmodel::WidgetSnapshot s = snapshot;
        s.devices.resize(std::size_t(count));
        const QJsonObject tree = dumpOf(BatteriesWidgetContentView{&s, config, env.context}.body(env),
                                        widgetmodel::WidgetFamily::systemExtraLarge);
        // Rows that share a left edge form a column. The map sorts by that edge, so the counts
        // come out from left to right.
        std::map<double, int> rowsByColumn;
        for (const QJsonObject& row : nodesNamed(tree, "DeviceListRow"))
            ++rowsByColumn[rectOf(row).left()];
        std::vector<int> counts;
        for (const auto& [x, n] : rowsByColumn)
            counts.push_back(n);
        return std::make_pair(counts, nodesNamed(tree, "divider").size());
    };
    // Dividers stand between rows and not after the last: 8 rows in one column have 7.
    EXPECT_EQ(columns(8), std::make_pair(std::vector<int>{8}, std::size_t(7)));
    // The odd row goes to the first column, 5 and 4, and each column leaves out its last divider:
    // 4 + 3 = 7.
    EXPECT_EQ(columns(9), std::make_pair(std::vector<int>{5, 4}, std::size_t(4 + 3)));
}

TEST(BatteriesWidget, MacHeroCaptionByChargingState)
{
    // The steps build on each other: the sample starts charging and plugged in, then loses
    // charging, then the plug, then its time text. Changing their order changes the expected
    // captions.
    widgetmodel::WidgetSnapshot snapshot = sample();
    // The hero is built once, before the flags change, so the captions below follow the Mac in the
    // snapshot.
    widgetmodel::WidgetResolvedDevice hero{snapshot.mac->asDevice(), widgetmodel::WidgetPresence::present};
    const WidgetTranslator english;
    EXPECT_EQ(macTimeCaption(snapshot, hero, english), QStringLiteral("52m until full"));
    snapshot.mac->isChargingBattery = false;
    // Plugged in without charging, the time is not mentioned although the snapshot still has one.
    EXPECT_EQ(macTimeCaption(snapshot, hero, english), QStringLiteral("Plugged in"));
    snapshot.mac->isPluggedIn = false;
    EXPECT_EQ(macTimeCaption(snapshot, hero, english), QStringLiteral("52m left"));
    snapshot.mac->timeRemainingText.reset();
    // On battery without a time there is no caption at all, not an empty one.
    EXPECT_EQ(macTimeCaption(snapshot, hero, english), std::nullopt);
}

// ---- Mac battery -------------------------------------------------------------------------------------------

widgetmodel::WidgetMacBattery mac()
{
    // Returned by value, so each caller can change its battery freely and nothing refers to the
    // temporary snapshot.
    return *sample().mac;
}

TEST(MacWidget, StateSelection)
{
    widgetmodel::WidgetSnapshot noMac = sample();
    noMac.mac.reset();
    widgetmodel::WidgetSnapshot desktop = sample();
    desktop.mac->hasBattery = false;
    widgetmodel::WidgetSnapshot quit = sample();
    quit.appIsRunning = false;
    widgetmodel::WidgetSnapshot hour = sample();
    // Exactly an hour is still current, and one millisecond more, as in the next snapshot, is not.
    hour.generatedAt = kNow.addSecs(-3600);
    widgetmodel::WidgetSnapshot older = sample();
    older.generatedAt = kNow.addMSecs(-3600001);
    const WidgetRenderContext context = contextFor(widgetmodel::WidgetFamily::systemSmall);
    EXPECT_EQ(macWidgetState(nullptr, context), MacWidgetState::setup);
    // A snapshot without Mac data is treated like no snapshot; a Mac that reports no battery gets
    // a state of its own.
    EXPECT_EQ(macWidgetState(&noMac, context), MacWidgetState::setup);
    EXPECT_EQ(macWidgetState(&desktop, context), MacWidgetState::noBattery);
    EXPECT_EQ(macWidgetState(&quit, context), MacWidgetState::notRunning);
    EXPECT_EQ(macWidgetState(&hour, context), MacWidgetState::battery);
    EXPECT_EQ(macWidgetState(&older, context), MacWidgetState::notRunning);
}

TEST(MacWidget, StateLinePrecedence)
{
    const WidgetTranslator english;
    // Each case starts from a battery that is neither charging nor plugged in and has a limit of
    // 80, then applies its own change, so the line results from that change alone.
    const auto line = [&](auto change) {
        widgetmodel::WidgetMacBattery m = mac();
        m.isChargingBattery = false;
        m.isPluggedIn = false;
        m.chargeLimitPercent = 80;
        change(m);
        return macStateLine(m, english);
    };
    // Several cases set two conditions at once to show which wins: discharging beats held, and a
    // hold by the app beats one by the system. The last case changes nothing and gets the fallback
    // line.
    const struct {
        const char* expected;
        std::function<void(widgetmodel::WidgetMacBattery&)> change;
    } cases[] = {
        {"Discharging to 80%",
         [](widgetmodel::WidgetMacBattery& m) { m.isDischargingByAmbrel = m.isHeldByAmbrel = true; }},
        {"Held at 80% by Ambrel", [](widgetmodel::WidgetMacBattery& m) { m.isHeldByAmbrel = m.isHeldBySystem = true; }},
        {"Held by macOS",
         [](widgetmodel::WidgetMacBattery& m) {
             // The app's line names the limit, so without one it is passed over and the system's
             // hold is reported instead.
             m.isHeldByAmbrel = true;
             m.chargeLimitPercent.reset();
             m.isHeldBySystem = true;
         }},
        {"Charging", [](widgetmodel::WidgetMacBattery& m) { m.isChargingBattery = m.isPluggedIn = true; }},
        {"Charged",
         [](widgetmodel::WidgetMacBattery& m) {
             m.isPluggedIn = true;
             // Plugged in without charging reads as charged only at 100; the next case shows that
             // 99 does not.
             m.percent = 100;
         }},
        {"Plugged in",
         [](widgetmodel::WidgetMacBattery& m) {
             m.isPluggedIn = true;
             m.percent = 99;
         }},
        {"Low Power Mode",
         [](widgetmodel::WidgetMacBattery& m) {
             m.isDischargingByAmbrel = true;
             // Discharging without a limit has no number to state, so the choice moves on and
             // reaches Low Power Mode.
             m.chargeLimitPercent.reset();
             m.isLowPowerMode = true;
         }},
        {"On battery", [](widgetmodel::WidgetMacBattery&) {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line(c.change), QString::fromUtf8(c.expected));
}

TEST(MacWidget, LevelGlyphSteps)
{
    // The glyph is the nearest quarter: 12 / 25 is 0.48 and goes down to 0, 13 / 25 is 0.52 and
    // goes up to 25. The switches at 37 to 38, 62 to 63 and 87 to 88 work the same way.
    const std::pair<int, const char*> cases[] = {
        {12, "battery.0percent"},  {13, "battery.25percent"}, {37, "battery.25percent"}, {38, "battery.50percent"},
        {62, "battery.50percent"}, {63, "battery.75percent"}, {87, "battery.75percent"}, {88, "battery.100percent"}};
    for (const auto& [percent, glyph] : cases) {
        widgetmodel::WidgetMacBattery m = mac();
        // The sample's battery is charging, and that would replace the level glyph in each case.
        m.isChargingBattery = false;
        m.percent = percent;
        EXPECT_EQ(macBatteryGlyphName(m), QString::fromLatin1(glyph)) << percent;
    }
    // Left charging as in the sample: the bolt glyph is chosen whatever the level, here even at 5.
    widgetmodel::WidgetMacBattery charging = mac();
    charging.percent = 5;
    EXPECT_EQ(macBatteryGlyphName(charging), QStringLiteral("battery.100percent.bolt"));
}

TEST(MacWidget, DetailItems)
{
    const WidgetTranslator english;
    // Joins each item as label=value, so one comparison checks the texts, their number and their
    // order.
    const auto labels = [&](const widgetmodel::WidgetMacBattery& m, widgetmodel::WidgetMacConfig config, bool compact) {
        QStringList out;
        for (const MacDetailItem& item : macDetailItems(m, config, compact, english))
            out << item.label + u'=' + item.value;
        return out;
    };
    widgetmodel::WidgetMacConfig config;
    EXPECT_EQ(labels(mac(), config, false), (QStringList{"Until full=52m", "Health=93%"}));
    EXPECT_EQ(labels(mac(), config, true), QStringList{"Until full=52m"}) << "no health in the compact bar";
    widgetmodel::WidgetMacBattery held = mac();
    held.isHeldByAmbrel = true;
    config.showTimeRemaining = false;
    // While the app holds the charge the limit is listed, and turning the time off does not remove
    // it.
    EXPECT_EQ(labels(held, config, false), (QStringList{"Limit=80%", "Health=93%"}));
    // Discharging by the app takes the time's place with the limit. The limit is removed here, so
    // nothing stands there although the battery still has a time text and showTimeRemaining is on,
    // and without a health value the list ends empty.
    widgetmodel::WidgetMacBattery draining = mac();
    draining.isDischargingByAmbrel = true;
    draining.chargeLimitPercent.reset();
    draining.healthPercent.reset();
    config.showTimeRemaining = true;
    EXPECT_TRUE(labels(draining, config, false).isEmpty());
}

TEST(MacWidget, CompactBarHasNoHeaderAndRingSizesByFamily)
{
    widgetmodel::WidgetSnapshot snapshot = sample();
    // Low Power Mode is turned on so that the missing leaf symbol below is due to the compact
    // layout and not to the mode being off.
    snapshot.mac->isLowPowerMode = true;
    const WidgetEnvironment small = environment(widgetmodel::WidgetFamily::systemSmall);
    QJsonObject tree = dumpOf(MacBatteryWidgetContentView{&snapshot, {}, small.context}.body(small),
                              widgetmodel::WidgetFamily::systemSmall);
    EXPECT_TRUE(nodesNamed(tree, "header").empty());
    EXPECT_FALSE(symbolsOf(tree).contains("leaf.fill"));
    // Labels are drawn in capitals, so the search uses HEALTH where macDetailItems returns Health.
    EXPECT_FALSE(textsOf(tree).contains("HEALTH"));

    widgetmodel::WidgetMacConfig ring;
    ring.gauge = widgetmodel::WidgetMacGaugeStyle::ring;
    for (const auto& [family, diameter] : std::vector<std::pair<widgetmodel::WidgetFamily, double>>{
             {widgetmodel::WidgetFamily::systemSmall, 88}, {widgetmodel::WidgetFamily::systemMedium, 108}}) {
        const WidgetEnvironment env = environment(family);
        tree = dumpOf(MacBatteryWidgetContentView{&snapshot, ring, env.context}.body(env), family);
        // The ring is as wide as its diameter, so the node's rectangle shows which size was chosen
        // for the family.
        EXPECT_DOUBLE_EQ(rectOf(nodesNamed(tree, "BatteryRingView").front()).width(), diameter);
    }
}

// A level outside 0…100 is no level a battery has; at the 64-bit limits its digits would push the percentage past
// the widget's edge. It reads as the nearest bound, in both gauges.
TEST(MacWidget, AnOutOfRangeLevelReadsAsItsNearestBoundAndStaysInside)
{
    // Each limit is tried at the bound itself and one step past it, then at the extreme of the
    // integer type. Thus 100 and 101 both show 100, and 0 and -1 both show 0.
    const struct {
        std::int64_t percent;
        const char* shown;
    } cases[] = {{std::numeric_limits<std::int64_t>::max(), "100"},
                 {std::numeric_limits<std::int64_t>::min(), "0"},
                 {101, "100"},
                 {-1, "0"},
                 {100, "100"},
                 {0, "0"}};
    widgetmodel::WidgetMacConfig ring;
    ring.gauge = widgetmodel::WidgetMacGaugeStyle::ring;
    const WidgetEnvironment env = environment(widgetmodel::WidgetFamily::systemSmall);
    const QRectF bounds(QPointF(0, 0), contentSize(widgetmodel::WidgetFamily::systemSmall));
    for (const auto& c : cases) {
        // The default configuration draws the bar and the other one the ring, so both gauges meet
        // each value.
        for (const widgetmodel::WidgetMacConfig& config : {widgetmodel::WidgetMacConfig{}, ring}) {
            SCOPED_TRACE(std::to_string(c.percent) +
                         (config.gauge == widgetmodel::WidgetMacGaugeStyle::ring ? " ring" : " bar"));
            widgetmodel::WidgetSnapshot snapshot = sample();
            snapshot.mac->percent = c.percent;
            const QJsonObject tree = dumpOf(MacBatteryWidgetContentView{&snapshot, config, env.context}.body(env),
                                            widgetmodel::WidgetFamily::systemSmall);
            const QJsonObject percentage = nodesNamed(tree, "largePercentage").front();
            // The digits and the percent sign are two text nodes, which is why the expected list
            // has two entries.
            EXPECT_EQ(textsOf(percentage), (QStringList{QString::fromLatin1(c.shown), QStringLiteral("%")}));
            EXPECT_TRUE(bounds.contains(rectOf(percentage))) << rectOf(percentage).right();
        }
    }
}

// A limit or a health outside 0…100 is shown as its nearest bound, like the level: in the state line and the details,
// within the widget.
TEST(MacWidget, AnOutOfRangeLimitOrHealthReadsAsItsNearestBoundAndStaysInside)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // The 80 is an ordinary value that must pass through unchanged, so a view that always showed a
    // bound would fail.
    const struct {
        std::int64_t value;
        const char* shown;
    } cases[] = {{kMax, "100%"}, {kMin, "0%"}, {101, "100%"}, {-1, "0%"}, {80, "80%"}};
    widgetmodel::WidgetMacConfig ring;
    ring.gauge = widgetmodel::WidgetMacGaugeStyle::ring;
    for (const auto& c : cases) {
        for (const widgetmodel::WidgetFamily family :
             {widgetmodel::WidgetFamily::systemSmall, widgetmodel::WidgetFamily::systemMedium}) {
            for (const widgetmodel::WidgetMacConfig& config : {widgetmodel::WidgetMacConfig{}, ring}) {
                SCOPED_TRACE(std::to_string(c.value) + " " + rawValue(family).toStdString() +
                             (config.gauge == widgetmodel::WidgetMacGaugeStyle::ring ? " ring" : " bar"));
                widgetmodel::WidgetSnapshot snapshot = sample();
                // Held by the app, the battery shows its limit in the state line and among the
                // details, so one layout covers both places.
                snapshot.mac->isHeldByAmbrel = true;
                snapshot.mac->chargeLimitPercent = c.value;
                snapshot.mac->healthPercent = c.value;
                const WidgetEnvironment env = environment(family);
                const QJsonObject tree =
                    dumpOf(MacBatteryWidgetContentView{&snapshot, config, env.context}.body(env), family);
                // The small bar's state line may shrink and cut at its tail; what it says is the whole text.
                const QJsonObject state = nodesOfType(nodesNamed(tree, "stateRow").front(), "text").front();
                EXPECT_EQ(state.value("fullText").toString(), QStringLiteral("Held at %1 by Ambrel").arg(c.shown));
                QStringList details;
                // A detail item holds two texts, label and value, joined here into a form such as
                // LIMIT=80%.
                for (const QJsonObject& item : nodesNamed(tree, "detailItem"))
                    details << textsOf(item).join(u'=');
                // What is listed depends on family and gauge: the small bar has the limit only,
                // the small ring has no details, and the medium widget lists limit and health with
                // either gauge.
                const bool compactBar = family == widgetmodel::WidgetFamily::systemSmall &&
                                        config.gauge != widgetmodel::WidgetMacGaugeStyle::ring;
                const bool noDetails = family == widgetmodel::WidgetFamily::systemSmall &&
                                       config.gauge == widgetmodel::WidgetMacGaugeStyle::ring;
                QStringList expected;
                if (!noDetails) expected << QStringLiteral("LIMIT=%1").arg(c.shown);
                if (!noDetails && !compactBar) expected << QStringLiteral("HEALTH=%1").arg(c.shown);
                EXPECT_EQ(details, expected);
                // A hundredth of a point for the dump's rounding.
                const QRectF bounds = QRectF(QPointF(0, 0), contentSize(family)).adjusted(-0.01, -0.01, 0.01, 0.01);
                // Checks each text in the tree and not just the altered ones, since a long value
                // could also push its neighbours out.
                for (const QJsonObject& t : nodesOfType(tree, "text"))
                    EXPECT_TRUE(bounds.contains(rectOf(t))) << t.value("text").toString().toStdString();
            }
        }
    }
}

TEST(MacWidget, AccentedModeMarksThePercentageAndGlyph)
{
    widgetmodel::WidgetSnapshot snapshot = sample();
    WidgetEnvironment env = environment(widgetmodel::WidgetFamily::systemMedium);
    // Must be set before the view is built, because the same context goes to the view and to its
    // body.
    env.context.mode = WidgetRenderContext::Mode::accented;
    const QJsonObject tree = dumpOf(MacBatteryWidgetContentView{&snapshot, {}, env.context}.body(env),
                                    widgetmodel::WidgetFamily::systemMedium);
    EXPECT_TRUE(nodesNamed(tree, "largePercentage").front().value("accentable").toBool());
    // The battery glyph is the first symbol in the state row.
    const auto glyph = nodesOfType(nodesNamed(tree, "stateRow").front(), "symbol").front();
    EXPECT_TRUE(glyph.value("accentable").toBool());
    // In accented mode the glyph is drawn in primary; a colour taken from the level belongs to
    // full colour.
    EXPECT_EQ(glyph.value("color").toString(), colorText(env.primary()));
}

// ---- single device -----------------------------------------------------------------------------------------

TEST(DeviceWidget, StateSelection)
{
    widgetmodel::WidgetSnapshot quit = sample();
    quit.appIsRunning = false;
    widgetmodel::WidgetSnapshot denied = sample();
    denied.devices.clear();
    // The Mac is removed too, since it could otherwise be the device the widget shows.
    denied.mac.reset();
    denied.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::denied;
    widgetmodel::WidgetSnapshot authorized = denied;
    authorized.bluetoothStatus = widgetmodel::WidgetBluetoothStatus::authorized;
    widgetmodel::WidgetSnapshot hour = sample();
    hour.generatedAt = kNow.addSecs(-3600);
    widgetmodel::WidgetSnapshot older = sample();
    // Half a second over the hour, against the exact hour of the snapshot before it.
    older.generatedAt = kNow.addMSecs(-3600500);
    widgetmodel::WidgetSnapshot edge = sample();
    // Sits exactly on the limit at which the aging label starts, and must still count as fresh.
    edge.generatedAt = kNow.addSecs(-1500);
    widgetmodel::WidgetDeviceConfig forgotten;
    forgotten.deviceKey = QStringLiteral("dev:forgotten");
    using State = DeviceWidgetState;
    // An empty configuration names no key and still resolves to a device when the snapshot has
    // one. A named key that is not found gives noDevice and does not fall back to another device.
    // With nothing to show, a denied status gives the nudge and an authorized one gives noDevice.
    const struct {
        const char* name;
        std::optional<widgetmodel::WidgetSnapshot> snapshot;
        widgetmodel::WidgetDeviceConfig config;
        State state;
        bool aging;
    } cases[] = {
        {"no snapshot", std::nullopt, {}, State::setup, false},
        {"not running", quit, {}, State::notRunning, false},
        {"an hour old", hour, {}, State::device, true},
        {"older than an hour", older, {}, State::notRunning, false},
        {"1500 s is fresh", edge, {}, State::device, false},
        {"a key that no longer resolves", sample(), forgotten, State::noDevice, false},
        {"empty and denied", denied, {}, State::bluetoothNudge, false},
        {"empty and authorized", authorized, {}, State::noDevice, false},
    };
    for (const auto& c : cases) {
        const DeviceWidgetPlan plan = planDeviceWidget(c.snapshot ? &*c.snapshot : nullptr, c.config,
                                                       contextFor(widgetmodel::WidgetFamily::systemSmall));
        EXPECT_EQ(plan.state, c.state) << c.name;
        // Aging is expected only for a device that is shown; past the hour the state itself
        // changes and the flag stays false.
        EXPECT_EQ(plan.aging, c.aging) << c.name;
    }
}

TEST(DeviceWidget, AwayDeviceGetsTheMoonBadgeAndTheLabelNamesIt)
{
    widgetmodel::WidgetSnapshot snapshot = sample();
    // Copied out so that the second half of the test can select a device that is present in the
    // same snapshot.
    const widgetmodel::WidgetDevice model = snapshot.devices.front();
    // The device is listed as known but is not among the current devices, and that makes it away.
    snapshot.knownDevices = {{QStringLiteral("dev:old"),
                              {QStringLiteral("dev:old")},
                              QStringLiteral("Robin's Mouse"),
                              QStringLiteral("magicMouse"),
                              QStringLiteral("magicmouse"),
                              kNow.addSecs(-900),
                              40}};
    widgetmodel::WidgetDeviceConfig config;
    config.deviceKey = QStringLiteral("dev:old");
    // Without the name on screen the ring's text is the only one left, so the label is the only
    // place where the device is still named.
    config.showName = false;
    const WidgetEnvironment env = environment(widgetmodel::WidgetFamily::systemSmall);
    const QJsonObject away = dumpOf(DeviceWidgetContentView{&snapshot, config, env.context}.body(env),
                                    widgetmodel::WidgetFamily::systemSmall);
    EXPECT_EQ(nodesNamed(away, "awayBadge").size(), 1u);
    EXPECT_EQ(nodesNamed(away, "DeviceWidgetContentView").front().value("label").toString(),
              QStringLiteral("Robin's Mouse"));
    // The level stored with the known device is not drawn: an away device shows a dash.
    EXPECT_EQ(textsOf(away), QStringList{"—"}) << "ring and percent only";

    config.deviceKey = model.key;
    const QJsonObject present = dumpOf(DeviceWidgetContentView{&snapshot, config, env.context}.body(env),
                                       widgetmodel::WidgetFamily::systemSmall);
    // The known device is still in the snapshot here, so the badge follows the selected device and
    // not the mere presence of an away one.
    EXPECT_TRUE(nodesNamed(present, "awayBadge").empty());
}

// ---- the gallery -------------------------------------------------------------------------------------------

// No state of the gallery makes a view grow past its family: nothing reaches further than halfway into the host's
// margins (the table's sizes with this system's font metrics come a few points past the content area).
TEST(WidgetGallery, EveryStateStaysInsideItsFamily)
{
    std::vector<WidgetGalleryState> states = widgetGalleryStates(kNow);
    std::vector<WidgetGalleryState> fixtures = widgetFixtureStates(QStringLiteral(AMBREL_WIDGET_FIXTURE_DIR));
    // Without this a wrong or empty folder would go unnoticed, and the test would pass on the
    // built-in states alone.
    ASSERT_FALSE(fixtures.empty());
    states.insert(states.end(), fixtures.begin(), fixtures.end());
    for (const WidgetGalleryState& state : states) {
        for (widgetmodel::WidgetFamily family : state.families) {
            const WidgetEnvironment env =
                galleryEnvironment(state, family, WidgetRenderContext::Mode::fullColor, ColorScheme::light);
            const QSizeF bounds = contentSize(family);
            const QJsonObject tree = dump(layout(widgetContent(state, env), bounds));
            std::vector<QJsonObject> outside;
            collectNodes(
                tree,
                [&](const QJsonObject& n) {
                    const QString type = n.value("type").toString();
                    // Only texts and symbols are measured; shapes and containers may reach further
                    // without failing the test.
                    if (type != "text" && type != "symbol") return false;
                    const QRectF r = rectOf(n);
                    // Half the margin on each side: with a margin of 16, for example, a glyph may
                    // reach 8 points past the content area.
                    constexpr double slack = kWidgetContentMargin / 2;
                    return r.left() < -slack || r.top() < -slack || r.right() > bounds.width() + slack ||
                           r.bottom() > bounds.height() + slack;
                },
                outside);
            // Failures are added one by one and do not stop the loop, so a single run names each
            // offender in each state.
            for (const QJsonObject& n : outside)
                ADD_FAILURE() << state.name.toStdString() << " " << rawValue(family).toStdString() << ": \""
                              << (n.value("text").toString() + n.value("symbol").toString()).toStdString()
                              << "\" lies outside the widget";
        }
    }
}

// Every small all-batteries widget laid out as rows, in every mode and appearance: no level is cut or runs past
// the widget or into its neighbour, and a name is cut only where its row has no more room to give it.
TEST(WidgetGallery, SmallRowsShowEveryLevelWholeAndCutNamesOnlyForWant)
{
    // The variable is an initializer list, whose values live as long as it does, so it can be
    // walked again for each state.
    const auto modes = {WidgetRenderContext::Mode::fullColor, WidgetRenderContext::Mode::accented,
                        WidgetRenderContext::Mode::vibrant};
    // Counts the rows examined. If a renamed node or a changed filter left none, the loops would
    // pass without checking anything, and the last expectation catches that.
    int rows = 0;
    for (const WidgetGalleryState& state : widgetGalleryStates(kNow)) {
        const bool small = std::find(state.families.begin(), state.families.end(),
                                     widgetmodel::WidgetFamily::systemSmall) != state.families.end();
        if (state.kind != WidgetKind::batteries || !small) continue;
        for (const auto mode : modes)
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                const WidgetEnvironment env =
                    galleryEnvironment(state, widgetmodel::WidgetFamily::systemSmall, mode, scheme);
                const QSizeF bounds = contentSize(widgetmodel::WidgetFamily::systemSmall);
                const QJsonObject tree = dump(layout(widgetContent(state, env), bounds));
                // Rows come in two kinds with different node names; both have to meet the same
                // rules.
                std::vector<QJsonObject> found = nodesNamed(tree, "DeviceListRow");
                for (const QJsonObject& bar : nodesNamed(tree, "DeviceBarRow"))
                    found.push_back(bar);
                for (const QJsonObject& row : found) {
                    ++rows;
                    SCOPED_TRACE(state.name.toStdString() + " " + row.value("label").toString().toStdString());
                    const std::vector<QJsonObject> texts = nodesOfType(row, "text");
                    for (const QJsonObject& t : texts) {
                        const QString full = t.value("fullText").toString();
                        // A level is recognised by its closing percent sign, so names and the dash
                        // of a missing level are skipped here.
                        if (!full.endsWith(u'%')) continue;
                        const QRectF r = rectOf(t);
                        EXPECT_EQ(t.value("text").toString(), full);
                        EXPECT_TRUE(QRectF(QPointF(), bounds).adjusted(-0.01, -0.01, 0.01, 0.01).contains(r))
                            << full.toStdString();
                        for (const QJsonObject& other : texts) {
                            // Both loops walk the same vector by reference, so equal addresses
                            // mean the same node, even if two texts have the same content.
                            if (&other != &t) {
                                // The intersection of rectangles that do not touch has zero width;
                                // up to a hundredth of a point is allowed for rounding in the
                                // dump.
                                EXPECT_LE(rectOf(other).intersected(r).width(), 0.01)
                                    << full.toStdString() << " runs into "
                                    << other.value("text").toString().toStdString();
                            }
                        }
                    }
                    // The name is the first text in a row.
                    const QJsonObject name = texts.front();
                    if (name.value("text").toString() != name.value("fullText").toString()) {
                        // The spacer takes up whatever width is free and is never narrower than 6.
                        // If it is wider beside a cut name, that width could have gone to the
                        // name.
                        EXPECT_NEAR(rectOf(nodesOfType(row, "spacer").front()).width(), 6, 0.01)
                            << "a cut name leaves room unused";
                    }
                }
            }
    }
    EXPECT_GT(rows, 0);
}

// A charging bolt rises above its ring without taking room; in a grid every row below the first keeps that room,
// so a row's bolts start the row spacing below the names and levels of the row above, never closer.
TEST(WidgetGallery, RingGridBoltsKeepTheRowSpacingFromTheRowAbove)
{
    // Counts the bolts measured, so the test cannot pass by finding none.
    int bolts = 0;
    for (const WidgetGalleryState& state : widgetGalleryStates(kNow)) {
        if (state.kind != WidgetKind::batteries) continue;
        for (const widgetmodel::WidgetFamily family : state.families) {
            const WidgetEnvironment env =
                galleryEnvironment(state, family, WidgetRenderContext::Mode::fullColor, ColorScheme::light);
            const QJsonObject tree = dump(layout(widgetContent(state, env), contentSize(family)));
            std::vector<QJsonObject> grids;
            collectNodes(
                tree,
                [](const QJsonObject& n) {
                    // A ring grid has no name of its own in this search: it is any vertical stack
                    // whose first child is a ringRow.
                    const QJsonArray children = n.value("children").toArray();
                    return n.value("type").toString() == "vstack" && !children.isEmpty() &&
                           children.first().toObject().value("name").toString() == "ringRow";
                },
                grids);
            for (const QJsonObject& grid : grids) {
                const QJsonArray rows = grid.value("children").toArray();
                const double spacing = grid.value("spacing").toDouble();
                // Starts at the second row, since the first has nothing above it to keep away
                // from.
                for (qsizetype k = 1; k < rows.size(); ++k) {
                    const double above = rectOf(rows[k - 1].toObject()).bottom();
                    for (const QJsonObject& ring : nodesNamed(rows[k].toObject(), "BatteryRingView"))
                        for (const QString& symbol : symbolsOf(ring)) {
                            if (symbol != "bolt.fill") continue;
                            ++bolts;
                            // The bolt is drawn over the device's glyph, so it is the last symbol
                            // of its ring.
                            const QJsonObject bolt = nodesOfType(ring, "symbol").back();
                            // If the row above ends at 60 and the spacing is 8, the top of the
                            // bolt must be at 68. The message counts rows from 1, so k = 1 is
                            // reported as row 2.
                            EXPECT_NEAR(rectOf(bolt).top() - above, spacing, 0.01)
                                << state.name.toStdString() << " " << rawValue(family).toStdString() << " row "
                                << k + 1;
                        }
                }
            }
        }
    }
    EXPECT_GT(bolts, 0) << "the gallery has charging devices below a grid's first row";
}

TEST(WidgetGallery, WritesAPictureAndADumpPerStateAndTheContactSheets)
{
    // A folder of its own: two runs of the suite over one build would otherwise empty each other's.
    QTemporaryDir folder;
    // The folder is deleted together with its object, so the checks below must run while it is in
    // scope.
    ASSERT_TRUE(folder.isValid());
    const QString dir = folder.path();
    const auto written = renderWidgetGallery(dir, {QStringLiteral(AMBREL_WIDGET_FIXTURE_DIR)});
    // A failed run stops here with the renderer's own message instead of a list of missing files.
    ASSERT_TRUE(written) << written.error().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/widgets-light.png"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/widgets-dark.png"));
    // Names are built from state, family, mode and appearance in that order. The picks cover both
    // appearances, both file types and one state that comes from the fixture folder.
    EXPECT_TRUE(QFileInfo::exists(dir + "/batteries-sample-systemExtraLarge-accented-dark.png"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/mac-ring-systemMedium-vibrant-light.json"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/fixture-every-field-batteries-systemLarge-fullColor-dark.png"));
}

// A few states as golden pictures, compared with a small tolerance for antialiasing.
TEST(WidgetGallery, GoldenPictures)
{
    const QString golden = QStringLiteral(AMBREL_WIDGET_GOLDEN_DIR);
    // When this variable is set, with any value, the pictures are written instead of compared, so
    // such a run proves nothing about the drawing.
    const bool update = qEnvironmentVariableIsSet("AMBREL_UPDATE_GOLDENS");
    const std::tuple<const char*, widgetmodel::WidgetFamily, ColorScheme> picks[] = {
        {"batteries-sample", widgetmodel::WidgetFamily::systemMedium, ColorScheme::light},
        {"batteries-list", widgetmodel::WidgetFamily::systemLarge, ColorScheme::dark},
        {"mac-sample", widgetmodel::WidgetFamily::systemSmall, ColorScheme::light},
        {"mac-ring", widgetmodel::WidgetFamily::systemMedium, ColorScheme::dark},
        {"device-sample", widgetmodel::WidgetFamily::systemSmall, ColorScheme::light},
    };
    // The same instant as kNow, because the stored pictures contain texts and ages that depend on
    // it.
    const auto states = widgetGalleryStates(QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC));
    for (const auto& [name, family, scheme] : picks) {
        const auto state = std::find_if(states.begin(), states.end(),
                                        [&](const WidgetGalleryState& s) { return s.name == QLatin1String(name); });
        // Must come before the iterator is used: a renamed state would otherwise be read from the
        // end of the list.
        ASSERT_NE(state, states.end()) << name;
        // Drawn at scale 1, and converted to the same pixel format as the stored picture so that
        // the channels can be compared directly.
        const QImage actual = renderWidget(*state, family, WidgetRenderContext::Mode::fullColor, scheme, 1)
                                  .image.convertToFormat(QImage::Format_ARGB32);
        // The mode is not part of the name because these pictures are all drawn in full colour.
        const QString file = golden + QStringLiteral("/%1-%2-%3.png")
                                          .arg(QString::fromLatin1(name), rawValue(family),
                                               scheme == ColorScheme::dark ? "dark" : "light");
        if (update) {
            QDir().mkpath(golden);
            ASSERT_TRUE(actual.save(file));
            continue;
        }
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32);
        // A missing or unreadable file loads as a null image, and converting that leaves it null.
        ASSERT_FALSE(expected.isNull()) << "missing golden " << file.toStdString();
        // Equal sizes are needed before the loop, which reads both pictures at the same
        // coordinates.
        ASSERT_EQ(expected.size(), actual.size()) << name;
        qint64 differing = 0;
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
                // A pixel counts as different when red, green or blue is off by more than 24: a
                // difference of 24 passes and 25 counts. Alpha is not compared.
                if (std::abs(qRed(a) - qRed(e)) > 24 || std::abs(qGreen(a) - qGreen(e)) > 24 ||
                    std::abs(qBlue(a) - qBlue(e)) > 24)
                    ++differing;
            }
        // The share must stay below one percent: in a picture of 100 by 100 pixels, 99 differing
        // pixels pass and 100 fail.
        EXPECT_LT(double(differing) / double(actual.width() * actual.height()), 0.01)
            << name << ": " << differing << " pixels differ from " << file.toStdString();
    }
}

} // namespace
