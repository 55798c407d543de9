/*
 * Tests the latch that blocks discharging after signs of trouble: two reboots soon after a
 * discharge engage, or four automatic engages within twenty minutes. The fixture keeps defaults,
 * logger, clock and notification recorder alive while launch() replaces the latch, so state that
 * must survive a restart has to travel through the stored keys. The tests set up an earlier launch
 * by writing those keys and the kernel boot time, then run the start-up check. Time comes from a
 * manual scheduler, so boundaries are exact and deferred work runs when a test lets it.
 */
#include "charging/DischargeSafetyLatch.h"
#include "support/TestLogEnvironment.h"

#include "fakes/FakeSystemInfo.h"
#include "foundation/LogManager.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"
#include "support/LogLines.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

using namespace foundation;
using namespace charging;

using namespace std::chrono_literals;

namespace {

// The stored keys through which one launch of the latch speaks to the next. Tests both write them,
// to play an earlier launch, and read them back, so a renamed key in the latch must be renamed
// here too.
const QString kLatched = QStringLiteral("chargingDischargeSafetyLatched");
const QString kReason = QStringLiteral("chargingDischargeSafetyReason");
const QString kStrikes = QStringLiteral("chargingDischargeRebootStrikes");
const QString kApplyAt = QStringLiteral("chargingLastDischargeApplyAt");

const QString kRebootBody = QStringLiteral("Your Mac restarted twice while discharging, so Ambrel switched Automatic "
                                           "Discharge off to protect it. This can happen on beta versions of macOS.");
const QString kCyclingBody =
    QStringLiteral("Discharging kept rapidly cycling on this Mac, so Ambrel switched Automatic Discharge off to "
                   "protect your battery. This can happen on beta versions of macOS.");

// Keeps the requests in the order they arrive instead of showing them, so a test can count them
// and read their text.
class RecordingNotificationCenter final : public platform::UserNotificationCenter {
public:
    void add(const platform::UserNotificationRequest& request) override { requests.push_back(request); }
    std::vector<platform::UserNotificationRequest> requests;
};

// Builds the 16 bytes expected for kern.boottime: the seconds in the first eight and the
// microseconds in the next eight, both in the byte order of the host.
QByteArray timeval(std::int64_t seconds, std::int64_t microseconds = 0)
{
    QByteArray bytes(16, '\0');
    std::memcpy(bytes.data(), &seconds, 8);
    std::memcpy(bytes.data() + 8, &microseconds, 8);
    return bytes;
}

// One home whose defaults and logger survive "launches": each launch() builds a new latch over them, as the
// service does at start.
class DischargeSafetyLatchTest : public ::testing::Test {
protected:
    // The stores are built before launch(), because the latch is handed references to them. The
    // boot is put 60 s before the scheduler's present time, so the default situation is a Mac that
    // started a minute ago.
    DischargeSafetyLatchTest()
    {
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                            home.paths().preferences() +
                                                                QStringLiteral("/io.tarnwick.ambrel.json"),
                                                            platform::UserDefaults::LogSink(), &scheduler);
        logger = std::make_unique<LogManager>(
            testing_support::testLogEnvironment(home.paths().applicationSupport(), &bundle));
        setBootTime(nowSeconds() - 60);
        launch();
    }

    // The old latch is destroyed before the new one is built, so two never work on the same
    // defaults. References and signal connections to the previous latch end here, while
    // dischargeSwitchedOff keeps counting across launches.
    DischargeSafetyLatch& launch()
    {
        latch.reset();
        latch = std::make_unique<DischargeSafetyLatch>(
            DischargeSafetyLatch::Dependencies{*defaults, scheduler, *logger, notifications, systemInfo},
            [this] { ++dischargeSwitchedOff; });
        return *latch;
    }

    // Reads the manual scheduler, not the wall clock, so the value moves just when a test advances
    // the time.
    std::int64_t nowSeconds() const { return scheduler.now().toSecsSinceEpoch(); }
    // Adds a quarter of a second on purpose: readers of the boot time are expected to return the
    // whole seconds and ignore the rest.
    void setBootTime(std::int64_t seconds) { systemInfo.setSysctlBytes("kern.boottime", timeval(seconds, 250000)); }
    // Records a discharge engage `secondsBeforeBoot` before the current boot, as the previous launch would have.
    void engagedBeforeBoot(double secondsBeforeBoot)
    {
        const std::int64_t boot = nowSeconds() - 60;
        setBootTime(boot);
        // Stored as a double in seconds since the epoch. With 300 the engage lies 300 s before the
        // boot and so 360 s before now.
        defaults->set(kApplyAt, static_cast<double>(boot) - secondsBeforeBoot);
    }

    // Returns everything logged since the fixture was built, across launches. A test interested in
    // one step has to remember the count beforehand and skip that many.
    QStringList logLines() { return testing_support::loggedMessages(*logger); }
    std::int64_t strikes() const { return defaults->integerForKey(kStrikes); }

    platform::BundleInfo bundle{
        platform::Value::Dictionary{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                    {QStringLiteral("CFBundleVersion"), QStringLiteral("1")}},
        QString()};
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    FakeSystemInfo systemInfo;
    RecordingNotificationCenter notifications;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<LogManager> logger;
    // Declared after the objects it refers to, so it is destroyed before them. It is also replaced
    // by every launch(), which is why tests reach it through this pointer instead of keeping a
    // reference.
    std::unique_ptr<DischargeSafetyLatch> latch;
    // Counts the latch's request to switch discharging off; the callback does nothing else, so no
    // setting really changes.
    int dischargeSwitchedOff = 0;
};

TEST_F(DischargeSafetyLatchTest, TwoRebootsShortlyAfterDischargeLatchAcrossLaunches)
{
    engagedBeforeBoot(300);
    launch().checkRebootStrikes();
    EXPECT_EQ(strikes(), 1);
    EXPECT_FALSE(latch->isLatched());
    EXPECT_FALSE(defaults->contains(kApplyAt)) << "each engage is judged once";

    // The engage time has to be written again: the first check consumed it, and without a new one
    // the second launch would have nothing to judge and the count would stay at 1.
    engagedBeforeBoot(300);
    launch().checkRebootStrikes();

    EXPECT_TRUE(latch->isLatched());
    EXPECT_EQ(latch->reason(), DischargeSafetyReason::rebootLoop);
    EXPECT_EQ(dischargeSwitchedOff, 1);
    EXPECT_EQ(defaults->object(kLatched), platform::Value(true));
    EXPECT_EQ(defaults->object(kReason), platform::Value(QStringLiteral("rebootLoop")));
    // Tripping uses up the strikes. After the latch is acknowledged, two new reboots are needed
    // and not just one.
    EXPECT_EQ(strikes(), 0);
    // Compares the complete log, so the order counts as well: both strikes come before the latch
    // line, and nothing else may be written in between.
    EXPECT_EQ(
        logLines(),
        (QStringList{
            QStringLiteral("ChargingService: ⚠️ system rebooted 300s after a discharge engage — strike 1/2"),
            QStringLiteral("ChargingService: ⚠️ system rebooted 300s after a discharge engage — strike 2/2"),
            QStringLiteral("ChargingService: 🛑 discharge SAFETY LATCH engaged (rebootLoop) — Auto/Force "
                           "Discharge disabled"),
        }));
    ASSERT_EQ(notifications.requests.size(), 1u);
    EXPECT_EQ(notifications.requests[0].identifier, QStringLiteral("discharge-safety-latch"));
    EXPECT_EQ(notifications.requests[0].title, QStringLiteral("Automatic Discharge turned off"));
    EXPECT_EQ(notifications.requests[0].body, kRebootBody);
    EXPECT_TRUE(notifications.requests[0].defaultSound);

    // No reboot check runs this time, so the latched state and its reason can come from the stored
    // keys alone.
    launch();
    EXPECT_TRUE(latch->isLatched()) << "restored from the stored keys";
    EXPECT_EQ(latch->reason(), DischargeSafetyReason::rebootLoop);
}

TEST_F(DischargeSafetyLatchTest, StartUpCheckJudgesTheBootAgainstTheLastEngage)
{
    // Each case starts from one strike, so a counted strike is the second and latches.
    enum class Outcome { strikes, resets, untouched };
    const std::int64_t boot = nowSeconds() - 60;
    // A strike needs the engage before the boot and less than 900 s away from it. At 899 s it
    // counts, at exactly 900 s it does not, and neither does a distance of 0 s or an engage 5 s
    // after the boot. Values that can't be read as a number leave both the key and the strikes
    // alone, whereas an unreadable boot time still consumes the key.
    const struct {
        const char* name;
        // Absent when no engage was recorded; otherwise any stored type, since numbers and numeric
        // text are accepted while a Boolean or other text is not.
        std::optional<platform::Value> applyAt;
        std::optional<std::int64_t> bootTime; // none: kern.boottime unreadable
        Outcome outcome;
        bool keyKept;
    } cases[] = {
        {"a boot 899 s after the engage strikes", static_cast<double>(boot - 899), boot, Outcome::strikes, false},
        {"a boot exactly 900 s after resets", static_cast<double>(boot - 900), boot, Outcome::resets, false},
        {"an engage after the boot (a plain relaunch) resets", static_cast<double>(boot + 5), boot, Outcome::resets,
         false},
        {"an engage at the boot itself resets", static_cast<double>(boot), boot, Outcome::resets, false},
        {"an integer engage time counts too", platform::Value(static_cast<long long>(boot - 10)), boot,
         Outcome::strikes, false},
        {"no recorded engage leaves the strikes", std::nullopt, boot, Outcome::untouched, false},
        {"a numeric text counts as its number", platform::Value(QString::number(boot - 10)), boot, Outcome::strikes,
         false},
        {"a text that is no number is left in place", platform::Value(QStringLiteral("soon")), boot, Outcome::untouched,
         true},
        {"a Boolean is not a number", platform::Value(true), boot, Outcome::untouched, true},
        {"an unreadable boot time skips after consuming", static_cast<double>(boot - 10), std::nullopt,
         Outcome::untouched, false},
        {"a zero boot time is unreadable", static_cast<double>(boot - 10), std::int64_t{0}, Outcome::untouched, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have latched, and a stored latch would be restored by the next launch.
        // Clearing comes before the strike is written because it can set the count back to zero.
        latch->clearForDebug();
        defaults->set(kStrikes, 1);
        // An empty Value stands for no recorded engage and also replaces what an earlier case left
        // in place, such as the text "soon".
        defaults->set(kApplyAt, c.applyAt.value_or(platform::Value()));
        if (c.bootTime)
            setBootTime(*c.bootTime);
        else
            systemInfo.removeSysctl("kern.boottime");

        launch().checkRebootStrikes();

        EXPECT_EQ(latch->isLatched(), c.outcome == Outcome::strikes);
        // The count is 0 after a reset and after a latching strike alike, so it can't tell the two
        // apart; the latched state checked above does that.
        EXPECT_EQ(strikes(), c.outcome == Outcome::untouched ? 1 : 0);
        EXPECT_EQ(defaults->contains(kApplyAt), c.keyKept);
    }
}

// Covers the reader beneath the reboot check: the 250000 µs added by setBootTime() do not show in
// the result, and negative seconds or a value of four bytes yield nothing instead of a bogus time.
TEST_F(DischargeSafetyLatchTest, BootTimeReadsTheSecondsOfTheKernelTimeval)
{
    setBootTime(1'767'600'000);
    EXPECT_EQ(platform::bootTimeSeconds(systemInfo), 1'767'600'000);
    systemInfo.setSysctlBytes("kern.boottime", timeval(-5));
    EXPECT_EQ(platform::bootTimeSeconds(systemInfo), std::nullopt);
    systemInfo.setSysctlBytes("kern.boottime", QByteArray(4, '\x01'));
    EXPECT_EQ(platform::bootTimeSeconds(systemInfo), std::nullopt) << "too short for the seconds";
}

TEST_F(DischargeSafetyLatchTest, FourAutomaticEngagesInTwentyMinutesLatchAfterThePass)
{
    const struct {
        const char* name;
        std::chrono::seconds lastGap; // from the third engage to the fourth
        bool latches;
    } cases[] = {
        {"the first still 1200 s old counts", 1198s, true},
        {"the first 1201 s old is dropped", 1199s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        for (int i = 0; i < 3; ++i) {
            latch->recordEngage(false);
            scheduler.advance(1s);
        }
        // The loop has already moved the clock one second past the third engage, hence the
        // subtraction. With engages at 0, 1 and 2 s, a gap of 1198 s puts the fourth at 1200 s,
        // where the first still counts; 1199 s puts it at 1201 s, which leaves three.
        scheduler.advance(c.lastGap - 1s);
        latch->recordEngage(false);
        EXPECT_FALSE(latch->isLatched()) << "the trip waits for the current decision pass";
        // Runs the trip that recordEngage() has merely scheduled. Before this call the latch must
        // still be open even in the case that goes on to latch.
        scheduler.runPending();
        EXPECT_EQ(latch->isLatched(), c.latches);
        if (c.latches) {
            EXPECT_EQ(latch->reason(), DischargeSafetyReason::oscillation);
        }
        // Removes the stored latch, which the launch() of the next case would otherwise restore.
        latch->clearForDebug();
    }
    // One request for both cases together: the first case latched, and the second must not have
    // added anything.
    ASSERT_EQ(notifications.requests.size(), 1u);
    EXPECT_EQ(notifications.requests[0].body, kCyclingBody);
    EXPECT_TRUE(logLines().contains(QStringLiteral(
        "ChargingService: ⚠️ 4 auto-discharge engages within 20 min — inhibit isn't holding on this firmware")));
}

TEST_F(DischargeSafetyLatchTest, ThreeAutomaticEngagesDoNotLatch)
{
    // The three engages happen at the same instant, the tightest spacing there is, and still stay
    // below the four that are needed.
    for (int i = 0; i < 3; ++i)
        latch->recordEngage(false);
    scheduler.runPending();
    EXPECT_FALSE(latch->isLatched());
}

TEST_F(DischargeSafetyLatchTest, ForcedEngagesAreRecordedButNeverOscillate)
{
    for (int i = 0; i < 10; ++i) {
        latch->recordEngage(true);
        scheduler.advance(10s);
    }
    EXPECT_FALSE(latch->isLatched());
    // Forced engages do store their time, so a reboot soon after one can still count as a strike.
    // The loop advances 10 s after the last engage, which is why the expected time is now minus
    // 10.
    EXPECT_EQ(defaults->object(kApplyAt), platform::Value(static_cast<double>(nowSeconds() - 10)));

    // Forced engages leave no trace in the automatic count either.
    for (int i = 0; i < 3; ++i)
        latch->recordEngage(false);
    scheduler.runPending();
    EXPECT_FALSE(latch->isLatched());
}

TEST_F(DischargeSafetyLatchTest, LatchRefusesEveryDischargeUntilAcknowledged)
{
    const QString refusal = QStringLiteral("ChargingService: discharge engage REFUSED — discharge safety latch engaged "
                                           "(rebootLoop) — acknowledge it to discharge again");
    // Each way of acknowledging must have the same effect on state and stored keys and differ just
    // in the line it logs.
    const struct {
        const char* name;
        std::function<void(DischargeSafetyLatch&)> acknowledge;
        QString logLine;
    } ways[] = {
        {"re-enabling Automatic Discharge", [](DischargeSafetyLatch& l) { l.autoDischargeDidChange(true); },
         QStringLiteral("ChargingService: discharge safety latch cleared by user re-enable")},
        {"acknowledging on the charging page", [](DischargeSafetyLatch& l) { l.acknowledgeByUser(); },
         QStringLiteral("ChargingService: discharge safety latch acknowledged by user")},
        {"the developer clear", [](DischargeSafetyLatch& l) { l.clearForDebug(); },
         QStringLiteral("ChargingService: 🧪 debug: discharge safety latch cleared")},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        latch->trip(DischargeSafetyReason::rebootLoop);
        // Taken after the trip, so the latch line it writes stays out of the comparison at the end
        // of the loop.
        const qsizetype before = logLines().size();

        EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::inhibitKeys, false)) << "forced or automatic alike";
        // A second refusal in the same episode, which must not log again. As the loop trips the
        // latch anew for every way, it also shows that acknowledging makes the refusal line
        // available for the next episode.
        EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::inhibitKeys, false));
        latch->autoDischargeDidChange(false);
        EXPECT_TRUE(latch->isLatched()) << "switching Automatic Discharge off acknowledges nothing";

        way.acknowledge(*latch);

        EXPECT_FALSE(latch->isLatched());
        EXPECT_EQ(latch->reason(), std::nullopt);
        // The flag is stored as false while the reason key is removed, so a later launch finds
        // neither a latch nor a stale reason.
        EXPECT_EQ(defaults->object(kLatched), platform::Value(false));
        EXPECT_FALSE(defaults->contains(kReason));
        EXPECT_EQ(strikes(), 0);
        EXPECT_TRUE(latch->mayEngage(ChargingCapabilityMode::inhibitKeys, false));
        EXPECT_EQ(logLines().mid(before), (QStringList{refusal, way.logLine})) << "one refusal line per episode";
    }
}

TEST_F(DischargeSafetyLatchTest, ClearingWhenNotLatchedLogsNothing)
{
    // Both calls would clear a latch, and here there is none. Switching Automatic Discharge on in
    // ordinary use must not leave a line claiming that a latch was cleared.
    latch->autoDischargeDidChange(true);
    latch->acknowledgeByUser();
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(DischargeSafetyLatchTest, RestoredLatchWithAnUnknownReasonStillRefuses)
{
    // The latched flag alone decides whether discharging is refused. A reason that can't be
    // recognized becomes an empty one and reads "unknown" in the log, but it does not open the
    // latch.
    defaults->set(kLatched, true);
    defaults->set(kReason, QStringLiteral("gremlins"));
    launch();
    EXPECT_TRUE(latch->isLatched());
    EXPECT_EQ(latch->reason(), std::nullopt);
    EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::inhibitKeys, false));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ChargingService: discharge engage REFUSED — discharge safety "
                                                     "latch engaged (unknown) — acknowledge it to discharge again")});
}

TEST_F(DischargeSafetyLatchTest, ModesWithoutAnInhibitKeyRefuseAndLogOncePerProcess)
{
    // Four refusals produce one line, naming the mode of the first. The permitted engage before
    // the last call does not renew it, unlike the refusal line of a latch, which returns with each
    // episode.
    EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::unknown, false));
    EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::firmwareLimit, false));
    // The same mode is accepted in the next call without the flag, so yielding to macOS is enough
    // to refuse by itself.
    EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::inhibitKeys, true)) << "yielded to macOS";
    EXPECT_TRUE(latch->mayEngage(ChargingCapabilityMode::inhibitKeys, false));
    EXPECT_FALSE(latch->mayEngage(ChargingCapabilityMode::unknown, false));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral(
                              "ChargingService: discharge engage REFUSED — capability mode 'unknown' has no confirmed "
                              "charge-inhibit key (macOS may have changed its charging controls)")});
}

TEST_F(DischargeSafetyLatchTest, TrippingAgainRepeatsEverythingButSignalsOnlyRealChanges)
{
    std::vector<bool> latched;
    std::vector<std::optional<DischargeSafetyReason>> reasons;
    // Both connections belong to the present latch object, so launch() must not be called before
    // the checks at the end.
    QObject::connect(latch.get(), &DischargeSafetyLatch::latchedChanged, [&](bool value) { latched.push_back(value); });
    QObject::connect(latch.get(), &DischargeSafetyLatch::reasonChanged,
                     [&](std::optional<DischargeSafetyReason> value) { reasons.push_back(value); });
    // A strike left over from earlier, there to show that a trip for oscillation clears the reboot
    // count too.
    defaults->set(kStrikes, 1);

    latch->trip(DischargeSafetyReason::oscillation);
    latch->trip(DischargeSafetyReason::oscillation);
    latch->trip(DischargeSafetyReason::rebootLoop);

    // Every trip switches discharging off and notifies, giving three of each. The latched signal
    // fires once, for false to true, and the reason signal twice: the repeated oscillation is no
    // change, the move to rebootLoop is.
    EXPECT_EQ(dischargeSwitchedOff, 3);
    EXPECT_EQ(notifications.requests.size(), 3u);
    EXPECT_EQ(notifications.requests.back().body, kRebootBody);
    EXPECT_EQ(strikes(), 0);
    EXPECT_EQ(latched, std::vector<bool>{true});
    EXPECT_EQ(reasons, (std::vector<std::optional<DischargeSafetyReason>>{DischargeSafetyReason::oscillation,
                                                                          DischargeSafetyReason::rebootLoop}));
}

} // namespace
