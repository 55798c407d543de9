/*
 * Checks an offer to install the helper that saves the password when Low Power Mode is switched.
 * The rules tests call the content and frame functions directly with phases, an approval flag and
 * sizes. The fixture tests make a switch without an installed helper, which opens the offer window
 * over a controller and charging service with faked system edges, then click its buttons and read
 * its labels. Work runs on queues and a fake scheduler, so a test has to settle after an action
 * before it looks at the result.
 */
#include "ui/charging/LowPowerHelperOfferView.h"
#include "charging/ChargingHarness.h"
#include "charging/LowPowerModeController.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePrivilegedRunner.h"
#include "foundation/DisplayBrightness.h"
#include "ui/charging/LowPowerHelperOfferWindow.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using Action = LowPowerHelperOfferContent::Action;

// Creates the output folder first, since saving into a missing one fails; mkpath also succeeds
// when the folder is already there. The picture is for looking at and is not compared.
void save(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(widget.grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name));
}

TEST(LowPowerHelperOfferRulesTest, EachPhaseShowsItsTextAndActions)
{
    // Action::none stands for a phase that offers nothing in that place. The title is a plain
    // UTF-8 literal and is decoded where it is compared, because of its "…".
    struct Case {
        const char* name;
        NudgePhase phase;
        bool needsApproval;
        Action primary;
        Action secondary;
        const char* title;
    };
    // Approval does not alter the title here: both installing rows read the same, and only the
    // primary action goes from none to openLoginItems. Failed offers install again, so the user
    // can retry from the same window.
    const Case cases[] = {
        {"offer", {}, false, Action::install, Action::close, "Skip the password next time"},
        {"installing",
         {NudgePhase::Kind::installing, {}},
         false,
         Action::none,
         Action::close,
         "Installing the helper…"},
        {"installing, approval needed",
         {NudgePhase::Kind::installing, {}},
         true,
         Action::openLoginItems,
         Action::close,
         "Installing the helper…"},
        {"done", {NudgePhase::Kind::done, {}}, false, Action::none, Action::none, "Helper installed"},
        {"failed", NudgePhase::failed(QStringLiteral("Registration refused")), false, Action::install, Action::close,
         "The helper could not be installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = lowPowerHelperOfferContent(c.phase, c.needsApproval);
        EXPECT_EQ(content.primary, c.primary);
        EXPECT_EQ(content.secondary, c.secondary);
        EXPECT_EQ(content.title, QString::fromUtf8(c.title));
        // The wording of the body is left open here; only the failure message is compared exactly,
        // below.
        EXPECT_FALSE(content.body.isEmpty());
    }
    EXPECT_EQ(lowPowerHelperOfferContent(NudgePhase::failed(QStringLiteral("Registration refused")), false).body,
              QStringLiteral("Registration refused"));
    // Approval matters only while installing.
    EXPECT_EQ(lowPowerHelperOfferContent({}, true), lowPowerHelperOfferContent({}, false));
}

// The height is rounded up and kept at 160 or more, then the frame is placed around the centre:
// 420 × 100 at (500, 400) gives left 500 − 210 = 290 and top 400 − 80 = 320.
TEST(LowPowerHelperOfferRulesTest, FrameIs420WideAtLeast160HighAroundItsCentre)
{
    EXPECT_EQ(lowPowerHelperOfferFrame({420, 100}, {500, 400}), QRect(290, 320, 420, 160));
    // 200.2 becomes 201, and 400 − 100.5 = 299.5 gives a top of 300.
    EXPECT_EQ(lowPowerHelperOfferFrame({420, 200.2}, {500, 400}), QRect(290, 300, 420, 201));
    // 400 − 201 / 2 = 299.5 rounds away from zero.
    EXPECT_EQ(lowPowerHelperOfferFrame({420, 201}, {500.5, 400}).topLeft(), QPoint(291, 300));
}

// A password switch with no helper installed opens the real offer window; each test drives it to one phase.
class LowPowerHelperOfferWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The status must say that no helper is registered before the switch below, or there would
        // be no reason for an offer.
        h.services.setStatus(platform::DaemonStatus::notRegistered);
        h.start();
        controller = std::make_unique<LowPowerModeController>(LowPowerModeController::Dependencies{
            *h.service, pmset, brightness, *h.mac.defaults, h.mac.scheduler, *h.mac.logger});
        presenter = std::make_unique<LowPowerHelperOfferPresenter>(*controller, *h.service);
        // A plain pointer to an object the fixture owns; TearDown clears it before the presenter
        // is destroyed.
        controller->setOfferWindow(presenter.get());
        controller->setLowPowerMode(true, *h.battery, [](bool) {});
        settle();
        // Stops the test before its body runs, which uses the window without checking it.
        ASSERT_NE(presenter->window(), nullptr);
    }
    void TearDown() override
    {
        // Detach first, then destroy the presenter while its controller still exists, then the
        // controller.
        controller->setOfferWindow(nullptr);
        presenter.reset();
        controller.reset();
    }

    // The empty job returns after the work queued before it on the pmset queue. Callbacks run by
    // the scheduler can queue more, so the loop ends only after a round in which none ran.
    void settle()
    {
        do {
            pmset.queue().sync([] {});
            h.settle();
        } while (h.mac.scheduler.runPending() > 0);
    }
    // Sets the outcome before the click, because settle() carries the registration through to it.
    // Call it only while the primary button installs, not when it reads Open Login Items.
    void install(platform::DaemonStatus leadsTo)
    {
        h.services.setRegisterLeadsTo(leadsTo);
        presenter->window()->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
        settle();
    }
    // Reads the label on screen and not the computed content, so it also proves that the window
    // was updated. The label must exist, as the pointer is not checked.
    QString text(const char* objectName)
    {
        return presenter->window()->findChild<QLabel*>(QString::fromLatin1(objectName))->text();
    }
    void checkFrame()
    {
        LowPowerHelperOfferWindow& window = *presenter->window();
        EXPECT_EQ(window.width(), 420);
        // Only a lower limit, since the height grows with the text of the phase.
        EXPECT_GE(window.height(), 160);
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // Declared first and so destroyed last, because members below are built from its logger.
    ChargingHarness h;
    FakeDisplays displays;
    DisplayBrightness brightness{displays, *h.mac.logger};
    FakePrivilegedRunner runner;
    PrivilegedPmset pmset{runner};
    std::unique_ptr<LowPowerModeController> controller;
    std::unique_ptr<LowPowerHelperOfferPresenter> presenter;
};

TEST_F(LowPowerHelperOfferWindowTest, Offer)
{
    EXPECT_EQ(text("title"), QStringLiteral("Skip the password next time"));
    checkFrame();
    save(*presenter->window(), QStringLiteral("low-power-helper-offer-offer.png"));

    // Not Now closes the window for good.
    presenter->window()->findChild<QPushButton*>(QStringLiteral("secondaryButton"))->click();
    // Read right after the click, without settling, so the controller must know of the closing by
    // then.
    EXPECT_FALSE(controller->isOfferWindowOpen());
}

TEST_F(LowPowerHelperOfferWindowTest, InstallingWaitsForApprovalAndKeepsItsCentre)
{
    const QPoint centre = presenter->window()->geometry().center();
    // The approval status does not end the installation: the phase stays at installing and only
    // the button changes.
    install(platform::DaemonStatus::requiresApproval);

    EXPECT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::installing);
    EXPECT_EQ(text("title"), QStringLiteral("Installing the helper…"));
    EXPECT_EQ(presenter->window()->findChild<QPushButton*>(QStringLiteral("primaryButton"))->text(),
              QStringLiteral("Open Login Items"));
    // Whole pixel centres can differ by one when the new height is odd and the old one even, or
    // the reverse.
    EXPECT_LE((presenter->window()->geometry().center() - centre).manhattanLength(), 1);
    checkFrame();
    save(*presenter->window(), QStringLiteral("low-power-helper-offer-installing.png"));
}

TEST_F(LowPowerHelperOfferWindowTest, DoneClosesAfterAWhile)
{
    install(platform::DaemonStatus::enabled);

    ASSERT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::done);
    EXPECT_EQ(text("title"), QStringLiteral("Helper installed"));
    checkFrame();
    save(*presenter->window(), QStringLiteral("low-power-helper-offer-done.png"));

    // Fake time moves by the controller's own delay; afterwards the presenter must have dropped
    // the window, not just hidden it.
    h.advance(LowPowerModeController::kOfferAutoClose);
    EXPECT_EQ(presenter->window(), nullptr);
}

TEST_F(LowPowerHelperOfferWindowTest, FailedShowsTheStatusText)
{
    // A status the framework does not document reads as an error.
    install(static_cast<platform::DaemonStatus>(99));

    ASSERT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::failed)
        << h.service->helperStatus().logName().toStdString();
    EXPECT_EQ(text("title"), QStringLiteral("The helper could not be installed"));
    // The body must carry the error of the phase word for word.
    EXPECT_EQ(text("body"), controller->nudgePhase().error);
    checkFrame();
    save(*presenter->window(), QStringLiteral("low-power-helper-offer-failed.png"));
}

} // namespace
