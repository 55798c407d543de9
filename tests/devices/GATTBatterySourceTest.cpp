#include "devices/GATTBatterySource.h"
#include "fakes/RecordingDeviceService.h"

#include "devices/GATTReadingCache.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimBluetooth.h"
#include "platform/sim/SimClassicBluetooth.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimRegistry.h"
#include "sim/GattPeripheralModel.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/LogLines.h"
#include "support/QueueSettling.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace devices;
using namespace foundation;

namespace bt = platform::simproto::bluetooth;
namespace cl = platform::simproto::classic;

namespace {

// One GATT reader on a simulated Mac in this process: the manual scheduler and the machine's clock move together, in
// quarter seconds, and the test drives the Mac through the requests the CLI sends.
class GATTBatterySourceTest : public ::testing::Test {
protected:
    GATTBatterySource& source()
    {
        if (!source_)
            source_ = std::make_unique<GATTBatterySource>(service, bluetooth, classic, registry, defaults,
                                                          DeviceSourceContext{scheduler, log});
        return *source_;
    }

    void call(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << op << ": " << reply.error().toStdString();
        testing_support::settle(*requests, scheduler);
    }
    void addPeripheral(QJsonObject fields) { call(bt::kGattAdd, fields); }
    void behave(const char* id, const char* behaviour, std::optional<double> s = std::nullopt)
    {
        QJsonObject arguments{{bt::kPeripheral, QString::fromLatin1(id)}, {bt::kBehaviour, behaviour}};
        if (s) arguments.insert(QLatin1String(bt::kSeconds), *s);
        call(bt::kGattBehave, arguments);
    }
    void connectClassicDevice(const char* name)
    {
        const QString address = QStringLiteral("AA-BB-CC-DD-EE-01");
        call(cl::kAdd, {{"address", address}, {"name", QString::fromLatin1(name)}, {"cod", 0}, {"connected", false}});
        call(cl::kConnect, {{"device", address}});
    }
    static QUuid idOf(const char* id) { return sim::gattPeripheralIdentifier(QString::fromLatin1(id)); }
    void makeKnown(const char* id) { GATTReadingCache(defaults).addKnownPeripheral(idOf(id)); }

    // Moves both clocks on by s seconds, step by step, running what falls due.
    void run(double s, double step = 0.25)
    {
        for (double done = 0; done < s - 1e-9; done += step) {
            scheduler.advance(platform::durationFromSeconds(step));
            testing_support::settle(*requests, scheduler);
            channel.tick(step);
            testing_support::settle(*requests, scheduler);
        }
    }
    double elapsed() const { return std::chrono::duration<double>(scheduler.elapsed()).count(); }

    QStringList lines() { return testing_support::loggedMessages(log); }
    QStringList matching(const QString& pattern) { return lines().filter(QRegularExpression(pattern)); }
    // The numbers a pattern's first capture gives over the log, in order.
    std::vector<int> captured(const QString& pattern)
    {
        std::vector<int> out;
        const QRegularExpression re(pattern);
        for (const QString& line : lines())
            if (const auto m = re.match(line); m.hasMatch()) out.push_back(m.captured(1).toInt());
        return out;
    }
    const BluetoothDevice* row(const char* id)
    {
        if (service.handOvers.empty()) return nullptr;
        const auto& last = service.handOvers.back();
        const auto found = last.find(gatt::deviceID(idOf(id)));
        return found == last.end() ? nullptr : &found->second;
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    // Where the Bluetooth requests (LE and classic) are sent from, so the test lets them run and hand back their
    // answers.
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.bluetooth"));
    platform::SimBluetooth bluetooth{channel, scheduler, requests};
    platform::SimRegistry registry{channel, scheduler};
    platform::SimClassicBluetooth classic{channel, scheduler, requests};
    RecordingDeviceService service{&BluetoothDeviceService::gattDevices};
    std::unique_ptr<GATTBatterySource> source_;
};

TEST_F(GATTBatterySourceTest, StartsOnceCreatesTheCentralASecondLaterAndAQuickStopCreatesNone)
{
    source().start();
    source().start();
    EXPECT_EQ(matching(QStringLiteral("^GATTBatterySource\\.start\\(\\) — deferred$")).size(), 1);
    EXPECT_EQ(source().diagnosticsLines(), QStringList{QStringLiteral("CoreBluetooth: not started")});
    run(0.5);
    source().stop();
    run(2);
    EXPECT_EQ(source().centralManager(), nullptr);
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource stopped")));
    ASSERT_FALSE(service.handOvers.empty());
    EXPECT_TRUE(service.handOvers.back().empty());
}

TEST_F(GATTBatterySourceTest, DiagnosticsListTheSystemConnectedPeripheralsByName)
{
    addPeripheral({{bt::kPeripheral, "kb"}, {"name", "BT Keyboard"}, {"hid", true}, {"linked", true}});
    addPeripheral({{bt::kPeripheral, "pad"},
                   {"name", "Arcade Pad"},
                   {"hid", true},
                   {"batteryService", false},
                   {"linked", true},
                   {"connect", "silent"}});
    source().start();
    run(1.5);
    const QStringList diagnostics = source().diagnosticsLines();
    EXPECT_EQ(diagnostics, (QStringList{QStringLiteral("CoreBluetooth system-connected LE peripherals: 2"),
                                        QStringLiteral("- 'Arcade Pad': HID (no Battery Service)"),
                                        QStringLiteral("- 'BT Keyboard': Battery, HID"),
                                        QStringLiteral("Known GATT peripherals (Battery Service confirmed): 1, "
                                                       "live GATT sessions: 1")}));
}

// A whole read session: connected, read, cached when the link ends, shown connected while the system link counts
// as up, then disconnected with one drop line, and gone an hour after the drop.
TEST_F(GATTBatterySourceTest, ReadSessionIsCachedOnDisconnectAndTurnsDisconnectedOnceAfterTheLinkWindow)
{
    addPeripheral({{bt::kPeripheral, "kb"}, {"name", "BT Keyboard"}, {"battery", 64}, {"linked", true}});
    source().start();
    run(2);
    const QString prefix = GATTReadingCache::uuidString(idOf("kb")).left(8);
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: system-connected 'BT Keyboard' [") + prefix +
                                 QStringLiteral("...]")));
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: ✅ connected to 'BT Keyboard'")));
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: 'BT Keyboard' battery = 64%")));
    const BluetoothDevice* live = row("kb");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isConnected);
    EXPECT_TRUE(live->isReadingLive);
    EXPECT_EQ(live->kind, DeviceKind::keyboard);
    ASSERT_EQ(live->batteries.size(), 1u);
    EXPECT_EQ(live->batteries[0].percent, 64);
    EXPECT_EQ(GATTReadingCache(defaults).knownPeripheralIDs(), std::set<QUuid>{idOf("kb")});

    // The peripheral goes away: its link ends with an error and later attempts find nobody.
    const QDateTime endedAt = scheduler.now();
    call(bt::kGattRemove, {{bt::kPeripheral, "kb"}});
    EXPECT_EQ(matching(QStringLiteral("^GATTBatterySource: 'BT Keyboard' disconnected \\(.+\\)$")).size(), 1);
    const auto cached = GATTReadingCache(defaults).loadCachedReadings();
    ASSERT_EQ(cached.count(idOf("kb")), 1u);
    EXPECT_EQ(cached.at(idOf("kb")).percent, 64);
    EXPECT_EQ(cached.at(idOf("kb")).kindRaw, QStringLiteral("keyboard"));
    const BluetoothDevice* after = row("kb");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->isConnected);
    EXPECT_FALSE(after->isReadingLive);

    const QString dropLine = QStringLiteral(
        "GATTBatterySource: system link to 'BT Keyboard' dropped — cached row now shows as disconnected");
    run(170);
    EXPECT_FALSE(lines().contains(dropLine));
    ASSERT_NE(row("kb"), nullptr);
    EXPECT_TRUE(row("kb")->isConnected);
    run(600);
    EXPECT_EQ(lines().count(dropLine), 1);
    ASSERT_NE(row("kb"), nullptr);
    EXPECT_FALSE(row("kb")->isConnected);
    // The drop time becomes the row's last sighting: the first publication 180 s or more after the link was seen.
    EXPECT_GE(endedAt.secsTo(row("kb")->lastSeen), 180);
    EXPECT_LT(endedAt.secsTo(row("kb")->lastSeen), 180 + 46);

    run(3600, 5);
    EXPECT_EQ(row("kb"), nullptr);
    EXPECT_EQ(lines().count(dropLine), 1);
    EXPECT_EQ(GATTReadingCache(defaults).loadCachedReadings().count(idOf("kb")), 1u);
}

// A subscribed Battery Level: a changed value arrives as a notification, is cached and handed over, a byte above 100
// as well.
TEST_F(GATTBatterySourceTest, ABatteryLevelNotificationUpdatesTheRowAndTheCache)
{
    addPeripheral(
        {{bt::kPeripheral, "kb"}, {"name", "BT Keyboard"}, {"battery", 64}, {"notify", true}, {"linked", true}});
    source().start();
    run(2);
    EXPECT_TRUE(
        lines().contains(QStringLiteral("GATTBatterySource: Subscribed to battery notifications for 'BT Keyboard'")));
    ASSERT_NE(row("kb"), nullptr);

    // Nothing reads again: only the subscription can bring the new value.
    call(bt::kGattSet, {{bt::kPeripheral, "kb"}, {"battery", 40}});
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: 'BT Keyboard' battery = 40%")));
    ASSERT_NE(row("kb"), nullptr);
    EXPECT_TRUE(row("kb")->isReadingLive);
    EXPECT_EQ(row("kb")->batteries.at(0).percent, 40);
    EXPECT_EQ(GATTReadingCache(defaults).loadCachedReadings().at(idOf("kb")).percent, 40);

    // A byte above 100 is passed on as it came, and survives in the cache.
    call(bt::kGattSet, {{bt::kPeripheral, "kb"}, {"battery", 0xFF}});
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: 'BT Keyboard' battery = 255%")));
    EXPECT_EQ(row("kb")->batteries.at(0).percent, 255);
    EXPECT_EQ(GATTReadingCache(defaults).loadCachedReadings().at(idOf("kb")).percent, 255);
}

// The radio going off takes the session without a disconnect: the cached row keeps the link state it had and no drop
// is found while off. Back on, the timer ticks at once and the keyboard is read again, with no restart.
TEST_F(GATTBatterySourceTest, BluetoothPoweredOffAndOnAgainRecoversWithoutARestart)
{
    addPeripheral({{bt::kPeripheral, "kb"}, {"name", "BT Keyboard"}, {"battery", 64}, {"linked", true}});
    source().start();
    run(2);
    ASSERT_EQ(source().connectedDevices().size(), 1u);

    call(bt::kPower, {{"state", "poweredOff"}});
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: Bluetooth powered off")));
    EXPECT_TRUE(source().connectedDevices().empty());
    EXPECT_EQ(source().diagnosticsLines(), QStringList{QStringLiteral("CoreBluetooth: state 4 (not powered on)")});
    ASSERT_NE(row("kb"), nullptr);
    EXPECT_FALSE(row("kb")->isReadingLive);
    EXPECT_TRUE(row("kb")->isConnected);
    run(400, 1);
    EXPECT_TRUE(matching(QStringLiteral("system link to .* dropped")).isEmpty());
    ASSERT_NE(row("kb"), nullptr);
    EXPECT_TRUE(row("kb")->isConnected);

    call(bt::kGattSet, {{bt::kPeripheral, "kb"}, {"battery", 55}});
    call(bt::kPower, {{"state", "poweredOn"}});
    run(1);
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: Bluetooth powered on")));
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: ✅ reconnected to 'BT Keyboard'")));
    EXPECT_TRUE(lines().contains(QStringLiteral("GATTBatterySource: 'BT Keyboard' battery = 55%")));
    ASSERT_NE(row("kb"), nullptr);
    EXPECT_TRUE(row("kb")->isReadingLive);
    EXPECT_EQ(row("kb")->batteries.at(0).percent, 55);

    // The timer made at this poweredOn replaced the first one: with the keyboard gone only the ticks publish, one
    // per 45 s.
    call(bt::kGattRemove, {{bt::kPeripheral, "kb"}});
    const std::size_t handOvers = service.handOvers.size();
    run(180, 1);
    EXPECT_EQ(service.handOvers.size(), handOvers + 4);
}

// A peripheral that never answers: a known one is tried again with a doubling back-off; an unconfirmed one is
// rejected at its first time-out and waits for a forgiving event.
TEST_F(GATTBatterySourceTest, TimeoutsOfAKnownPeripheralDoubleTheirBackOffUpToAnHour)
{
    makeKnown("desk");
    addPeripheral({{bt::kPeripheral, "desk"}, {"name", "Desk Lamp"}, {"connect", "silent"}});
    source().start();
    run(9000, 1);
    EXPECT_EQ(captured(QStringLiteral("^GATTBatterySource: known-reconnect connection timeout for 'Desk Lamp' "
                                      "\\(strike \\d+, backing off (\\d+)s\\)$")),
              (std::vector<int>{60, 120, 240, 480, 960, 1920, 3600, 3600}));
    EXPECT_EQ(captured(QStringLiteral("^GATTBatterySource: known-reconnect connection timeout for 'Desk Lamp' "
                                      "\\(strike (\\d+),")),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(GATTBatterySourceTest, AnUnconfirmedSilentPeripheralIsRejectedUntilANudgeAndItsBackOffIsCutWhileLinked)
{
    addPeripheral({{bt::kPeripheral, "pad"}, {"name", "Silent Pad"}, {"linked", true}, {"connect", "silent"}});
    source().start();
    run(600, 1);
    const QString attempts = QStringLiteral("^GATTBatterySource: system-connected 'Silent Pad' \\[");
    EXPECT_EQ(matching(attempts).size(), 1);
    EXPECT_EQ(captured(QStringLiteral("connection timeout for 'Silent Pad' \\(strike (\\d+), backing off 60s\\)$")),
              std::vector<int>{1});
    EXPECT_TRUE(source().attemptPolicy().isRejected(idOf("pad")));

    // A classic device connecting anywhere lifts the rejection and the back-off and ticks at once.
    connectClassicDevice("Studio Headset");
    EXPECT_TRUE(lines().contains(
        QStringLiteral("GATTBatterySource: classic-BT connect nudge (Studio Headset) — immediate tick")));
    EXPECT_TRUE(lines().contains(
        QStringLiteral("GATTBatterySource: connect nudge lifted timeout backoff for 1 peripheral(s)")));
    EXPECT_EQ(matching(attempts).size(), 2);

    // Strike 2 backs off 120 s; the next tick finds the peripheral still system-connected and cuts that to 60 s.
    run(100, 1);
    EXPECT_EQ(captured(QStringLiteral("connection timeout for 'Silent Pad' \\(strike (\\d+), backing off")),
              (std::vector<int>{1, 2}));
    const QStringList cuts = matching(QStringLiteral(
        "^GATTBatterySource: 'Silent Pad' is system-connected — timeout backoff cut from \\d+s to 60s$"));
    EXPECT_EQ(cuts.size(), 1);
}

TEST_F(GATTBatterySourceTest, ALinkThatDropsBeforeAnyReadingBacksOffAsAFlap)
{
    makeKnown("flap");
    addPeripheral({{bt::kPeripheral, "flap"},
                   {"name", "Flaky Band"},
                   {"connectDelaySeconds", 0},
                   {"dropAfterSeconds", 3.0},
                   {"faults", QJsonArray{"read-error"}}});
    source().start();
    run(700, 0.25);
    const std::vector<int> counts = captured(QStringLiteral(
        "^GATTBatterySource: 'Flaky Band' flapping \\((\\d+)×, dropped after \\d\\.\\ds before any reading\\) — "));
    ASSERT_GE(counts.size(), 4u);
    EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
    const std::vector<int> backoffs =
        captured(QStringLiteral("^GATTBatterySource: 'Flaky Band' flapping .* — backing off (\\d+)s$"));
    ASSERT_GE(backoffs.size(), 4u);
    EXPECT_EQ(std::vector<int>(backoffs.begin(), backoffs.begin() + 4), (std::vector<int>{30, 60, 120, 120}));
    // A flap is no session that lasted: it never turns into a row.
    EXPECT_EQ(row("flap"), nullptr);
}

TEST_F(GATTBatterySourceTest, ManualRefreshLiftsTheBackOffOfAKnownPeripheralAndAttemptsAtOnce)
{
    makeKnown("desk");
    addPeripheral({{bt::kPeripheral, "desk"}, {"name", "Desk Lamp"}, {"connect", "silent"}});
    source().start();
    run(20);
    const QString attempts = QStringLiteral("^GATTBatterySource: known-reconnect 'Desk Lamp' \\[");
    ASSERT_EQ(matching(attempts).size(), 1);
    ASSERT_EQ(source().attemptPolicy().consecutiveTimeouts(idOf("desk")), 1);
    source().manualRefresh();
    EXPECT_TRUE(lines().contains(
        QStringLiteral("GATTBatterySource: manual refresh — lifted 1 cooldown(s) across 1 peripheral(s)")));
    EXPECT_EQ(matching(attempts).size(), 2);
    run(11);
    // The strikes were forgiven too: the next time-out starts again at 60 s.
    EXPECT_EQ(captured(QStringLiteral("connection timeout for 'Desk Lamp' \\(strike (\\d+), backing off 60s\\)$")),
              (std::vector<int>{1, 1}));
}

// A failure 2 s into an attempt, then a nudge that attempts again: the first attempt's time-out comes while the
// second is pending and must leave it alone.
TEST_F(GATTBatterySourceTest, ALateTimeOutOfAnOlderAttemptIsIgnored)
{
    addPeripheral({{bt::kPeripheral, "pad"},
                   {"name", "Garden Speaker"},
                   {"linked", true},
                   {"connect", "fail"},
                   {"connectDelaySeconds", 2}});
    source().start();
    run(1.25);
    const QString attempts = QStringLiteral("^GATTBatterySource: system-connected 'Garden Speaker' \\[");
    ASSERT_EQ(matching(attempts).size(), 1);
    const double firstAttempt = elapsed();
    run(2.5);
    ASSERT_EQ(matching(QStringLiteral("^GATTBatterySource: Connection attempt failed for 'Garden Speaker' \\(.+\\) — "
                                      "blacklisted$"))
                  .size(),
              1);
    behave("pad", "silent");
    connectClassicDevice("Studio Headset");
    ASSERT_EQ(matching(attempts).size(), 2);
    const double secondAttempt = elapsed();
    const QString timeouts = QStringLiteral("connection timeout for 'Garden Speaker'");
    run(firstAttempt + 10.5 - elapsed());
    EXPECT_TRUE(matching(timeouts).isEmpty());
    EXPECT_TRUE(source().attemptPolicy().isPending(idOf("pad")));
    run(secondAttempt + 10.5 - elapsed());
    EXPECT_EQ(captured(timeouts + QStringLiteral(" \\(strike (\\d+), backing off 60s\\)$")), std::vector<int>{1});
}

} // namespace
