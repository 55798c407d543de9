/*
 * Runs the charging service against a scripted helper and a manual clock and checks which values
 * it writes to the ACLC key, and when. In these cases 4 goes with charging, 2 with a hold at the
 * limit and 1 with a forced discharge. Writes pile up in the helper's list until lightWrites takes
 * them out, so each check covers just the time since the last one. The later cases cover refusals,
 * a dropped connection, quitting and the developer tools that probe and write keys directly.
 */
#include "ChargingHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using helperproto::Method;
using platform::Value;
using Answer = ScriptedHelper::Answer;
using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

// A charging service on the fake Mac, with the helpers the cases share.
struct LightBench {
    void set(const char* key, const Value& value) { h.mac.defaults->set(QString::fromLatin1(key), value); }
    // The setting is stored before the service starts, so the first pass already obeys it. That
    // pass may write the light, which is why many cases empty the list right after launching.
    void launch(BatteryState state, bool manage = true)
    {
        set("chargingManageEnabled", manage);
        h.start(state);
    }
    // The ACLC values written since the last call.
    std::vector<long long> lightWrites()
    {
        std::vector<long long> out;
        for (const auto& args : h.helper.argumentsOf(Method::writeLEDKey)) {
            // Any LED write to another key fails here, whichever test collected it.
            EXPECT_EQ(args.at(0), Value(QStringLiteral("ACLC")));
            // An argument that is not an integer becomes -1, which no case expects, so it shows up
            // as a mismatch.
            out.push_back(args.at(1).asInt64().value_or(-1));
        }
        // Only the LED writes are removed. Other calls stay in the list for tests that check them
        // later.
        std::erase_if(h.helper.sent, [](const ScriptedHelper::Sent& s) { return s.method == Method::writeLEDKey; });
        return out;
    }

    ChargingHarness h;
};

// Inherits the bench, so a test can call launch or set directly. Cases that need a fresh service
// create a LightBench of their own.
class CableLightTest : public testing::Test, public LightBench {};

TEST_F(CableLightTest, TheLightFollowsTheHoldAndIsWrittenOnlyOnChange)
{
    struct Step {
        const char* what;
        std::function<void(LightBench&)> act;
        std::vector<long long> writes;
    };
    // The steps act on one running service, so each starts from the state the previous one left.
    // Reaching 80 % writes 2 once, and 30 s more bring two repeats. The value 4 is written on a
    // change but not repeated.
    const Step steps[] = {
        {"charging toward the limit", [](LightBench&) {}, {4}},
        {"still below it", [](LightBench& t) { t.h.setBattery({70}); }, {}},
        {"15 s later: no re-assertion of 4", [](LightBench& t) { t.h.advance(15s); }, {}},
        {"at the limit", [](LightBench& t) { t.h.setBattery({80}); }, {2}},
        {"re-asserted every 15 s", [](LightBench& t) { t.h.advance(30s); }, {2, 2}},
        {"heat pause",
         [](LightBench& t) {
             // Storing the setting is not followed by a reevaluation here; the battery update on
             // the next line causes the pass that reads it. At 45 degrees the hold gives way to a
             // heat pause.
             t.set("chargingHeatProtectionEnabled", true);
             t.h.setBattery({80, true, 45.0});
         },
         {4}},
        {"cooled down, held again",
         [](LightBench& t) {
             t.h.setBattery({80, true, 30.0});
         },
         {2}},
        {"the user switches the light off",
         [](LightBench& t) {
             // Switching the light off while it shows 2 writes a single 4 and ends the repeats.
             t.set("chargingCableLEDEnabled", false);
             t.h.service->reevaluate();
         },
         {4}},
        {"and the re-assertion stopped with it", [](LightBench& t) { t.h.advance(60s); }, {}},
        {"back on",
         [](LightBench& t) {
             t.set("chargingCableLEDEnabled", true);
             t.h.service->reevaluate();
         },
         {2}},
        {"unplugged: not on AC, nothing to write",
         [](LightBench& t) {
             // The second field is the adapter state. Without AC nothing is written, not even a
             // closing value.
             t.h.setBattery({80, false});
         },
         {}},
        {"nor later", [](LightBench& t) { t.h.advance(60s); }, {}},
    };
    // The first step does nothing itself; it collects the 4 written during this launch.
    launch({60});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this);
        EXPECT_EQ(lightWrites(), s.writes);
    }
}

TEST_F(CableLightTest, ForcedDischargeShowsOneUntilItEnds)
{
    launch({70});
    lightWrites();
    set("chargingForceDischargeActive", true);
    // The Mac runs from its battery with the adapter attached.
    h.setBattery({70, false});
    EXPECT_THAT(lightWrites(), ElementsAre(1));
    h.advance(15s);
    EXPECT_THAT(lightWrites(), ElementsAre(1));
    set("chargingForceDischargeActive", false);
    // With the discharge over, 69 % is below the limit, so the light goes to 4 and the repeats
    // end.
    h.setBattery({69, true});
    EXPECT_THAT(lightWrites(), ElementsAre(4));
    h.advance(30s);
    EXPECT_THAT(lightWrites(), IsEmpty());
}

TEST_F(CableLightTest, ThreeRefusalsInARowStopTheLight)
{
    h.helper.set(Method::writeLEDKey, Answer::refuse, QStringLiteral("no LED"));
    launch({80});
    // The launch writes once and the repeats at 15 s and 30 s follow, which makes the three
    // refusals.
    h.advance(30s);
    EXPECT_THAT(lightWrites(), ElementsAre(2, 2, 2));
    EXPECT_FALSE(h.service->cableLEDSupported());
    const QStringList lines = h.newServiceLines().filter(QStringLiteral("cable LED"));
    EXPECT_THAT(lines, ElementsAre(QStringLiteral("ChargingService: cable LED write ACLC=2 failed: no LED"),
                                   QStringLiteral("ChargingService: cable LED write ACLC=2 failed: no LED"),
                                   QStringLiteral("ChargingService: cable LED write ACLC=2 refused 3× (no LED) — no "
                                                  "controllable MagSafe LED on this Mac, stopping LED writes")));
    // Below the limit the value would change to 4, so this shows that even a change no longer
    // causes a write.
    h.setBattery({70});
    h.advance(60s);
    EXPECT_THAT(lightWrites(), IsEmpty());
}

TEST_F(CableLightTest, ASuccessInBetweenStartsTheCountAgain)
{
    // The writes fall at 0, 15, 30, 45 and 60 s, and only the one at 30 s succeeds. Four of the
    // five are refused, but never more than two in a row.
    h.helper.set(Method::writeLEDKey, Answer::refuse);
    launch({80});
    h.advance(15s);
    h.helper.set(Method::writeLEDKey, Answer::succeed);
    h.advance(15s);
    h.helper.set(Method::writeLEDKey, Answer::refuse);
    h.advance(30s);
    EXPECT_EQ(lightWrites().size(), 5U);
    EXPECT_TRUE(h.service->cableLEDSupported()) << "two refusals since the success";
}

TEST_F(CableLightTest, ADroppedConnectionMakesTheNextPassWriteAgain)
{
    launch({60});
    lightWrites();
    h.setBattery({61});
    EXPECT_THAT(lightWrites(), IsEmpty()) << "unchanged";
    // After a lost connection the service can no longer rely on the value it wrote last. The level
    // stays below the limit, yet the next pass writes 4 again.
    h.connections.last()->interrupt();
    h.settle();
    h.setBattery({62});
    EXPECT_THAT(lightWrites(), ElementsAre(4));
}

TEST_F(CableLightTest, QuittingWritesTheQuitValueAndPausesBeforeDone)
{
    struct Case {
        const char* name;
        std::int64_t percent;
        bool manage;
        std::vector<long long> quitWrites;
        platform::Duration doneAfter;
    };
    // A quit that writes the light waits 400 ms before reporting done, and one that has nothing to
    // write reports at once.
    const Case cases[] = {
        {"held above the limit", 82, true, {2}, 400ms},
        {"charging below it", 60, true, {4}, 400ms},
        {"the light not driven", 60, false, {}, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightBench t;
        // A new bench for each case, since a service that has prepared for quit is not used again.
        t.launch({c.percent}, c.manage);
        t.lightWrites();
        std::optional<platform::Duration> doneAt;
        const platform::Duration from = t.h.mac.scheduler.elapsed();
        // The time is kept in an optional, so a callback that never runs fails the comparison as
        // well.
        t.h.service->prepareForQuit([&] { doneAt = t.h.mac.scheduler.elapsed() - from; });
        EXPECT_EQ(t.lightWrites(), c.quitWrites);
        t.h.advance(1s);
        EXPECT_EQ(doneAt, c.doneAfter);
        // 30 s would be enough for two repeats if the timer were still running.
        t.h.advance(30s);
        EXPECT_THAT(t.lightWrites(), IsEmpty()) << "the re-assertion stopped at quit";
    }
}

TEST_F(CableLightTest, NoDecisionDuringTheQuitPauseOverwritesTheQuitValue)
{
    // Held at 82 with a limit of 80, then running from the battery with the adapter attached.
    launch({82});
    EXPECT_THAT(lightWrites(), ElementsAre(2));
    set("chargingForceDischargeActive", true);
    h.setBattery({82, false});
    EXPECT_THAT(lightWrites(), ElementsAre(1));
    // The release is in flight: the app still counts itself as discharging.
    h.helper.set(Method::setBatteryDischarge, Answer::silent);
    bool done = false;
    h.service->prepareForQuit([&] { done = true; });
    EXPECT_THAT(lightWrites(), ElementsAre(2));
    // Taken after the quit has sent its release, so any discharge call added later makes the
    // comparison at the end fail.
    const auto dischargeCalls = h.helper.argumentsOf(Method::setBatteryDischarge);
    // The release puts the Mac back on its adapter, and the battery service reports it within the pause.
    h.setBattery({82, true});
    // 100 ms is well inside the 400 ms pause. The reports before and after it each give the
    // service a reason to decide again.
    h.advance(100ms);
    h.setBattery({83, true});
    EXPECT_THAT(lightWrites(), IsEmpty());
    h.advance(30s);
    EXPECT_THAT(lightWrites(), IsEmpty());
    // Nor does one force the discharge again that the quit released.
    EXPECT_EQ(h.helper.argumentsOf(Method::setBatteryDischarge), dischargeCalls);
    EXPECT_TRUE(done);
}

TEST_F(CableLightTest, TheProbeKeepsTheFirstValueSeenAndTheRestoreWritesIt)
{
    // With management off the service does not drive the light itself, so any write seen here
    // comes from the tools.
    launch({60}, false);
    // Without a captured value there is nothing to restore, so the call only leaves a message.
    h.service->cableLight().restoreOriginalValue();
    EXPECT_EQ(h.service->cableLight().lastProbeResult(),
              QStringLiteral("No original ACLC value captured yet — probe first."));
    EXPECT_THAT(lightWrites(), IsEmpty());

    // Only readable keys are captured: ACLC gives 3, and ACID gives 0x0A, the first of its two
    // bytes. The failed read and the missing key give no entry.
    const QString first = QStringLiteral("ACLC  ok size=1 type=ui8   bytes=03\nACEN  ok size=1 type=ui8   "
                                         "bytes=(read-failed)\nACFP  missing\nACID  ok size=2 type=ui16  bytes=0A1F");
    h.helper.probeReport = first;
    h.service->cableLight().probeKeys();
    h.settle();
    EXPECT_EQ(h.service->cableLight().lastProbeResult(), first);
    EXPECT_EQ(h.service->cableLight().originalValues(),
              (std::map<QString, std::int64_t>{{QStringLiteral("ACLC"), 3}, {QStringLiteral("ACID"), 0x0A}}))
        << "the first value byte of each key";
    EXPECT_EQ(h.helper.argumentsOf(Method::probeSMCKeys).back(),
              Value::Array{Value(QStringLiteral("ACLC,ACEN,ACFP,ACIN,ACID,CHLC,ACGN,ACPW"))});

    // The second report has ACLC at 4, which must not replace the captured 3. ACEN can be read for
    // the first time now and is added.
    h.helper.probeReport = QStringLiteral("ACLC  ok size=1 type=ui8   bytes=04\nACEN  ok size=1 type=ui8   bytes=01");
    h.service->cableLight().probeKeys();
    h.settle();
    EXPECT_EQ(h.service->cableLight().originalValues().at(QStringLiteral("ACLC")), 3) << "never replaced";
    EXPECT_EQ(h.service->cableLight().originalValues().at(QStringLiteral("ACEN")), 1)
        << "a key seen for the first time";

    // Writes the captured 3 and not the 4 of the latest report.
    h.service->cableLight().restoreOriginalValue();
    h.settle();
    EXPECT_THAT(lightWrites(), ElementsAre(3));
    EXPECT_THAT(h.newServiceLines().filter(QStringLiteral("LED write")),
                ElementsAre(QStringLiteral("ChargingService: LED write ACLC=3 → OK")));
}

TEST_F(CableLightTest, DeveloperToolsWithoutAHelperOrWithARefusalSayWhy)
{
    // In this state the helper is not running, so both tools answer at once and the checks need no
    // settle in between.
    h.services.setStatus(platform::DaemonStatus::requiresApproval);
    launch({60});
    h.service->cableLight().probeKeys();
    EXPECT_EQ(h.service->cableLight().lastProbeResult(), QStringLiteral("Helper not running — can't probe."));
    h.service->cableLight().writeRawValue(QStringLiteral("ACLC"), 4);
    EXPECT_EQ(h.service->cableLight().lastProbeResult(), QStringLiteral("Helper not running — can't write."));

    LightBench running;
    running.launch({60}, false);
    running.h.helper.set(Method::writeLEDKey, Answer::refuse, QStringLiteral("LED write failed"));
    // A write is followed by a new probe. Its report would cover up the refusal, so the refusal is
    // kept as the line above it until the next probe.
    running.h.service->cableLight().writeRawValue(QStringLiteral("ACLC"), 9);
    running.h.settle();
    EXPECT_EQ(running.h.service->lastErrorMessage(), std::optional<QString>(QStringLiteral("LED write failed")));
    EXPECT_THAT(running.h.newServiceLines().filter(QStringLiteral("LED write")),
                ElementsAre(QStringLiteral("ChargingService: LED write ACLC=9 → FAILED (LED write failed)")));
    EXPECT_FALSE(running.h.helper.argumentsOf(Method::probeSMCKeys).empty()) << "read again after the write";
    EXPECT_EQ(running.h.service->cableLight().lastProbeResult(),
              QStringLiteral("LED write ACLC=9 → FAILED (LED write failed)\n") + running.h.helper.probeReport)
        << "the refusal above the fresh report";
    // The next probe shows the report alone.
    running.h.service->cableLight().probeKeys();
    running.h.settle();
    EXPECT_EQ(running.h.service->cableLight().lastProbeResult(), running.h.helper.probeReport);

    // A failed call, unlike a refusal, has no answer from the helper to show. Only the prefix of
    // the message is checked.
    running.h.helper.set(Method::probeSMCKeys, Answer::fail);
    running.h.service->cableLight().probeKeys();
    running.h.settle();
    EXPECT_TRUE(running.h.service->cableLight().lastProbeResult().startsWith(QStringLiteral("XPC error: ")));
}

} // namespace
