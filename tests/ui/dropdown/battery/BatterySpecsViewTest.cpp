/*
 * Drives the battery section of the dropdown through clicks, posted notifications and time,
 * against a real service that reads a scripted Mac. A reading travels from the fake registry
 * through the service's read queue and back by way of the fake scheduler, so a test has to settle
 * before it can expect a label to change. Much of it turns on who holds live power sampling: the
 * section claims it while it is both expanded and on screen, and lets go when either ends. Other
 * tests build the detail blocks by themselves or check pictures, colours and the dimming effect
 * pixel by pixel.
 */
#include "ui/dropdown/battery/BatterySpecsView.h"

#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "charging/ChargingService.h"
#include "foundation/KeyboardShortcut.h"
#include "support/PictureChecks.h"
#include "support/SectionPanel.h"
#include "ui/dropdown/battery/BatteryCapacityView.h"
#include "ui/dropdown/battery/BatteryElectricalView.h"
#include "ui/dropdown/battery/BatteryHealthView.h"
#include "ui/dropdown/battery/BatteryTemperatureView.h"
#include "ui/dropdown/battery/DimmedInLightEffect.h"
#include "ui/dropdown/battery/InfoButton.h"
#include "ui/kit/OpenSettingsOnceKeys.h"
#include "ui/kit/SectionDragFlag.h"
#include "ui/settings/SettingsNavigation.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace foundation;

using namespace battery;
using namespace settings;
using namespace kit;
using namespace charging;
using namespace dropdownbattery;

namespace {

// A real battery service over the fake Mac, with a smart battery that reports 12 W once sampled live.
class BatterySpecsViewTest : public testing::Test {
protected:
    // The order matters: the registry is filled before the service exists, and the service is
    // settled before the view is built, so a test starts from a view over finished readings.
    BatterySpecsViewTest()
    {
        // The tests' expected figures come from these raw values. Voltage is in millivolts and
        // current in milliamperes, so 12000 and -1000 give 12 V × 1 A = 12 W, the minus sign
        // meaning discharge. Temperature is in hundredths of a degree: 3050 is 30.5 °C.
        mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                               {"NominalChargeCapacity", 4600},
                                                               {"AppleRawCurrentCapacity", 3000},
                                                               {"CycleCount", 120},
                                                               {"Voltage", 12000},
                                                               {"InstantAmperage", -1000},
                                                               {"Temperature", 3050}});
        battery = std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                   *mac.defaults, mac.scheduler, *mac.logger);
        settle();
        view = make();
    }

    // Can be called again within a test: every view it makes shares the fixture's service,
    // notifications, defaults and step list.
    std::unique_ptr<BatterySpecsView> make()
    {
        // The closure reads the member each time it is called, so a test can change
        // dischargingByUs after the view is built.
        BatterySpecsView::Dependencies deps{*battery, notifications, *mac.defaults, [this] { return dischargingByUs; }};
        // Puts the view on the same fake clock as the service, so the age in its "Updated" line
        // follows the time a test advances.
        deps.scheduler = &mac.scheduler;
        deps.closeKeyWindow = [this] { steps << QStringLiteral("close"); };
        // Records the flag as it stands at the moment the window is asked to open. Reading it
        // after the click would not show whether it was set before or after this call.
        deps.openSettingsWindow = [this] {
            steps << QStringLiteral("open flag=") + (opensettingsonce::kBattery.readFrom(*mac.defaults)
                                                         ? QStringLiteral("set")
                                                         : QStringLiteral("clear"));
        };
        return std::make_unique<BatterySpecsView>(std::move(deps));
    }
    // Moves time a second at a time, as the live sampler and the drain detector see it.
    void advance(std::chrono::seconds by)
    {
        // One big jump would run the timers without letting the reads they start come back in
        // between. Settling after every second gives the service a finished sample before the next
        // second begins.
        for (auto i = by.count(); i > 0; --i) {
            mac.scheduler.advance(std::chrono::seconds(1));
            settle();
        }
    }
    // The name is the Qt object name of a label that must exist somewhere under the view, since
    // the search result is used directly.
    QString text(const char* name) const { return view->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // Waits for the service's reads and runs what they posted back.
    void settle()
    {
        // The empty job returns once the reads queued ahead of it are done, and runPending then
        // delivers their results. A delivered result may queue another read, so the loop goes on
        // until a round has nothing left to run.
        do
            battery->readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    }
    void post(const char* name) { notifications.post(QString::fromLatin1(name)); }
    // Asks the service, not the view: it is true while any owner holds a claim, whereas
    // view->isLive() tells of this view's own claim.
    bool sampling() const { return battery->isLivePowerRunning(); }

    // Members are destroyed in reverse order, so the view goes first, then the service, then the
    // notifications and the fake Mac they were built on. The view's closures also use
    // dischargingByUs and steps, so those must stay declared above it.
    FakeMac mac;
    platform::NotificationCenter notifications;
    std::unique_ptr<BatteryService> battery;
    bool dischargingByUs = false;
    // What the view asked of its window callbacks, in the order it asked.
    QStringList steps;
    std::unique_ptr<BatterySpecsView> view;
};

// isVisibleTo asks whether the body would show if the view did, so the check is about the body's
// own hidden state and not about whether its window is up.
TEST_F(BatterySpecsViewTest, StartsCollapsedAndComingOnScreenClaimsNothing)
{
    view->show();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_FALSE(view->body()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(sampling());
    EXPECT_EQ(view->title(), QStringLiteral("Battery Information"));
}

TEST_F(BatterySpecsViewTest, EachWayOfOpeningSpringsOpenSamplesAndClaimsLivePower)
{
    // The closures capture the fixture and not a view, so each one acts on whichever view the loop
    // has just made.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"header click", [this] { view->header()->click(); }},
        {"toggle shortcut", [this] { post(ambrelShortcutToggleBatteryInfo); }},
        {"expand request", [this] { post(ambrelExpandBatteryInfo); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        // Assigning destroys the fixture's first view on the first pass. Later passes start from
        // an empty pointer because of the reset below. Either way a single view hears the posted
        // notification.
        view = make();
        view->show();
        // Counted after show, so that the rise checked below can be put down to the opening.
        const int readsBefore = mac.registry.propertyReads();
        open();
        EXPECT_TRUE(view->isExpanded());
        EXPECT_EQ(view->lastTransition(), Motion::sectionExpand());
        EXPECT_TRUE(view->isLive());
        EXPECT_TRUE(view->electricalView()->isLive()) << "the electrical block is told";
        EXPECT_TRUE(sampling());
        // Opening merely queues the sample. Until this runs, neither the read count nor the power
        // label can be relied on to have changed.
        settle();
        EXPECT_GT(mac.registry.propertyReads(), readsBefore) << "a sample at once";
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("power"))->text(), QStringLiteral("12.0 W"))
            << "the sample reaches the body";
        // Destroyed while still expanded and shown, so the claim has to be released by the view's
        // destruction and not by a collapse or a hide.
        view.reset();
        EXPECT_FALSE(sampling()) << "a view that goes away lets go";
    }
}

// The same notification is posted twice: the first opens with an animation, the second closes
// without one. The empty lastTransition shows that closing also clears the motion left by the
// opening.
TEST_F(BatterySpecsViewTest, TheShortcutClosesAtOnceAndReleasesTheClaim)
{
    view->show();
    post(ambrelShortcutToggleBatteryInfo);
    post(ambrelShortcutToggleBatteryInfo);
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(view->lastTransition(), std::nullopt) << "closing is not animated";
    EXPECT_FALSE(view->body()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(view->electricalView()->isLive());
    EXPECT_FALSE(sampling());
}

// With a toggle the second post would close the section again; here it must leave both the
// expansion and the claim in place.
TEST_F(BatterySpecsViewTest, TheExpandRequestNeverCloses)
{
    view->show();
    post(ambrelExpandBatteryInfo);
    post(ambrelExpandBatteryInfo);
    EXPECT_TRUE(view->isExpanded());
    EXPECT_TRUE(sampling());
}

// Expansion and claim are separate states. Hiding drops the claim but keeps the section expanded,
// so showing it again must claim without another click.
TEST_F(BatterySpecsViewTest, LeavingTheScreenReleasesAndComingBackExpandedClaimsAgain)
{
    view->show();
    view->header()->click();
    view->hide();
    EXPECT_TRUE(view->isExpanded()) << "the expansion outlives the screen";
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(sampling());

    view->show();
    EXPECT_TRUE(view->isLive());
    EXPECT_TRUE(sampling());
}

// The view is never shown before the post, which also proves that a hidden view listens for the
// request. The expansion is remembered and the claim is made on show.
TEST_F(BatterySpecsViewTest, OpeningOffScreenWaitsForTheScreenToClaim)
{
    post(ambrelExpandBatteryInfo);
    EXPECT_TRUE(view->isExpanded());
    EXPECT_FALSE(sampling());
    view->show();
    EXPECT_TRUE(sampling());
}

TEST_F(BatterySpecsViewTest, ReleasingLeavesAnotherOwnersSamplingRunning)
{
    // Claims are kept by owner. The service goes on sampling while one is left, so the view's
    // release may end its own claim and nothing more.
    battery->startLivePower(QString::fromLatin1(BatteryService::settingsChargersOwner));
    view->show();
    view->header()->click();
    view->hide();
    EXPECT_FALSE(view->isLive());
    EXPECT_TRUE(sampling());
}

// A drag of the section ends with the mouse on the header, so header clicks are ignored while the
// flag is up. The shortcut does not come from the mouse and passes through.
TEST_F(BatterySpecsViewTest, HeaderClicksWaitForTheDragToEndWhileTheShortcutStillActs)
{
    view->show();
    SectionDragFlag drag;
    view->setSectionDragFlag(&drag);
    drag.beginDrag();
    view->header()->click();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_FALSE(sampling());

    post(ambrelShortcutToggleBatteryInfo);
    EXPECT_TRUE(view->isExpanded());

    // The flag falls after a delay and not at once. Once exactly kResetDelayMs has passed, the
    // header works again, and its click closes what the shortcut opened.
    drag.scheduleReset(mac.scheduler);
    mac.scheduler.advance(std::chrono::milliseconds(SectionDragFlag::kResetDelayMs));
    view->header()->click();
    EXPECT_FALSE(view->isExpanded());
}

// Drawn in the panel: the section shows ink over the material, grows when its details open, and the dark
// appearance draws it dark.
TEST_F(BatterySpecsViewTest, PictureShowsTheSectionGrowingOpenInEitherAppearance)
{
    // Takes a sample and delivers it before any drawing, so all four pictures are drawn from the
    // same settled readings.
    battery->sampleLivePower();
    settle();
    QImage pictures[2][2]; // [dark][expanded]
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool expanded : {false, true}) {
            SectionPanel panel(scheme);
            // The panel's window is the Qt parent and deletes the section, so there is no delete
            // here. The optional dependencies are left out, as nothing in this test clicks a link
            // or moves time.
            auto* section = new BatterySpecsView({*battery, notifications, *mac.defaults}, &panel.window());
            panel.add(section);
            if (expanded) section->expandDetails();
            const QImage picture = panel.picture();
            // The picture has two pixels for each unit of panel width, so the margin of 40 used
            // for the heights below is in picture pixels as well.
            EXPECT_EQ(picture.width(), 2 * SectionPanel::kWidth);
            EXPECT_GT(inkShare(SectionPanel::sections(picture), SectionPanel::backdrop(picture)), 0.01)
                << "nothing drawn, expanded " << expanded;
            pictures[scheme == ColorScheme::dark][expanded] = picture;
        }
    }
    for (const int dark : {0, 1})
        EXPECT_GT(pictures[dark][1].height(), pictures[dark][0].height() + 40) << "dark " << dark;
    // Compares light and dark in the same expansion state, so the difference in height does not
    // weigh on the mean. The margin of 60 asks for a clearly darker picture and not a slight
    // shift.
    for (const int expanded : {0, 1})
        EXPECT_LT(meanLightness(pictures[1][expanded]), meanLightness(pictures[0][expanded]) - 60);
}

} // namespace

namespace {

// The body's figures, as the four blocks show the service's reading of the smart battery.
TEST_F(BatterySpecsViewTest, TheBlocksShowTheServicesValues)
{
    view->show();
    view->expandDetails();
    settle();
    // Health is the nominal capacity over the design capacity: 4600 / 5000 = 92 %.
    EXPECT_EQ(text("healthPercent"), QStringLiteral("92%"));
    EXPECT_EQ(text("healthLabel"), QStringLiteral("Good"));
    EXPECT_EQ(text("cycleCount"), QStringLiteral("120/1000"));
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("healthAdvice"))->isVisibleTo(view.get()))
        << "no advice for a good battery";
    EXPECT_EQ(text("celsius"), QStringLiteral("30.5°C"));
    // 30.5 × 9 / 5 + 32 = 86.9.
    EXPECT_EQ(text("fahrenheit"), QStringLiteral("86.9°F"));
    EXPECT_EQ(text("statusLabel"), QStringLiteral("Normal"));
    EXPECT_EQ(text("voltage"), QStringLiteral("12.00 V"));
    // The registry holds -1000. The label drops the sign, and the direction is told by the charge
    // state instead.
    EXPECT_EQ(text("current"), QStringLiteral("1000 mA"));
    EXPECT_EQ(text("chargeState"), QStringLiteral("Discharging"));
    EXPECT_EQ(text("voltageStatus"), QStringLiteral("Normal voltage"));
    EXPECT_EQ(text("currentFull"), QStringLiteral("4600 mAh"));
    EXPECT_EQ(text("designCapacity"), QStringLiteral("5000 mAh"));
}

TEST_F(BatterySpecsViewTest, DrainingOnTheChargerShowsThePillUnlessWeDischargeOnPurpose)
{
    view->show();
    view->expandDetails();
    // The current is already -1000 here, so a negative current alone must not raise the pill;
    // external power is needed too.
    EXPECT_FALSE(view->showsDrainingPill()) << "on battery, whatever the current";

    // The registry still reports -1000 mA, so the Mac is now plugged in and losing charge. The
    // change reaches the service through refresh, and the seconds that follow let the drain
    // detector see the state last.
    mac.setPowerSource(PowerSourceDescription::onAC(80, true));
    battery->refresh();
    advance(std::chrono::seconds(11));
    // Stops the test here if the service has not detected the drain, since the pill checks below
    // would then say nothing about the view.
    ASSERT_TRUE(battery->isDrainingOnAC());
    EXPECT_TRUE(view->showsDrainingPill());
    EXPECT_TRUE(view->drainingPill()->isVisibleTo(view.get()));
    EXPECT_EQ(text("chargeState"), QStringLiteral("Draining on charger"));

    // Set before the notification goes out, because the view asks the closure again when it hears
    // it. The service's own verdict is not touched; it is the view that holds the pill back.
    dischargingByUs = true;
    notifications.post(QString::fromLatin1(kDischargeStateDidChangeNotification));
    EXPECT_FALSE(view->showsDrainingPill()) << "the charging service's own discharge is no fault";
    EXPECT_NE(text("chargeState"), QStringLiteral("Draining on charger"));
}

TEST_F(BatterySpecsViewTest, TheRefreshRowAndTheCapacityNoteBothRefreshAtOnce)
{
    view->show();
    // A single jump is enough while the section is collapsed, as no live sampling is running. 120
    // seconds after the first reading gives "2 min ago".
    mac.scheduler.advance(std::chrono::seconds(120));
    settle();
    view->expandDetails();
    EXPECT_EQ(text("lastUpdated"), QStringLiteral("Updated 2 min ago")) << "current as the body opens";

    // The registry has not changed, so a label that followed changed values would stay at two
    // minutes.
    view->refreshRow()->click();
    settle();
    EXPECT_EQ(text("lastUpdated"), QStringLiteral("Updated just now")) << "the same values, yet a new refresh";
    // 59 seconds is still "just now" and the 60th turns it to one minute. Live samples run
    // throughout this minute and must not count as a refresh.
    advance(std::chrono::seconds(59));
    EXPECT_EQ(text("lastUpdated"), QStringLiteral("Updated just now"));
    advance(std::chrono::seconds(1));
    EXPECT_EQ(text("lastUpdated"), QStringLiteral("Updated 1 min ago")) << "the minutes move on while it is open";

    // No time passes between this count and the check, so a further read comes from the click and
    // not from the sampler's timer.
    const int reads = mac.registry.propertyReads();
    view->capacityView()->refreshNote()->click();
    settle();
    EXPECT_GT(mac.registry.propertyReads(), reads);
    EXPECT_EQ(text("lastUpdated"), QStringLiteral("Updated just now"));
}

TEST_F(BatterySpecsViewTest, OpenBatteryInsightsClosesSetsTheFlagOpensAndNavigates)
{
    // Stays empty unless the navigation notification arrives and is handled, so the check on it
    // also proves that the notification was posted.
    std::optional<SettingsPage> shown;
    // An open settings window, as it obeys the navigation.
    const auto window = notifications.addObserver(
        QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr,
        [&](const platform::Notification& n) { shown = handleNavigation(n.userInfo, *mac.defaults); });
    view->show();
    view->expandDetails();
    view->insightsLink()->click();
    // One comparison settles both order and count: close comes first, open second, and the flag is
    // already set when open is called.
    EXPECT_EQ(steps, QStringList({QStringLiteral("close"), QStringLiteral("open flag=set")}));
    EXPECT_EQ(shown, SettingsPage::battery);
    // The flag was set at the open step, so it is the handling of the navigation that cleared it.
    // Without an observer it stays set, as the next test shows.
    EXPECT_FALSE(opensettingsonce::kBattery.readFrom(*mac.defaults)) << "no stale flag for the next opening";
}

TEST_F(BatterySpecsViewTest, WithNoSettingsWindowTheFlagWaitsForTheWindowToOpen)
{
    // Clicked while the view is hidden and collapsed; the link's action depends on neither. Nobody
    // observes the navigation here, so the flag is left for a window that opens later.
    view->insightsLink()->click();
    EXPECT_TRUE(opensettingsonce::kBattery.readFrom(*mac.defaults));
}

TEST_F(BatterySpecsViewTest, InfoButtonsOpenTheirPopoverOnlyByClickingAndItIsOfFixedWidth)
{
    view->show();
    view->expandDetails();
    auto* info = view->temperatureView()->findChild<InfoButton*>();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->showingPopover());
    info->click();
    ASSERT_TRUE(info->showingPopover());
    info->click();
    EXPECT_TRUE(info->showingPopover()) << "a click opens, it does not toggle";
    QWidget* content = info->popover()->content();
    EXPECT_EQ(content->width(), InfoButton::kPopoverWidth);
    EXPECT_EQ(content->findChild<QWidget*>(QStringLiteral("infoButtonScroll"))->height(), InfoButton::kScrollHeight);
    EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("infoButtonTitle"))->text(),
              QStringLiteral("Battery Temperature"));
    info->popover()->close();
    EXPECT_FALSE(info->showingPopover());

    // The content is made without a parent, so the caller owns it. A title is passed on purpose:
    // without an icon it must still get no title label.
    std::unique_ptr<QWidget> bare(
        InfoButton::makePopoverContent(std::nullopt, QStringLiteral("Title"), QStringLiteral("x")));
    EXPECT_EQ(bare->findChild<QLabel*>(QStringLiteral("infoButtonTitle")), nullptr) << "no title row without an icon";
}

// Before the service's first reading every value is its starting value.
TEST(BatteryDetailBlocks, BeforeTheFirstReadingTheBlocksShowNoValues)
{
    // Nothing settles in this test, so no reading is delivered and the blocks are built from the
    // service's initial state.
    FakeMac mac;
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                           *mac.logger);
    BatteryTemperatureView temperature(battery);
    EXPECT_EQ(temperature.findChild<QLabel*>(QStringLiteral("celsius"))->text(), QStringLiteral("—"));
    EXPECT_FALSE(temperature.findChild<QLabel*>(QStringLiteral("fahrenheit"))->isVisibleTo(&temperature));
    EXPECT_TRUE(temperature.findChild<QLabel*>(QStringLiteral("notAvailable"))->isVisibleTo(&temperature));
    EXPECT_FALSE(temperature.findChild<QWidget*>(QStringLiteral("statusColumn"))->isVisibleTo(&temperature));

    BatteryHealthView health(battery);
    EXPECT_EQ(health.findChild<QLabel*>(QStringLiteral("healthPercent"))->text(), QStringLiteral("—"));
    EXPECT_EQ(health.findChild<QLabel*>(QStringLiteral("cycleCount"))->text(), QStringLiteral("—"));

    BatteryCapacityView capacity(battery);
    for (const char* name : {"remaining", "currentFull", "designCapacity"})
        EXPECT_EQ(capacity.findChild<QLabel*>(QString::fromLatin1(name))->text(), QStringLiteral("—")) << name;

    // Unlike the other blocks, this one shows starting values as figures and not as dashes, which
    // is why the voltage reads as critical before anything has been measured.
    BatteryElectricalView electrical({battery, {}});
    EXPECT_EQ(electrical.findChild<QLabel*>(QStringLiteral("power"))->text(), QStringLiteral("0.0 W"));
    EXPECT_EQ(electrical.findChild<QLabel*>(QStringLiteral("chargeState"))->text(), QStringLiteral("Idle"));
    EXPECT_EQ(electrical.findChild<QLabel*>(QStringLiteral("voltageStatus"))->text(),
              QStringLiteral("Critical — plug in soon"));
    EXPECT_EQ(electrical.powerFlow(), nullptr) << "no card without its services";
}

TEST(BatteryDetailBlocks, CaptionsFollowTheAppearance)
{
    FakeMac mac;
    BatteryService battery(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc, *mac.defaults, mac.scheduler,
                           *mac.logger);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        // Set before the block is made, since its caption takes its colour from the window it is
        // built in. The window is never shown, so the colour must be right from construction.
        setWindowColorScheme(&window, scheme);
        auto* capacity = new BatteryCapacityView(battery, &window);
        const QColor want = scheme == ColorScheme::light ? withOpacity(systemColor(SystemColor::label, scheme), 0.6)
                                                         : systemColor(SystemColor::secondaryLabel, scheme);
        EXPECT_EQ(capacity->findChild<QLabel*>(QStringLiteral("caption"))->palette().color(QPalette::WindowText), want);
    }
}

// A widget that paints its left half in one colour, a band beside it in the same colour at half opacity, and leaves
// the rest clear.
class HalfPainted final : public QWidget {
protected:
    // At the test's size of 40 × 30, x 0 to 19 is solid, 20 to 29 is half opaque and 30 to 39 is
    // never painted. The pixels read at x = 5, 25 and 35 fall one in each band.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), QColor(200, 100, 40));
        painter.fillRect(QRect(width() / 2, 0, width() / 4, height()), QColor(200, 100, 40, 128));
    }
};

TEST(DimmedInLightEffect, MultipliesEveryColourByTheGreyAndKeepsAlpha)
{
    HalfPainted widget;
    widget.resize(40, 30);
    // Without this the window background would be painted under the bands, and neither the
    // half-opaque nor the clear pixels would keep their alpha.
    widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.setGraphicsEffect(new DimmedInLightEffect(0.85));
    // This format is not premultiplied, so the colours read below are not scaled down by alpha.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);

    const QColor solid = image.pixelColor(5, 5);
    // 0.85 × (200, 100, 40) = (170, 85, 34); the tolerance of 1 allows for rounding.
    EXPECT_NEAR(solid.red(), 170, 1);
    EXPECT_NEAR(solid.green(), 85, 1);
    EXPECT_NEAR(solid.blue(), 34, 1);
    EXPECT_EQ(solid.alpha(), 255);
    const QColor half = image.pixelColor(25, 15);
    EXPECT_NEAR(half.alpha(), 128, 1) << "translucent pixels keep their alpha";
    // The tolerance is wider because colour at half opacity may be stored premultiplied: 170 × 128
    // / 255 rounds to 85, and going back gives about 169.
    EXPECT_NEAR(half.red(), 170, 3) << "and their colour is multiplied, with no grey let in";
    EXPECT_EQ(image.pixelColor(35, 5).alpha(), 0) << "what the widget leaves clear stays clear";
}

TEST_F(BatterySpecsViewTest, TheDetailsAreDimmedInLightAppearanceOnly)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        setWindowColorScheme(&window, scheme);
        auto* section = new BatterySpecsView({*battery, notifications, *mac.defaults}, &window);
        // The effect is there in both appearances, and the scheme just switches it on or off.
        EXPECT_EQ(section->detailsEffect()->isEnabled(), scheme == ColorScheme::light);
    }
}

} // namespace
