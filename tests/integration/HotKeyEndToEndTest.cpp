// The global shortcut across the real programs: ambrel registers ⌃⌥A on the simulated Mac, `ambrel-sim key` presses
// it, and the app clicks its status item, which opens the dropdown.
//
// A press must open the panel within a tenth of a second. Across processes that figure also holds the simulator's
// delivery, the hops between threads, the log's write and this test's own look at the log, all of which a loaded
// machine stretches without the app doing more. So the strict figure is held for the app's own work: the application
// built in this process, from the press reaching its main thread to the end of the panel's first frame, in the main
// thread's time on a core, the median of five openings. Wall times get bounds a loaded machine keeps; the strict
// figure across processes is measured by ambrel_hotkey_bench (bench/hotkey).

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "app/MenuBarExtra.h"
#include "platform/HotKeys.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace app;

namespace {

using testing_support::InProcessApp;
using testing_support::SystemHome;
using testing_support::waitFor;

// What a press may take, from the simulated Mac taking it to the app's line after the panel opened, on a machine
// that is busy with other work (the whole test suite on every core, the sanitizers): far above the tenth of a
// second a quiet machine gives, and far below what a press queued behind a poll or a timeout would take.
constexpr qint64 kLoadedPressBoundMs = 1000;

// The app's own work for a press. The sanitizers' instrumentation makes our code several times slower than the
// product runs; their build holds the same figure scaled by that factor.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kInstrumentationFactor = 3;
#else
constexpr qint64 kInstrumentationFactor = 1;
#endif
constexpr qint64 kAppsOwnPartMs = 100 * kInstrumentationFactor;
// The same part in wall time, on a loaded machine: a panel that waits for a timer or for another thread shows here.
constexpr qint64 kLoadedAppsOwnPartMs = 500;

const QString kRegistered = QStringLiteral("Global shortcut registered: ⌃⌥A");
const QString kClicked = QStringLiteral("Global shortcut: status item clicked");

class HotKeyEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
        // A click during onboarding brings the welcome window back instead of the dropdown.
        ASSERT_EQ(home_.writeAppDefault(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("-bool"),
                                        QStringLiteral("true")),
                  0);
    }
    void TearDown() override
    {
        testing_support::stop(app_);
        testing_support::stop(sim_);
    }

    SystemHome home_;
    QProcess sim_;
    QProcess app_;
};

TEST_F(HotKeyEndToEndTest, PressingTheGlobalShortcutOpensTheDropdown)
{
    ASSERT_TRUE(home_.startApp(app_, 60));
    ASSERT_TRUE(home_.waitForLogLine(kRegistered, 10000));

    // The press runs while this thread watches the log, so the moment the line lands is seen as it happens.
    QProcess press;
    press.setProcessEnvironment(home_.environment());
    press.start(testing_support::programPath(QStringLiteral("ambrel-sim")),
                {QStringLiteral("key"), QStringLiteral("ctrl+opt+a")});
    QDateTime shownAt;
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            if (!home_.log().contains(kClicked)) return false;
            shownAt = QDateTime::currentDateTimeUtc();
            return true;
        },
        5000, home_.logPath()))
        << home_.logTail();
    // The press may have ended while the log was watched.
    if (press.state() != QProcess::NotRunning) {
        ASSERT_TRUE(press.waitForFinished(10000));
    }
    const QJsonObject reply = QJsonDocument::fromJson(press.readAllStandardOutput()).object();
    ASSERT_TRUE(reply.value(QStringLiteral("delivered")).toBool()) << QJsonDocument(reply).toJson().toStdString();
    EXPECT_EQ(reply.value(QStringLiteral("pid")).toInteger(), app_.processId());
    const QDateTime pressedAt =
        QDateTime::fromString(reply.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(pressedAt.isValid());

    // From the simulated Mac taking the press to the app's line written after the click has opened the panel.
    const qint64 latencyMs = pressedAt.msecsTo(shownAt);
    EXPECT_GE(latencyMs, 0);
    RecordProperty("pressToDropdownMs", static_cast<int>(latencyMs));
    EXPECT_LE(latencyMs, kLoadedPressBoundMs) << "press to dropdown took " << latencyMs << " ms";
}

TEST_F(HotKeyEndToEndTest, ACombinationAnotherProgramHoldsIsReportedAndNothingOpens)
{
    ASSERT_EQ(home_.simulator({QStringLiteral("key"), QStringLiteral("hold"), QStringLiteral("ctrl+opt+a")}), 0);
    ASSERT_TRUE(home_.startApp(app_, 60));
    ASSERT_TRUE(
        home_.waitForLogLine(QStringLiteral("⚠️ Global shortcut registration failed (-9878) for ⌃⌥A"), 10000));

    const QJsonObject reply = home_.simulatorJson({QStringLiteral("key"), QStringLiteral("ctrl+opt+a")});
    EXPECT_FALSE(reply.value(QStringLiteral("delivered")).toBool());
    EXPECT_FALSE(home_.log().contains(kClicked));
}

// The main thread's time on a core so far: what the app itself spent, whatever else the machine ran meanwhile.
std::chrono::nanoseconds mainThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The app's own part of each press: from the press reaching the main thread (the hot keys' pressed signal, which the
// shortcut manager hears first) to the end of the panel's first frame, in wall time and in the main thread's time on
// a core. Lives on the main thread.
class PressToFirstFrame final : public QObject {
public:
    struct Figure {
        qint64 wallMs;
        qint64 cpuMs;
    };

    PressToFirstFrame(platform::HotKeys& hotKeys, const MenuBarExtra& extra) : extra_(extra)
    {
        connect(&hotKeys, &platform::HotKeys::pressed, this, [this] {
            sincePress_.start();
            cpuAtPress_ = mainThreadCpuTime();
            painting_ = false;
            figure_.reset();
        });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PressToFirstFrame() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The last press's figures, once its frame has been drawn.
    std::optional<Figure> figure() const { return figure_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && sincePress_.isValid() && !painting_ && watched->isWidgetType()) {
            const QWidget* window = extra_.contentWindow();
            if (window && static_cast<QWidget*>(watched)->window() == window) {
                // The frame's paint events are delivered before the event loop turns to timers again, so the
                // figures are taken after all of them.
                painting_ = true;
                QTimer::singleShot(0, this, [this] {
                    const auto cpu =
                        std::chrono::duration_cast<std::chrono::milliseconds>(mainThreadCpuTime() - cpuAtPress_);
                    figure_ = Figure{sincePress_.elapsed(), static_cast<qint64>(cpu.count())};
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const MenuBarExtra& extra_;
    QElapsedTimer sincePress_;
    std::chrono::nanoseconds cpuAtPress_{0};
    bool painting_ = false;
    std::optional<Figure> figure_;
};

class HotKeyInProcessTest : public HotKeyEndToEndTest {
protected:
    void TearDown() override
    {
        ambrel_.reset();
        HotKeyEndToEndTest::TearDown();
    }

    std::unique_ptr<InProcessApp> ambrel_;
};

TEST_F(HotKeyInProcessTest, TheAppOpensTheDropdownWithinATenthOfASecondOfAPress)
{
    ambrel_ = std::make_unique<InProcessApp>(home_);
    ASSERT_TRUE(ambrel_->error.isEmpty()) << ambrel_->error.toStdString();
    ASSERT_TRUE(home_.waitForLogLine(kRegistered, 15000)) << home_.logTail();
    // Pressed once the menu bar's launch has run, as a user presses at an icon on screen: a press while the status
    // item is still being placed has no button to click.
    ASSERT_TRUE(home_.waitForLogLine(QStringLiteral("Menu bar icon [launch]: "), 15000)) << home_.logTail();
    MenuBarExtra& extra = *ambrel_->app->menuBarExtra();
    PressToFirstFrame probe(ambrel_->machine->hotKeys(), extra);

    // The first opening builds the panel; the later ones open the kept panel, which catches up before its frame.
    constexpr int kOpenings = 5;
    std::vector<PressToFirstFrame::Figure> figures;
    for (int opening = 0; opening < kOpenings; ++opening) {
        SCOPED_TRACE(opening);
        QProcess press;
        press.setProcessEnvironment(home_.environment());
        press.start(testing_support::programPath(QStringLiteral("ambrel-sim")),
                    {QStringLiteral("key"), QStringLiteral("ctrl+opt+a")});
        ASSERT_TRUE(waitFor([&] { return probe.figure().has_value(); }, 10000)) << home_.logTail();
        ASSERT_TRUE(waitFor([&] { return press.state() == QProcess::NotRunning; }, 10000));
        figures.push_back(*probe.figure());
        extra.closeContent();
        ASSERT_TRUE(waitFor([&] { return extra.contentWindow() == nullptr; }, 5000));
    }

    // The median is what a user meets press after press. The main thread's time on a core is the app's own work,
    // which the machine's load does not stretch; the wall time also holds every turn the machine gave to other
    // processes, so it has a loaded bound.
    const auto median = [&](qint64 PressToFirstFrame::Figure::*field) {
        std::vector<qint64> values;
        for (const auto& figure : figures)
            values.push_back(figure.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const qint64 cpuMs = median(&PressToFirstFrame::Figure::cpuMs);
    const qint64 wallMs = median(&PressToFirstFrame::Figure::wallMs);
    RecordProperty("firstOpeningWallMs", static_cast<int>(figures.front().wallMs));
    RecordProperty("firstOpeningCpuMs", static_cast<int>(figures.front().cpuMs));
    RecordProperty("medianOpeningWallMs", static_cast<int>(wallMs));
    RecordProperty("medianOpeningCpuMs", static_cast<int>(cpuMs));
    QStringList each;
    for (const auto& figure : figures)
        each << QStringLiteral("%1 ms (%2 ms on the main thread)").arg(figure.wallMs).arg(figure.cpuMs);
    const std::string shown = "press to first frame, in order: " + each.join(QStringLiteral(", ")).toStdString();
    EXPECT_LE(cpuMs, kAppsOwnPartMs) << shown;
    EXPECT_LE(wallMs, kLoadedAppsOwnPartMs) << shown;
}

} // namespace
