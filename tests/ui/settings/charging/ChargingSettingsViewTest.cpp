/*
 * Drives the charging settings page over a real charging service on a faked Mac, and checks which
 * cards it lays out, how it animates and which addresses it opens. A test puts the service in some
 * state through the harness, calls show() to build the page, then reads layoutShown(), looks up
 * child widgets or compares the recorded addresses. After a change to the service the harness has
 * to settle, and often Qt events have to be processed too, before the page is worth looking at.
 * The page, the background work and the animation clock share the harness's scheduler, so tests
 * move animation time by hand.
 */
#include "ui/settings/charging/ChargingSettingsView.h"

#include "charging/ChargingHarness.h"
#include "platform/Workspace.h"
#include "support/AnimationTestClock.h"
#include "ui/settings/charging/ChargingStatusCard.h"
#include "ui/settings/charging/FirmwareCards.h"
#include "ui/settings/charging/NativeLimitCard.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace chargingpage;
using namespace charging;
using namespace std::chrono_literals;
using namespace kit;
using Block = ChargingPageBlock;

namespace {

// Records the addresses the page asks to open.
class RecordingWorkspace final : public platform::Workspace {
public:
    std::vector<platform::RunningApplication> runningApplications() override { return {}; }
    bool terminate(std::int64_t) override { return false; }
    bool forceTerminate(std::int64_t) override { return false; }
    bool isTerminated(std::int64_t) override { return true; }
    void terminateSelf() override {}
    bool openURL(const QUrl& url) override
    {
        // Kept in call order, so a test that compares the whole list also notices a second open.
        opened.push_back(url.toString());
        return true;
    }
    std::vector<QString> opened;
};

} // namespace

// The page over the real charging service: the helper running, the inhibit-key Mac at 60 % on the adapter.
class ChargingSettingsViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        h.start({60, true});
        // GoogleTest skips the test body after a fatal failure in SetUp(), so the tests can take a
        // running helper as their starting point.
        ASSERT_TRUE(h.service->helperStatus().isRunning());
    }
    // Builds the page from the service's current state, so a test may change the service before
    // this call, to test the first layout, or after it, to test an update. A second call destroys
    // the earlier page, and widget pointers taken from it dangle.
    ChargingSettingsView& show()
    {
        page = std::make_unique<ChargingSettingsView>(ChargingSettingsView::Dependencies{
            *h.service, h.battery.get(), workspace, work, h.mac.scheduler, *h.mac.defaults});
        page->resize(760, 900);
        page->show();
        // Scheduled work is settled first, so that the Qt events it leaves behind are delivered by
        // the line after.
        h.settle();
        QApplication::processEvents();
        return *page;
    }
    // Starts from a fresh DebugEmulation, so a call replaces the previous emulation instead of
    // adding to it. It settles the service but leaves processing of Qt events to the caller.
    void emulate(bool ChargingService::DebugEmulation::*flag)
    {
        ChargingService::DebugEmulation emulation;
        emulation.*flag = true;
        h.service->setDebugEmulation(emulation);
        h.settle();
    }
    // Needs show() to have run, as it dereferences the page. Gives null when no child has that
    // object name.
    QWidget* named(const char* name) const { return page->findChild<QWidget*>(QString::fromLatin1(name)); }
    // A widget that doesn't exist counts as not visible, so a false result holds whether the page
    // deleted a card or just hid it. isVisibleTo() asks about visibility relative to the page, so
    // it doesn't depend on the page itself being on screen.
    bool visible(const char* name) const
    {
        QWidget* widget = named(name);
        return widget && widget->isVisibleTo(page.get());
    }
    void saveScreenshot(const QString& name)
    {
        // The directory is created first because saving a pixmap doesn't create the folders in its
        // path.
        QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
        page->grab().save(QDir(QStringLiteral(AMBREL_TEST_OUTPUT_DIR)).filePath(name));
    }

    // Declared before the clock and the background work, which are constructed from its scheduler.
    ChargingHarness h;
    AnimationTestClock clock{h.mac.scheduler};
    RecordingWorkspace workspace;
    platform::BackgroundWork work{h.mac.scheduler}; // after the workspace it asks
    // Declared last and so destroyed first, while the service, the workspace and the background
    // work it was built with still exist.
    std::unique_ptr<ChargingSettingsView> page;
};

TEST_F(ChargingSettingsViewTest, ManagementOffShowsTheChargeLimitCardAlone)
{
    show();
    EXPECT_EQ(page->layoutShown().cards, std::vector<Block>{Block::chargeLimitCard});
    EXPECT_TRUE(visible("chargeLimitCard"));
    // With management off the group isn't built at all, so callers of featureGroup() have to
    // expect null and not a disabled widget.
    EXPECT_EQ(page->featureGroup(), nullptr);
    EXPECT_EQ(page->betaDisclaimer(), nullptr) << "a release build";
    EXPECT_EQ(page->introduction()->text(),
              QStringLiteral("Protect your battery's long-term health with a suite of safeguards."));
}

TEST_F(ChargingSettingsViewTest, TurningManagementOnRelaysTheStackWithTheFeatureGroup)
{
    show();
    // Changed after the first layout, so this tests that a page already showing lays itself out
    // again.
    h.service->setManageEnabled(true);
    h.settle();
    QApplication::processEvents();
    EXPECT_EQ(page->layoutShown().cards,
              (std::vector<Block>{Block::chargeLimitCard, Block::sailingModeCard, Block::heatProtectionCard,
                                  Block::sleepPreventionCard, Block::autoDischargeCard}));
    ASSERT_NE(page->featureGroup(), nullptr);
    EXPECT_TRUE(page->featureGroup()->isEnabled());
    // Being enabled and letting the mouse through are separate settings on the group; when the
    // helper goes away both have to flip.
    EXPECT_FALSE(page->featureGroup()->testAttribute(Qt::WA_TransparentForMouseEvents));
    saveScreenshot(QStringLiteral("charging-page-active.png"));
}

// Charge Limit on while the helper waits for the user's approval: the banner says so, and the approval brings the
// limit controls and the status card in its place.
TEST_F(ChargingSettingsViewTest, ApprovalNeededShowsTheBannerUntilTheHelperIsApproved)
{
    h.service->setManageEnabled(true);
    h.services.setStatus(platform::DaemonStatus::requiresApproval);
    // A new status in the fake reaches the service through a refresh; setStatus() alone leaves
    // helperStatus() as it was.
    h.service->refreshHelperStatus();
    h.settle();
    show();
    ASSERT_FALSE(h.service->helperStatus().isRunning());
    EXPECT_EQ(page->layoutShown().chargeLimitContent, std::vector<ChargeLimitBlock>{ChargeLimitBlock::helperBanner});
    auto* banner = page->findChild<HelperBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("Approval needed"));

    h.services.setStatus(platform::DaemonStatus::enabled);
    h.service->refreshHelperStatus();
    h.settle();
    // Twice the flip's length, so the change from banner to controls is over before the layout is
    // read.
    h.advance(ChargingSettingsView::kHelperFlipDuration * 2);
    QApplication::processEvents();
    ASSERT_TRUE(h.service->helperStatus().isRunning());
    // Checked by membership, so further blocks and their order are left open here.
    const std::vector<ChargeLimitBlock> content = page->layoutShown().chargeLimitContent;
    EXPECT_NE(std::find(content.begin(), content.end(), ChargeLimitBlock::limitControls), content.end());
    EXPECT_NE(std::find(content.begin(), content.end(), ChargeLimitBlock::chargingStatusCard), content.end());
    EXPECT_EQ(std::find(content.begin(), content.end(), ChargeLimitBlock::helperBanner), content.end());
}

TEST_F(ChargingSettingsViewTest, HelperGoingAwayDimsTheGroupOverAQuarterSecond)
{
    h.service->setManageEnabled(true);
    show();
    EXPECT_FALSE(page->animationProgress()) << "nothing animates on the first layout";

    h.services.setStatus(platform::DaemonStatus::notRegistered);
    h.service->refreshHelperStatus();
    h.settle();
    ASSERT_FALSE(h.service->helperStatus().isRunning());
    ASSERT_NE(page->featureGroup(), nullptr);
    EXPECT_FALSE(page->featureGroup()->isEnabled()) << "the controls take no clicks at once";
    EXPECT_TRUE(page->featureGroup()->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(page->animationProgress());
    EXPECT_EQ(page->layoutShown().chargeLimitContent, std::vector<ChargeLimitBlock>{ChargeLimitBlock::helperBanner});

    // The dimming is an opacity effect on the group as a whole, so its cards fade together.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->featureGroup()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // Half way through the ease-in-out, half way from full to the dimmed 40 %.
    clock.advance(ChargingSettingsView::kHelperFlipDuration / 2);
    // The opacity falls from 1.0 to 0.4, a drop of 0.6, so half way it is 1.0 - 0.3 = 0.7. The
    // tolerance leaves room for rounding in the easing curve.
    EXPECT_NEAR(effect->opacity(), 0.7, 1e-3);
    // Stops one frame short: half, then half less a frame, then a frame add up to exactly the
    // flip's duration, so the next step has to be the one that ends the animation.
    clock.advance(ChargingSettingsView::kHelperFlipDuration / 2 - AnimationClock::kFrameInterval);
    EXPECT_TRUE(page->animationProgress()) << "still under way";
    clock.advance(AnimationClock::kFrameInterval);
    EXPECT_FALSE(page->animationProgress()) << "done at 0.25 s";
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.4);
    // One more frame gives the clock the chance to find nothing left to animate and stop; if it
    // went on ticking, an idle page would keep causing work.
    clock.advance(AnimationClock::kFrameInterval);
    EXPECT_FALSE(clock.clock().isTicking());
}

TEST_F(ChargingSettingsViewTest, EmulatedModesChangeThePageAsTheModeWould)
{
    h.service->setManageEnabled(true);
    show();

    // The three emulations follow each other on one page, so the later steps also check that the
    // cards of the mode before have gone.
    emulate(&ChargingService::DebugEmulation::firmwareManagedUI);
    QApplication::processEvents();
    EXPECT_EQ(page->layoutShown().cards,
              (std::vector<Block>{Block::chargeLimitCard, Block::sailingModeCard, Block::firmwareManagedNote}));
    EXPECT_TRUE(visible("firmwareManagedNote"));

    emulate(&ChargingService::DebugEmulation::unsupportedUI);
    QApplication::processEvents();
    EXPECT_EQ(page->featureGroup(), nullptr);
    EXPECT_TRUE(visible("unsupportedFirmwareCard"));
    EXPECT_FALSE(visible("firmwareManagedNote"));

    emulate(&ChargingService::DebugEmulation::nativeLimitUI);
    QApplication::processEvents();
    EXPECT_TRUE(visible("nativeLimitNoteBox"));
    EXPECT_TRUE(visible("nativeLimitFooter"));
    EXPECT_FALSE(visible("unsupportedFirmwareCard"));
    saveScreenshot(QStringLiteral("charging-page-native.png"));
}

TEST_F(ChargingSettingsViewTest, BetaEmulationShowsTheDisclaimerWithTheBuildString)
{
    show();
    emulate(&ChargingService::DebugEmulation::betaOS);
    QApplication::processEvents();
    ASSERT_NE(page->betaDisclaimer(), nullptr);
    auto* text = page->betaDisclaimer()->findChild<QLabel*>(QStringLiteral("betaDisclaimerText"));
    ASSERT_NE(text, nullptr);
    // The expected build comes from the service and not from a literal, so the check doesn't
    // depend on the system the test runs on.
    EXPECT_TRUE(text->text().contains(QStringLiteral("(%1)").arg(h.service->osBuildVersion())))
        << text->text().toStdString();
}

TEST_F(ChargingSettingsViewTest, ComingOnScreenRefreshesTheHelperStatus)
{
    show();
    // Qt sends a show event when a hidden widget becomes visible, so the page has to be hidden
    // first for the later show() to count as coming on screen.
    page->hide();
    h.services.setStatus(platform::DaemonStatus::requiresApproval);
    h.settle();
    ASSERT_TRUE(h.service->helperStatus().isRunning()) << "nothing asked yet";

    page->show();
    h.settle();
    // The test makes no refresh call of its own, so the new status can only have been fetched
    // because the page was shown.
    EXPECT_EQ(h.service->helperStatus().kind, ChargingHelperStatus::Kind::requiresApproval);
}

TEST_F(ChargingSettingsViewTest, NativeNoteLinkOpensTheBatteryPaneAndLeavesTheCursorAsFound)
{
    h.service->setManageEnabled(true);
    emulate(&ChargingService::DebugEmulation::nativeLimitUI);
    show();
    auto* link = page->findChild<NativeLimitLink*>(QStringLiteral("nativeLimitLink"));
    ASSERT_NE(link, nullptr);
    link->click();
    // The address is opened through the background work, so the list is read after that has
    // finished.
    work.waitUntilIdle();
    EXPECT_EQ(workspace.opened, std::vector<QString>{QString::fromLatin1(kBatterySettingsURL)});

    // Override cursors form one stack for the whole application. It has to be empty here, or a
    // cursor left by something else would spoil the checks that follow.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent() delivers before it returns, so the event can live on the stack and the cursor
    // can be checked at once.
    QApplication::sendEvent(link, &enter);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "popped on leave";

    // Hovered when management goes off: the note goes away under the pointer.
    QApplication::sendEvent(link, &enter);
    // Makes sure a cursor is pushed at this point; otherwise the check after hiding would pass
    // with nothing to pop.
    ASSERT_TRUE(link->pushesCursor());
    // No leave event is sent, so the link has to give the cursor back on being hidden.
    h.service->setManageEnabled(false);
    h.settle();
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "popped when hidden";

    {
        // This link is never shown and gets no leave event, which leaves its destruction at the
        // closing brace as the one occasion to pop the cursor.
        NativeLimitLink alone(QStringLiteral("link"));
        QApplication::sendEvent(&alone, &enter);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "popped when destroyed";
}

TEST_F(ChargingSettingsViewTest, OverrideHintButtonOpensTheSamePane)
{
    h.service->setManageEnabled(true);
    // Set before show(), so the hint has to be part of the first layout.
    emulate(&ChargingService::DebugEmulation::macOSLimitHold);
    show();
    QWidget* hint = named("macOSOverrideHint");
    ASSERT_NE(hint, nullptr);
    auto* text = hint->findChild<QLabel*>(QStringLiteral("macOSOverrideHintText"));
    ASSERT_NE(text, nullptr);
    // Just the opening sentence is fixed, so the advice after it can be reworded without touching
    // this test.
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("macOS is holding charging below your Ambrel limit.")));
    auto* button = hint->findChild<QAbstractButton*>(QStringLiteral("openBatterySettingsButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    work.waitUntilIdle();
    EXPECT_EQ(workspace.opened, std::vector<QString>{QString::fromLatin1(kBatterySettingsURL)});
}
