/*
 * Tests the battery header on two levels. The rule tests fill an Inputs value by hand and compare
 * the label, symbol, colours, time texts and bar geometry computed from it, with no widget
 * involved. The view tests put services into a state through the shared environment, let pending
 * work run with settle() where that state changed, then read the header's child widgets by object
 * name. The small builders at the top compose, so a table row such as managed(charging(85)) spells
 * out just what differs from the defaults. In the view tests the state must be set and settled
 * before the labels are read.
 */
#include "ui/dropdown/BatteryStatusHeaderRules.h"
#include "ui/dropdown/ChargeLimitInlineFooter.h"
#include "ui/dropdown/DropdownTestEnvironment.h"
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QEnterEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace battery;
using namespace kit;
using namespace dropdown;

namespace {

using namespace batteryheader;
using namespace std::chrono_literals;

// The light default matches the Inputs builders below, which leave the scheme untouched, so table
// rows can compare colours without naming it.
QColor sys(SystemColor color, ColorScheme scheme = ColorScheme::light)
{
    return systemColor(color, scheme);
}
// Expected level colour outside the low-charge cases, and also the symbol colour on battery from
// 21 % up. It is a fixed hex value rather than a system colour.
const QColor kGreen = colorFromHex(u"04BB66");

// Leaves the plugged-in and raw charging flags at their defaults. The time text is optional: a row
// that resets it expects "Calculating..." instead.
Inputs onBattery(std::int64_t percent)
{
    Inputs in;
    in.percent = percent;
    in.timeRemaining = QStringLiteral("2h 5m");
    return in;
}

// Sets the plugged-in and raw charging flags together, because the rules read them separately: the
// draining row needs the raw flag, while the "Charging" label still holds without it.
Inputs charging(std::int64_t percent)
{
    Inputs in;
    in.percent = percent;
    in.pluggedIn = true;
    in.rawIsCharging = true;
    // Just a full battery gets the infinity sign: charging(100) carries "∞", charging(85) carries
    // "1h 10m". The rules hand this text through unless a pause or a drain replaces it.
    in.timeRemaining = percent > 99 ? QStringLiteral("∞") : QStringLiteral("1h 10m");
    return in;
}

// Works on its own copy, so it can wrap the other builders inside a table row. With the default
// limit of 80, a charging battery at 85 counts as held, while one at 60 goes on charging.
Inputs managed(Inputs in, std::int64_t limit = 80)
{
    in.manageEnabled = true;
    in.limitPercent = limit;
    return in;
}

// Lets one table row change several fields within a single expression. The change is applied last,
// so it wins over whatever the inner builders set.
Inputs with(Inputs in, const std::function<void(Inputs&)>& change)
{
    change(in);
    return in;
}

TEST(BatteryStatusHeaderRules, EachStateShowsItsLineSymbolColoursAndTime)
{
    struct Case {
        const char* name;
        Inputs in;
        bool draining;
        const char* label; // nullptr while the draining row replaces it
        SymbolName symbol;
        QColor symbolColor;
        QColor levelColor;
        const char* timeLabel;
        const char* timeValue;
    };
    // Looked up in the light scheme, which is also the one the table's inputs use.
    const QColor red = sys(SystemColor::red), orange = sys(SystemColor::orange), yellow = sys(SystemColor::yellow);
    // Light-scheme green of a held charge. Its dark counterpart is checked in the next test.
    const QColor heldLight = colorFromHex(u"2E9E44");
    // The first rows sit in pairs on both sides of a threshold: 10 is red and 11 orange, 20 orange
    // and 21 green, while the symbol steps up at 21, 51 and 76. Moving a comparison by one percent
    // therefore breaks a row. The later rows combine flags to fix which one wins when several are
    // set.
    const Case cases[] = {
        {"battery 10", onBattery(10), false, "On Battery", "battery.25"_sym, red, red, "Time Left", "2h 5m"},
        {"battery 11", onBattery(11), false, "On Battery", "battery.25"_sym, orange, orange, "Time Left", "2h 5m"},
        {"battery 20", onBattery(20), false, "On Battery", "battery.25"_sym, orange, orange, "Time Left", "2h 5m"},
        {"battery 21", onBattery(21), false, "On Battery", "battery.50"_sym, kGreen, kGreen, "Time Left", "2h 5m"},
        {"battery 50", onBattery(50), false, "On Battery", "battery.50"_sym, kGreen, kGreen, "Time Left", "2h 5m"},
        {"battery 51", onBattery(51), false, "On Battery", "battery.75"_sym, kGreen, kGreen, "Time Left", "2h 5m"},
        {"battery 75", onBattery(75), false, "On Battery", "battery.75"_sym, kGreen, kGreen, "Time Left", "2h 5m"},
        {"battery 76", onBattery(76), false, "On Battery", "battery.100"_sym, kGreen, kGreen, "Time Left", "2h 5m"},
        {"battery, no estimate yet", with(onBattery(40), [](Inputs& i) { i.timeRemaining.reset(); }), false,
         "On Battery", "battery.50"_sym, kGreen, kGreen, "Time Left", "Calculating..."},
        {"charging at 8 % is green", charging(8), false, "Charging", "bolt.fill"_sym, yellow, kGreen, "Until Full",
         "1h 10m"},
        {"fully charged, management off", charging(100), false, "Fully Charged", "bolt.fill"_sym, yellow, kGreen,
         "Until Full", "∞"},
        {"held at 85 with limit 80", managed(charging(85)), false, "Charging Paused", "bolt.shield.fill"_sym, heldLight,
         kGreen, "Until Full", "Paused"},
        {"override: 85 is below 100",
         with(managed(charging(85)), [](Inputs& i) { i.chargeLimitOverrideActive = true; }), false, "Charging",
         "bolt.fill"_sym, yellow, kGreen, "Until Full", "1h 10m"},
        {"override under a macOS hold",
         with(managed(charging(85)),
              [](Inputs& i) {
                  // The override lifts the app's own limit but not a hold by macOS, so with both
                  // set the pause by macOS is what shows.
                  i.chargeLimitOverrideActive = true;
                  i.macOSHold = true;
              }),
         false, "Paused by macOS", "pause.circle.fill"_sym, orange, kGreen, "Until Full", "Paused"},
        {"override, heat-paused",
         with(managed(charging(85)),
              [](Inputs& i) {
                  i.chargeLimitOverrideActive = true;
                  // A heat pause also outlasts the override: the row above without it charges at
                  // 85, this one is held again.
                  i.heatPausedByUs = true;
              }),
         false, "Charging Paused", "bolt.shield.fill"_sym, heldLight, kGreen, "Until Full", "Paused"},
        {"held at exactly 100", managed(charging(100)), false, "Fully Charged", "bolt.shield.fill"_sym, heldLight,
         kGreen, "Until Full", "∞"},
        {"management on, below the limit", managed(charging(60)), false, "Charging", "bolt.fill"_sym, yellow, kGreen,
         "Until Full", "1h 10m"},
        {"held but unplugged", managed(onBattery(85)), false, "On Battery", "battery.100"_sym, kGreen, kGreen,
         "Time Left", "2h 5m"},
        {"paused by macOS", with(charging(80), [](Inputs& i) { i.macOSHold = true; }), false, "Paused by macOS",
         "pause.circle.fill"_sym, orange, kGreen, "Until Full", "Paused"},
        {"fake battery hides macOS's hold",
         with(charging(80),
              [](Inputs& i) {
                  i.macOSHold = true;
                  // With the fake battery on, the hold flag is ignored and the row reads like
                  // plain charging.
                  i.fakeOn = true;
              }),
         false, "Charging", "bolt.fill"_sym, yellow, kGreen, "Until Full", "1h 10m"},
        {"draining on AC",
         with(charging(40),
              [](Inputs& i) {
                  i.isDrainingOnAC = true;
                  // This text takes the place of the "1h 10m" that charging(40) put in, so the
                  // value shown is the time left, not the time until full.
                  i.drainOnACTimeText = QStringLiteral("3h 10m");
              }),
         true, nullptr, "bolt.fill"_sym, orange, kGreen, "Time Left", "3h 10m"},
        {"draining at 10, no estimate", with(charging(10), [](Inputs& i) { i.isDrainingOnAC = true; }), true, nullptr,
         "bolt.fill"_sym, orange, red, "Time Left", "Calculating..."},
        {"draining needs the raw charging flag",
         with(charging(40),
              [](Inputs& i) {
                  i.isDrainingOnAC = true;
                  // The plugged-in flag stays true, so dropping the raw flag alone removes the
                  // draining row and the header falls back to "Charging".
                  i.rawIsCharging = false;
              }),
         false, "Charging", "bolt.fill"_sym, yellow, kGreen, "Until Full", "1h 10m"},
        {"fake battery hides draining",
         with(charging(40),
              [](Inputs& i) {
                  i.isDrainingOnAC = true;
                  i.fakeOn = true;
              }),
         false, "Charging", "bolt.fill"_sym, yellow, kGreen, "Until Full", "1h 10m"},
        {"held while draining", with(managed(charging(85)), [](Inputs& i) { i.isDrainingOnAC = true; }), true, nullptr,
         "bolt.fill"_sym, orange, kGreen, "Time Left", "Paused"},
        {"discharging by us is no drain but a hold",
         with(managed(charging(85)),
              [](Inputs& i) {
                  i.isDrainingOnAC = true;
                  // The limit would hold 85 anyway, so this row shows that a discharge the app
                  // started suppresses the draining row. Compare the row above it, where the same
                  // battery without this flag does show as draining.
                  i.dischargingByUs = true;
              }),
         false, "Charging Paused", "bolt.shield.fill"_sym, heldLight, kGreen, "Until Full", "Paused"},
        {"discharging by us below the limit",
         with(managed(charging(50)),
              [](Inputs& i) {
                  i.isDrainingOnAC = true;
                  // 50 is below the limit of 80, so the limit gives no reason to hold. The flag
                  // alone must produce the paused state.
                  i.dischargingByUs = true;
              }),
         false, "Charging Paused", "bolt.shield.fill"_sym, heldLight, kGreen, "Until Full", "Paused"},
    };
    for (const Case& c : cases) {
        // All rows fail on the same lines below, so the row's name in the failure message is what
        // tells them apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showsDrainingOnAC(c.in), c.draining);
        // A draining row has no label to compare, and a null pointer would turn into an empty
        // string here, not into a skipped check.
        if (c.label) {
            EXPECT_EQ(powerSourceLabel(c.in), QString::fromUtf8(c.label));
        }
        EXPECT_EQ(powerSourceSymbol(c.in), c.symbol);
        EXPECT_EQ(powerSourceSymbolColor(c.in), c.symbolColor);
        EXPECT_EQ(levelColor(c.in), c.levelColor);
        // The gradient is derived from the level colour: the same colour at 80 % opacity first,
        // then at full strength.
        EXPECT_EQ(levelGradientColors(c.in), std::make_pair(withOpacity(c.levelColor, 0.8), c.levelColor));
        // The rules return mixed case such as "Time Left"; the view tests further down expect the
        // capitals the widget shows.
        EXPECT_EQ(timeLabel(c.in), QString::fromUtf8(c.timeLabel));
        EXPECT_EQ(timeValue(c.in), QString::fromUtf8(c.timeValue));
    }
}

TEST(BatteryStatusHeaderRules, HeldGreenAndSystemColoursFollowTheScheme)
{
    Inputs held = managed(charging(85));
    held.scheme = ColorScheme::dark;
    EXPECT_EQ(powerSourceSymbolColor(held), colorFromHex(u"8FC866"));
    // 5 % lies in the red range, so this checks a system colour where the held case above checks a
    // fixed one.
    Inputs low = onBattery(5);
    low.scheme = ColorScheme::dark;
    EXPECT_EQ(levelColor(low), sys(SystemColor::red, ColorScheme::dark));
    // Guards the check above: if both schemes had the same red, it would pass even with the scheme
    // ignored.
    EXPECT_NE(sys(SystemColor::red, ColorScheme::dark), sys(SystemColor::red));
}

// Geometry is worked out from a width, a percentage and an optional limit, so it can be checked in
// plain numbers without painting.
TEST(BatteryStatusHeaderRules, LevelBarPlacesFillTicksAndLimitMarker)
{
    // On a bar 200 wide, 42.5 % fills 200 × 0.425 = 85, and a limit of 80 puts the marker around x
    // = 160.
    const LevelBarGeometry g = levelBarGeometry(200, 42.5, 80);
    EXPECT_EQ(g.track, QRectF(0, 0, 200, 8));
    EXPECT_EQ(g.fill, QRectF(0, 0, 85, 8));
    // The ticks stand at the quarters: 50, 100 and 150. At 12 high and centred on y = 4, they run
    // from -2 to 10 and stick out of the 8-high track on both sides.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(g.ticks[i].center().x(), 50.0 * static_cast<double>(i + 1));
        EXPECT_EQ(g.ticks[i].size(), QSizeF(1, 12));
        EXPECT_DOUBLE_EQ(g.ticks[i].center().y(), 4) << "centred on the bar";
    }
    // Both marker parts are optional, and reading an empty optional is undefined, so the test
    // stops here if either is absent.
    ASSERT_TRUE(g.markerCore && g.markerGlow);
    // The core spans 159 to 161, centred on 160. The glow is one unit larger on each side, which
    // gives 158 to 162.
    EXPECT_EQ(*g.markerCore, QRectF(159, -1, 2, 14));
    EXPECT_EQ(*g.markerGlow, QRectF(158, -2, 4, 16));

    EXPECT_FALSE(levelBarGeometry(200, 50, std::nullopt).markerCore) << "no marker while management is off";
    EXPECT_EQ(levelBarGeometry(200, 0, std::nullopt).fill.width(), 0);
}

TEST(ShrinkingLabel, WrapsThenShrinksToItsMinimumThenElides)
{
    // At most two lines, and no smaller than 65 % of the font size.
    ShrinkingLabel label(systemFont(13, FontWeight::medium), 2, 0.65);
    const QString words = QStringLiteral("Held at the limit by the charge control of this Mac for now");
    label.setText(words);
    // Width of the text on a single line. The checks below use fractions of it, so they don't
    // depend on the metrics of the installed font.
    const double natural = label.sizeHint().width();

    EXPECT_DOUBLE_EQ(label.fittingScale(natural + 1), 1.0) << "one line at full size";
    // Two lines of 0.6 hold 1.2 times the text, which leaves room for the loss at the word break.
    EXPECT_DOUBLE_EQ(label.fittingScale(natural * 0.6), 1.0) << "two lines at full size";
    // Two lines of 1/2.6 hold about 0.77 of the text at full size. It has to shrink, yet stays
    // above the 0.65 minimum even with some loss at the break.
    const double shrunk = label.fittingScale(natural / 2.6);
    EXPECT_LT(shrunk, 1.0);
    EXPECT_GE(shrunk, 0.65);
    // Two lines of 1/8 hold a quarter of the text, far less than shrinking to 0.65 can make up
    // for, so the scale stops at the minimum.
    EXPECT_DOUBLE_EQ(label.fittingScale(natural / 8), 0.65) << "too long even at 65 %: elided";

    // A minimum scale of 1.0 leaves no room to shrink, however narrow the label gets.
    ShrinkingLabel oneLine(systemFont(10, FontWeight::semibold), 1, 1.0);
    oneLine.setText(QStringLiteral("UNTIL FULL"));
    EXPECT_DOUBLE_EQ(oneLine.fittingScale(10), 1.0) << "a label of natural size never shrinks";
}

// The header over real services, each test bringing the Mac into one state.
class BatteryStatusHeaderViewTest : public testing::Test {
protected:
    // Hosts the view in the fixture's window at the dropdown's width. The width is fixed before
    // adjustSize(), because the height of wrapping content depends on it, and the window then
    // takes over the resulting size.
    void show(MenuBarBatteryStatusHeaderView& view, ColorScheme scheme)
    {
        window.resize(296, 10);
        // Set on the window before the view joins it. The view is expected to report this scheme
        // in its inputs.
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        view.setParent(&window);
        view.setFixedWidth(296);
        window.show();
        view.adjustSize();
        window.resize(view.size());
        // Delivers the pending show, layout and paint events before a test looks at the widgets.
        QApplication::processEvents();
    }
    // Searches the whole subtree by object name and yields null if the name or the type doesn't
    // match, so renaming a child in the view breaks these tests.
    template <typename T> T* child(QWidget& view, const char* name)
    {
        return view.findChild<T*>(QString::fromLatin1(name));
    }

    // Declared before the window and so destroyed after it: widgets still inside the window go
    // before the services they use.
    DropdownTestEnvironment t{BatteryState{64, false}};
    QWidget window;
};

TEST_F(BatteryStatusHeaderViewTest, OnBatteryInLightAndDark)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Each scheme gets a fresh view, deleted at the end of the round so that the shared window
        // hosts one at a time.
        auto* view = new MenuBarBatteryStatusHeaderView(t.env);
        show(*view, scheme);
        EXPECT_EQ(view->inputs().scheme, scheme);
        EXPECT_EQ(child<ShrinkingLabel>(*view, "stateLabel")->text(), QStringLiteral("On Battery"));
        EXPECT_EQ(child<ShrinkingLabel>(*view, "timeLabel")->text(), QStringLiteral("TIME LEFT"));
        EXPECT_FALSE(child<QWidget>(*view, "drainingRow")->isVisible());
        EXPECT_FALSE(child<QWidget>(*view, "lowPowerBadge")->isVisible());
        EXPECT_EQ(view->footer(), nullptr);
        EXPECT_TRUE(DropdownTestEnvironment::saveScreenshot(*view, scheme == ColorScheme::light
                                                                       ? QStringLiteral("header-battery-light.png")
                                                                       : QStringLiteral("header-battery-dark.png")));
        delete view;
    }
}

TEST_F(BatteryStatusHeaderViewTest, FollowsTheBatteryAndShowsLowPower)
{
    MenuBarBatteryStatusHeaderView view(t.env);
    show(view, ColorScheme::light);
    // The view already exists at this point, so the test covers following a change rather than the
    // first render.
    t.h.setBattery({72, true});
    t.h.battery->setFakeBatteryState(72, true, true);
    t.h.battery->setFakeBatteryEnabled(true);
    t.settle();
    EXPECT_EQ(child<ShrinkingLabel>(view, "stateLabel")->text(), QStringLiteral("Charging"));
    EXPECT_EQ(child<ShrinkingLabel>(view, "timeLabel")->text(), QStringLiteral("UNTIL FULL"));
    EXPECT_TRUE(child<QWidget>(view, "lowPowerBadge")->isVisible());
    // The badge has just become visible and may change the size the view needs, so both sizes are
    // brought up to date before the screenshot.
    view.adjustSize();
    window.resize(view.size());
    EXPECT_TRUE(DropdownTestEnvironment::saveScreenshot(view, QStringLiteral("header-charging.png")));
}

TEST_F(BatteryStatusHeaderViewTest, FooterShowsOnlyWhileManagementIsOn)
{
    // 85 with a limit of 80 is the held state of the rules table, this time reached through the
    // real service and set before the view is built.
    t.h.setBattery({85, true});
    t.h.service->setLimitPercent(80);
    t.h.service->setManageEnabled(true);
    t.settle();
    MenuBarBatteryStatusHeaderView view(t.env);
    show(view, ColorScheme::light);
    ASSERT_NE(view.footer(), nullptr);
    EXPECT_TRUE(view.footer()->isVisible());
    EXPECT_EQ(child<ShrinkingLabel>(view, "stateLabel")->text(), QStringLiteral("Charging Paused"));
    EXPECT_EQ(child<ShrinkingLabel>(view, "timeValue")->text(), QStringLiteral("Paused"));
    EXPECT_TRUE(DropdownTestEnvironment::saveScreenshot(view, QStringLiteral("header-held-footer.png")));

    t.h.service->setManageEnabled(false);
    t.settle();
    // The accessor must return null, not a hidden footer. Without the limit the same 85 % simply
    // charges.
    EXPECT_EQ(view.footer(), nullptr);
    EXPECT_EQ(child<ShrinkingLabel>(view, "stateLabel")->text(), QStringLiteral("Charging"));

    t.h.service->setManageEnabled(true);
    t.settle();
    // The footer is fetched anew, since a pointer kept from before management was turned off must
    // not be used.
    ASSERT_NE(view.footer(), nullptr) << "turning management on brings it back on the next render";
    EXPECT_TRUE(view.footer()->isVisible());
}

TEST_F(BatteryStatusHeaderViewTest, DrainingLinkUnderlinesOnHoverAndExpandsTheBatteryInfo)
{
    // A negative current while the charger is connected is what counts as draining on AC. The
    // values have to be in the registry before live power starts reading it.
    t.h.mac.registry.add(QStringLiteral("AppleSmartBattery"), {{QStringLiteral("DesignCapacity"), 5000},
                                                               {QStringLiteral("NominalChargeCapacity"), 4600},
                                                               {QStringLiteral("AppleRawCurrentCapacity"), 3000},
                                                               {QStringLiteral("Voltage"), 12000},
                                                               {QStringLiteral("InstantAmperage"), -500}});
    t.h.setBattery({38, true});
    t.h.battery->startLivePower(QString::fromLatin1(BatteryService::dropdownOwner));
    // Moves the test clock, not real time, so that live power readings can come in before the
    // state is checked.
    t.h.advance(11s);
    // Everything below depends on this state, so the test stops here rather than failing on each
    // later line.
    ASSERT_TRUE(t.h.battery->isDrainingOnAC());

    MenuBarBatteryStatusHeaderView view(t.env);
    show(view, ColorScheme::light);
    EXPECT_TRUE(child<QWidget>(view, "drainingRow")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "stateLabel")->isVisible());
    EXPECT_EQ(child<ShrinkingLabel>(view, "timeLabel")->text(), QStringLiteral("TIME LEFT"));

    auto* link = child<QAbstractButton>(view, "drainingLink");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->toolTip(), QStringLiteral("Plugged in, but the battery is losing charge. Open for details."));
    // Taken before the pointer enters, as the picture to compare with. The underline is checked
    // through pixels alone.
    const QImage plain = link->grab().toImage();
    // A synthetic event makes the hover independent of where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(link, &enter);
    EXPECT_NE(link->grab().toImage(), plain) << "hovering underlines the link";
    EXPECT_TRUE(DropdownTestEnvironment::saveScreenshot(view, QStringLiteral("header-draining.png")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    // Leaving must restore the exact first picture, so no hover state may stay behind.
    EXPECT_EQ(link->grab().toImage(), plain);

    // Counted through a reference, so the counter is declared before the observer that uses it.
    int posted = 0;
    const auto token = t.h.notifications.addObserver(QStringLiteral("ambrelExpandBatteryInfo"), nullptr,
                                                     [&](const platform::Notification&) { ++posted; });
    link->click();
    // Checked without settling first: the notification arrives during the click, and just once.
    EXPECT_EQ(posted, 1);
}

} // namespace
