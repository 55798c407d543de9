/*
 * Checks the animations of both toast widgets against the curves they should follow, one table row
 * per motion. `run` builds the toast named by the row, optionally lets its entrance finish and
 * then acts on it, and samples one animated value at chosen instants on a test clock. Exit rows
 * also check when the completion callback fires, and each row ends by hiding the toast and
 * checking that the animation clock stops. The expected position part way comes from `along`,
 * evaluated on the row's own curve.
 */
#include "MotionChecks.h"
#include "support/AnimationTestClock.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/DeviceToast.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/Toast.h"
#include "ui/overlays/ToastManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace devices;
using namespace foundation;
using namespace battery;
using namespace overlays;
using namespace kit;

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// The motions of both toasts on the test clock, one row each: where the value stands part way, that it rests at its
// target when the curve's time is up, when the exit calls its completion, and that a hidden toast leaves nothing
// ticking.
class ToastMotionTest : public ::testing::Test {
protected:
    using Make = std::function<std::unique_ptr<QWidget>()>;
    using Act = std::function<void(QWidget&)>;
    using Read = std::function<const AnimatedValue&(QWidget&)>;

    // `make`, `act` and `read` must name the same toast class, because the helpers cast the widget
    // without a check. `from` and `to` describe the value after `act` has run, or after `show()`
    // when there is none.
    struct Row {
        const char* name;
        Make make;
        // Done once the toast has come to rest after its entrance; without it the row watches the entrance.
        Act act;
        Read read;
        AnimationCurve curve;
        double from;
        double to;
        // When the exit's completion is due, counted from `act`.
        std::optional<milliseconds> dismissesAfter;
    };

    // Returns a factory instead of a toast because the rows are built before any manager exists.
    // `*manager` is looked up when `run` calls the factory, by which time the row has its own.
    Make battery(ToastContent content)
    {
        return
            [this, content] { return std::make_unique<Toast>(context, content, *manager, [this] { ++dismissals; }); };
    }
    Make device(bool centred)
    {
        // Like `battery`, this waits with `*manager` until the factory runs. Only the placement
        // varies, since it decides between the sliding and the in-place motions.
        return [this, centred] {
            DeviceToastContent content;
            content.device.name = QStringLiteral("AirPods Pro");
            content.device.kind = DeviceKind::airpodsPro;
            content.displayPercent = 9;
            content.alertType = AlertType::lowBattery;
            content.alertColor = systemColor(SystemColor::red, ColorScheme::dark);
            content.isCentered = centred;
            return std::make_unique<DeviceToast>(context, content, *manager, [this] { ++dismissals; });
        };
    }
    // Mind the order of the flags: `level(3, true)` is a centred toast, and a charging one takes a
    // third argument, as in `level(60, false, true)`.
    static ToastContent level(std::int64_t percent, bool centred = false, bool charging = false)
    {
        ToastContent content;
        content.level = percent;
        content.isCentered = centred;
        content.isCharging = charging;
        return content;
    }
    // Turns a pointer to member into a reader for any widget. It returns a reference to the live
    // value, so a single read by `run` keeps following the motion.
    template <typename View> static Read of(AnimatedValue View::*member)
    {
        return [member](QWidget& view) -> const AnimatedValue& { return static_cast<View&>(view).*member; };
    }
    // The same for a value one step deeper, inside the toast's `closeControl`.
    template <typename View> static Read closeControl(AnimatedValue ToastCloseMotion::*member)
    {
        return
            [member](QWidget& view) -> const AnimatedValue& { return static_cast<View&>(view).closeControl.*member; };
    }
    template <typename View> static Act hover()
    {
        return [](QWidget& view) { static_cast<View&>(view).setHovering(true); };
    }
    // The pointer rests on the toast until everything has moved, then leaves.
    template <typename View> Act hoverThenLeave()
    {
        return [this](QWidget& view) {
            static_cast<View&>(view).setHovering(true);
            // Without this the pointer would leave before the control had grown, and the motion
            // would not start from the full scale of 1 that the row expects.
            clock.settle();
            static_cast<View&>(view).setHovering(false);
        };
    }
    Act exitRequest()
    {
        return [this](QWidget&) {
            // Set before the signal goes out, so that whatever runs during `setShouldExit` already
            // finds the exit marked as started.
            manager->hasTriggeredExit = true;
            manager->setShouldExit(true);
        };
    }

    // Plays one row from start to finish. The view is local and so is destroyed when the row ends,
    // before the next row replaces the manager it was built with.
    void run(const Row& row)
    {
        SCOPED_TRACE(row.name);
        manager = std::make_unique<ToastManager>();
        dismissals = 0;
        std::unique_ptr<QWidget> view = row.make();
        view->show();
        if (row.act) {
            // Rows with an action start from rest. Entrance rows must skip this, or the motion
            // they watch would be over before the first reading.
            clock.settle();
            row.act(*view);
        }
        const AnimatedValue& value = row.read(*view);
        EXPECT_DOUBLE_EQ(value, row.from) << "where it starts";

        // The clock is moved in whole milliseconds, so the length is rounded up to make sure that
        // the curve has ended at the last check. For a curve of 0.25 s this gives 250 ms, with the
        // part-way reading at 100 ms.
        const auto duration = milliseconds(static_cast<int>(std::ceil(row.curve.duration() * 1000)));
        const milliseconds partWay = duration * 2 / 5;
        struct Check {
            milliseconds at;
            std::function<void()> check;
        };
        std::vector<Check> checks = {
            {partWay,
             [&] { EXPECT_NEAR(value, along(row.curve, row.from, row.to, partWay), kMotionTolerance) << "part way"; }},
            {duration, [&] { EXPECT_NEAR(value, row.to, 1e-9) << "at rest when the curve's time is up"; }},
        };
        if (row.dismissesAfter) {
            // One check a millisecond early and one on time, so a completion that comes too soon
            // or too late fails.
            checks.push_back({*row.dismissesAfter - 1ms, [&] { EXPECT_EQ(dismissals, 0) << "not yet"; }});
            checks.push_back({*row.dismissesAfter, [&] { EXPECT_EQ(dismissals, 1) << "the completion"; }});
        }
        // The completion may fall before or after the end of the curve, and the loop can only move
        // forward, so the checks are put in order of time. With a 0.25 s curve and a completion at
        // 280 ms they run at 100, 250, 279 and 280 ms.
        std::stable_sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });
        milliseconds now{0};
        for (const Check& check : checks) {
            // Advances by the difference, as the checks count from the start of the motion and the
            // clock from its last position.
            clock.advance(check.at - now);
            now = check.at;
            check.check();
        }

        view->hide();
        // One more frame gives the clock the chance to notice that the toast is hidden and stop.
        clock.advance(AnimationClock::kFrameInterval);
        EXPECT_FALSE(clock.clock().isTicking()) << "nothing ticks once the toast is hidden";
        clock.advance(1s);
        EXPECT_FALSE(clock.clock().isTicking()) << "steps that fall due while hidden do not start the clock";
        // Checked once more at the very end: an exit completes exactly once, even with the extra
        // second, and hiding a toast that was not asked to leave does not count as a dismissal.
        EXPECT_EQ(dismissals, row.dismissesAfter ? 1 : 0);
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    // Built on `scheduler`, so it is declared after it; moving this clock is what moves the
    // animations.
    AnimationTestClock clock{scheduler};
    platform::UserDefaults defaults{QStringLiteral("test"), home.file(QStringLiteral("defaults.json"))};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    OverlayContext context{scheduler, defaults, log, {}};
    // Replaced by `run` for each row, so an exit requested in one row does not carry over into the
    // next.
    std::unique_ptr<ToastManager> manager;
    int dismissals = 0;
};

TEST_F(ToastMotionTest, EachMotionRunsItsCurveRestsOnTimeAndStopsWhenTheToastIsHidden)
{
    const AnimationCurve closeSpring = AnimationCurve::spring(0.3, 0.7);
    // Rows with an empty action watch the entrance, the others what follows a hover or an exit
    // request. Distances are signed with up as negative: the entrance comes from -150 to 0, while
    // the battery toast's exit goes from 0 to -120 and the device toast's to -150. The last entry
    // is set in exit rows alone, and is 500 ms for the battery toast and 280 ms for the device
    // toast.
    const Row rows[] = {
        // The battery toast.
        {"top entrance drops from 150 points above",
         battery(level(50)),
         {},
         of(&Toast::slideOffset),
         AnimationCurve::spring(0.8, 0.6),
         -150,
         0,
         {}},
        {"top entrance fades in",
         battery(level(50)),
         {},
         of(&Toast::animationOpacity),
         AnimationCurve::spring(0.8, 0.6),
         0,
         1,
         {}},
        {"centred entrance fades in",
         battery(level(50, true)),
         {},
         of(&Toast::animationOpacity),
         AnimationCurve::spring(0.6, 0.75),
         0,
         1,
         {}},
        {"critical background breathes",
         battery(level(3, true)),
         {},
         of(&Toast::criticalPulse),
         AnimationCurve::easeInOut(0.8),
         1,
         1.03,
         {}},
        {"critical ring swings",
         battery(level(3)),
         {},
         of(&Toast::criticalGlowOpacity),
         AnimationCurve::easeInOut(1.2),
         0.7,
         0.2,
         {}},
        {"charging bolt fades in",
         battery(level(60, false, true)),
         {},
         of(&Toast::chargingIconOpacity),
         AnimationCurve::easeOut(0.8),
         0.3,
         1,
         {}},
        {"hover lightens the capsule",
         battery(level(50)),
         hover<Toast>(),
         of(&Toast::hoverAmount),
         AnimationCurve::easeInOut(0.2),
         0,
         1,
         {}},
        {"close control shows on its spring",
         battery(level(50)),
         hover<Toast>(),
         closeControl<Toast>(&ToastCloseMotion::opacity),
         closeSpring,
         0,
         1,
         {}},
        {"close control grows as the pointer enters",
         battery(level(50)),
         hover<Toast>(),
         closeControl<Toast>(&ToastCloseMotion::scale),
         closeSpring,
         0.8,
         1,
         {}},
        {"close control shrinks as soon as the pointer leaves",
         battery(level(50)),
         hoverThenLeave<Toast>(),
         closeControl<Toast>(&ToastCloseMotion::scale),
         closeSpring,
         1,
         0.8,
         {}},
        {"top exit fades and dismisses after 0.5 s", battery(level(50)), exitRequest(), of(&Toast::animationOpacity),
         AnimationCurve::spring(0.6, 0.7), 1, 0, 500ms},
        {"top exit rises by 120 points", battery(level(50)), exitRequest(), of(&Toast::slideOffset),
         AnimationCurve::spring(0.6, 0.7), 0, -120, 500ms},
        {"centred exit shrinks to 0.7", battery(level(50, true)), exitRequest(), of(&Toast::animationScale),
         AnimationCurve::spring(0.5, 0.8), 1, 0.7, 500ms},
        // The device toast.
        {"device top entrance drops",
         device(false),
         {},
         of(&DeviceToast::slideOffset),
         AnimationCurve::spring(0.5, 0.75),
         -150,
         0,
         {}},
        {"device top entrance grows to full size",
         device(false),
         {},
         of(&DeviceToast::animationScale),
         AnimationCurve::spring(0.5, 0.75),
         0.85,
         1,
         {}},
        {"device hover lightens the capsule",
         device(false),
         hover<DeviceToast>(),
         of(&DeviceToast::hoverAmount),
         AnimationCurve::easeInOut(0.2),
         0,
         1,
         {}},
        {"device close control shows on its spring",
         device(false),
         hover<DeviceToast>(),
         closeControl<DeviceToast>(&ToastCloseMotion::opacity),
         closeSpring,
         0,
         1,
         {}},
        {"device top exit slides up and dismisses after 0.28 s", device(false), exitRequest(),
         of(&DeviceToast::slideOffset), AnimationCurve::easeIn(0.25), 0, -150, 280ms},
        {"device centred exit fades in place", device(true), exitRequest(), of(&DeviceToast::animationOpacity),
         AnimationCurve::easeIn(0.25), 1, 0, 280ms},
    };
    for (const Row& row : rows)
        run(row);
}

} // namespace
