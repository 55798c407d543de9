/*
 * Drives a toast presenter through its public calls on a hand-moved clock and checks what it puts
 * on screen, what it queues and when each toast goes. Factories passed to the presenter build
 * small fake views and append a record to `shown`, and glow requests land in `glows`, so a test
 * reads the outcome from those lists. A view reports that it has left through the callback its
 * factory received, which closes the panel and starts the pause before the next queued toast. Time
 * passes in these tests through `scheduler.advance`, so the limits can be checked to the
 * millisecond. The last tests cover the panel's window flags and geometry and the texts of the
 * charging notices.
 */
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include "fakes/SampleDevices.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/ChargingToastContent.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/overlays/ToastManager.h"
#include "ui/overlays/ToastPanel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace kit;
using namespace charging;

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Stands in for the toast views: as the real ones do, it leaves 0.5 s after its manager asks it to.
class FakeToastView final : public QWidget {
public:
    // Takes the scheduler by reference and uses it whenever the exit signal arrives, so the
    // scheduler must outlive the view. The view itself is the context object of the connection, so
    // Qt drops the connection when the view is destroyed and a longer-lived manager cannot call
    // into a dead view.
    FakeToastView(ToastManager& manager, std::function<void()> onDismiss, platform::Scheduler& scheduler)
        : onDismiss_(std::move(onDismiss))
    {
        QObject::connect(&manager, &ToastManager::shouldExitChanged, this, [this, &scheduler](bool exit) {
            // A change back to false starts nothing. The 500 ms is what the tests add to the
            // presenter's own 3 s: a toast shown at 0 asks to exit at 3000 ms and closes at 3500
            // ms.
            if (exit) exitTimer_ = scheduler.schedule(500ms, [this] { onDismiss_(); });
        });
    }
    // Matches the 340 by 90 view that the panel size test uses.
    QSize sizeHint() const override { return {340, 90}; }
    // Skips the exit delay and reports at once, which lets a test pick the exact instant at which
    // the panel closes.
    void dismiss() { onDismiss_(); }

private:
    // Handed over by the presenter through the factory; calling it is how the view says that it
    // has finished leaving.
    std::function<void()> onDismiss_;
    platform::TimerHandle exitTimer_;
};

// One record per view built. Exactly one of `toast` and `device` is set, depending on the factory
// that was called, so check `toast` before dereferencing either. The view and manager belong to
// others, and the `QPointer`s turn null when those objects are destroyed.
struct Shown {
    std::optional<ToastContent> toast;
    std::optional<DeviceToastContent> device;
    QPointer<FakeToastView> view;
    QPointer<ToastManager> manager;
};

BatteryAlert lowAlert(std::int64_t percentage, bool glow = false, AlertPosition position = AlertPosition::top)
{
    BatteryAlert alert;
    // A fresh id each time, so two alerts made with the same percentage are still different
    // alerts.
    alert.id = QUuid::createUuid();
    alert.percentage = percentage;
    alert.showGlow = glow;
    alert.position = position;
    // Orange differs from the red glow expected for a critical level without an alert, so a glow's
    // colour tells which rule lit it.
    alert.color = AlertColor::orange;
    return alert;
}

// Has neither an alert nor a custom title. While waiting, such a toast gets priority 10 but does
// not count as carrying an alert, so a notice may push it out of a full queue.
ToastContent plainToast(std::int64_t level, bool charging = false)
{
    ToastContent content;
    content.level = level;
    content.isCharging = charging;
    return content;
}

ToastContent noticeToast(std::int64_t level)
{
    ToastContent content = plainToast(level);
    // The title is the one difference from `plainToast`, and it lowers the priority in the queue
    // from 10 to 5.
    content.customTitle = QStringLiteral("Charge limit reached");
    return content;
}

ToastContent alertToast(const BatteryAlert& alert)
{
    // The toast's level is the alert's threshold, so `lowAlert(15)` shows up as 15 in
    // `shownLevels()`.
    ToastContent content = plainToast(alert.percentage);
    content.alert = alert;
    content.alertType = alert.type;
    return content;
}

// Gives each test a presenter of its own with recording views. Several tests show more than one
// toast, so `shown` grows in the order of presentation and its last element is the newest view,
// which is the one `viewLeaves()` dismisses.
class OverlayWindowTest : public ::testing::Test {
protected:
    // Views that record what the presenter asked for.
    OverlayWindow::Views fakeViews()
    {
        // The factories capture the fixture, not the presenter. A second presenter made from
        // another `fakeViews()` call therefore records into the same `shown` and `glows`.
        OverlayWindow::Views fakes;
        fakes.makeToast = [this](const ToastContent& content, ToastManager& manager, std::function<void()> done) {
            auto* view = new FakeToastView(manager, std::move(done), scheduler);
            // The view is returned as a raw pointer for the presenter to place; the record merely
            // watches it and the manager.
            shown.push_back({content, std::nullopt, view, &manager});
            return view;
        };
        fakes.makeDeviceToast = [this](const DeviceToastContent& content, ToastManager& manager,
                                       std::function<void()> done) {
            auto* view = new FakeToastView(manager, std::move(done), scheduler);
            shown.push_back({std::nullopt, content, view, &manager});
            return view;
        };
        fakes.showScreenGlow = [this](const QColor& color) { glows.push_back(color); };
        return fakes;
    }
    void SetUp() override
    {
        overlays = std::make_unique<OverlayWindow>(context, fakeViews());
        // Turns later sequence numbers into 1, 2, 3. With `pendingSequence()` at 7 the first
        // queued request gets 8, `firstSequence` is 8, and `queuedSequences()` reports 8 - 8 + 1 =
        // 1.
        firstSequence = overlays->pendingSequence() + 1;
    }

    // The levels of the battery toasts shown so far, in order.
    std::vector<std::int64_t> shownLevels() const
    {
        std::vector<std::int64_t> levels;
        // Device toasts count too, with their display percent. The fallback dereferences `device`
        // unchecked, which relies on each record having one of the two.
        for (const Shown& s : shown)
            levels.push_back(s.toast ? s.toast->level : s.device->displayPercent);
        return levels;
    }
    std::vector<std::int64_t> queuedSequences() const
    {
        // Positions follow the order in which the queue will be served, values the order of
        // arrival. A result of 2, 3, 1 means that the first request to arrive is served last.
        std::vector<std::int64_t> sequences;
        for (const auto& entry : overlays->pendingToasts())
            sequences.push_back(entry.sequence - firstSequence + 1);
        return sequences;
    }
    // The view on screen finishes its exit animation.
    void viewLeaves() { shown.back().view->dismiss(); }

    // Declaration order matters from here on: `defaults` and `log` take paths from `home`, and
    // `context` is built from the scheduler, the defaults and the log. Members are destroyed in
    // reverse, so each one outlives what was built on it.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    OverlayContext context{scheduler, defaults, log, {}};
    std::vector<Shown> shown;
    std::vector<QColor> glows;
    // Tests count sequence numbers from the first one they hand out.
    std::int64_t firstSequence = 0;
    // Made last, so it goes first: its panels close while the views' fixtures still stand.
    std::unique_ptr<OverlayWindow> overlays;
};

TEST_F(OverlayWindowTest, AToastLeavesAfterThreeSecondsAndItsPanelClosesWhenTheViewIsDone)
{
    overlays->showToast(plainToast(40));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(overlays->isShowing());
    EXPECT_TRUE(overlays->currentPanel()->isVisible());

    // One millisecond short of the 3 s, then exactly on it, which pins the limit from both sides.
    scheduler.advance(2999ms);
    EXPECT_FALSE(shown[0].manager->shouldExit());
    scheduler.advance(1ms);
    EXPECT_TRUE(shown[0].manager->shouldExit());
    EXPECT_TRUE(overlays->isExitRequested());
    EXPECT_TRUE(overlays->isShowing()) << "leaving, not yet closed";

    // The fake view's own delay. Until it ends the toast still counts as showing, so a request
    // made in this interval would have to queue.
    scheduler.advance(500ms);
    EXPECT_FALSE(overlays->isShowing());
    EXPECT_EQ(overlays->currentPanel(), nullptr);
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "nothing runs while no toast shows";
}

// The first toast goes straight to the screen and gets no sequence number, so the notice is 1, the
// alert 2 and the device toast 3. Priority puts 2 and 3 ahead of 1, and age puts 2 ahead of 3.
TEST_F(OverlayWindowTest, QueuedToastsFollowByPriorityThenAgeAThirdOfASecondAfterThePanelCloses)
{
    overlays->showToast(plainToast(50));
    overlays->showToast(noticeToast(80));          // priority 5
    overlays->showToast(alertToast(lowAlert(15))); // priority 10, queued later
    const BluetoothDevice mouse = singleBatteryDevice("mouse", "Mouse", 20);
    overlays->showDeviceToast(lowAlert(25), mouse, std::nullopt); // priority 10, after the alert
    ASSERT_EQ(shown.size(), 1u) << "queued requests build nothing";
    EXPECT_THAT(queuedSequences(), ElementsAre(2, 3, 1));

    // The panel closes inside this call, and the 0.35 s pause is counted from here.
    viewLeaves();
    EXPECT_FALSE(overlays->isShowing());
    scheduler.advance(349ms);
    EXPECT_EQ(shown.size(), 1u) << "the next toast waits 0.35 s";
    scheduler.advance(1ms);
    ASSERT_EQ(shown.size(), 2u);

    // Each round ends the toast on screen and waits out the pause, well before its 3 s are up. The
    // device toast appears as 20, the mouse's own charge, not as the alert's threshold of 25.
    for (int i = 0; i < 2; ++i) {
        viewLeaves();
        scheduler.advance(350ms);
    }
    EXPECT_THAT(shownLevels(), ElementsAre(50, 15, 20, 80));
}

// The toast at 50 leaves at 0 ms, so the queue is due at 350 ms. The request at 100 ms finds the
// screen empty and is presented ahead of the waiting 40. When 350 ms comes the screen is taken, so
// 40 stays queued until 30 has left and another pause has passed.
TEST_F(OverlayWindowTest, ARequestDuringThePauseIsShownAtOnceAndTheQueueWaitsForItsEnd)
{
    overlays->showToast(plainToast(50));
    overlays->showToast(plainToast(40));
    viewLeaves();
    scheduler.advance(100ms);
    overlays->showToast(plainToast(30));
    // Long enough to pass the drain that was due, yet short of the 3 s after which the toast at 30
    // would ask to leave by itself.
    scheduler.advance(1000ms);
    EXPECT_THAT(shownLevels(), ElementsAre(50, 30));
    viewLeaves();
    scheduler.advance(350ms);
    EXPECT_THAT(shownLevels(), ElementsAre(50, 30, 40));
}

// Each case fills the queue with five entries, numbered 1 to 5, and adds a sixth. A number missing
// from `expected` is the request that was dropped. In the second case the newcomer of priority 10
// drops 5, the newest of the lowest priority, and goes in behind 1 and 2 but before 3 and 4, which
// gives 1, 2, 6, 3, 4.
TEST_F(OverlayWindowTest, AFullQueueDropsTheNewestOfTheLowestPriorityButNeverABatteryAlertForANotice)
{
    struct Entry {
        std::int64_t priority;
        // Kept apart from the priority because plain messages also have priority 10, and the two
        // kinds differ when a notice arrives at a full queue.
        bool alert;
    };
    struct Case {
        const char* name;
        std::vector<Entry> queued;
        Entry newcomer;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"a notice pushes out the newest notice",
         {{10, false}, {10, false}, {5, false}, {5, false}, {5, false}},
         {5, false},
         {1, 2, 3, 4, 6}},
        {"a message pushes out the newest notice and goes before the notices",
         {{10, false}, {10, false}, {5, false}, {5, false}, {5, false}},
         {10, false},
         {1, 2, 6, 3, 4}},
        {"a notice pushes out the newest of five messages and is queued last",
         {{10, false}, {10, false}, {10, false}, {10, false}, {10, false}},
         {5, false},
         {1, 2, 3, 4, 6}},
        {"a notice never pushes out a battery alert: the notice goes",
         {{10, true}, {10, true}, {10, true}, {10, true}, {10, true}},
         {5, false},
         {1, 2, 3, 4, 5}},
        {"a notice may push out a message that carries no alert",
         {{10, true}, {10, true}, {10, true}, {10, true}, {10, false}},
         {5, false},
         {1, 2, 3, 4, 6}},
        {"an alert still pushes out the newest alert",
         {{10, true}, {10, true}, {10, true}, {10, true}, {10, true}},
         {10, true},
         {1, 2, 3, 4, 6}},
    };
    for (const Case& c : cases) {
        overlays->closeAll();
        // Read again for each case, as the earlier ones have used up sequence numbers; without it
        // the expected 1 to 6 would hold for the first case alone.
        firstSequence = overlays->pendingSequence() + 1;
        for (const Entry& e : c.queued)
            overlays->enqueuePendingToast(
                e.priority, [] {}, e.alert);
        // The callbacks do nothing, and the clock does not move in this test, so the check sees
        // purely how entries are ordered and dropped.
        overlays->enqueuePendingToast(
            c.newcomer.priority, [] {}, c.newcomer.alert);
        EXPECT_THAT(queuedSequences(), ElementsAreArray(c.expected)) << c.name;
    }
}

TEST_F(OverlayWindowTest, ShowRequestsQueueWithThePriorityOfTheirKind)
{
    // Takes the screen, so the four requests below have to queue.
    overlays->showToast(plainToast(50));
    overlays->showToast(noticeToast(80));
    overlays->showToast(alertToast(lowAlert(15)));
    overlays->showDeviceToast(lowAlert(25), BluetoothDevice{}, 30);
    overlays->showToast(plainToast(40));
    std::vector<std::pair<std::int64_t, bool>> entries;
    for (const auto& entry : overlays->pendingToasts())
        entries.emplace_back(entry.priority, entry.carriesAlert);
    // The notice came first but ends last because of its priority of 5. The plain toast shares
    // priority 10 with the two alerts and follows them as the youngest, and its flag stays false
    // because it has no alert.
    EXPECT_THAT(entries,
                ElementsAre(std::pair<std::int64_t, bool>{10, true}, std::pair<std::int64_t, bool>{10, true},
                            std::pair<std::int64_t, bool>{10, false}, std::pair<std::int64_t, bool>{5, false}));
}

// The age is measured when the queue is drained, not when the toast ahead closes. Closing after
// 59,650 ms plus the 350 ms pause gives exactly 60,000 ms, which is still shown; 10 ms more gives
// 60,010 ms, which is dropped.
TEST_F(OverlayWindowTest, ARequestThatWaitedMoreThanAMinuteIsNeverShown)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds closeAfter; // the drain runs 0.35 s later
        bool presented;
    };
    const Case cases[] = {
        {"exactly 60 s old when drained", 59'650ms, true},
        {"60.01 s old when drained", 59'660ms, false},
    };
    for (const Case& c : cases) {
        overlays->closeAll();
        // `viewLeaves()` takes the last record and the size is compared with 1 or 2, so records
        // from the previous case must go.
        shown.clear();
        // The toast on screen has to be one that stays until dismissed. An ordinary one would ask
        // to leave after 3 s, close 0.5 s later and let the queue drain at 3.85 s, far from the
        // limit under test.
        overlays->showToast(alertToast([] {
            BatteryAlert kept = lowAlert(10);
            kept.keepUntilDismissed = true;
            return kept;
        }()));
        overlays->showToast(plainToast(33));
        scheduler.advance(c.closeAfter);
        viewLeaves();
        scheduler.advance(350ms);
        EXPECT_EQ(shown.size(), c.presented ? 2u : 1u) << c.name;
        // Holds in both cases: the request has either been presented or been thrown away, and an
        // expired one is not put back.
        EXPECT_THAT(overlays->pendingToasts(), IsEmpty()) << c.name;
        EXPECT_EQ(overlays->isShowing(), c.presented) << c.name;
    }
}

TEST_F(OverlayWindowTest, AToastKeptUntilDismissedStaysUntilItsViewLeaves)
{
    BatteryAlert kept = lowAlert(10);
    kept.keepUntilDismissed = true;
    overlays->showToast(alertToast(kept));
    // No timer is started at all, as opposed to one with a long delay; the ten minutes below
    // confirm it from the outside.
    EXPECT_FALSE(overlays->isAutoDismissPending());
    scheduler.advance(10min);
    EXPECT_TRUE(overlays->isShowing());
    EXPECT_FALSE(shown[0].manager->shouldExit());

    // The view can finish without an exit request before it, and the panel still closes.
    viewLeaves(); // its close button
    EXPECT_FALSE(overlays->isShowing());
}

// Two flags are involved. The presenter remembers that it has asked, and the manager's
// `hasTriggeredExit` says that an exit is already under way, whoever began it. Either one keeps
// `shouldExit` from being published a second time.
TEST_F(OverlayWindowTest, TheExitIsAskedForOnceWhoeverAsks)
{
    overlays->showToast(plainToast(40));
    ToastManager& manager = *shown[0].manager;
    int asked = 0;
    // Counts changes to true alone, so a reset to false would not hide or add to a repeated
    // request.
    QObject::connect(&manager, &ToastManager::shouldExitChanged, [&asked](bool exit) { asked += exit ? 1 : 0; });

    overlays->requestExit();
    overlays->requestExit();
    scheduler.advance(3000ms); // the auto-dismiss was cancelled by the first request
    EXPECT_EQ(asked, 1);

    // The close button got there first: the timer's request publishes nothing more.
    overlays->closeAll();
    overlays->showToast(plainToast(30));
    // Index 1, because `shown` still holds the record of the first toast.
    ToastManager& second = *shown[1].manager;
    // Set directly, without the signal, as if the view had started its own exit. The presenter
    // must then record the request but leave `shouldExit` false.
    second.hasTriggeredExit = true;
    overlays->requestExit();
    EXPECT_FALSE(second.shouldExit());
    EXPECT_TRUE(overlays->isExitRequested());
}

TEST_F(OverlayWindowTest, ALateDismissalOfAReplacedToastLeavesTheCurrentOneAlone)
{
    overlays->showToast(plainToast(40));
    // Closes the panel on screen without its view having reported back, so the first view still
    // holds a callback that can arrive late.
    overlays->closeToastPanel(nullptr);
    overlays->showToast(plainToast(30));
    overlays->showToast(plainToast(20)); // queued
    // Compared after the late callback, to show that the second toast keeps the same panel instead
    // of getting a new one.
    ToastPanel* current = overlays->currentPanel();

    // The first toast's view finishes leaving only now.
    ASSERT_FALSE(shown[0].view.isNull());
    // The callback belongs to the closed toast. Were it taken for the current one, it would close
    // the toast at 30 and start the pause, and the queued 20 would appear 350 ms later.
    shown[0].view->dismiss();
    EXPECT_EQ(overlays->currentPanel(), current);
    EXPECT_TRUE(overlays->isShowing());
    EXPECT_EQ(overlays->pendingToasts().size(), 1u);
    scheduler.advance(350ms);
    EXPECT_EQ(shown.size(), 2u) << "nothing was scheduled for the queue";
}

// The panel is hidden and forgotten at once, without waiting for the view's exit, but
// `isShowing()` stays true. A caller that dismisses this way is expected to present the next toast
// itself.
TEST_F(OverlayWindowTest, ReplacingTheToastOnScreenTellsItsViewToLeaveAndClosesItsPanelAtOnce)
{
    overlays->showToast(plainToast(40));
    QPointer<ToastPanel> old = overlays->currentPanel();
    QPointer<ToastManager> oldManager = overlays->currentManager();
    bool told = false;
    // Connected before the dismissal, since the signal is sent during that call.
    QObject::connect(oldManager.data(), &ToastManager::shouldExitChanged, [&told](bool exit) { told = exit; });

    overlays->dismissCurrentToast();
    EXPECT_TRUE(told);
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(overlays->currentPanel(), nullptr);
    EXPECT_TRUE(overlays->isShowing()) << "left for the caller that presents next";
}

TEST_F(OverlayWindowTest, TheGlowIsLitWhenAToastIsShownNeverWhileItWaits)
{
    overlays->showToast(plainToast(50));
    // Has to wait behind the toast at 50, so its glow must wait as well.
    overlays->showToast(alertToast(lowAlert(10, true)));
    EXPECT_THAT(glows, IsEmpty());
    viewLeaves();
    scheduler.advance(350ms);
    EXPECT_THAT(glows, ElementsAre(OverlayWindow::platformColor(AlertColor::orange)));
}

// Without an alert, level and charging state decide: on battery, 4 lights the red glow and 5 does
// not, while with the setting on 5 is still centred and 6 is not. With an alert, its own
// `showGlow`, colour and position decide, so a top alert at 3 stays at the top even with the
// setting on. Device alerts follow the same rule.
TEST_F(OverlayWindowTest, GlowAndPlacementFollowTheAlertOrTheLevel)
{
    const QColor red = systemColor(SystemColor::red, ColorScheme::dark);
    const QColor orange = OverlayWindow::platformColor(AlertColor::orange);
    const BluetoothDevice device = singleBatteryDevice("pods", "Pods", 2);
    struct Case {
        const char* name;
        std::function<void()> show;
        bool centerAtCritical;
        std::vector<QColor> glow;
        bool centered;
    };
    const Case cases[] = {
        {"no alert at 4 on battery", [this] { overlays->showToast(plainToast(4)); }, true, {red}, true},
        {"no alert at 5 on battery", [this] { overlays->showToast(plainToast(5)); }, true, {}, true},
        {"no alert at 5 with the setting off", [this] { overlays->showToast(plainToast(5)); }, false, {}, false},
        {"no alert at 6", [this] { overlays->showToast(plainToast(6)); }, true, {}, false},
        {"no alert at 3 while charging", [this] { overlays->showToast(plainToast(3, true)); }, true, {}, false},
        {"a centred alert without glow at 2",
         [this] {
             ToastContent c = alertToast(lowAlert(2, false, AlertPosition::center));
             overlays->showToast(c);
         },
         false,
         {},
         true},
        {"a glowing alert at the top at 3",
         [this] { overlays->showToast(alertToast(lowAlert(3, true))); },
         true,
         {orange},
         false},
        {"a device alert without glow at 2, setting on",
         [this, device] { overlays->showDeviceToast(lowAlert(5), device, std::nullopt); },
         true,
         {},
         false},
        {"a glowing centred device alert",
         [this, device] { overlays->showDeviceToast(lowAlert(5, true, AlertPosition::center), device, 3); },
         false,
         {orange},
         true},
    };
    for (const Case& c : cases) {
        overlays->closeAll();
        shown.clear();
        glows.clear();
        // Written before `show()` in each case, so no case depends on the value that the one
        // before it left.
        defaults.set(QStringLiteral("showCenteredToastAtCritical"), c.centerAtCritical);
        c.show();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(glows, c.glow) << c.name;
        const bool centered = shown[0].toast ? shown[0].toast->isCentered : shown[0].device->isCentered;
        EXPECT_EQ(centered, c.centered) << c.name;
    }
}

// The three cases walk down the order of choice: a given 40 wins over the device's 25, without it
// the 25 is used, and a device without a reading falls back to the alert's threshold of 20.
TEST_F(OverlayWindowTest, ADeviceToastShowsTheGivenPercentElseTheDevicesLowestElseTheThreshold)
{
    const BluetoothDevice known = singleBatteryDevice("pods", "Pods", 25);
    const BluetoothDevice unknown = singleBatteryDevice("pen", "Pen", std::nullopt, false);
    struct Case {
        const char* name;
        BluetoothDevice device;
        std::optional<std::int64_t> displayPercent;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"given", known, 40, 40},
        {"the device's lowest", known, std::nullopt, 25},
        {"the alert's threshold", unknown, std::nullopt, 20},
    };
    for (const Case& c : cases) {
        overlays->closeAll();
        shown.clear();
        overlays->showDeviceToast(lowAlert(20), c.device, c.displayPercent);
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].device->displayPercent, c.expected) << c.name;
        EXPECT_EQ(shown[0].device->alertColor, OverlayWindow::platformColor(AlertColor::orange)) << c.name;
    }
}

// Both presenters share the context, the scheduler and the list of records, which makes anything
// leaking from one to the other visible. The second has a toast on screen and one waiting when it
// is destroyed, so its queue and its timers both have something to lose.
TEST_F(OverlayWindowTest, EachPresenterKeepsItsOwnToastQueueAndTimersAndClosesThemWhenItGoes)
{
    auto other = std::make_unique<OverlayWindow>(context, fakeViews());
    overlays->showToast(plainToast(40));
    other->showToast(plainToast(30));
    EXPECT_EQ(shownLevels(), (std::vector<std::int64_t>{40, 30})) << "neither waits behind the other's toast";
    EXPECT_THAT(overlays->pendingToasts(), IsEmpty());
    other->showToast(plainToast(20));
    EXPECT_EQ(other->pendingToasts().size(), 1u);
    EXPECT_THAT(overlays->pendingToasts(), IsEmpty());

    QPointer<ToastPanel> otherPanel = other->currentPanel();
    other.reset();
    // True straight after the reset, with no event loop run in between, so the panel is destroyed
    // along with the presenter and not later.
    EXPECT_TRUE(otherPanel.isNull()) << "its panel went with it";
    // Past the 3.5 s that the remaining toast needs to close, and past the time at which the
    // queued 20 would have appeared.
    scheduler.advance(10s);
    EXPECT_EQ(shownLevels(), (std::vector<std::int64_t>{40, 30})) << "its queue and timers went too";
    EXPECT_FALSE(overlays->isShowing()) << "the remaining one still timed and closed its toast";
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "no timer of the one that went is left";
}

TEST(ToastPanel, NeverTakesFocusOrActivatesAndFloatsWithoutAFrameOrShadow)
{
    ToastPanel panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    for (Qt::WindowType flag :
         {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus, Qt::NoDropShadowWindowHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    // Qt's window types share bits, so the whole masked type is compared. `testFlag(Qt::Tool)`
    // would also accept a splash screen, whose type contains the same bits.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput)) << "the close button needs the mouse";
    EXPECT_EQ(pinnedColorScheme(&panel), ColorScheme::dark);
}

// The margins add 120 to the width and 220 to the height, so a view of 340 by 90 needs a panel of
// 460 by 310. Horizontally the panel is centred: (1440 - 460) / 2 = 490.
TEST(ToastPanel, SizesToItsViewWithRoomForTheMotionAndSitsAtTheTopOrCentre)
{
    ToastPanel panel;
    EXPECT_EQ(panel.fittingSize(), QSize(340, 140)) << "without a view";
    auto* view = new QWidget;
    view->setFixedSize(340, 90);
    panel.setView(view, ToastPanel::kViewMargins);
    EXPECT_EQ(panel.fittingSize(), QSize(460, 310));

    const QRect screen(0, 0, 1440, 900);
    // The top edge 40 points above the screen's, so the toast itself begins 120 points below it.
    EXPECT_EQ(ToastPanel::originOn(screen, QSize(460, 310), false), QPoint(490, -40));
    // Centred in height as well: (900 - 310) / 2 = 295.
    EXPECT_EQ(ToastPanel::originOn(screen, QSize(460, 310), true), QPoint(490, 295));
    // The screen's own offset counts: 1440 + (1920 - 460) / 2 = 2170 for a second screen to the
    // right of the first.
    EXPECT_EQ(ToastPanel::originOn(QRect(1440, 0, 1920, 1080), QSize(460, 310), false), QPoint(2170, -40));
}

// The limit passed in is what the texts name, which is why `limitHit` appears with both 80 and
// 100. `limitHit` is the one kind here with a solid border; the rest are hollow.
TEST(ChargingToastContent, EachNoticeHasItsTextsSymbolAndTintAndNamesTheEffectiveLimit)
{
    const QColor leaf = colorFromHex(u"8FC866");
    struct Case {
        NotificationKind kind;
        std::int64_t limit;
        ChargingToastContent expected;
        bool hollow;
    };
    const Case cases[] = {
        {NotificationKind::limitHit,
         80,
         {QStringLiteral("Charge limit reached"), QStringLiteral("Ambrel paused charging at 80%"), "leaf.fill"_sym,
          leaf},
         false},
        {NotificationKind::limitHit,
         100,
         {QStringLiteral("Charge limit reached"), QStringLiteral("Ambrel paused charging at 100%"), "leaf.fill"_sym,
          leaf},
         false},
        {NotificationKind::sailingReengage,
         75,
         {QStringLiteral("Topped back up"), QStringLiteral("Now holding at 75% again"), "sailboat.fill"_sym,
          systemColor(SystemColor::cyan, ColorScheme::dark)},
         true},
        {NotificationKind::heatPaused,
         80,
         {QStringLiteral("Cooling down"), QStringLiteral("Too warm — charging paused"), "thermometer.sun.fill"_sym,
          systemColor(SystemColor::orange, ColorScheme::dark)},
         true},
        {NotificationKind::overrideOn,
         100,
         {QStringLiteral("Charging to 100%"), QStringLiteral("Limit temporarily lifted"), "bolt.fill"_sym, leaf},
         true},
        {NotificationKind::dischargeActive,
         60,
         {QStringLiteral("Draining to limit"), QStringLiteral("Running on battery to reach 60%"),
          "arrow.down.to.line"_sym, systemColor(SystemColor::purple, ColorScheme::dark)},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChargingToastContent::forKind(c.kind, c.limit), c.expected) << caseName(c.kind).toStdString();
        const ToastContent toast = ChargingToastContent::toast(c.kind, c.limit);
        // The level holds the limit the notice is about, not the battery's charge.
        EXPECT_EQ(toast.level, c.limit);
        // With no alert but a custom title, the toast queues as a notice of priority 5 and gives
        // way to battery alerts.
        EXPECT_FALSE(toast.alert.has_value());
        EXPECT_FALSE(toast.isCharging);
        EXPECT_EQ(toast.alertType, AlertType::charged);
        EXPECT_EQ(toast.customTitle, c.expected.title);
        EXPECT_EQ(toast.customIcon, c.expected.symbol);
        EXPECT_EQ(toast.useHollowBorder, c.hollow) << caseName(c.kind).toStdString();
        EXPECT_FALSE(toast.timeRemaining.has_value());
    }
}

} // namespace
