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

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Stands in for the toast views: as the real ones do, it leaves 0.5 s after its manager asks it to.
class FakeToastView final : public QWidget {
public:
    FakeToastView(ToastManager& manager, std::function<void()> onDismiss, platform::Scheduler& scheduler)
        : onDismiss_(std::move(onDismiss))
    {
        QObject::connect(&manager, &ToastManager::shouldExitChanged, this, [this, &scheduler](bool exit) {
            if (exit) exitTimer_ = scheduler.schedule(500ms, [this] { onDismiss_(); });
        });
    }
    QSize sizeHint() const override { return {340, 90}; }
    void dismiss() { onDismiss_(); }

private:
    std::function<void()> onDismiss_;
    platform::TimerHandle exitTimer_;
};

struct Shown {
    std::optional<ToastContent> toast;
    std::optional<DeviceToastContent> device;
    QPointer<FakeToastView> view;
    QPointer<ToastManager> manager;
};

BatteryAlert lowAlert(std::int64_t percentage, bool glow = false, AlertPosition position = AlertPosition::top)
{
    BatteryAlert alert;
    alert.id = QUuid::createUuid();
    alert.percentage = percentage;
    alert.showGlow = glow;
    alert.position = position;
    alert.color = AlertColor::orange;
    return alert;
}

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
    content.customTitle = QStringLiteral("Charge limit reached");
    return content;
}

ToastContent alertToast(const BatteryAlert& alert)
{
    ToastContent content = plainToast(alert.percentage);
    content.alert = alert;
    content.alertType = alert.type;
    return content;
}

class OverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OverlayContext::install(&context);
        OverlayWindow::Views fakes;
        fakes.makeToast = [this](const ToastContent& content, ToastManager& manager, std::function<void()> done) {
            auto* view = new FakeToastView(manager, std::move(done), scheduler);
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
        previousViews = OverlayWindow::installViews(std::move(fakes));
        firstSequence = OverlayWindow::pendingSequence() + 1;
    }
    void TearDown() override
    {
        OverlayWindow::closeAll();
        OverlayWindow::installViews(std::move(previousViews));
        OverlayContext::install(nullptr);
    }

    // The levels of the battery toasts shown so far, in order.
    std::vector<std::int64_t> shownLevels() const
    {
        std::vector<std::int64_t> levels;
        for (const Shown& s : shown)
            levels.push_back(s.toast ? s.toast->level : s.device->displayPercent);
        return levels;
    }
    std::vector<std::int64_t> queuedSequences() const
    {
        std::vector<std::int64_t> sequences;
        for (const auto& entry : OverlayWindow::pendingToasts())
            sequences.push_back(entry.sequence - firstSequence + 1);
        return sequences;
    }
    // The view on screen finishes its exit animation.
    void viewLeaves() { shown.back().view->dismiss(); }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    OverlayContext context{scheduler, defaults, log, {}};
    OverlayWindow::Views previousViews;
    std::vector<Shown> shown;
    std::vector<QColor> glows;
    // Sequence numbers never restart within the process; tests count from the first one they hand out.
    std::int64_t firstSequence = 0;
};

TEST_F(OverlayWindowTest, AToastLeavesAfterThreeSecondsAndItsPanelClosesWhenTheViewIsDone)
{
    OverlayWindow::showToast(plainToast(40));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(OverlayWindow::isShowing());
    EXPECT_TRUE(OverlayWindow::currentPanel()->isVisible());

    scheduler.advance(2999ms);
    EXPECT_FALSE(shown[0].manager->shouldExit());
    scheduler.advance(1ms);
    EXPECT_TRUE(shown[0].manager->shouldExit());
    EXPECT_TRUE(OverlayWindow::isExitRequested());
    EXPECT_TRUE(OverlayWindow::isShowing()) << "leaving, not yet closed";

    scheduler.advance(500ms);
    EXPECT_FALSE(OverlayWindow::isShowing());
    EXPECT_EQ(OverlayWindow::currentPanel(), nullptr);
    EXPECT_EQ(scheduler.pendingTimers(), 0u) << "nothing runs while no toast shows";
}

TEST_F(OverlayWindowTest, QueuedToastsFollowByPriorityThenAgeAThirdOfASecondAfterThePanelCloses)
{
    OverlayWindow::showToast(plainToast(50));
    OverlayWindow::showToast(noticeToast(80));          // priority 5
    OverlayWindow::showToast(alertToast(lowAlert(15))); // priority 10, queued later
    const BluetoothDevice mouse = singleBatteryDevice("mouse", "Mouse", 20);
    OverlayWindow::showDeviceToast(lowAlert(25), mouse, std::nullopt); // priority 10, after the alert
    ASSERT_EQ(shown.size(), 1u) << "queued requests build nothing";
    EXPECT_THAT(queuedSequences(), ElementsAre(2, 3, 1));

    viewLeaves();
    EXPECT_FALSE(OverlayWindow::isShowing());
    scheduler.advance(349ms);
    EXPECT_EQ(shown.size(), 1u) << "the next toast waits 0.35 s";
    scheduler.advance(1ms);
    ASSERT_EQ(shown.size(), 2u);

    for (int i = 0; i < 2; ++i) {
        viewLeaves();
        scheduler.advance(350ms);
    }
    EXPECT_THAT(shownLevels(), ElementsAre(50, 15, 20, 80));
}

TEST_F(OverlayWindowTest, ARequestDuringThePauseIsShownAtOnceAndTheQueueWaitsForItsEnd)
{
    OverlayWindow::showToast(plainToast(50));
    OverlayWindow::showToast(plainToast(40));
    viewLeaves();
    scheduler.advance(100ms);
    OverlayWindow::showToast(plainToast(30));
    scheduler.advance(1000ms);
    EXPECT_THAT(shownLevels(), ElementsAre(50, 30));
    viewLeaves();
    scheduler.advance(350ms);
    EXPECT_THAT(shownLevels(), ElementsAre(50, 30, 40));
}

TEST_F(OverlayWindowTest, AFullQueueDropsTheNewestOfTheLowestPriorityButNeverABatteryAlertForANotice)
{
    struct Entry {
        std::int64_t priority;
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
        OverlayWindow::closeAll();
        firstSequence = OverlayWindow::pendingSequence() + 1;
        for (const Entry& e : c.queued)
            OverlayWindow::enqueuePendingToast(
                e.priority, [] {}, e.alert);
        OverlayWindow::enqueuePendingToast(
            c.newcomer.priority, [] {}, c.newcomer.alert);
        EXPECT_THAT(queuedSequences(), ElementsAreArray(c.expected)) << c.name;
    }
}

TEST_F(OverlayWindowTest, ShowRequestsQueueWithThePriorityOfTheirKind)
{
    OverlayWindow::showToast(plainToast(50));
    OverlayWindow::showToast(noticeToast(80));
    OverlayWindow::showToast(alertToast(lowAlert(15)));
    OverlayWindow::showDeviceToast(lowAlert(25), BluetoothDevice{}, 30);
    OverlayWindow::showToast(plainToast(40));
    std::vector<std::pair<std::int64_t, bool>> entries;
    for (const auto& entry : OverlayWindow::pendingToasts())
        entries.emplace_back(entry.priority, entry.carriesAlert);
    EXPECT_THAT(entries,
                ElementsAre(std::pair<std::int64_t, bool>{10, true}, std::pair<std::int64_t, bool>{10, true},
                            std::pair<std::int64_t, bool>{10, false}, std::pair<std::int64_t, bool>{5, false}));
}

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
        OverlayWindow::closeAll();
        shown.clear();
        OverlayWindow::showToast(alertToast([] {
            BatteryAlert kept = lowAlert(10);
            kept.keepUntilDismissed = true;
            return kept;
        }()));
        OverlayWindow::showToast(plainToast(33));
        scheduler.advance(c.closeAfter);
        viewLeaves();
        scheduler.advance(350ms);
        EXPECT_EQ(shown.size(), c.presented ? 2u : 1u) << c.name;
        EXPECT_THAT(OverlayWindow::pendingToasts(), IsEmpty()) << c.name;
        EXPECT_EQ(OverlayWindow::isShowing(), c.presented) << c.name;
    }
}

TEST_F(OverlayWindowTest, AToastKeptUntilDismissedStaysUntilItsViewLeaves)
{
    BatteryAlert kept = lowAlert(10);
    kept.keepUntilDismissed = true;
    OverlayWindow::showToast(alertToast(kept));
    EXPECT_FALSE(OverlayWindow::isAutoDismissPending());
    scheduler.advance(10min);
    EXPECT_TRUE(OverlayWindow::isShowing());
    EXPECT_FALSE(shown[0].manager->shouldExit());

    viewLeaves(); // its close button
    EXPECT_FALSE(OverlayWindow::isShowing());
}

TEST_F(OverlayWindowTest, TheExitIsAskedForOnceWhoeverAsks)
{
    OverlayWindow::showToast(plainToast(40));
    ToastManager& manager = *shown[0].manager;
    int asked = 0;
    QObject::connect(&manager, &ToastManager::shouldExitChanged, [&asked](bool exit) { asked += exit ? 1 : 0; });

    OverlayWindow::requestExit();
    OverlayWindow::requestExit();
    scheduler.advance(3000ms); // the auto-dismiss was cancelled by the first request
    EXPECT_EQ(asked, 1);

    // The close button got there first: the timer's request publishes nothing more.
    OverlayWindow::closeAll();
    OverlayWindow::showToast(plainToast(30));
    ToastManager& second = *shown[1].manager;
    second.hasTriggeredExit = true;
    OverlayWindow::requestExit();
    EXPECT_FALSE(second.shouldExit());
    EXPECT_TRUE(OverlayWindow::isExitRequested());
}

TEST_F(OverlayWindowTest, ALateDismissalOfAReplacedToastLeavesTheCurrentOneAlone)
{
    OverlayWindow::showToast(plainToast(40));
    OverlayWindow::closeToastPanel(nullptr);
    OverlayWindow::showToast(plainToast(30));
    OverlayWindow::showToast(plainToast(20)); // queued
    ToastPanel* current = OverlayWindow::currentPanel();

    // The first toast's view finishes leaving only now.
    ASSERT_FALSE(shown[0].view.isNull());
    shown[0].view->dismiss();
    EXPECT_EQ(OverlayWindow::currentPanel(), current);
    EXPECT_TRUE(OverlayWindow::isShowing());
    EXPECT_EQ(OverlayWindow::pendingToasts().size(), 1u);
    scheduler.advance(350ms);
    EXPECT_EQ(shown.size(), 2u) << "nothing was scheduled for the queue";
}

TEST_F(OverlayWindowTest, ReplacingTheToastOnScreenTellsItsViewToLeaveAndClosesItsPanelAtOnce)
{
    OverlayWindow::showToast(plainToast(40));
    QPointer<ToastPanel> old = OverlayWindow::currentPanel();
    QPointer<ToastManager> oldManager = OverlayWindow::currentManager();
    bool told = false;
    QObject::connect(oldManager.data(), &ToastManager::shouldExitChanged, [&told](bool exit) { told = exit; });

    OverlayWindow::dismissCurrentToast();
    EXPECT_TRUE(told);
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(OverlayWindow::currentPanel(), nullptr);
    EXPECT_TRUE(OverlayWindow::isShowing()) << "left for the caller that presents next";
}

TEST_F(OverlayWindowTest, TheGlowIsLitWhenAToastIsShownNeverWhileItWaits)
{
    OverlayWindow::showToast(plainToast(50));
    OverlayWindow::showToast(alertToast(lowAlert(10, true)));
    EXPECT_THAT(glows, IsEmpty());
    viewLeaves();
    scheduler.advance(350ms);
    EXPECT_THAT(glows, ElementsAre(OverlayWindow::platformColor(AlertColor::orange)));
}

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
        {"no alert at 4 on battery", [] { OverlayWindow::showToast(plainToast(4)); }, true, {red}, true},
        {"no alert at 5 on battery", [] { OverlayWindow::showToast(plainToast(5)); }, true, {}, true},
        {"no alert at 5 with the setting off", [] { OverlayWindow::showToast(plainToast(5)); }, false, {}, false},
        {"no alert at 6", [] { OverlayWindow::showToast(plainToast(6)); }, true, {}, false},
        {"no alert at 3 while charging", [] { OverlayWindow::showToast(plainToast(3, true)); }, true, {}, false},
        {"a centred alert without glow at 2",
         [] {
             ToastContent c = alertToast(lowAlert(2, false, AlertPosition::center));
             OverlayWindow::showToast(c);
         },
         false,
         {},
         true},
        {"a glowing alert at the top at 3",
         [] { OverlayWindow::showToast(alertToast(lowAlert(3, true))); },
         true,
         {orange},
         false},
        {"a device alert without glow at 2, setting on",
         [device] { OverlayWindow::showDeviceToast(lowAlert(5), device, std::nullopt); },
         true,
         {},
         false},
        {"a glowing centred device alert",
         [device] { OverlayWindow::showDeviceToast(lowAlert(5, true, AlertPosition::center), device, 3); },
         false,
         {orange},
         true},
    };
    for (const Case& c : cases) {
        OverlayWindow::closeAll();
        shown.clear();
        glows.clear();
        defaults.set(QStringLiteral("showCenteredToastAtCritical"), c.centerAtCritical);
        c.show();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(glows, c.glow) << c.name;
        const bool centered = shown[0].toast ? shown[0].toast->isCentered : shown[0].device->isCentered;
        EXPECT_EQ(centered, c.centered) << c.name;
    }
}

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
        OverlayWindow::closeAll();
        shown.clear();
        OverlayWindow::showDeviceToast(lowAlert(20), c.device, c.displayPercent);
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].device->displayPercent, c.expected) << c.name;
        EXPECT_EQ(shown[0].device->alertColor, OverlayWindow::platformColor(AlertColor::orange)) << c.name;
    }
}

TEST_F(OverlayWindowTest, WithoutAContextNothingIsShownOrQueued)
{
    OverlayContext::install(nullptr);
    OverlayWindow::showToast(plainToast(3));
    OverlayWindow::enqueuePendingToast(10, [] {});
    EXPECT_FALSE(OverlayWindow::isShowing());
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_THAT(glows, IsEmpty());
    EXPECT_THAT(OverlayWindow::pendingToasts(), IsEmpty());
}

TEST(ToastPanel, NeverTakesFocusOrActivatesAndFloatsWithoutAFrameOrShadow)
{
    ToastPanel panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    for (Qt::WindowType flag :
         {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus, Qt::NoDropShadowWindowHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput)) << "the close button needs the mouse";
    EXPECT_EQ(pinnedColorScheme(&panel), ColorScheme::dark);
}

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
    EXPECT_EQ(ToastPanel::originOn(screen, QSize(460, 310), true), QPoint(490, 295));
    EXPECT_EQ(ToastPanel::originOn(QRect(1440, 0, 1920, 1080), QSize(460, 310), false), QPoint(2170, -40));
}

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
        EXPECT_EQ(toast.level, c.limit);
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
