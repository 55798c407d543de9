/*
 * Runs GATTDiagnostic against a simulated Bluetooth machine and judges it by its log, since the
 * diagnostic reports its results as log lines. A test sets up peripherals and advertisers, starts
 * a run and steps virtual time forward. The fixture stamps each new log line with the time it
 * appeared, and the checks then compare whole runs, their last lines or the gaps between two
 * lines. Lines are stamped when they are collected, so collecting has to follow each step closely.
 * The last tests need no fixture and check the text helpers on plain values.
 */
#include "devices/GATTDiagnostic.h"

#include "devices/GATTValues.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimProtocol.h"
#include "sim/GattPeripheralModel.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/LogLines.h"
#include "support/QueueSettling.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace devices;
using namespace foundation;

namespace bt = platform::simproto::bluetooth;

namespace {

// Start and end lines delimit a run: oneRun() demands exactly one of each, at the two ends of the
// log, and timesOf(kEnd) gives the moment a run ended.
const QString kStart = QStringLiteral("━━━ GATT DIAGNOSTIC START ━━━");
const QString kEnd = QStringLiteral("━━━ GATT DIAGNOSTIC END ━━━");
const QString kRule = QString(34, QChar(0x2501));

// The diagnostic on a simulated Mac in this process: the manual scheduler and the machine's clock move together in
// quarter seconds, and every log line is kept with the virtual time it appeared at.
class GATTDiagnosticTest : public ::testing::Test {
protected:
    // Sends one request to the simulated machine and lets its effects reach the diagnostic before
    // returning. A refused request fails the test, but the assertion leaves only this helper, so
    // the test body carries on.
    void call(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << op << ": " << reply.error().toStdString();
        settle();
    }
    // A peripheral with a GATT database (by default: a Battery Service reading 100).
    void addPeripheral(const char* id, QJsonObject fields)
    {
        // Inserted last, so the id argument wins over a peripheral key already in the fields.
        fields.insert(QLatin1String(bt::kPeripheral), QString::fromLatin1(id));
        call(bt::kGattAdd, fields);
    }
    // An advertiser heard by a scan; with the same id as a peripheral, it is that peripheral advertising.
    void advertise(const char* id, std::optional<QString> name, const char* hex = "")
    {
        QJsonObject fields{{bt::kAdvertiser, QString::fromLatin1(id)}, {bt::kHex, QString::fromLatin1(hex)}};
        // No name is sent as JSON null, while an empty QString is still sent as a string; the scan
        // test uses both forms.
        fields.insert(QLatin1String(bt::kName), name ? QJsonValue(*name) : QJsonValue());
        call(bt::kAdd, fields);
    }
    void power(const char* state) { call(bt::kPower, {{bt::kState, QString::fromLatin1(state)}}); }
    static QString shortId(const char* id)
    {
        // The log shows only the first eight characters of the upper-case identifier, so the
        // expected lines derive them from the same id the machine was given.
        return sim::gattPeripheralIdentifier(QString::fromLatin1(id)).toString(QUuid::WithoutBraces).toUpper().left(8);
    }

    // Lets queued requests and their answers run without moving virtual time, then stamps whatever
    // was logged with the current time.
    void settle()
    {
        testing_support::settle(*requests, scheduler);
        collect();
    }
    // Moves virtual time by s seconds in quarter-second steps, so run(15.75) makes 63 steps. A
    // length that is no multiple of 0.25 is rounded up to the next step. Inside the tests a local
    // list called run hides this method once it is declared.
    void run(double s)
    {
        constexpr double kStep = 0.25;
        // The small margin keeps a rounding error in s from adding one more step.
        for (double done = 0; done < s - 1e-9; done += kStep) {
            scheduler.advance(platform::durationFromSeconds(kStep));
            // Timers that came due in this step get their requests delivered before the machine's
            // own clock ticks; the settle after the tick then carries back what the machine did in
            // the same quarter second and stamps it.
            testing_support::settle(*requests, scheduler);
            channel.tick(kStep);
            settle();
        }
    }
    // Takes over only the messages not seen before. The size of timed doubles as the read position
    // in the log, so entries must not be removed from it, or old messages would be added again
    // with a wrong time.
    void collect()
    {
        const QStringList all = testing_support::loggedMessages(log);
        const double now = std::chrono::duration<double>(scheduler.elapsed()).count();
        for (qsizetype i = static_cast<qsizetype>(timed.size()); i < all.size(); ++i)
            timed.emplace_back(now, all[i]);
    }
    // The text of the lines logged since the last startAfresh(), without their times.
    QStringList lines()
    {
        collect();
        QStringList out;
        for (std::size_t i = mark; i < timed.size(); ++i)
            out << timed[i].second;
        return out;
    }
    // Later checks look only at what is logged from now on.
    void startAfresh()
    {
        collect();
        // Earlier entries stay in place and are only skipped, because collect() counts on timed
        // matching the log from its first message.
        mark = timed.size();
    }
    // The virtual times of the lines starting with this text, in order.
    std::vector<double> timesOf(const QString& prefix)
    {
        collect();
        std::vector<double> out;
        for (std::size_t i = mark; i < timed.size(); ++i)
            if (timed[i].second.startsWith(prefix)) out.push_back(timed[i].first);
        return out;
    }
    // The run's lines after its start line and before its end line; fails unless the log is exactly one run.
    QStringList oneRun()
    {
        // Both counts are reported without stopping, then the frame is checked. On a broken frame
        // the result is empty, so callers test the size before they use back() or compare the last
        // lines.
        const QStringList all = lines();
        EXPECT_EQ(all.count(kStart), 1);
        EXPECT_EQ(all.count(kEnd), 1);
        if (all.size() < 2 || all.front() != kStart || all.back() != kEnd) {
            ADD_FAILURE() << "not one whole run:\n" << all.join(QLatin1Char('\n')).toStdString();
            return {};
        }
        // Drops the first and last line, which were just shown to be the start and end lines.
        return all.mid(1, all.size() - 2);
    }

    // The order of these members matters: they are built from top to bottom, each from those above
    // it, and destroyed in reverse, so the diagnostic goes before the Bluetooth, log and scheduler
    // it was given.
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    // Where the Bluetooth requests are sent from, so the test lets them run and hand back their answers.
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.bluetooth"));
    platform::SimBluetooth bluetooth{channel, scheduler, requests};
    GATTDiagnostic diagnostic{bluetooth, DeviceSourceContext{scheduler, log}};
    // Every line logged, with the virtual time it appeared at.
    std::vector<std::pair<double, QString>> timed;
    // Index into timed of the first line the checks look at.
    std::size_t mark = 0;
};

// Of the peripherals the system holds linked, only the first is probed, and no scan runs.
TEST_F(GATTDiagnosticTest, AlreadyConnectedPeripheralIsProbedAloneWithoutAScan)
{
    // The battery byte 0x5A is 90, the percentage expected in the framed line, and the notify flag
    // accounts for "[read, notify]".
    addPeripheral("phone", {{"name", "Office iPhone"}, {"battery", 0x5A}, {"notify", true}, {"linked", true}});
    // Has no name, so it is listed as "unnamed"; nothing after the list mentions it, as the probe
    // goes to the first one only.
    addPeripheral("other", {{"linked", true}});
    advertise("nearby", QStringLiteral("Desk Lamp"));
    diagnostic.run();
    EXPECT_TRUE(diagnostic.isRunning());
    run(3);
    EXPECT_FALSE(diagnostic.isRunning());
    // Compares the complete run, so a stray line, such as one about the advertising lamp, would
    // fail here.
    EXPECT_EQ(oneRun(), (QStringList{
                            QStringLiteral("Looking for iPhones/iPads via CoreBluetooth..."),
                            QStringLiteral("GATT Diag: Bluetooth powered on"),
                            QStringLiteral("GATT Diag: Found 2 already-connected peripheral(s) with Battery Service!"),
                            QStringLiteral("  → Office iPhone [") + shortId("phone") + QStringLiteral("...]"),
                            QStringLiteral("  → unnamed [") + shortId("other") + QStringLiteral("...]"),
                            QStringLiteral("GATT Diag: ✅ Connected to 'Office iPhone'"),
                            QStringLiteral("GATT Diag: Discovering ALL services..."),
                            QStringLiteral("GATT Diag: Found 1 service(s):"),
                            QStringLiteral("  • 180F (Battery Service)"),
                            QStringLiteral("  ⚡ Battery Service (0x180F) FOUND! Discovering characteristics..."),
                            QStringLiteral("    - 2A19 [read, notify]"),
                            QStringLiteral("    ⚡ Battery Level characteristic (0x2A19) FOUND! Reading value..."),
                            kRule,
                            QStringLiteral("⚡ GATT BATTERY LEVEL = 90% ⚡"),
                            kRule,
                            QStringLiteral("This means iPhone exposes standard GATT Battery Service!"),
                            QStringLiteral("We can use this on ALL targets including MAS."),
                        }));
    // The probe's link is let go at the end.
    const auto list = channel.call(QString::fromLatin1(bt::kGattList), {});
    ASSERT_TRUE(list);
    // No connection may remain in the machine's own list, which tells more than the log could.
    EXPECT_TRUE(list.value().toObject().value(QLatin1String(bt::kConnections)).toArray().isEmpty());
}

// With no services to look through there is nothing to read, yet the run must still go through its
// two-second wait before it declares the candidates tested.
TEST_F(GATTDiagnosticTest, LinkedPeripheralListingNoServicesEndsTwoSecondsLaterAsAllTested)
{
    addPeripheral("phone", {{"name", "Office iPhone"}, {"linked", true}, {"faults", QJsonArray{"no-services"}}});
    diagnostic.run();
    run(5);
    const QStringList run = oneRun();
    ASSERT_GE(run.size(), 3);
    EXPECT_EQ(run.mid(run.size() - 3),
              (QStringList{QStringLiteral("GATT Diag: Found 0 service(s):"),
                           QStringLiteral("GATT Diag: ⚠️ Battery Service (0x180F) NOT found among 0 services"),
                           QStringLiteral("GATT Diag: All candidates tested.")}));
    const auto found = timesOf(QStringLiteral("GATT Diag: ⚠️ Battery Service"));
    const auto ended = timesOf(kEnd);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    // The tolerance is one step of run(), the finest time a line can be stamped with.
    EXPECT_NEAR(ended[0] - found[0], 2.0, 0.25);
}

// How a probe of the first linked peripheral ends, by what it answers: the lines just before the end line.
TEST_F(GATTDiagnosticTest, ProbeOutcomesEndTheRunWithTheirLines)
{
    struct Case {
        const char* name;
        QJsonObject peripheral;
        // The last lines of the run, without the end line, which oneRun() has already removed.
        QStringList tail;
    };
    // Each entry changes only the peripheral's answers. The name and the linked flag are added in
    // the loop, so all cases take the already-connected path and need no scan.
    const std::vector<Case> cases = {
        {"level 0x5A reads 90 % with no warning",
         {{"battery", 0x5A}},
         {kRule, QStringLiteral("⚡ GATT BATTERY LEVEL = 90% ⚡"), kRule,
          QStringLiteral("This means iPhone exposes standard GATT Battery Service!"),
          QStringLiteral("We can use this on ALL targets including MAS.")}},
        {"a byte above 100 keeps the framed lines and warns after them",
         {{"battery", 255}},
         {kRule, QStringLiteral("⚡ GATT BATTERY LEVEL = 255% ⚡"), kRule,
          QStringLiteral("This means iPhone exposes standard GATT Battery Service!"),
          QStringLiteral("We can use this on ALL targets including MAS."),
          QStringLiteral("GATT Diag: ⚠️ Battery Level byte 255 is above 100, not a valid percentage")}},
        {"100 is still a percentage",
         {{"battery", 100}},
         {QStringLiteral("⚡ GATT BATTERY LEVEL = 100% ⚡"), kRule,
          QStringLiteral("This means iPhone exposes standard GATT Battery Service!"),
          QStringLiteral("We can use this on ALL targets including MAS.")}},
        {"an empty level is dumped as zero bytes",
         {{"faults", QJsonArray{"empty-level"}}},
         {QStringLiteral("    ⚡ Battery Level characteristic (0x2A19) FOUND! Reading value..."),
          QStringLiteral("    Value for 2A19: [0B] ")}},
        {"a read error",
         {{"faults", QJsonArray{"read-error"}}},
         {QStringLiteral("GATT Diag: ❌ Read error for 2A19: Reading is not permitted.")}},
        {"a service discovery error",
         {{"faults", QJsonArray{"discovery-error"}}},
         {QStringLiteral("GATT Diag: Discovering ALL services..."),
          QStringLiteral("GATT Diag: ❌ Service discovery error: Unknown ATT error.")}},
        {"a failed connect, its remote text escaped",
         {{"connect", "fail"}, {"failText", "Peer\nremoved"}},
         {QStringLiteral("  → Pad [") + shortId("pad") + QStringLiteral("...]"),
          QStringLiteral("GATT Diag: ❌ Failed to connect: Peer\\nremoved")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture and one log, so without this oneRun() would see the earlier
        // cases' runs as well.
        startAfresh();
        QJsonObject fields = c.peripheral;
        fields.insert(QStringLiteral("name"), QStringLiteral("Pad"));
        fields.insert(QStringLiteral("linked"), true);
        addPeripheral("pad", fields);
        diagnostic.run();
        run(3);
        const QStringList run = oneRun();
        EXPECT_FALSE(diagnostic.isRunning());
        // The peripheral has to go before the next case adds its own under the same id with
        // different answers.
        call(bt::kGattRemove, {{bt::kPeripheral, "pad"}});
        // Makes sure the start position computed in the next line cannot be negative.
        ASSERT_GE(run.size(), c.tail.size());
        EXPECT_EQ(run.mid(run.size() - c.tail.size()), c.tail);
    }
}

// The scan lists each named peripheral once, never the filtered or unnamed ones, and tries the candidates one by
// one, each 2 s after the last one's services were listed.
TEST_F(GATTDiagnosticTest, ScanTriesEachNamedCandidateOnceThenEnds)
{
    // None of the three offers a Battery Service, so no candidate ends the run early and all of
    // them get their turn.
    for (const char* id : {"lamp", "tracker", "evil"})
        addPeripheral(id, {{"batteryService", false}});
    // The only advertiser here with data bytes, which is why its "Advert keys" line names a key
    // while those of the other two are empty.
    advertise("lamp", QStringLiteral("Desk Lamp"), "4c0010");
    // These five names are passed over by the scan. "BEATS Flex" shows that the case of the
    // letters does not matter, and "Work Trackpad" that the word may stand at the end.
    advertise("pods", QStringLiteral("AirPods Pro"));
    advertise("beats", QStringLiteral("BEATS Flex"));
    advertise("mouse", QStringLiteral("Magic Mouse"));
    advertise("kb", QStringLiteral("Magic Keyboard"));
    advertise("pad", QStringLiteral("Work Trackpad"));
    advertise("anon", std::nullopt);
    // An empty name, unlike the missing one above; neither becomes a candidate.
    advertise("blank", QString());
    diagnostic.run();
    settle();
    // Appears only once the run has started, so it has to be picked up while the scan is going on.
    advertise("tracker", QStringLiteral("Tag Tracker"));
    // A changed advertisement is heard again; it stays one candidate.
    call(bt::kSet, {{bt::kAdvertiser, "lamp"}, {bt::kHex, "4c0011"}});
    // The line break must come out as the two characters \n in each log line that shows the name,
    // so that one name cannot spread over two lines.
    advertise("evil", QStringLiteral("Evil\nLamp"));
    EXPECT_TRUE(lines().contains(
        QStringLiteral("GATT Diag: No connected peripherals with Battery Service. Scanning broadly...")));
    // A second start during a run adds one "already running" line and nothing else; the counts
    // below and oneRun() would catch a second start line.
    diagnostic.run();
    run(30);

    const QStringList all = lines();
    EXPECT_EQ(all.count(QStringLiteral("GATT Diagnostic: already running")), 1);
    const QStringList run = oneRun();
    // Candidates are listed in the order they were heard, and the lamp appears once although its
    // data changed.
    EXPECT_EQ(
        run.filter(QStringLiteral("GATT Diag: Found '")),
        (QStringList{
            QStringLiteral("GATT Diag: Found 'Desk Lamp' RSSI=-60 [") + shortId("lamp") + QStringLiteral("...]"),
            QStringLiteral("GATT Diag: Found 'Tag Tracker' RSSI=-60 [") + shortId("tracker") + QStringLiteral("...]"),
            QStringLiteral("GATT Diag: Found 'Evil\\nLamp' RSSI=-60 [") + shortId("evil") + QStringLiteral("...]")}));
    EXPECT_EQ(run.filter(QStringLiteral("  Advert keys:")),
              (QStringList{QStringLiteral("  Advert keys: kCBAdvDataManufacturerData"),
                           QStringLiteral("  Advert keys: "), QStringLiteral("  Advert keys: ")}));
    EXPECT_TRUE(run.contains(QStringLiteral("GATT Diag: Scan complete. 3 candidate(s). Connecting to each...")));
    EXPECT_EQ(run.filter(QStringLiteral("GATT Diag: Connecting to")),
              (QStringList{QStringLiteral("GATT Diag: Connecting to 'Desk Lamp'..."),
                           QStringLiteral("GATT Diag: Connecting to 'Tag Tracker'..."),
                           QStringLiteral("GATT Diag: Connecting to 'Evil\\nLamp'...")}));
    EXPECT_EQ(run.back(), QStringLiteral("GATT Diag: All candidates tested."));

    const auto scanEnd = timesOf(QStringLiteral("GATT Diag: Scan complete."));
    const auto lacking = timesOf(QStringLiteral("GATT Diag: ⚠️ Battery Service (0x180F) NOT found"));
    const auto connecting = timesOf(QStringLiteral("GATT Diag: Connecting to"));
    ASSERT_EQ(scanEnd.size(), 1u);
    // The run began at virtual time zero, so the stamp itself is the length of the scan.
    EXPECT_NEAR(scanEnd[0], 15.0, 0.25);
    ASSERT_EQ(lacking.size(), 3u);
    ASSERT_EQ(connecting.size(), 3u);
    // Pairs each "not found" line with the connect that follows it: candidate two starts 2 s after
    // candidate one's result, candidate three 2 s after candidate two's, and the end line comes 2
    // s after the last.
    EXPECT_NEAR(connecting[1] - lacking[0], 2.0, 0.25);
    EXPECT_NEAR(connecting[2] - lacking[1], 2.0, 0.25);
    EXPECT_NEAR(timesOf(kEnd).at(0) - lacking[2], 2.0, 0.25);
}

// The only advertiser has a name the scan passes over, so the result is the same as with nothing
// nearby.
TEST_F(GATTDiagnosticTest, ScanWithoutCandidatesEndsAfterFifteenSeconds)
{
    advertise("pods", QStringLiteral("AirPods Pro"));
    diagnostic.run();
    run(16);
    const QStringList run = oneRun();
    ASSERT_GE(run.size(), 2);
    EXPECT_EQ(run.mid(run.size() - 2),
              (QStringList{QStringLiteral("GATT Diag: No candidate devices found during 15s scan"),
                           QStringLiteral("Make sure your iPhone is BT-paired with this Mac and nearby")}));
    EXPECT_NEAR(timesOf(kEnd).at(0), 15.0, 0.25);
}

// A candidate that drops while the run waits to move on does not end the run: the next one is still tried.
TEST_F(GATTDiagnosticTest, DropDuringTheTwoSecondWaitStillMovesOn)
{
    // A drop after one second falls inside the two-second wait that follows the missing Battery
    // Service.
    addPeripheral("lamp", {{"batteryService", false}, {"dropAfterSeconds", 1}, {"dropText", "Link lost"}});
    addPeripheral("phone", {{"battery", 42}});
    advertise("lamp", QStringLiteral("Desk Lamp"));
    advertise("phone", QStringLiteral("Old Phone"));
    diagnostic.run();
    // Covers the 15 s scan, the first probe, the 2 s wait and the second probe with room to spare.
    run(25);
    const QStringList run = oneRun();
    // The drop is not even logged, since the run was already done with this peripheral.
    EXPECT_TRUE(run.filter(QStringLiteral("Disconnected")).isEmpty());
    EXPECT_TRUE(run.contains(QStringLiteral("GATT Diag: Connecting to 'Old Phone'...")));
    EXPECT_TRUE(run.contains(QStringLiteral("⚡ GATT BATTERY LEVEL = 42% ⚡")));
}

// A candidate that never answers its connect: the run ends 45 s after it began, and the next run starts afresh,
// with none of the last run's candidates.
TEST_F(GATTDiagnosticTest, RunThatNeverConnectsEndsAtTheLimitAndLeavesNothingBehind)
{
    // The connect gets neither success nor failure, so only the overall limit can end this run.
    addPeripheral("lamp", {{"connect", "silent"}});
    advertise("lamp", QStringLiteral("Desk Lamp"));
    diagnostic.run();
    // Half a second short of the limit the run must still be going; the next second takes the
    // clock to 45.5, past it.
    run(44.5);
    EXPECT_TRUE(diagnostic.isRunning());
    EXPECT_EQ(lines().count(kEnd), 0);
    run(1);
    EXPECT_FALSE(diagnostic.isRunning());
    const QStringList first = oneRun();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.back(), QStringLiteral("GATT Diag: ⏱ no answer within 45s, giving up"));
    EXPECT_NEAR(timesOf(kEnd).at(0), 45.0, 0.25);

    startAfresh();
    // Takes the lamp off the air, so if it turned up in the second run it could only come from
    // candidates kept from the first.
    call(bt::kRemove, {{bt::kAdvertiser, "lamp"}});
    addPeripheral("phone", {{"battery", 77}});
    advertise("phone", QStringLiteral("Old Phone"));
    diagnostic.run();
    run(20);
    const QStringList second = oneRun();
    EXPECT_TRUE(second.contains(QStringLiteral("GATT Diag: Scan complete. 1 candidate(s). Connecting to each...")));
    EXPECT_TRUE(second.filter(QStringLiteral("Desk Lamp")).isEmpty());
    EXPECT_TRUE(second.contains(QStringLiteral("⚡ GATT BATTERY LEVEL = 77% ⚡")));
    // The end line of the first run's limit does not come back.
    run(30);
    // The second run began at 45.5 and the clock now stands at 95.5, so its own limit, due at
    // 90.5, has passed too. A single end line shows that a finished run's limit stays quiet.
    EXPECT_EQ(lines().count(kEnd), 1);
}

// A run ended while it waited to move on (here by the radio) leaves no step and no limit to act on the next run,
// which ends only at its own limit.
TEST_F(GATTDiagnosticTest, LeftoversOfAnEndedRunDoNotActOnTheNext)
{
    addPeripheral("lamp", {{"batteryService", false}});
    advertise("lamp", QStringLiteral("Desk Lamp"));
    diagnostic.run();
    // The scan ends at 15 s and the missing service is logged right after, so at 15.75 s the run
    // is inside its two-second wait, with both the next step and the 45 s limit still pending.
    run(15.75);
    ASSERT_EQ(timesOf(QStringLiteral("GATT Diag: ⚠️ Battery Service (0x180F) NOT found")).size(), 1u);
    power("poweredOff");
    // Confirms that the radio ended the first run; otherwise the second call would only log
    // "already running".
    ASSERT_FALSE(diagnostic.isRunning());
    power("poweredOn");

    startAfresh();
    // Already linked but silent on connect, so the second run waits without a scan and nothing
    // except its own limit should end it.
    addPeripheral("phone", {{"name", "Office iPhone"}, {"linked", true}, {"connect", "silent"}});
    // The clock carries on from the first run, so the limit is measured from here.
    const double secondStart = std::chrono::duration<double>(scheduler.elapsed()).count();
    diagnostic.run();
    run(50);
    const QStringList second = oneRun();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.back(), QStringLiteral("GATT Diag: ⏱ no answer within 45s, giving up"));
    // The second run starts at about 15.75 s. The first run's waiting step would have acted at
    // about 17 s and its limit at 45 s; ending near 60.75 s shows that neither did.
    EXPECT_NEAR(timesOf(kEnd).at(0) - secondStart, 45.0, 0.25);
}

// Bluetooth off: one state line and the end line; the radio changing between runs is not a run.
TEST_F(GATTDiagnosticTest, RadioNotPoweredOnEndsTheRunAndLaterChangesAreIgnored)
{
    // The diagnostic is started with the radio already off, so it has to give up on the first
    // state it learns.
    power("poweredOff");
    diagnostic.run();
    run(1);
    EXPECT_EQ(oneRun(), (QStringList{QStringLiteral("Looking for iPhones/iPads via CoreBluetooth..."),
                                     QStringLiteral("GATT Diag: Bluetooth state = 4, cannot proceed")}));
    // Taken after the run has ended, so any line written for the two state changes below would
    // raise the count.
    const qsizetype before = lines().size();
    power("poweredOn");
    power("unauthorized");
    run(1);
    EXPECT_EQ(lines().size(), before);
    EXPECT_FALSE(diagnostic.isRunning());
}

TEST_F(GATTDiagnosticTest, RadioTurnedOffMidScanEndsTheRunOnce)
{
    advertise("lamp", QStringLiteral("Desk Lamp"));
    diagnostic.run();
    run(5);
    power("poweredOff");
    // Takes the clock to 20 s, past the moment the scan would have finished, to show that the
    // pending scan end adds nothing to a run already over.
    run(15);
    const QStringList run = oneRun();
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run.back(), QStringLiteral("GATT Diag: Bluetooth state = 4, cannot proceed"));
    EXPECT_TRUE(run.filter(QStringLiteral("Scan complete")).isEmpty());
}

// Labels follow the value of the UUID and not its spelling: short, lower-case and full 128-bit
// forms of 180F give the same text. Near misses get an empty label, such as 0001180F, which shares
// only the low 16 bits, or the last entry, which differs from a known one in its final digit.
TEST(GATTDiagnosticText, ServiceLabels)
{
    const struct {
        const char* uuid;
        const char* label;
    } cases[] = {
        {"180F", "(Battery Service)"},
        {"180f", "(Battery Service)"},
        {"0000180F-0000-1000-8000-00805F9B34FB", "(Battery Service)"},
        {"180A", "(Device Information)"},
        {"1800", "(Generic Access)"},
        {"1801", "(Generic Attribute)"},
        {"0000FE2C", "(Apple Notification Center?)"},
        {"7905F431-B5CE-4E99-A40F-4B1E122D00D0", "(Apple Continuity)"},
        {"89d3502b-0f36-433a-8ef4-c502ad55f8dc", "(Apple ANCS?)"},
        {"D0611E78-BBB4-4591-A5F8-487910AE4366", "(Apple Media?)"},
        {"9FA480E0-4967-4542-9390-D343DC5D04AE", "(Apple Nearby?)"},
        {"2A19", ""},
        {"1812", ""},
        {"0001180F", ""},
        {"9FA480E0-4967-4542-9390-D343DC5D04AF", ""},
    };
    for (const auto& c : cases) {
        const auto uuid = platform::BluetoothUuid::fromString(QString::fromLatin1(c.uuid));
        // Stops at a text that does not parse, since the next line dereferences the result.
        ASSERT_TRUE(uuid) << c.uuid;
        EXPECT_EQ(GATTDiagnostic::serviceLabel(*uuid), QString::fromLatin1(c.label)) << c.uuid;
    }
    // A default-constructed UUID gives an empty label too.
    EXPECT_EQ(GATTDiagnostic::serviceLabel(platform::BluetoothUuid()), QString());
}

// The order of the names is fixed and does not follow the bit values: 0x21 is indicate (0x20) plus
// broadcast (0x01), and broadcast comes last although its bit is the lowest. Bits without a name
// are skipped, so 0xC8, which is 0x80, 0x40 and 0x08, gives just "write".
TEST(GATTDiagnosticText, PropertyNamesInTheirFixedOrder)
{
    const struct {
        std::uint32_t properties;
        const char* names;
    } cases[] = {
        {0x00, ""},
        {0x02, "read"},
        {0x12, "read, notify"},
        {0x21, "indicate, broadcast"},
        {0x3F, "read, write, notify, indicate, broadcast"},
        // Write without response and the higher bits have no name.
        {0x04, ""},
        {0xC8, "write"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GATTDiagnostic::propertyNames(c.properties), QString::fromLatin1(c.names)) << c.properties;
}

TEST(GATTDiagnosticText, HexByteStringsAreTwoLowerCaseDigitsPerByte)
{
    // The bytes 00 and 0a check that the leading zero is kept, and ff that the letters are lower
    // case.
    EXPECT_EQ(gatt::hexByteStrings(QByteArray::fromHex("005aff0a")),
              (QStringList{QStringLiteral("00"), QStringLiteral("5a"), QStringLiteral("ff"), QStringLiteral("0a")}));
    // No bytes give an empty list, not a list with one empty string.
    EXPECT_TRUE(gatt::hexByteStrings(QByteArray()).isEmpty());
}

} // namespace
