/*
 * Drives NativeLimitMode through a NativeChargeLimitClient that talks to a fake macOS charge-limit
 * framework, with a fake host, a manually advanced clock and a defaults store in a temporary home.
 * A test first sets host fields, flags and framework state, then calls makeMode(), and then
 * applies a decision, syncs or asks for the hold state. Results are checked where they land: in
 * the framework's call counts, the host's records, the two flags in the defaults, and the lines
 * logged since makeMode(). Framework, host and defaults outlive a mode, so tests that loop over
 * cases have to reset whatever a case depends on.
 */
#include "charging/NativeLimitMode.h"

#include "../fakes/FakeNativeChargeLimitFramework.h"
#include "../support/LogLines.h"
#include "../support/TempHome.h"
#include "charging/NativeChargeLimitClient.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>

using namespace foundation;

using namespace battery;
using namespace charging;

namespace {

using namespace std::chrono_literals;
using platform::NativeChargeLimitFramework;

// The charging service as the mode sees it: settings it can change, and a record of what the mode asked.
class FakeHost final : public NativeLimitMode::Host {
public:
    // A new FakeHost is the ordinary case: management on, a stored limit of 80, a battery measured
    // at 80 and no override or error. Looping tests assign FakeHost() to get back to it, which
    // empties the records as well.
    ChargingCapabilityMode mode = ChargingCapabilityMode::nativeLimit;
    bool manage = true;
    std::int64_t limit = 80;
    bool override = false;
    std::optional<QString> lastError;
    std::optional<QString> nativeError;
    // The third value is measuredPercent and the last isDrainingOnAC. An empty optional stands for
    // a Mac without the battery service.
    std::optional<NativeLimitMode::BatteryFacts> facts = NativeLimitMode::BatteryFacts{true, true, 80, false};

    // The lists keep one entry for each call, in order, so a test can tell a setter that was never
    // called from one called with the value already in place.
    std::vector<std::int64_t> adoptedLimits;
    std::vector<bool> overrideChanges;
    std::vector<bool> pluggedNotes;
    int releases = 0;

    // Interface: NativeLimitMode::Host
    ChargingCapabilityMode capabilityMode() const override { return mode; }
    ChargingCapabilityMode effectiveCapabilityMode() const override { return mode; }
    bool manageEnabled() const override { return manage; }
    std::int64_t limitPercent() const override { return limit; }
    bool chargeLimitOverrideActive() const override { return override; }
    std::optional<QString> nativeLimitError() const override { return nativeError; }
    // Stores the limit as well as recording it, so that limitPercent() answers with the adopted
    // value from then on.
    void adoptLimitPercent(std::int64_t percent) override
    {
        adoptedLimits.push_back(percent);
        limit = percent;
    }
    // Takes effect at once, as adoptLimitPercent() does: chargeLimitOverrideActive() returns the
    // new value on the next question.
    void setChargeLimitOverride(bool active) override
    {
        overrideChanges.push_back(active);
        override = active;
    }
    // Replaces both errors on each call, so passing nullopt is how the mode clears them. The
    // native one comes back to the mode through nativeLimitError().
    void setErrors(std::optional<QString> last, std::optional<QString> native) override
    {
        lastError = std::move(last);
        nativeError = std::move(native);
    }
    void releaseSleepAssertionAndPause() override { ++releases; }
    std::optional<NativeLimitMode::BatteryFacts> battery() const override { return facts; }
    void notePluggedForNotifications(bool plugged) override { pluggedNotes.push_back(plugged); }
};

class NativeLimitModeTest : public ::testing::Test {
protected:
    NativeLimitModeTest()
    {
        LogManager::Environment environment;
        // With no support folder and a standard error that swallows its text, the log lines are
        // read back through loggedMessages().
        environment.applicationSupportFolder = []() -> std::optional<QString> { return std::nullopt; };
        environment.systemInfo = std::make_shared<platform::FixedSystemInfo>();
        environment.standardError = [](const QString&) {};
        log = std::make_unique<LogManager>(environment);
        // The store gets the manual scheduler too, so no real time passes on its account in these
        // tests.
        defaults = std::make_unique<platform::UserDefaults>(QStringLiteral("io.tarnwick.ambrel"),
                                                            home.paths().preferences() +
                                                                QStringLiteral("/io.tarnwick.ambrel.json"),
                                                            platform::UserDefaults::LogSink(), &scheduler);
    }

    // Builds a new client and mode over the framework, host and defaults as they stand, so arrange
    // those first. A reference returned by an earlier call dangles once this one has run.
    NativeLimitMode& makeMode()
    {
        client = std::make_unique<NativeChargeLimitClient>(framework, *log);
        // The probe reads the framework's state, and that read counts in calls(): one
        // isMCLCurrentlyEnabled: is there before the mode has done anything.
        client->probe();
        mode = std::make_unique<NativeLimitMode>(host, *client, *defaults, scheduler, *log);
        // Drained before counting, so that lines from the probe fall below the mark and stay out
        // of lines().
        log->drain();
        logged = testing_support::loggedMessages(*log).size();
        return *mode;
    }
    // The lines logged since makeMode().
    QStringList lines() { return testing_support::loggedMessages(*log).mid(logged); }
    // Asks the defaults, not the mode, because the flag has to outlive the mode that set it.
    bool armed() const
    {
        return defaults->boolForKey(QString::fromLatin1(chargesettings::kNativeLimitArmedByAmbrel.name));
    }
    bool lifted() const
    {
        return defaults->boolForKey(QString::fromLatin1(chargesettings::kNativeLimitTemporarilyDisabled.name));
    }
    // Writes both flags whatever they were, since an earlier round of a loop may have left either
    // one set.
    void setFlags(bool armedFlag, bool liftedFlag)
    {
        defaults->set(QString::fromLatin1(chargesettings::kNativeLimitArmedByAmbrel.name), armedFlag);
        defaults->set(QString::fromLatin1(chargesettings::kNativeLimitTemporarilyDisabled.name), liftedFlag);
    }
    // Counts from the moment the framework was last assigned; makeMode() does not reset the count.
    int calls(const char* selector) const { return framework.callCount(QString::fromLatin1(selector)); }

    // The order of these members matters, as they are destroyed from the bottom up: the mode goes
    // before the client, host, defaults, scheduler and log it was given, and the defaults go
    // before the scheduler they point to.
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    std::unique_ptr<LogManager> log;
    std::unique_ptr<platform::UserDefaults> defaults;
    FakeNativeChargeLimitFramework framework;
    FakeHost host;
    std::unique_ptr<NativeChargeLimitClient> client;
    std::unique_ptr<NativeLimitMode> mode;
    // The number of messages present when makeMode() finished; lines() skips that many.
    qsizetype logged = 0;
};

// --- the decision --------------------------------------------------------------------------------

TEST_F(NativeLimitModeTest, StoredLimitSnapsToAnOfferedValue)
{
    // The nearest offered value wins: 82 is 2 away from 80 and 3 from 85, so 80 is sent, while 83
    // goes up to 85. A result of 100 means no limit at all, so it becomes a release and no limit
    // is sent.
    struct Case {
        std::int64_t limit;
        std::optional<NativeDecision> applied;
        std::optional<std::uint8_t> sent;
    };
    const Case cases[] = {
        {82, NativeDecision::limit(80), 80},
        {83, NativeDecision::limit(85), 85},
        {100, NativeDecision::disabled(), std::nullopt},
        {98, NativeDecision::disabled(), std::nullopt}, // snaps to 100: off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // A new framework for each case, or lastSetLimit and the call counts of the case before
        // would still be there.
        framework = FakeNativeChargeLimitFramework();
        host.limit = c.limit;
        // Armed, because only a limit Ambrel set itself is released; unarmed, the cases of 100 and
        // 98 would make no disableMCL: call.
        setFlags(true, false);
        auto& m = makeMode();
        m.applyDecision();
        EXPECT_EQ(m.lastApplied(), c.applied);
        EXPECT_EQ(framework.lastSetLimit, c.sent);
        EXPECT_EQ(calls("disableMCL:"), c.sent ? 0 : 1);
    }
}

TEST_F(NativeLimitModeTest, SettingALimitArmsItAndLogsTheSettings)
{
    // The opposite of the expected end state, so the test shows that a successful set turns the
    // armed flag on and the lifted flag off.
    setFlags(false, true);
    host.limit = 85;
    auto& m = makeMode();
    m.applyDecision();
    EXPECT_TRUE(armed());
    EXPECT_FALSE(lifted());
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(host.pluggedNotes, std::vector<bool>{true});
    EXPECT_EQ(lines(), QStringList{QStringLiteral(
                           "ChargingService: native limit → 85% via macOS Charge Limit (manage=true limit=85 "
                           "override=false)")});

    // The same decision again: it equals the last one applied, so no second limit is sent, but the
    // sleep assertion is released on this pass too.
    m.applyDecision();
    EXPECT_EQ(calls("setMCLLimit:error:"), 1);
    EXPECT_EQ(host.releases, 2);
}

TEST_F(NativeLimitModeTest, UsersOwnLimitIsNotReleasedWhenManagementIsOff)
{
    // The flags are unset in the new defaults, so the limit that is on in macOS counts as the
    // user's own.
    host.manage = false;
    framework.enabled = true;
    auto& m = makeMode();
    m.applyDecision();
    // The first pass records the decision as disabled although it called nothing. This second pass
    // then finds it already applied, which is why the line below is logged once and not twice.
    m.applyDecision();
    EXPECT_EQ(calls("disableMCL:"), 0);
    EXPECT_EQ(m.lastApplied(), NativeDecision::disabled());
    EXPECT_EQ(lines(),
              QStringList{QStringLiteral("ChargingService: native limit — nothing to release (not armed by Ambrel)")});
}

TEST_F(NativeLimitModeTest, ReleasingOurLimitClearsBothFlags)
{
    // Both flags are set, as after a limit that Ambrel armed and then lifted. Armed is what allows
    // the release, and the release must clear the pair so that a later pass does not take a limit
    // set by the user for Ambrel's.
    setFlags(true, true);
    host.manage = false;
    auto& m = makeMode();
    m.applyDecision();
    EXPECT_EQ(calls("disableMCL:"), 1);
    EXPECT_FALSE(armed());
    EXPECT_FALSE(lifted());
    EXPECT_EQ(lines(), QStringList{QStringLiteral(
                           "ChargingService: native limit → off (released Ambrel's limit; manage=false limit=80)")});
}

TEST_F(NativeLimitModeTest, OverrideLiftsTheLimitOnce)
{
    // The override wins over the stored limit of 80: the limit is lifted, not set to another
    // value. The second pass must not lift it again.
    host.override = true;
    auto& m = makeMode();
    m.applyDecision();
    m.applyDecision();
    EXPECT_EQ(calls("temporarilyDisableMCL:"), 1);
    EXPECT_TRUE(lifted());
    EXPECT_EQ(m.lastApplied(), NativeDecision::temporarilyDisabled());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("ChargingService: native limit → lifted once (charge to 100%)")});
}

TEST_F(NativeLimitModeTest, FailureSetsTheErrorsAndIsRetried)
{
    // The framework answers NO and gives no error object, so the text checked below has to be made
    // up from the selector, the code -1 and "returned NO".
    framework.answers[QStringLiteral("setMCLLimit:error:")] = {false, std::nullopt};
    auto& m = makeMode();
    m.applyDecision();
    const QString text = QStringLiteral("setMCLLimit:error: refused (code -1): returned NO");
    EXPECT_EQ(host.lastError, text);
    EXPECT_EQ(host.nativeError, text);
    // The failed decision must not be recorded. If it were, the next pass would take it for done
    // and never send the limit again.
    EXPECT_FALSE(m.lastApplied().has_value());
    EXPECT_FALSE(armed());
    EXPECT_EQ(lines(), QStringList{QStringLiteral("ChargingService: native limit write FAILED: ") + text});

    // The framework accepts calls again. Nothing else has changed, so the second send shows that
    // the retry comes from the empty lastApplied() alone, and its success clears both errors.
    framework.answers.clear();
    m.applyDecision();
    EXPECT_EQ(calls("setMCLLimit:error:"), 2);
    EXPECT_EQ(m.lastApplied(), NativeDecision::limit(80));
    EXPECT_FALSE(host.lastError.has_value());
    EXPECT_FALSE(host.nativeError.has_value());
}

TEST_F(NativeLimitModeTest, DifferingReadBackWarnsButCountsAsApplied)
{
    // The framework keeps 90 whatever it is sent, so 80 goes out and 90 is read back. The call
    // itself succeeded, so this ends in a warning and not an error, and the decision stays
    // recorded as 80.
    framework.limitKeptAfterSet = 90;
    auto& m = makeMode();
    m.applyDecision();
    EXPECT_EQ(m.lastApplied(), NativeDecision::limit(80));
    EXPECT_FALSE(host.nativeError.has_value());
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines().at(1), QStringLiteral("ChargingService: ⚠️ native limit read-back differs (enabled=true "
                                            "limit=90%) — check System Settings → Battery"));
}

TEST_F(NativeLimitModeTest, WithoutTheBatteryServiceNothingHappens)
{
    // Without battery facts the pass stops before its first effect: not even the sleep assertion
    // is released.
    host.facts.reset();
    auto& m = makeMode();
    m.applyDecision();
    EXPECT_EQ(host.releases, 0);
    EXPECT_EQ(calls("setMCLLimit:error:"), 0);
}

// --- the sync ------------------------------------------------------------------------------------

TEST_F(NativeLimitModeTest, PeriodicSyncAdoptsTheLimitChangedInSystemSettings)
{
    auto& m = makeMode();
    // Arms Ambrel's limit at 80 first, so that the 90 found by the sync is a change made from
    // outside.
    m.applyDecision();
    framework.limit = 90; // the user moves the slider
    m.sync(QStringLiteral("periodic"));
    EXPECT_EQ(host.adoptedLimits, std::vector<std::int64_t>{90});
    // The adopted limit is recorded as applied although Ambrel never sent it, so it matches the
    // stored limit that the host now has.
    EXPECT_EQ(m.lastApplied(), NativeDecision::limit(90));
    EXPECT_EQ(defaults->stringForKey(chargesettings::kNativeLimitLastState.key()),
              QStringLiteral("enabled=true limit=90% (periodic 2026-01-05T09:00:00Z)"));
    // The first line comes from applyDecision(). The sync line still shows limit=80 because it is
    // written before the adoption.
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written.at(1), QStringLiteral("ChargingService: native limit sync (periodic) — macOS: enabled=true "
                                            "limit=90% | Ambrel: manage=true limit=80 override=false armed=true "
                                            "lifted=false lastApplied=limit(80)"));
    EXPECT_EQ(written.at(2), QStringLiteral("ChargingService: native limit — adopting macOS's 90% (Ambrel had 80%)"));
}

TEST_F(NativeLimitModeTest, LimitSwitchedOffOutsideIsMirroredAsOverrideOnlyByAPeriodicSync)
{
    // The same outside change is read in two ways. On a periodic sync, a limit that was armed and
    // is now off counts as lifted by the user, so the override goes on; on a launch sync it is
    // only recorded as disabled and the host is left alone.
    for (const char* reason : {"periodic", "launch"}) {
        SCOPED_TRACE(reason);
        framework = FakeNativeChargeLimitFramework();
        // A new host as well, since the override set in the periodic round would otherwise carry
        // over into the launch round.
        host = FakeHost();
        setFlags(false, false);
        auto& m = makeMode();
        m.applyDecision(); // our limit at 80: armed
        framework.enabled = false;
        m.sync(QString::fromLatin1(reason));
        if (QLatin1String(reason) == QLatin1String("periodic")) {
            EXPECT_EQ(m.lastApplied(), NativeDecision::temporarilyDisabled());
            EXPECT_TRUE(lifted());
            EXPECT_EQ(host.overrideChanges, std::vector<bool>{true});
            EXPECT_EQ(lines().last(),
                      QStringLiteral("ChargingService: native limit — lifted outside Ambrel, mirroring as override"));
        } else {
            EXPECT_EQ(m.lastApplied(), NativeDecision::disabled());
            EXPECT_FALSE(lifted());
            EXPECT_TRUE(host.overrideChanges.empty());
        }
    }
}

TEST_F(NativeLimitModeTest, LaunchSyncRecordsALiftedLimitAsTemporarilyDisabled)
{
    // The flags are all that is left of an earlier run, as the new mode has applied nothing yet.
    // The lifted flag is what makes this temporarilyDisabled; with it unset, a launch sync records
    // disabled.
    setFlags(true, true);
    auto& m = makeMode();
    m.sync(QStringLiteral("launch"));
    EXPECT_EQ(m.lastApplied(), NativeDecision::temporarilyDisabled());
}

TEST_F(NativeLimitModeTest, ReArmedLimitEndsTheOverrideOnlyOnAPeriodicSync)
{
    // macOS has its limit on again while the flag still says lifted. Both reasons clear the flag,
    // but only the periodic sync calls setChargeLimitOverride(false).
    for (const char* reason : {"launch", "periodic"}) {
        SCOPED_TRACE(reason);
        host = FakeHost();
        host.override = true;
        // Set in each round, because the sync of the round before has cleared the lifted flag.
        setFlags(true, true);
        framework.enabled = true;
        framework.limit = 80;
        auto& m = makeMode();
        m.sync(QString::fromLatin1(reason));
        EXPECT_FALSE(lifted());
        EXPECT_TRUE(host.adoptedLimits.empty()); // the override keeps the stored limit as it is
        const bool periodic = QLatin1String(reason) == QLatin1String("periodic");
        EXPECT_EQ(host.override, !periodic);
        EXPECT_EQ(host.overrideChanges, periodic ? std::vector<bool>{false} : std::vector<bool>{});
    }
}

TEST_F(NativeLimitModeTest, SyncDoesNothingOutsideTheModeAndLogsAnUnreadableState)
{
    host.mode = ChargingCapabilityMode::inhibitKeys;
    auto& m = makeMode();
    m.sync(QStringLiteral("periodic"));
    EXPECT_EQ(calls("isMCLCurrentlyEnabled:"), 1); // the probe's read only
    EXPECT_TRUE(lines().isEmpty());

    // The same mode object now syncs, so the capability mode is asked for on each call and not
    // kept from construction.
    host.mode = ChargingCapabilityMode::nativeLimit;
    framework.stateError = NativeChargeLimitFramework::Error{1, QStringLiteral("gone")};
    m.sync(QStringLiteral("periodic"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("ChargingService: native limit sync (periodic) — state unreadable")});
    // The last known state is written only after a successful read; a failed one leaves the key
    // absent.
    EXPECT_FALSE(defaults->contains(chargesettings::kNativeLimitLastState.key()));
}

// --- the hold state ------------------------------------------------------------------------------

TEST_F(NativeLimitModeTest, StuckAboveTheLimitAfter180SecondsOfReads)
{
    // Charging at 84 with a limit of 80, which is far enough above to count; 82 is not.
    host.facts = NativeLimitMode::BatteryFacts{true, true, 84, false};
    auto& m = makeMode();
    // This read starts the clock. The state changes at exactly 180 s: still none after 179 s,
    // stuck one second later.
    m.noteBatteryRead();
    EXPECT_EQ(m.holdState(), NativeLimitHoldState::none);
    scheduler.advance(179s);
    EXPECT_EQ(m.holdState(), NativeLimitHoldState::none);
    scheduler.advance(1s);
    EXPECT_EQ(m.holdState(), NativeLimitHoldState::stuckAboveLimit);

    // Coming down clears the clock; going up again starts it afresh.
    host.facts->measuredPercent = 82;
    m.noteBatteryRead();
    EXPECT_EQ(m.holdState(), NativeLimitHoldState::none);
    host.facts->measuredPercent = 84;
    m.noteBatteryRead();
    // Only 60 s have passed since the new start, but 240 s since the first read. A clock that had
    // not been cleared would report stuck here.
    scheduler.advance(60s);
    EXPECT_EQ(m.holdState(), NativeLimitHoldState::none);
}

TEST_F(NativeLimitModeTest, AskingForTheHoldStateNeverStartsTheClock)
{
    host.facts = NativeLimitMode::BatteryFacts{true, true, 84, false};
    auto& m = makeMode();
    // Ten rounds of 60 s make 600 s, well past the 180 s limit. Without noteBatteryRead() there is
    // no start time, so asking has to stay free of side effects.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m.holdState(), NativeLimitHoldState::none);
        scheduler.advance(60s);
    }
    EXPECT_EQ(m.holdState(), NativeLimitHoldState::none);
}

TEST_F(NativeLimitModeTest, HoldStateFollowsTheBatteryAndTheSettings)
{
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> arrange;
        NativeLimitHoldState state;
    };
    // The first case changes nothing and proves that the set-up really is stuck; each of the
    // others alters one fact. Draining on AC is the one that gives a different state and not none,
    // so it takes precedence over stuck.
    const Case cases[] = {
        {"stuck", [](FakeHost&) {}, NativeLimitHoldState::stuckAboveLimit},
        {"82 % is not above", [](FakeHost& h) { h.facts->measuredPercent = 82; }, NativeLimitHoldState::none},
        {"draining on AC", [](FakeHost& h) { h.facts->isDrainingOnAC = true; }, NativeLimitHoldState::drainingToLimit},
        {"on battery", [](FakeHost& h) { h.facts->measuredIsCharging = false; }, NativeLimitHoldState::none},
        {"management off", [](FakeHost& h) { h.manage = false; }, NativeLimitHoldState::none},
        {"override on", [](FakeHost& h) { h.override = true; }, NativeLimitHoldState::none},
        {"a write error", [](FakeHost& h) { h.nativeError = QStringLiteral("x"); }, NativeLimitHoldState::none},
        {"another mode", [](FakeHost& h) { h.mode = ChargingCapabilityMode::inhibitKeys; }, NativeLimitHoldState::none},
        {"no battery service", [](FakeHost& h) { h.facts.reset(); }, NativeLimitHoldState::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = FakeHost();
        host.facts = NativeLimitMode::BatteryFacts{true, true, 84, false};
        auto& m = makeMode();
        m.noteBatteryRead();
        scheduler.advance(200s);
        // Applied after the clock has run for 200 s and with no further battery read, so
        // holdState() has to look at the host as it is now and not at what the last read saw.
        c.arrange(host);
        EXPECT_EQ(m.holdState(), c.state);
    }
}

} // namespace
