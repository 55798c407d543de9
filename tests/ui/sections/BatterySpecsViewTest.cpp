/*
 * Checks the battery details section at two levels. The first tests call batterySpecsFigures,
 * which turns raw inputs into display strings without a widget or a service. The others run the
 * view over a real service and a fake Mac, and follow how the header click and the posted
 * notifications change the expansion, and how expansion together with being on screen decides
 * whether the view holds its claim on live power sampling. Reads happen on the service's queue and
 * report back through the scheduler, so a test must call settle() before it looks at sampled
 * values.
 */
#include "ui/insights/BatterySpecsView.h"

#include "SectionPanel.h"
#include "battery/BatteryService.h"
#include "battery/FakeMac.h"
#include "foundation/KeyboardShortcut.h"
#include "support/PictureChecks.h"
#include "ui/kit/SectionDragFlag.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

TEST(BatterySpecsFiguresTest, HealthGivesItsConditionAtTheThresholds)
{
    struct Case {
        std::int64_t health;
        const char* condition;
        SystemColor tint;
    };
    // Each limit is tested on both sides: 80 is still Good and 79 is Fair, 60 is still Fair and 59
    // needs service.
    const Case cases[] = {
        {100, "Good", SystemColor::green},        {80, "Good", SystemColor::green},
        {79, "Fair", SystemColor::yellow},        {60, "Fair", SystemColor::yellow},
        {59, "Service Needed", SystemColor::red}, {0, "Service Needed", SystemColor::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        BatterySpecsInputs in;
        // Without this flag the health value is ignored and the figures show a dash and no
        // condition.
        in.hasHealthData = true;
        in.batteryHealth = c.health;
        const BatterySpecsFigures f = batterySpecsFigures(in);
        EXPECT_EQ(f.health, QString::number(c.health) + u'%');
        EXPECT_EQ(f.condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(f.conditionTint, c.tint);
    }
}

TEST(BatterySpecsFiguresTest, FormatsReadingsAndMarksWhatTheMacHasNotReported)
{
    // One decimal is kept and rounded: 30.56 becomes 30.6 and 12.345 becomes 12.3.
    const BatterySpecsFigures read = batterySpecsFigures({true, 92, 120, 4600, 30.56, 12.345});
    EXPECT_EQ(read.cycles, QStringLiteral("120"));
    EXPECT_EQ(read.capacity, QStringLiteral("4600 mAh"));
    EXPECT_EQ(read.temperature, QStringLiteral("30.6°C"));
    EXPECT_EQ(read.power, QStringLiteral("12.3 W"));

    // Inputs with nothing set. Missing readings show a dash, but the condition is an empty string.
    const BatterySpecsFigures unread = batterySpecsFigures({});
    EXPECT_EQ(unread.health, QStringLiteral("—"));
    EXPECT_EQ(unread.condition, QString()) << "no verdict without health data";
    EXPECT_EQ(unread.capacity, QStringLiteral("—"));
    EXPECT_EQ(unread.temperature, QStringLiteral("—"));
    EXPECT_EQ(unread.power, QStringLiteral("0.0 W")) << "no power is a reading too";
}

// A real battery service over the fake Mac, with a smart battery that reports 12 W once sampled live.
class BatterySpecsViewTest : public testing::Test {
protected:
    BatterySpecsViewTest()
    {
        // The entry is in place before the service is built, so its first reads find a battery.
        // Live power follows from voltage and current: 12000 mV x 1000 mA = 12 W, and the minus
        // sign marks discharging.
        mac.registry.add(QStringLiteral("AppleSmartBattery"), {{"DesignCapacity", 5000},
                                                               {"NominalChargeCapacity", 4600},
                                                               {"AppleRawCurrentCapacity", 3000},
                                                               {"CycleCount", 120},
                                                               {"Voltage", 12000},
                                                               {"InstantAmperage", -1000},
                                                               {"Temperature", 3050}});
        battery = std::make_unique<BatteryService>(mac.powerSources, mac.registry, mac.systemInfo, *mac.smc,
                                                   *mac.defaults, mac.scheduler, *mac.logger);
        // Drains the reads made at start, so that the tests count and see what the view itself
        // sets off.
        settle();
        view = std::make_unique<BatterySpecsView>(*battery, notifications);
    }

    // Waits for the service's reads and runs what they posted back.
    void settle()
    {
        // The empty job returns once the work queued before it is done. Running the posted
        // callbacks can queue further reads, so the loop goes on until a pass finds no callback to
        // run.
        do
            battery->readQueue().sync([] {});
        while (mac.scheduler.runPending() > 0);
    }
    void post(const char* name) { notifications.post(QString::fromLatin1(name)); }
    // Asks the service and not the view, so it is true while any owner holds a claim;
    // view->isLive() tells about the view's own.
    bool sampling() const { return battery->isLivePowerRunning(); }

    // The order matters: the service is built on parts of the fake Mac, and the view on the
    // service and the notifications. Members are destroyed in reverse, so the view lets go while
    // the service still exists.
    FakeMac mac;
    platform::NotificationCenter notifications;
    std::unique_ptr<BatteryService> battery;
    std::unique_ptr<BatterySpecsView> view;
};

TEST_F(BatterySpecsViewTest, StartsCollapsedAndComingOnScreenClaimsNothing)
{
    view->show();
    EXPECT_FALSE(view->isExpanded());
    // Visibility relative to the view tells whether the body itself is hidden, whatever the state
    // of the window around it.
    EXPECT_FALSE(view->body()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(sampling());
    EXPECT_EQ(view->title(), QStringLiteral("Battery Information"));
}

TEST_F(BatterySpecsViewTest, EachWayOfOpeningSpringsOpenSamplesAndClaimsLivePower)
{
    // The closures capture the fixture and look up the view when called, so they act on the new
    // view each round builds.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"header click", [this] { view->header()->click(); }},
        {"toggle shortcut", [this] { post(ambrelShortcutToggleBatteryInfo); }},
        {"expand request", [this] { post(ambrelExpandBatteryInfo); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        view = std::make_unique<BatterySpecsView>(*battery, notifications);
        view->show();
        // Counted after show() and just before opening, so that a higher number later is due to
        // the opening.
        const int readsBefore = mac.registry.propertyReads();
        open();
        EXPECT_TRUE(view->isExpanded());
        EXPECT_EQ(view->lastTransition(), Motion::sectionExpand());
        EXPECT_TRUE(view->isLive());
        EXPECT_TRUE(sampling());
        settle();
        EXPECT_GT(mac.registry.propertyReads(), readsBefore) << "a sample at once";
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("power"))->text(), QStringLiteral("12.0 W"))
            << "the sample reaches the body";
        // Destroying the view must release its claim; this also lets the next round start with no
        // sampling running.
        view.reset();
        EXPECT_FALSE(sampling()) << "a view that goes away lets go";
    }
}

TEST_F(BatterySpecsViewTest, TheShortcutClosesAtOnceAndReleasesTheClaim)
{
    view->show();
    post(ambrelShortcutToggleBatteryInfo);
    // The first post opens the section and the second closes it.
    post(ambrelShortcutToggleBatteryInfo);
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(view->lastTransition(), std::nullopt) << "closing is not animated";
    EXPECT_FALSE(view->body()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(sampling());
}

TEST_F(BatterySpecsViewTest, TheExpandRequestNeverCloses)
{
    view->show();
    post(ambrelExpandBatteryInfo);
    // Unlike the toggle, a repeated request leaves an open section open and its claim in place.
    post(ambrelExpandBatteryInfo);
    EXPECT_TRUE(view->isExpanded());
    EXPECT_TRUE(sampling());
}

TEST_F(BatterySpecsViewTest, LeavingTheScreenReleasesAndComingBackExpandedClaimsAgain)
{
    view->show();
    view->header()->click();
    // Hiding gives up the claim but keeps the expansion, so the next show() can claim again
    // without another click.
    view->hide();
    EXPECT_TRUE(view->isExpanded()) << "the expansion outlives the screen";
    EXPECT_FALSE(view->isLive());
    EXPECT_FALSE(sampling());

    view->show();
    EXPECT_TRUE(view->isLive());
    EXPECT_TRUE(sampling());
}

TEST_F(BatterySpecsViewTest, OpeningOffScreenWaitsForTheScreenToClaim)
{
    // The view has not been shown yet. The claim needs both conditions, expanded and on screen,
    // and here the second one arrives last.
    post(ambrelExpandBatteryInfo);
    EXPECT_TRUE(view->isExpanded());
    EXPECT_FALSE(sampling());
    view->show();
    EXPECT_TRUE(sampling());
}

TEST_F(BatterySpecsViewTest, ReleasingLeavesAnotherOwnersSamplingRunning)
{
    // Claims are held per owner. The view gives back its own on hide, and sampling goes on for the
    // owner named here.
    battery->startLivePower(QString::fromLatin1(BatteryService::settingsChargersOwner));
    view->show();
    view->header()->click();
    view->hide();
    EXPECT_FALSE(view->isLive());
    EXPECT_TRUE(sampling());
}

TEST_F(BatterySpecsViewTest, HeaderClicksWaitForTheDragToEndWhileTheShortcutStillActs)
{
    view->show();
    SectionDragFlag drag;
    view->setSectionDragFlag(&drag);
    drag.beginDrag();
    // A click during the drag changes neither the expansion nor the claim.
    view->header()->click();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_FALSE(sampling());

    post(ambrelShortcutToggleBatteryInfo);
    EXPECT_TRUE(view->isExpanded());

    // The end of the drag takes effect after a delay, so the clock is moved by exactly that delay
    // before clicks count again. The shortcut opened the section meanwhile, so this click closes
    // it.
    drag.scheduleReset(mac.scheduler);
    mac.scheduler.advance(std::chrono::milliseconds(SectionDragFlag::kResetDelayMs));
    view->header()->click();
    EXPECT_FALSE(view->isExpanded());
}

// Drawn in the panel: the section shows ink over the material, grows when its details open, and the dark
// appearance draws it dark.
TEST_F(BatterySpecsViewTest, PictureShowsTheSectionGrowingOpenInEitherAppearance)
{
    // Sampled and settled before any view is built, so the pictures show real figures.
    battery->sampleLivePower();
    settle();
    QImage pictures[2][2]; // [dark][expanded]
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool expanded : {false, true}) {
            SectionPanel panel(scheme);
            // The panel's window is the parent and so owns the section; a new panel each round
            // keeps one state from leaking into the next.
            auto* section = new BatterySpecsView(*battery, notifications, &panel.window());
            panel.add(section);
            if (expanded) section->expandDetails();
            const QImage picture = panel.picture();
            EXPECT_EQ(picture.width(), 2 * SectionPanel::kWidth);
            EXPECT_GT(inkShare(SectionPanel::sections(picture), SectionPanel::backdrop(picture)), 0.01)
                << "nothing drawn, expanded " << expanded;
            pictures[scheme == ColorScheme::dark][expanded] = picture;
        }
    }
    // The margins of 40 pixels here and 60 lightness steps below make the difference a clear one,
    // which a slight change in rendering cannot produce.
    for (const int dark : {0, 1})
        EXPECT_GT(pictures[dark][1].height(), pictures[dark][0].height() + 40) << "dark " << dark;
    for (const int expanded : {0, 1})
        EXPECT_LT(meanLightness(pictures[1][expanded]), meanLightness(pictures[0][expanded]) - 60);
}

} // namespace
