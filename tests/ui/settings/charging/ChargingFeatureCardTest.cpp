/*
 * Checks the parts of the charging page: the feature cards and their switches, the cable light
 * row, the info popovers and the pulse dot. Some stand alone and others run over a charging
 * service from ChargingHarness. A click writes through a binding, and the card then shows what the
 * binding reads back, so a refused write turns the switch back. The helper's status is set before
 * h.start() or brought in with refreshHelperStatus(), and h.settle() comes before registrations
 * are counted. The dot is driven by a manual clock, so its values are exact.
 */
#include "ui/settings/charging/ChargingFeatureCard.h"
#include "ui/settings/charging/ChargingFeatureCards.h"
#include "ui/settings/charging/ChargingStatusCard.h"
#include "ui/settings/charging/DischargingPulseDot.h"
#include "ui/settings/charging/InfoPopover.h"

#include "battery/ChargeControlSettings.h"
#include "charging/ChargingHarness.h"
#include "platform/ManualScheduler.h"
#include "support/AnimationTestClock.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

using namespace battery;
using namespace kit;
using namespace charging;

namespace {

using namespace std::chrono_literals;
using namespace chargingpage;
using namespace chargingpage::features;
using platform::DaemonStatus;

class ChargingFeatureCardTest : public ::testing::Test {
protected:
    // Counts the configuration-changed posts that follow a real change of charge management.
    void watchConfigChanges()
    {
        configToken_ = h.notifications.addObserver(QString::fromLatin1(kChargeConfigDidChangeNotification), nullptr,
                                                   [this](const platform::Notification&) { ++configChanges; });
    }
    // Reads the defaults directly and not through the service, so it shows what was really
    // persisted.
    bool stored(const char* key) { return h.mac.defaults->boolForKey(QString::fromLatin1(key)); }

    ChargingHarness h;
    int configChanges = 0;

private:
    // Declared last and so destroyed first, ahead of the counter and the harness that its observer
    // uses.
    platform::ObserverToken configToken_;
};

TEST_F(ChargingFeatureCardTest, ChargeLimitSwitchStoresTellsTheServiceAndRegistersTheHelperOnce)
{
    // Set before the service starts, so that it finds the helper unregistered from the beginning;
    // the ASSERT below confirms it.
    h.services.setStatus(DaemonStatus::notRegistered);
    ChargingService& service = h.start({70});
    ASSERT_FALSE(service.helperStatus().isRunning());
    // Added after the start, so that posts made while the service sets itself up are not counted.
    watchConfigChanges();
    std::unique_ptr<ChargingFeatureCard> card(makeFeatureCard(service, FeatureSwitch::chargeLimit));
    EXPECT_FALSE(card->toggle()->isChecked());

    card->toggle()->click();
    h.settle();
    EXPECT_TRUE(stored(chargesettings::kManageEnabled.name));
    EXPECT_EQ(configChanges, 1) << "the management handler ran with the old value";
    EXPECT_EQ(h.services.registerCalls(), 1) << "one turn, one registration";
    EXPECT_EQ(service.helperStatus(), ChargingHelperStatus::requiresApproval());
    EXPECT_TRUE(card->toggle()->isChecked()) << "the switch stays on while the helper awaits approval";

    card->toggle()->click();
    h.settle();
    EXPECT_FALSE(stored(chargesettings::kManageEnabled.name));
    EXPECT_EQ(configChanges, 2);
    // The counters run over the whole test: registrations staying at 1 means that the second click
    // added none, while configChanges went from 1 to 2.
    EXPECT_EQ(h.services.registerCalls(), 1) << "switching off never registers";
    EXPECT_EQ(h.services.unregisterCalls(), 0) << "nor unregisters";
}

TEST_F(ChargingFeatureCardTest, ChargeLimitOnWithTheHelperRunningRegistersNothing)
{
    ChargingService& service = h.start({70});
    // No status was set before the start, so the test relies on the harness having the helper
    // running; the ASSERT stops it if that changes.
    ASSERT_TRUE(service.helperStatus().isRunning());
    std::unique_ptr<ChargingFeatureCard> card(makeFeatureCard(service, FeatureSwitch::chargeLimit));
    card->toggle()->click();
    h.settle();
    EXPECT_TRUE(service.manageEnabled());
    EXPECT_EQ(h.services.registerCalls(), 0);
}

TEST_F(ChargingFeatureCardTest, HeatProtectionSwitchReevaluatesAtOnceAndOnlyWhileTheHelperRuns)
{
    // Charge management is stored as on before the start, so the service comes up already managing
    // the charge.
    h.mac.defaults->set(QString::fromLatin1(chargesettings::kManageEnabled.name), true);
    ChargingService& service = h.start({70, true, 45.0});
    std::unique_ptr<ChargingFeatureCard> card(makeFeatureCard(service, FeatureSwitch::heatProtection));
    // Shows that there is no heat pause while the protection is off, so the pause after the click
    // comes from the switch.
    ASSERT_FALSE(service.isHeatPausedByUs());

    card->toggle()->click();
    EXPECT_TRUE(service.heatProtectionEnabled());
    // There is deliberately no h.settle() between the click and this check: settling could hide a
    // decision that was put off.
    EXPECT_TRUE(service.isHeatPausedByUs()) << "the decision ran at once, without waiting for a timer";

    // The helper goes away: the disabled card's switch writes nothing.
    h.services.setStatus(DaemonStatus::notRegistered);
    // The new status is not taken as known until the service has looked again, which the ASSERT
    // below confirms before the write is tried.
    service.refreshHelperStatus();
    h.settle();
    ASSERT_FALSE(service.helperStatus().isRunning());
    // Called directly, because a disabled switch ignores clicks and would never reach the write.
    // The value stays true, so the refusal lies in writeSwitch and not just in the widget.
    writeSwitch(service, FeatureSwitch::heatProtection, false);
    EXPECT_TRUE(service.heatProtectionEnabled());
}

TEST_F(ChargingFeatureCardTest, CableLightRowWritesItsSettingAndFollowsTheService)
{
    ChargingService& service = h.start({70});
    std::unique_ptr<ModernSettingsRow> row(makeCableLightRow(service));
    // Found by object name, so renaming the switch in the row breaks this lookup.
    auto* toggle = row->findChild<SettingsSwitch*>(QStringLiteral("cableLightSwitch"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(row->findChild<InfoPopoverButton*>(), nullptr);
    EXPECT_TRUE(toggle->isChecked()) << "on by default";
    toggle->click();
    EXPECT_FALSE(service.cableLEDEnabled());
    EXPECT_FALSE(toggle->isChecked());
}

TEST(ChargingFeatureCardViewTest, SwitchShowsWhatTheBindingReadsBack)
{
    bool value = false;
    int writes = 0;
    // A binding that refuses: the getter returns value, and the setter counts the call without
    // storing anything.
    ChargingFeatureCard card({QStringLiteral("Refusing"), "bolt.fill"_sym, Qt::green, false, QStringLiteral("s"), {}},
                             {[&] { return value; }, [&](bool) { ++writes; }});
    // The empty last field means no explanation and so no button, and the false one means no
    // badge.
    EXPECT_EQ(card.infoButton(), nullptr);
    EXPECT_EQ(card.betaBadge(), nullptr);
    card.toggle()->click();
    EXPECT_EQ(writes, 1);
    // The click itself turned the switch on; the card then read the binding again and turned it
    // back.
    EXPECT_FALSE(card.toggle()->isChecked()) << "the binding refused";
    value = true;
    // value was changed without the card's knowledge, so this refresh is what brings the switch up
    // to date.
    card.refresh();
    EXPECT_TRUE(card.toggle()->isChecked());
}

TEST(ChargingFeatureCardViewTest, OnlyAutomaticDischargeCarriesTheBetaBadgeAndEveryCardAnInfoButton)
{
    // Listed by hand: a new FeatureSwitch has to be added here to be covered.
    for (FeatureSwitch which : {FeatureSwitch::chargeLimit, FeatureSwitch::sailingMode, FeatureSwitch::heatProtection,
                                FeatureSwitch::sleepPrevention, FeatureSwitch::autoDischarge}) {
        const ChargingFeatureCard::Fields fields = cardFields(which);
        SCOPED_TRACE(fields.title.toStdString());
        EXPECT_EQ(fields.beta, which == FeatureSwitch::autoDischarge);
        // An ASSERT, because info is dereferenced on the next line.
        ASSERT_TRUE(fields.info);
        EXPECT_EQ(fields.info->title, fields.title);
        // The binding is empty, so building a card must work with no functions to read or write
        // through.
        ChargingFeatureCard card(fields, {});
        EXPECT_EQ(card.betaBadge() != nullptr, fields.beta);
        EXPECT_NE(card.infoButton(), nullptr);
    }
}

TEST_F(ChargingFeatureCardTest, TitleAndSubtitleKeepTheirSpacingOnOneLineAndOnSeveral)
{
    // The status card and the banner take *h.service, so it must exist before any case makes its
    // block.
    h.start();
    struct Block {
        QWidget* widget;
        QLabel* title;
        QLabel* subtitle;
    };
    struct Case {
        const char* name;
        std::function<Block()> make;
        int width;
        int spacing;
        bool wraps; // the subtitle needs two lines or more at this width
    };
    // Works for each of the three widget types, since it needs nothing but titleLabel() and
    // subtitleLabel().
    const auto of = [](auto* block) { return Block{block, block->titleLabel(), block->subtitleLabel()}; };
    // The new widget has no owner until the loop adds it to the page's layout; from then on the
    // page deletes it.
    const auto card = [&] { return of(new ChargingFeatureCard(cardFields(FeatureSwitch::heatProtection), {})); };
    const auto status = [&] { return of(new ChargingStatusCard(*h.service)); };
    const auto banner = [&] { return of(new HelperBanner(*h.service)); };
    const Case cases[] = {
        {"feature card, one line", card, 760, 2, false},    {"feature card, two lines", card, 360, 2, true},
        {"status card, one line", status, 760, 2, false},   {"status card, two lines", status, 300, 2, true},
        {"helper banner, one line", banner, 760, 5, false}, {"helper banner, two lines", banner, 300, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        page.setFixedWidth(c.width);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        const Block block = c.make();
        column->addWidget(block.widget);
        // Takes up the spare height of the 600 high page. Otherwise the block could be stretched
        // and the gap under test could grow with it.
        column->addStretch(1);
        page.resize(c.width, 600);
        // Layouts are applied when the page is shown; before that the labels have no real
        // positions.
        page.show();

        // Both labels are mapped into the block's coordinates, so they can be compared even if
        // they have different parents.
        const QRect t(block.title->mapTo(block.widget, QPoint(0, 0)), block.title->size());
        const QRect s(block.subtitle->mapTo(block.widget, QPoint(0, 0)), block.subtitle->size());
        // The label's height in lines, rounded because it need not be an exact multiple of the
        // line spacing. This confirms that the chosen width really gives the case its one line or
        // several.
        const int lines = qRound(double(s.height()) / block.subtitle->fontMetrics().lineSpacing());
        EXPECT_EQ(lines > 1, c.wraps) << lines << " lines";
        // QRect::bottom() is top + height − 1, hence the extra 1. A title at top 10 with height 16
        // has its bottom at 25; a subtitle at top 28 then gives 28 − 25 − 1 = 2.
        EXPECT_NEAR(s.top() - t.bottom() - 1, c.spacing, 1);
    }
}

TEST(InfoPopoverTest, TooltipTakesTheTitleAsAnArgument)
{
    EXPECT_EQ(infoPopoverTooltip(QStringLiteral("Charge Limit")), QStringLiteral("What is Charge Limit?"));
    // Percent signs and placeholders in a title must come out as they are, so the title may not be
    // treated as a format string.
    EXPECT_EQ(infoPopoverTooltip(QStringLiteral("100% %@ %d")), QStringLiteral("What is 100% %@ %d?"));
}

TEST(InfoPopoverTest, OneExplanationIsOpenAtATime)
{
    QWidget window;
    auto* line = new QHBoxLayout(&window);
    auto* first = new InfoPopoverButton({QStringLiteral("One"), QStringLiteral("b1"), QStringLiteral("e1")}, &window);
    auto* second = new InfoPopoverButton({QStringLiteral("Two"), QStringLiteral("b2"), QStringLiteral("e2")}, &window);
    line->addWidget(first);
    line->addWidget(second);
    window.show();
    EXPECT_FALSE(first->isPresented());

    first->click();
    ASSERT_TRUE(first->isPresented());
    EXPECT_TRUE(first->popup()->isVisible());
    const auto* title = first->popup()->findChild<QLabel*>(QStringLiteral("infoPopoverTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("One"));
    EXPECT_EQ(first->popup()->findChild<QLabel*>(QStringLiteral("infoPopoverExampleLabel"))->text(),
              QStringLiteral("EXAMPLE"));
    // The popup window includes its shadow, so the margin is added to get the left edge of the
    // visible body. That edge must lie at or beyond the button's right edge on the screen.
    EXPECT_GE(first->popup()->x() + AnchoredPopover::kShadowMargin, first->mapToGlobal(QPoint(first->width(), 0)).x())
        << "on the trailing side";

    // Checked before the event loop runs: the offscreen platform turns the application inactive when a popup
    // closes, and Qt then closes every popup.
    second->click();
    EXPECT_FALSE(first->isPresented());
    EXPECT_TRUE(second->isPresented());
    QApplication::processEvents();
    // Running the events may already have closed the second popup, so it is closed only if still
    // open. Either way the next part starts with nothing presented.
    if (second->isPresented()) second->setPresented(false);
    QApplication::processEvents();

    // Closed from outside (a click elsewhere closes a popup): the state follows.
    second->click();
    ASSERT_TRUE(second->isPresented());
    // Closes the popup widget itself and goes around the button, which must notice it.
    second->popup()->close();
    EXPECT_FALSE(second->isPresented());
    // If the button had kept a stale open state, this click would close instead of open. The one
    // after it shows that a click on an open button closes.
    second->click();
    EXPECT_TRUE(second->isPresented());
    second->click();
    EXPECT_FALSE(second->isPresented());
}

// The one open explanation is the application's, not a window's: no record of it is kept beside the buttons.
TEST(InfoPopoverTest, OpeningOneInAnotherWindowClosesTheFirst)
{
    QWidget left;
    QWidget right;
    auto* first = new InfoPopoverButton({QStringLiteral("One"), QStringLiteral("b1"), QStringLiteral("e1")}, &left);
    auto* second = new InfoPopoverButton({QStringLiteral("Two"), QStringLiteral("b2"), QStringLiteral("e2")}, &right);
    left.show();
    right.show();
    first->setPresented(true);
    ASSERT_TRUE(first->isPresented());
    // Opened through setPresented and not by a click, so closing the other one does not depend on
    // the mouse.
    second->setPresented(true);
    EXPECT_FALSE(first->isPresented());
    EXPECT_TRUE(second->isPresented());
    second->setPresented(false);
    EXPECT_FALSE(second->isPresented());
}

TEST(DischargingPulseDotTest, PulsesOnTheClockOnlyWhileShown)
{
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    DischargingPulseDot dot;
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_DOUBLE_EQ(dot.ringScale(), 1.0);
    EXPECT_DOUBLE_EQ(dot.ringOpacity(), 0.8);
    clock.advance(0ms);
    EXPECT_FALSE(clock.clock().isTicking()) << "no frames before it is on screen";

    dot.show();
    ASSERT_TRUE(dot.isPulsing());
    // The ease-out ring at half its period: 1 − (1 − 0.5)³ of the way.
    clock.advance(900ms);
    // With 0.875 of the way done, the scale is 1 + 1.4 × 0.875 = 2.225 and the opacity has fallen
    // from 0.8 to 0.8 × 0.125 = 0.1.
    EXPECT_NEAR(dot.ringScale(), 1.0 + 1.4 * 0.875, 1e-3);
    EXPECT_NEAR(dot.ringOpacity(), 0.8 * 0.125, 1e-3);
    // The first 900 ms complete the 1.8 s run and the other 450 ms are a quarter of the next: 1 −
    // 0.75³ = 0.578, so the scale is about 1.809. A ring that did not restart would not be there.
    clock.advance(900ms + 450ms);
    EXPECT_NEAR(dot.ringScale(), 1.0 + 1.4 * (1 - 0.75 * 0.75 * 0.75), 1e-3) << "a new run starts every 1.8 s";
    EXPECT_LE(DischargingPulseDot::kDotDiameter * DischargingPulseDot::kRingMaxScale + 1.5, DischargingPulseDot::kSide)
        << "the full ring stays inside the frame";

    dot.hide();
    EXPECT_FALSE(dot.isPulsing());
    // Hiding puts the ring back to its resting size at once, not at the next frame.
    EXPECT_DOUBLE_EQ(dot.ringScale(), 1.0);
    clock.advance(16ms);
    EXPECT_FALSE(clock.clock().isTicking()) << "off screen, no frames";
}

} // namespace
