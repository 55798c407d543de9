/*
 * Checks the nudge that offers to install a helper for switching Low Power Mode, at three depths.
 * The rules tests feed phases, an approval flag and sizes to free functions and compare the
 * content, key actions and frame that come back. The content view tests show one view by itself
 * and check its layout and its spinner against a manual clock. The fixture tests run the offer
 * window over a controller and charging service with faked system edges, drive it with keys,
 * clicks and status changes, then read both the controller's phase and the content on screen.
 * Those two are separate: waiting for approval is a content, while the phase stays at installing.
 */
#include "ui/charging/LowPowerHelperNudgeView.h"
#include "charging/ChargingHarness.h"
#include "charging/LowPowerModeController.h"
#include "fakes/FakeDisplays.h"
#include "fakes/FakePrivilegedRunner.h"
#include "foundation/DisplayBrightness.h"
#include "platform/BackgroundWork.h"
#include "support/AnimationTestClock.h"
#include "ui/charging/LowPowerHelperOfferWindow.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace foundation;
using namespace kit;
using namespace charging;
using namespace chargingui;

namespace {

using Action = LowPowerHelperNudgeButton::Action;
using Button = LowPowerHelperNudgeButton;
using Kind = LowPowerHelperNudgeContent::Kind;
using Style = LowPowerHelperNudgeText::Style;
using Text = LowPowerHelperNudgeText;

// Expected buttons, compared whole with what the rules return, so a changed label, symbol, style,
// shortcut or action fails the content test. Escape looks for cancelAction and Return for
// defaultAction, as the key test below relies on.
const Button kNotNow{QStringLiteral("Not Now"), std::nullopt, Button::Style::bordered, Button::Shortcut::cancelAction,
                     Action::closeOfferWindow};
const Button kCancel{QStringLiteral("Cancel"), std::nullopt, Button::Style::bordered, Button::Shortcut::cancelAction,
                     Action::closeOfferWindow};
const Button kInstall{QStringLiteral("Install Helper"), "checkmark.shield.fill"_sym, Button::Style::borderedProminent,
                      Button::Shortcut::defaultAction, Action::installHelper};
const Button kOpenLoginItems{QStringLiteral("Open Login Items"), "gearshape.fill"_sym, Button::Style::borderedProminent,
                             Button::Shortcut::defaultAction, Action::openLoginItems};
// Closes the window like Not Now and Cancel but carries defaultAction, so in the failed content
// Return closes and Escape finds nothing to press.
const Button kOK{QStringLiteral("OK"), std::nullopt, Button::Style::borderedProminent, Button::Shortcut::defaultAction,
                 Action::closeOfferWindow};

// Approval is not part of the phase. It travels as a separate flag, so this one value serves both
// the installing and the approval rows.
NudgePhase installing()
{
    return {NudgePhase::Kind::installing, {}};
}

// The expected texts hold characters outside ASCII, such as "…" and "→". In UTF-8 the ellipsis is
// three bytes, which fromLatin1 would turn into three wrong characters.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(LowPowerHelperNudgeRulesTest, EachPhaseShowsItsContent)
{
    // The phase and the flag are the input, the rest is the full expected content. The last number
    // of a text row is the space below that text: the layout test further down measures 6 under
    // the title and 10 under the message.
    struct Case {
        const char* name;
        NudgePhase phase;
        bool awaitingApproval;
        LowPowerHelperNudgeContent expected;
    };
    // The installing phase appears twice and only the flag differs: false gives Kind::installing
    // with Cancel alone, true gives Kind::approval with Open Login Items added.
    const Case cases[] = {
        {"offer",
         {},
         false,
         {Kind::offer,
          "leaf.circle.fill"_sym,
          SystemColor::yellow,
          {{Style::title, utf8("Want to save some time with Ambrel?"), 0, 6},
           {Style::body,
            utf8("By default, macOS asks for your password every time you switch Low Power Mode. There's a simple "
                 "way around it: install Ambrel's helper once, and from then on the toggle just works, no password."),
            2, 10},
           {Style::finePrint,
            utf8("It's the same helper that powers Charge Limit. macOS will ask you to allow it under Login Items, "
                 "just once."),
            2, 22}},
          kNotNow,
          kInstall}},
        {"installing",
         installing(),
         false,
         {Kind::installing,
          "leaf.circle.fill"_sym,
          SystemColor::yellow,
          {{Style::title, utf8("Setting up the helper…"), 0, 6},
           {Style::statusLine, utf8("This only takes a moment."), 0, 22, true}},
          kCancel,
          std::nullopt}},
        {"installing while macOS waits for approval",
         installing(),
         true,
         {Kind::approval,
          "leaf.circle.fill"_sym,
          SystemColor::yellow,
          {{Style::title, utf8("Approval needed"), 0, 6},
           {Style::body,
            utf8("Open System Settings → Login Items → Allow in the Background, enable Ambrel Helper, then come back "
                 "here."),
            2, 22}},
          kCancel,
          kOpenLoginItems}},
        {"done",
         {NudgePhase::Kind::done, {}},
         false,
         {Kind::done,
          "checkmark.circle.fill"_sym,
          SystemColor::green,
          {{Style::title, utf8("You're all set"), 0, 6},
           {Style::body, utf8("Low Power Mode now switches without a password."), 2, 8}},
          std::nullopt,
          std::nullopt}},
        {"failed, the message as it came",
         NudgePhase::failed(QStringLiteral("Unknown SMAppService status")),
         false,
         {Kind::failed,
          "exclamationmark.circle.fill"_sym,
          SystemColor::orange,
          {{Style::title, utf8("Something went wrong"), 0, 6},
           {Style::body, QStringLiteral("Unknown SMAppService status"), 2, 10},
           {Style::finePrint, utf8("You can still switch Low Power Mode with your password."), 0, 22}},
          std::nullopt,
          kOK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LowPowerHelperNudgeContent content = lowPowerHelperNudgeContent(c.phase, c.awaitingApproval);
        EXPECT_EQ(content.kind, c.expected.kind);
        EXPECT_EQ(content.badgeSymbol, c.expected.badgeSymbol);
        EXPECT_EQ(content.badgeColor, c.expected.badgeColor);
        // Has to be fatal, because the loop below indexes both lists by the size of the first and
        // would run past the end of a shorter expected list.
        ASSERT_EQ(content.texts.size(), c.expected.texts.size());
        for (std::size_t i = 0; i < content.texts.size(); ++i) {
            SCOPED_TRACE(i);
            // The wording is compared by itself first, so a changed text can be told from a
            // changed style or spacing, which only the whole comparison after it catches.
            EXPECT_EQ(content.texts[i].text, c.expected.texts[i].text);
            EXPECT_EQ(content.texts[i], c.expected.texts[i]);
        }
        EXPECT_EQ(content.leadingButton, c.expected.leadingButton);
        EXPECT_EQ(content.trailingButton, c.expected.trailingButton);
    }
}

TEST(LowPowerHelperNudgeRulesTest, ApprovalMattersOnlyWhileInstalling)
{
    // Every phase kind except installing must ignore the flag, so a status that still asks for
    // approval cannot replace, say, the done content.
    for (const NudgePhase& phase :
         {NudgePhase{}, NudgePhase{NudgePhase::Kind::done, {}}, NudgePhase::failed(QStringLiteral("x"))})
        EXPECT_EQ(lowPowerHelperNudgeContent(phase, true), lowPowerHelperNudgeContent(phase, false));
    // An empty failure message keeps its line and padding.
    const auto failed = lowPowerHelperNudgeContent(NudgePhase::failed(QString()), false);
    // Guards the index below. The message stays at index 1, between title and fine print, even
    // when it is empty.
    ASSERT_EQ(failed.texts.size(), 3u);
    EXPECT_EQ(failed.texts[1], (Text{Style::body, QString(), 2, 10}));
}

TEST(LowPowerHelperNudgeRulesTest, EscapeAndReturnPressTheCancelAndDefaultButtons)
{
    using Key = LowPowerHelperNudgeKey;
    // An empty optional means that the key does nothing in that content.
    struct Case {
        const char* name;
        NudgePhase phase;
        bool awaitingApproval;
        std::optional<Action> escape;
        std::optional<Action> returnKey;
    };
    // The expected actions follow from the buttons of the content. Failed has only OK, a default
    // button, so Return closes and Escape has no action; installing has only Cancel, so it is the
    // other way round; done has no buttons and ignores both keys.
    const Case cases[] = {
        {"offer", {}, false, Action::closeOfferWindow, Action::installHelper},
        {"installing", installing(), false, Action::closeOfferWindow, std::nullopt},
        {"approval", installing(), true, Action::closeOfferWindow, Action::openLoginItems},
        {"done", {NudgePhase::Kind::done, {}}, false, std::nullopt, std::nullopt},
        {"failed", NudgePhase::failed(QStringLiteral("x")), false, std::nullopt, Action::closeOfferWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = lowPowerHelperNudgeContent(c.phase, c.awaitingApproval);
        EXPECT_EQ(lowPowerHelperNudgeKeyAction(content, Key::escape), c.escape);
        EXPECT_EQ(lowPowerHelperNudgeKeyAction(content, Key::returnKey), c.returnKey);
    }
}

// The height is rounded up and raised to at least 160, then half of the size is taken from the
// centre to get the top left corner, which is rounded to whole pixels.
TEST(LowPowerHelperNudgeRulesTest, FrameIs420WideAtLeast160HighAroundItsCentre)
{
    struct Case {
        const char* name;
        QSizeF fitted;
        QPointF centre;
        QRect expected;
    };
    // First row: 100 becomes 160, so left is 500 − 210 = 290 and top is 400 − 80 = 320. Second
    // row: 200.2 becomes 201 and 400 − 100.5 = 299.5 gives 300. In the last row 400 − 650 = −250
    // is kept, since the function does not clamp to a screen.
    const Case cases[] = {
        {"short content is raised to 160", {420, 100}, {500, 400}, {290, 320, 420, 160}},
        {"the height rounds up", {420, 200.2}, {500, 400}, {290, 300, 420, 201}},
        // 500.5 − 210 = 290.5 and 400 − 100.5 = 299.5 round away from zero.
        {"halves round away from zero", {420, 201}, {500.5, 400}, {291, 300, 420, 201}},
        {"taller than the proposal stays whole", {420, 1300}, {500, 400}, {290, -250, 420, 1300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lowPowerHelperOfferFrame(c.fitted, c.centre), c.expected) << c.name;
}

// The content view alone, for contents the flows cannot reach (an empty or a very long failure message).
TEST(LowPowerHelperNudgeContentViewTest, EmptyMessageKeepsItsPaddingAndLongTextsGrow)
{
    LowPowerHelperNudgeContentView view;
    view.show();
    // Lays the view out at its fixed width and returns the height it asks for. Qt posts layout
    // requests instead of running them at once, so they are flushed here; otherwise the child
    // positions read later could belong to the previous content.
    const auto layOut = [&view](const QString& message) {
        view.setContent(lowPowerHelperNudgeContent(NudgePhase::failed(message), false));
        const int height = view.heightForWidth(LowPowerHelperNudgeView::kWidth);
        view.resize(LowPowerHelperNudgeView::kWidth, height);
        QApplication::sendPostedEvents();
        return height;
    };
    // A missing child gives a null rectangle, which the isValid() check below turns into a test
    // failure instead of a null dereference.
    const auto geometryOf = [&view](const char* name) {
        QWidget* child = view.findChild<QWidget*>(QString::fromLatin1(name));
        return child ? child->geometry() : QRect();
    };

    const int oneLine = layOut(QStringLiteral("Unknown SMAppService status"));
    // The empty message must be laid out last before the geometries are read, because they
    // describe whatever content the view holds at that moment.
    const int empty = layOut(QString());
    // QRect::bottom() is the last row inside the rectangle, so the gap check below adds 1 to get
    // the first row under the title.
    const QRect title = geometryOf("title");
    const QRect finePrint = geometryOf("finePrint");
    ASSERT_TRUE(title.isValid() && finePrint.isValid());
    // Title, its 6, the empty message (no height), its 10, then the fallback line.
    EXPECT_EQ(finePrint.top() - (title.bottom() + 1), 6 + 10);
    EXPECT_NE(view.findChild<QAbstractButton*>(QStringLiteral("trailingButton")), nullptr);
    // Dropping the text removes its line height although its padding stays.
    EXPECT_LT(empty, oneLine);

    const int longer = layOut(QStringLiteral("The helper could not be registered because the system refused the "
                                             "request again and again, and every attempt to repair it ended the same "
                                             "way; restarting the Mac once usually repairs this."));
    // A margin of 20 shows that the message really wraps onto further lines, not that the height
    // merely shifted by a pixel or two.
    EXPECT_GT(longer, oneLine + 20);
    const QRect message = geometryOf("body");
    // Wrapping has to keep the message 24 pixels clear of the right edge; a text that grew
    // sideways instead of down would fail here.
    EXPECT_LE(message.right(), LowPowerHelperNudgeView::kWidth - 24);
}

// The spinner turns on the animation clock while it is on screen and stops with it: nothing ticks once the content
// has moved on or the view is hidden.
TEST(LowPowerHelperNudgeContentViewTest, TheSpinnerTurnsOnlyWhileItIsShown)
{
    using namespace std::chrono_literals;
    // Declared before the clock and the view, so it is destroyed after both of them.
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    LowPowerHelperNudgeContentView view;
    const LowPowerHelperNudgeContent installing = lowPowerHelperNudgeContent({NudgePhase::Kind::installing, {}}, false);
    view.setContent(installing);
    view.resize(LowPowerHelperNudgeView::kWidth, view.heightForWidth(LowPowerHelperNudgeView::kWidth));
    view.show();
    // This pointer is used only until the content changes, as the spinner belongs to the
    // installing content.
    QWidget* spinner = view.findChild<QWidget*>(QStringLiteral("spinner"));
    ASSERT_NE(spinner, nullptr);
    const QImage first = spinner->grab().toImage();
    // Time moves only through advance(), so the pictures can be compared pixel by pixel. After 250
    // ms the spinner is a quarter turn on; the further 750 ms make 1000 ms, one full turn, and the
    // first picture must come back.
    clock.advance(250ms);
    EXPECT_TRUE(clock.clock().isTicking());
    EXPECT_NE(spinner->grab().toImage(), first) << "a quarter of a second turns the spokes by three";
    clock.advance(750ms);
    EXPECT_EQ(spinner->grab().toImage(), first) << "one turn a second";

    // Moves on to a content without a spinner. The short advance gives the clock a step in which
    // to find that nothing is left to animate.
    view.setContent(lowPowerHelperNudgeContent({NudgePhase::Kind::done, {}}, false));
    clock.advance(16ms);
    EXPECT_FALSE(clock.clock().isTicking());

    // Bringing the spinner back must start the clock again, which also makes sure that it is
    // running before the hidden case is tried.
    view.setContent(installing);
    clock.advance(16ms);
    EXPECT_TRUE(clock.clock().isTicking());
    // The content still has its spinner here, so only the visibility of the view can stop the
    // clock.
    view.hide();
    clock.advance(16ms);
    EXPECT_FALSE(clock.clock().isTicking());
    // A clock that has stopped ticking must not leave a timer waiting in the scheduler either.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

// Writes a picture at double resolution for looking at; the test checks only that the file could
// be written.
void save(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    // Twice the pixels with a device pixel ratio of 2 keeps painting in widget units: a window of
    // 420 × 160 gives an image of 840 × 320.
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background that render() draws by default,
    // so places the widget does not paint stay transparent.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + name));
}

// A password switch with no helper installed opens the real offer window over the real controller and charging
// service; each test drives it through the phases.
class LowPowerHelperOfferWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Records the addresses the service wants to open, so that no settings window appears
        // during a test and the calls can be counted.
        h.customize = [this](ChargingService::Dependencies& d) {
            d.openURL = [this](const QUrl& url) { opened.push_back(url.toString()); };
        };
        // Set before start(), because the offer comes up only for a switch made without an
        // installed helper.
        h.services.setStatus(platform::DaemonStatus::notRegistered);
        h.start();
        controller = std::make_unique<LowPowerModeController>(LowPowerModeController::Dependencies{
            *h.service, pmset, brightness, *h.mac.defaults, h.mac.scheduler, work, *h.mac.logger});
        presenter = std::make_unique<LowPowerHelperOfferPresenter>(*controller, *h.service);
        // The controller gets a plain pointer while the fixture keeps ownership, so TearDown has
        // to take it back before the presenter goes.
        controller->setOfferWindow(presenter.get());
        controller->setLowPowerMode(true, *h.battery, [](bool) {});
        settle();
        // A fatal failure in SetUp makes the test body be skipped, which lets the helpers below
        // use the window without checking it first.
        ASSERT_NE(presenter->window(), nullptr);
    }
    void TearDown() override
    {
        // The order matters: the controller first lets go of the presenter, then the presenter is
        // destroyed while the controller it was built on still exists, and the controller goes
        // last.
        controller->setOfferWindow(nullptr);
        presenter.reset();
        controller.reset();
    }

    // Brings the fixture to rest. A round waits for background work, sends an empty synchronous
    // job through the pmset queue to get behind the jobs already there, settles the harness and
    // runs pending callbacks. Those callbacks may start new work, so the rounds repeat until one
    // of them runs none.
    void settle()
    {
        do {
            work.waitUntilIdle();
            pmset.queue().sync([] {});
            h.settle();
        } while (h.mac.scheduler.runPending() > 0);
    }
    // Needs an open window: presenter->window() is null once the offer has closed itself.
    LowPowerHelperNudgeView& view() { return presenter->window()->view(); }
    // Tells what is on screen, which can differ from the controller's phase: approval is shown
    // while the phase is installing.
    Kind shown() { return view().content().kind; }
    void press(Qt::Key key)
    {
        // Sent straight to the view, so the test does not depend on which window has the keyboard
        // focus. sendEvent delivers at once and does not take ownership, so the event can live on
        // the stack.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&view(), &event);
        settle();
    }
    void click(const char* button)
    {
        auto* found = presenter->window()->findChild<QAbstractButton*>(QString::fromLatin1(button));
        // Leaves only this helper when the button is missing; the calling test goes on with the
        // failure recorded.
        ASSERT_NE(found, nullptr) << button;
        found->click();
        settle();
    }
    // Works from the offer content, where the trailing button installs. The outcome must be set
    // before the click, because click() settles and so runs the registration to its end.
    void install(platform::DaemonStatus leadsTo)
    {
        h.services.setRegisterLeadsTo(leadsTo);
        click("trailingButton");
    }
    // Stands for a change made outside the app, such as the user allowing the helper in System
    // Settings; the service learns of it through the refresh.
    void setStatus(platform::DaemonStatus status)
    {
        h.services.setStatus(status);
        h.service->refreshHelperStatus();
        settle();
    }
    // The window is 420 wide and exactly as high as its view needs, never below 160.
    void checkFit()
    {
        LowPowerHelperOfferWindow& window = *presenter->window();
        EXPECT_EQ(window.width(), 420);
        // If the view needs 120 the window must be 160, and if it needs 230 it must be exactly
        // 230, so spare height fails as well.
        EXPECT_EQ(window.height(), std::max(160, view().fittedHeight()));
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    void shoot(const char* name)
    {
        // Delivers waiting layout events first, so that the picture shows the current content at
        // its final size.
        QApplication::sendPostedEvents();
        save(*presenter->window(), QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order. The harness comes first because the members below
    // are built from its logger and scheduler and must not outlive them.
    ChargingHarness h;
    FakeDisplays displays;
    DisplayBrightness brightness{displays, *h.mac.logger};
    platform::BackgroundWork work{h.mac.scheduler}; // after what its brightness calls use
    FakePrivilegedRunner runner;
    PrivilegedPmset pmset{runner};
    std::unique_ptr<LowPowerModeController> controller;
    std::unique_ptr<LowPowerHelperOfferPresenter> presenter;
    QStringList opened;
};

TEST_F(LowPowerHelperOfferWindowTest, OfferIsDarkAndEscapeClosesIt)
{
    EXPECT_EQ(shown(), Kind::offer);
    EXPECT_EQ(presenter->window()->objectName(), QStringLiteral("LowPowerHelperOfferWindow"));
    EXPECT_EQ(colorSchemeOf(&view()), ColorScheme::dark);
    checkFit();
    shoot("offer-offer.png");

    press(Qt::Key_Escape);
    EXPECT_FALSE(controller->isOfferWindowOpen());
    // Closing is not a phase change: the phase is still offer after the window has gone.
    EXPECT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::offer);
}

TEST_F(LowPowerHelperOfferWindowTest, ApprovalSwapsTheContentWithoutAPhaseChangeAndBack)
{
    // Taken as QRectF because the centre of a QRect is rounded to whole pixels, which would blur
    // the comparison after the resize.
    const QPointF centre = QRectF(presenter->window()->geometry()).center();
    // Registration that leaves the status at notRegistered ends neither in success nor in failure,
    // which holds the phase at installing for the checks below.
    h.services.setRegisterLeadsTo(platform::DaemonStatus::notRegistered);
    press(Qt::Key_Return);
    ASSERT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::installing);
    EXPECT_EQ(shown(), Kind::installing);
    EXPECT_NE(presenter->window()->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    checkFit();
    shoot("offer-installing.png");
    // Nothing to confirm while the helper is being set up.
    press(Qt::Key_Return);
    EXPECT_EQ(shown(), Kind::installing);
    EXPECT_TRUE(controller->isOfferWindowOpen());

    // Only the helper status changes here, so the window has to follow the service as well as the
    // controller's phase.
    setStatus(platform::DaemonStatus::requiresApproval);
    EXPECT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::installing);
    EXPECT_EQ(shown(), Kind::approval);
    EXPECT_EQ(presenter->window()->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    checkFit();
    // Window edges sit on whole pixels, so a change between even and odd heights moves the centre
    // by half a pixel: a height of 201 around 400 starts at 300 and has its centre at 400.5.
    EXPECT_LE((QRectF(presenter->window()->geometry()).center() - centre).manhattanLength(), 1.0);
    shoot("offer-approval.png");
    // The controller opened Login Items once by itself; Return opens it again and leaves the window as it is.
    EXPECT_EQ(opened.size(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(opened.size(), 2);
    // value() returns an empty string when the entry is missing, so a second call that did not
    // happen shows up as a failed comparison and not as an index out of range.
    EXPECT_EQ(opened.value(1), QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
    EXPECT_EQ(shown(), Kind::approval);

    // Taking the approval state away must restore the installing content, still without a phase
    // change.
    setStatus(platform::DaemonStatus::notRegistered);
    EXPECT_EQ(shown(), Kind::installing);
    checkFit();

    press(Qt::Key_Escape);
    EXPECT_FALSE(controller->isOfferWindowOpen());
}

TEST_F(LowPowerHelperOfferWindowTest, DoneIgnoresBothKeysAndClosesAfterAWhile)
{
    install(platform::DaemonStatus::enabled);
    ASSERT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::done);
    EXPECT_EQ(shown(), Kind::done);
    // Searched without a name, so any button at all in the window fails the check.
    EXPECT_EQ(presenter->window()->findChild<QAbstractButton*>(), nullptr);
    checkFit();
    shoot("offer-done.png");

    // With no button to press, neither key may close the window before its time is up.
    press(Qt::Key_Escape);
    press(Qt::Key_Return);
    EXPECT_TRUE(controller->isOfferWindowOpen());
    // Moves the fake time on by the controller's own delay, so the test does not wait and follows
    // the constant if it changes.
    h.advance(LowPowerModeController::kOfferAutoClose);
    EXPECT_EQ(presenter->window(), nullptr);
}

TEST_F(LowPowerHelperOfferWindowTest, FailedShowsTheStatusTextAndReturnCloses)
{
    // A status the framework does not document reads as an error.
    install(static_cast<platform::DaemonStatus>(99));
    ASSERT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::failed)
        << h.service->helperStatus().logName().toStdString();
    EXPECT_EQ(shown(), Kind::failed);
    // Index 1 is the message between title and fine print; it has to be the service's text
    // unchanged.
    EXPECT_EQ(view().content().texts.at(1).text, h.service->helperStatus().message);
    checkFit();
    shoot("offer-failed.png");

    // OK is the default button and there is no cancel button, so Escape leaves the window open and
    // only Return closes it.
    press(Qt::Key_Escape);
    EXPECT_TRUE(controller->isOfferWindowOpen());
    press(Qt::Key_Return);
    EXPECT_FALSE(controller->isOfferWindowOpen());
    EXPECT_EQ(controller->nudgePhase().kind, NudgePhase::Kind::failed);
}

TEST_F(LowPowerHelperOfferWindowTest, ClosingByHandTellsTheController)
{
    // Goes past the buttons and their actions, as closing from the window system does. The state
    // is read without settling, so the controller must be told during close() itself.
    presenter->window()->close();
    EXPECT_FALSE(controller->isOfferWindowOpen());
}

} // namespace
