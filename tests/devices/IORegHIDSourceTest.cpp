/*
 * Exercises the IORegistry HID reader at two levels: tables of property dictionaries fed straight
 * to readHIDService, and whole runs of an IORegHIDSource against a simulated registry. The source
 * tests share one fixture in which the test thread drives a manual scheduler, while registry reads
 * run on a serial queue of their own. Accessories are added, changed or made to fail through a
 * command channel, a scan reads them on that queue, and the result reaches a recording service as
 * a hand-over that the test can count and inspect. Nothing a scan does can be observed until the
 * queue and the scheduler have been settled, so a test acts, settles and then checks. The last
 * test swaps in a counting fake registry to measure how many registry calls one scan costs.
 */
#include "devices/IORegHIDSource.h"
#include "fakes/FakeRegistry.h"
#include "fakes/RecordingDeviceService.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimRegistry.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/LogLines.h"
#include "support/QueueSettling.h"
#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <future>
#include <memory>

using namespace devices;
using namespace foundation;

using platform::Value;
namespace hp = platform::simproto::hid;
using Mode = BluetoothDeviceService::ScanMode;

namespace {

const QString kEventService = QStringLiteral("AppleDeviceManagementHIDEventService");
const QString kKeyboardClass = QStringLiteral("AppleBluetoothHIDKeyboard");
const QString kMouseClass = QStringLiteral("BNBMouseDevice");
const QString kTrackpadClass = QStringLiteral("BNBTrackpadDevice");
// A fixed UTC time is passed into each reading, so lastSeen can be compared for equality whatever
// the clock or time zone of the machine running the tests.
const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// --- reading one service ---------------------------------------------------------------------------

struct KindCase {
    // Printed when the case fails; all rows run in one test, so this is what tells them apart.
    const char* name;
    QString className;
    Value::Dictionary service;
    // The usage pair of the product's IOHIDDevice entry, if it has one: {vid, pid, page, usage}.
    std::optional<std::array<qint64, 4>> hidDevice;
    DeviceKind expected;
};

// The least a service needs to be listed at all. BatteryPercent is part of it because a reading
// without a numeric level yields no device, and then no kind could be checked.
Value::Dictionary service(const char* product, qint64 vid, qint64 pid)
{
    return {{QStringLiteral("Product"), product},
            {QStringLiteral("VendorID"), vid},
            {QStringLiteral("ProductID"), pid},
            {QStringLiteral("BatteryPercent"), 50}};
}

// Classifies one row the way a scan would: the IOHIDDevice entry, if the row has one, first goes
// into the usage map, then the service is read against that map. Without an entry the map stays
// empty and just the ids, the name and the class can decide.
DeviceKind kindOf(const KindCase& c)
{
    HIDUsageMap usages;
    if (c.hidDevice) {
        const auto& [vid, pid, page, usage] = *c.hidDevice;
        addHIDUsage(usages, {{QStringLiteral("VendorID"), vid},
                             {QStringLiteral("ProductID"), pid},
                             {QStringLiteral("PrimaryUsagePage"), page},
                             {QStringLiteral("PrimaryUsage"), usage}});
    }
    const auto reading = readHIDService(c.service, c.className, usages, kNow);
    // An absent reading becomes a wrong kind instead of a dereferenced empty optional, so the row
    // fails by name and the loop goes on.
    return reading ? reading->device.kind : DeviceKind::airpods; // a kind no case expects
}

TEST(IORegHIDKind, RulesApplyInOrder)
{
    // Many rows carry two conflicting hints, and the expected kind shows which one wins. For
    // example "Souris Bluetooth" has usage 0D/05, which alone would give a trackpad, yet the mouse
    // word decides. Vendor ids 76 and 1452 (0x5AC) both count as Apple and share their usages: a
    // service with id 76 finds the 01/02 pair recorded under 1452 and becomes a Magic Mouse.
    const KindCase cases[] = {
        {"Apple product table first, whatever the name",
         kKeyboardClass,
         service("Trackpad", 76, 0x29C),
         {},
         DeviceKind::magicKeyboard},
        {"mouse words before usages, Apple → Magic Mouse", kEventService, service("Souris Bluetooth", 1452, 0x999),
         std::array<qint64, 4>{76, 0x999, 0x0D, 0x05}, DeviceKind::magicMouse},
        {"trackpad words for anyone, under any class",
         kMouseClass,
         service("My Trackpad", 0x46D, 1),
         {},
         DeviceKind::magicTrackpad},
        {"keyboard words, not Apple", kEventService, service("Tastatur K380", 0x46D, 2), {}, DeviceKind::keyboard},
        {"maus only as a whole word", kEventService, service("Mausepad", 0x46D, 3), {}, DeviceKind::other},
        {"maus as a word", kEventService, service("Funk Maus", 0x46D, 3), {}, DeviceKind::mouse},
        {"controller", kEventService, service("Wireless Controller", 0x54C, 0x5C4), {}, DeviceKind::gameController},
        {"an earlier word beats controller",
         kEventService,
         service("Keyboard Controller", 0x54C, 1),
         {},
         DeviceKind::keyboard},
        {"usage 0D/05 → trackpad for any vendor", kEventService, service("Gadget", 0x46D, 7),
         std::array<qint64, 4>{0x46D, 7, 0x0D, 0x05}, DeviceKind::magicTrackpad},
        {"usage 01/02 → mouse", kEventService, service("Gadget", 0x46D, 7), std::array<qint64, 4>{0x46D, 7, 1, 2},
         DeviceKind::mouse},
        {"usage 01/02 from Apple → Magic Mouse", kEventService, service("Gadget", 76, 7),
         std::array<qint64, 4>{1452, 7, 1, 2}, DeviceKind::magicMouse},
        {"usage 01/06 → keyboard", kEventService, service("Gadget", 0x46D, 7), std::array<qint64, 4>{0x46D, 7, 1, 6},
         DeviceKind::keyboard},
        {"usage 01/04 → game controller", kEventService, service("Gadget", 0x46D, 7),
         std::array<qint64, 4>{0x46D, 7, 1, 4}, DeviceKind::gameController},
        {"usage 01/05 → game controller", kEventService, service("Gadget", 0x46D, 7),
         std::array<qint64, 4>{0x46D, 7, 1, 5}, DeviceKind::gameController},
        {"no known usage → other", kEventService, service("Gadget", 0x46D, 7),
         std::array<qint64, 4>{0x46D, 7, 0xFF00, 1}, DeviceKind::other},
        {"vendor id 0 on the IOHIDDevice entry gives no usages", kEventService, service("Gadget", 0, 7),
         std::array<qint64, 4>{0, 7, 1, 2}, DeviceKind::other},
        {"another product's usages do not count", kEventService, service("Gadget", 0x46D, 8),
         std::array<qint64, 4>{0x46D, 7, 1, 2}, DeviceKind::other},
        {"a class kind ignores the usages", kTrackpadClass, service("Gadget", 0x46D, 7),
         std::array<qint64, 4>{0x46D, 7, 1, 2}, DeviceKind::magicTrackpad},
        {"mouse class, Apple, unknown product → Magic Mouse",
         kMouseClass,
         service("Gadget", 76, 0x999),
         {},
         DeviceKind::magicMouse},
        {"mouse class, not Apple → mouse", kMouseClass, service("Gadget", 0x46D, 0x999), {}, DeviceKind::mouse},
        {"keyboard class, Apple → Magic Keyboard",
         kKeyboardClass,
         service("Gadget", 1452, 0x999),
         {},
         DeviceKind::magicKeyboard},
        {"Apple table only for Apple vendor ids",
         kEventService,
         service("Gadget", 0x46D, 0x29C),
         {},
         DeviceKind::other},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(kindOf(c).rawValue(), c.expected.rawValue()) << c.name;
}

// One property dictionary and the device it must turn into. When listed is false the fields after
// it are not looked at, which is why those rows leave them empty.
struct ReadingCase {
    const char* name;
    Value::Dictionary properties;
    bool listed = true;
    QString id;
    QString displayName;
    // Empty means the device is listed but its level is unknown, which differs from a device that
    // is not listed.
    std::optional<int> percent;
    bool charging = false;
};

TEST(IORegHIDReading, IdsNamesAndBatteriesFollowTheProperties)
{
    // Takes the dictionary by value and returns the changed copy, so the two base dictionaries
    // below stay as they are from row to row.
    const auto with = [](Value::Dictionary d, const char* key, Value value) {
        d[QString::fromLatin1(key)] = std::move(value);
        return d;
    };
    const auto without = [](Value::Dictionary d, const char* key) {
        d.erase(QString::fromLatin1(key));
        return d;
    };
    // The address is in upper case so that the rows show the id being lower-cased while its dashes
    // are kept.
    const Value::Dictionary keyboard = with(service("Magic Keyboard", 76, 0x29C), "DeviceAddress", "AA-BB-CC-DD-EE-0F");
    // Has no address, so its id is built from vendor, product and name: 0x46D is printed as 1133,
    // giving "hid:1133:7:" and then the name with its spaces and tab. The displayed name is
    // trimmed; the id is not.
    const Value::Dictionary gadget = service("  Gadget\t", 0x46D, 7);
    const QString keyboardName = DeviceKind(DeviceKind::magicKeyboard).displayName();
    // Charging follows the bit of value 2 in the flags: 2 and 3 have it, 1 does not, and a flag
    // stored as text counts as not charging. A level keeps its whole part (71.9 gives 71) and is
    // not clamped to 0–100. A number too large for an int, such as 2 to the power of 40, still
    // lists the device but without a level, whereas a missing level, text or a Boolean drops the
    // device altogether.
    const ReadingCase cases[] = {
        {"address: lower-cased id", keyboard, true, "hid:aa-bb-cc-dd-ee-0f", "Magic Keyboard", 50},
        {"no address: vid, pid (decimal) and raw name", gadget, true, "hid:1133:7:  Gadget\t", "Gadget", 50},
        {"empty address counts as none", with(gadget, "DeviceAddress", ""), true, "hid:1133:7:  Gadget\t", "Gadget",
         50},
        {"line breaks are not trimmed", with(gadget, "Product", "Pad\n"), true, "hid:1133:7:Pad\n", "Pad\n", 50},
        {"no product: the kind's name", without(keyboard, "Product"), true, "hid:aa-bb-cc-dd-ee-0f", keyboardName, 50},
        {"blank product: the kind's name", with(keyboard, "Product", " \u3000 "), true, "hid:aa-bb-cc-dd-ee-0f",
         keyboardName, 50},
        {"product not a string", with(keyboard, "Product", 5), true, "hid:aa-bb-cc-dd-ee-0f", keyboardName, 50},
        {"flags 2: charging", with(keyboard, "BatteryStatusFlags", 2), true, "hid:aa-bb-cc-dd-ee-0f", "Magic Keyboard",
         50, true},
        {"flags 3: charging", with(keyboard, "BatteryStatusFlags", 3), true, "hid:aa-bb-cc-dd-ee-0f", "Magic Keyboard",
         50, true},
        {"flags 1: not charging", with(keyboard, "BatteryStatusFlags", 1), true, "hid:aa-bb-cc-dd-ee-0f",
         "Magic Keyboard", 50},
        {"flags as text: not charging", with(keyboard, "BatteryStatusFlags", "2"), true, "hid:aa-bb-cc-dd-ee-0f",
         "Magic Keyboard", 50},
        {"percent 0", with(keyboard, "BatteryPercent", 0), true, "hid:aa-bb-cc-dd-ee-0f", "Magic Keyboard", 0},
        {"percent as a double", with(keyboard, "BatteryPercent", 71.9), true, "hid:aa-bb-cc-dd-ee-0f", "Magic Keyboard",
         71},
        {"percent 150: passed on unchanged", with(keyboard, "BatteryPercent", 150), true, "hid:aa-bb-cc-dd-ee-0f",
         "Magic Keyboard", 150},
        {"percent -1: passed on unchanged", with(keyboard, "BatteryPercent", -1), true, "hid:aa-bb-cc-dd-ee-0f",
         "Magic Keyboard", -1},
        {"percent beyond an int: listed without a level", with(keyboard, "BatteryPercent", qint64{1} << 40), true,
         "hid:aa-bb-cc-dd-ee-0f", "Magic Keyboard", std::nullopt},
        {"no percent: not listed", without(keyboard, "BatteryPercent"), false, {}, {}, {}},
        {"percent as text: not listed", with(keyboard, "BatteryPercent", "50"), false, {}, {}, {}},
        {"percent as a Boolean: not listed", with(keyboard, "BatteryPercent", true), false, {}, {}, {}},
        {"empty dictionary: not listed", {}, false, {}, {}, {}},
    };
    for (const ReadingCase& c : cases) {
        // Every row is read under the keyboard class with no usages, so differences between rows
        // come from the properties alone.
        const auto reading = readHIDService(c.properties, kKeyboardClass, {}, kNow);
        // A mismatch ends the test here, because the checks below need a reading exactly when the
        // row expects one.
        ASSERT_EQ(reading.has_value(), c.listed) << c.name;
        if (!reading) continue;
        const BluetoothDevice& d = reading->device;
        EXPECT_EQ(d.id, c.id) << c.name;
        // A HID reading knows the device under one id only, so the alias set holds that id and
        // nothing else.
        EXPECT_EQ(d.aliasIDs, QSet<QString>{c.id}) << c.name;
        EXPECT_EQ(d.name, c.displayName) << c.name;
        // Must be an assertion that stops the test: the next lines index element 0, which is
        // undefined on an empty list.
        ASSERT_EQ(d.batteries.size(), 1u) << c.name;
        EXPECT_EQ(d.batteries[0].slot, BluetoothBattery::Slot::single) << c.name;
        EXPECT_EQ(d.batteries[0].percent, c.percent) << c.name;
        EXPECT_EQ(d.batteries[0].isCharging, c.charging) << c.name;
        EXPECT_FALSE(d.batteries[0].isApproximate) << c.name;
        EXPECT_TRUE(d.isConnected && d.isReadingLive) << c.name;
        EXPECT_EQ(d.source, BluetoothDevice::Source::ioregHID) << c.name;
        EXPECT_EQ(d.lastSeen, kNow) << c.name;
    }
}

// --- the source on the simulated Mac -----------------------------------------------------------------

struct IORegHIDSourceTest : ::testing::Test {
    // Sends one command to the simulated machine. A refused command is recorded as a test failure
    // and yields an undefined value; chained toObject() and value() calls on it give empty
    // objects, then 0 or an empty string, so the caller runs on without crashing. ASSERT cannot be
    // used here because the function returns a value.
    QJsonValue call(const char* op, const QJsonObject& arguments = {})
    {
        const auto reply = channel.call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << op << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // Returns the id the simulated machine gave the new entry, which the remove, set, interest and
    // fail commands take to name it.
    QString add(QJsonObject device)
    {
        return call(hp::kAdd, device).toObject().value(QLatin1String(hp::kId)).toString();
    }
    QString addMouse(int percent = 60)
    {
        return add({{"class", "BNBMouseDevice"},
                    {"product", "Magic Mouse"},
                    {"vid", 76},
                    {"pid", 0x269},
                    {"address", "AA:BB:CC:00:11:22"},
                    {"percent", percent}});
    }
    // Counts hand-overs, not registry reads. A scan that finds no device again, with unchanged
    // report lines, is not handed over and so does not show up here; tests that count polls
    // therefore add a mouse first.
    int scans() const { return static_cast<int>(service.handOvers.size()); }
    // Needs at least one hand-over to have arrived, since back() on an empty container is
    // undefined.
    const BluetoothDeviceService::DeviceMap& last() const { return service.handOvers.back(); }
    QStringList lines() { return testing_support::loggedMessages(*log); }
    // The prefix is escaped so that characters with a meaning in regular expressions are matched
    // literally, and it is anchored to the start of the message.
    QStringList linesStarting(const char* prefix)
    {
        return lines().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }
    // Settles first because registering and releasing run as requests on the queue; asking the
    // machine earlier could count a state that is about to change.
    int simNotifications()
    {
        settle();
        return call(platform::simproto::kStatus).toObject().value("hid").toObject().value("notifications").toInt();
    }
    // Both steps are needed: advancing fires the poll timer, but that just queues a registry read,
    // and its hand-over arrives while settling.
    void advanceSeconds(int seconds)
    {
        scheduler.advance(std::chrono::seconds(seconds));
        settle();
    }
    // Lets the registry reads and the port's requests run and their answers come back.
    void settle() { testing_support::settle(*requests, scheduler); }
    // The source goes first, while the service, registry and scheduler it refers to still exist.
    // The empty synchronous job then returns only after all jobs queued before it have run, so
    // none of them is still using a member when the members are destroyed.
    ~IORegHIDSourceTest() override
    {
        source.reset();
        requests->sync([] {});
    }

    // Declared before the log manager, so the directory is removed only after the manager has been
    // destroyed.
    QTemporaryDir logDir;
    std::unique_ptr<LogManager> log = std::make_unique<LogManager>(testing_support::testLogEnvironment(logDir.path()));
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    platform::ManualScheduler scheduler;
    // The registry and the source get this same queue, so settling one queue is enough to see the
    // effect of both.
    std::shared_ptr<platform::SerialQueue> requests =
        std::make_shared<platform::SerialQueue>(QStringLiteral("test.registry"));
    platform::SimRegistry registry{channel, scheduler, requests};
    RecordingDeviceService service{&BluetoothDeviceService::ioregDevices};
    std::unique_ptr<IORegHIDSource> source =
        std::make_unique<IORegHIDSource>(service, registry, DeviceSourceContext{scheduler, *log, requests});
};

TEST_F(IORegHIDSourceTest, StartScansOncePollsEveryThirtySecondsAndStopEndsIt)
{
    addMouse();
    source->start();
    // start() has only queued the read at this point; the count is still 0 until settle() lets the
    // answer come back.
    EXPECT_EQ(scans(), 0) << "the registry is read off the main thread";
    settle();
    ASSERT_EQ(scans(), 1);
    ASSERT_EQ(last().size(), 1u);
    const BluetoothDevice& mouse = last().begin()->second;
    EXPECT_EQ(mouse.id, QStringLiteral("hid:aa:bb:cc:00:11:22"));
    EXPECT_EQ(mouse.kind, DeviceKind::magicMouse);
    EXPECT_EQ(mouse.batteries.at(0).percent, 60);

    // Checks both sides of the interval: no second scan at 29 s, one at exactly 30 s.
    advanceSeconds(29);
    EXPECT_EQ(scans(), 1);
    advanceSeconds(1);
    EXPECT_EQ(scans(), 2);

    source->stop();
    // Four poll periods long, so a timer that survived stop() would have added hand-overs; the
    // mouse makes each scan hand over.
    advanceSeconds(120);
    EXPECT_EQ(scans(), 2);
    EXPECT_EQ(simNotifications(), 0) << "stop releases every notification";
    EXPECT_EQ(linesStarting("IORegHIDSource"),
              (QStringList{"IORegHIDSource started (polling every 30s)", "IORegHIDSource stopped"}));
}

TEST_F(IORegHIDSourceTest, MatchedAndTerminatedServicesEachQueueAScan)
{
    source->start();
    settle();
    // The first scan is handed over even though it found nothing, so the service learns that the
    // list is empty.
    EXPECT_TRUE(last().empty());
    const QString id = addMouse();
    EXPECT_EQ(scans(), 1) << "queued, not run inside the callback";
    settle();
    ASSERT_EQ(scans(), 2);
    EXPECT_EQ(last().size(), 1u);

    call(hp::kRemove, {{"device", id}});
    settle();
    ASSERT_EQ(scans(), 3);
    EXPECT_TRUE(last().empty()) << "the device leaves with that scan's hand-over";
}

TEST_F(IORegHIDSourceTest, ABurstOfInterestMessagesCostsOneScan)
{
    const QString id = addMouse();
    source->start();
    settle();
    // A delivered count of 1 means one notification is watching this entry. The message itself
    // asks for a scan, so it is settled before the baseline count is taken.
    EXPECT_EQ(call(hp::kInterest, {{"device", id}}).toObject().value("delivered").toInt(), 1)
        << "the first scan's entries are watched: its hand-over comes after the port is open";
    settle();
    const int before = scans();

    // Three requests arrive before anything is settled and end up in one scan. The scan reads the
    // properties when it runs, not when it was asked for, so it reports the last value, 40, and
    // never 41.
    call(hp::kSet, {{"device", id}, {"percent", 41}});
    call(hp::kSet, {{"device", id}, {"percent", 40}});
    call(hp::kInterest, {{"device", id}});
    settle();
    EXPECT_EQ(scans(), before + 1);
    EXPECT_EQ(last().begin()->second.batteries.at(0).percent, 40);

    // The entries stay watched from scan to scan, so the next message scans again.
    call(hp::kInterest, {{"device", id}});
    settle();
    EXPECT_EQ(scans(), before + 2);
}

TEST_F(IORegHIDSourceTest, AListedEntryKeepsItsInterestNotificationUntilItIsNoLongerListed)
{
    const QString id = addMouse();
    source->start();
    settle();
    const int watching = simNotifications();
    // Four classes with two notifications each make 8, and the one listed entry adds 1.
    EXPECT_EQ(watching, 9) << "matched and terminated for each of the four classes, and the mouse's interest";
    advanceSeconds(30);
    advanceSeconds(30);
    ASSERT_EQ(scans(), 3);
    EXPECT_EQ(simNotifications(), watching) << "kept, not released and added again by each scan";

    // With the mouse gone the count drops from 9 to 8: the class notifications stay, which is what
    // lets a later arrival be noticed.
    call(hp::kRemove, {{"device", id}});
    settle();
    EXPECT_EQ(simNotifications(), watching - 1) << "the entry that left gives its notification up";
}

TEST_F(IORegHIDSourceTest, PausedStopsPollingButNotificationsStillScan)
{
    source->start();
    // The pause comes before the first scan has been answered. It ends the polling but does not
    // cancel that scan, which accounts for the single hand-over below.
    source->setScanMode(Mode::paused);
    advanceSeconds(600);
    EXPECT_EQ(scans(), 1);

    addMouse();
    settle();
    EXPECT_EQ(scans(), 2);

    // A polling mode while started polls again, at its own interval.
    source->setScanMode(Mode::normal);
    advanceSeconds(30);
    EXPECT_EQ(scans(), 3);
    // Switching to active restarts the timer at 5 s without scanning at once; the next hand-over
    // needs the time to pass.
    source->setScanMode(Mode::active);
    advanceSeconds(5);
    EXPECT_EQ(scans(), 4);
    EXPECT_EQ(linesStarting("IORegHIDSource →"),
              (QStringList{"IORegHIDSource → paused (paused)", "IORegHIDSource → poll 30s (normal)",
                           "IORegHIDSource → poll 5s (active)"}));
}

// The dropdown's open polls faster for a while; its close brings the polls back onto the grid of the start, where
// the other sources' polls of the same period wake the main thread with them.
TEST_F(IORegHIDSourceTest, APeriodChangedAndChangedBackKeepsTheGridOfTheStart)
{
    addMouse();
    source->start();
    settle();
    // At 12 s the period becomes 5 s, and the next multiple of 5 counted from the start is 15 s,
    // so a scan comes after 3 s and not after 5.
    advanceSeconds(12);
    source->setScanMode(Mode::active);
    advanceSeconds(3);
    EXPECT_EQ(scans(), 2) << "the fast polls fall on the start's grid too";
    advanceSeconds(3);
    source->setScanMode(Mode::normal);

    // The normal period returned at 18 s. The next multiple of 30 from the start is 30 s, which is
    // 12 s away: nothing after 11 s, a scan one second later, and the one after that at 60 s.
    advanceSeconds(11);
    EXPECT_EQ(scans(), 2);
    advanceSeconds(1);
    EXPECT_EQ(scans(), 3) << "30 s after the start, not after the change";
    advanceSeconds(30);
    EXPECT_EQ(scans(), 4);
}

// With no HID accessory, a poll that finds none again changes nothing: it stays on the read queue, and the main thread
// does not wake for it. The first scan, the last scan with a device and a change of the report's lines still come.
TEST_F(IORegHIDSourceTest, AScanThatFindsNoDeviceAgainIsNotHandedOver)
{
    source->start();
    settle();
    ASSERT_EQ(scans(), 1);
    // Covers the polls at 30, 60 and 90 s; each finds the registry as empty as before, so the
    // count stays at 1.
    advanceSeconds(90);
    EXPECT_EQ(scans(), 1);

    const QString id = addMouse();
    settle();
    ASSERT_EQ(scans(), 2);
    call(hp::kRemove, {{"device", id}});
    settle();
    ASSERT_EQ(scans(), 3);
    EXPECT_TRUE(last().empty()) << "the device's leaving is handed over";
    advanceSeconds(30);
    EXPECT_EQ(scans(), 3);

    // There is still no device, but the failed listing changes the diagnostic lines, and that
    // alone is enough for a hand-over.
    call(hp::kFail, {{"failure", "listing"}, {"class", "IOHIDDevice"}});
    advanceSeconds(30);
    EXPECT_EQ(scans(), 4) << "the report's lines changed";
    EXPECT_EQ(source->lastDiagnosticLines(), QStringList{"IORegistry HID nodes over Bluetooth: enumeration failed"});

    // The listing of IOHIDDevice still fails here, yet the mouse is found, because that class
    // supplies usages and report lines while devices come from the watched classes.
    addMouse();
    settle();
    ASSERT_EQ(scans(), 5);
    // Two scans wait behind a held queue; a third request is answered by the second.
    std::promise<void> release;
    // Blocks the serial queue until the promise is fulfilled, so that all three requests below are
    // made while no read can finish. The future is shared because a shared future can be copied
    // along with the lambda that captures it.
    requests->async([held = release.get_future().share()] { held.wait(); });
    source->rescan();
    source->rescan();
    source->rescan();
    // Has to come before settle(), which needs the queue to move on.
    release.set_value();
    settle();
    EXPECT_EQ(scans(), 7);
    EXPECT_EQ(last().size(), 1u);
}

TEST_F(IORegHIDSourceTest, StartWhileStartedRegistersNothingTwice)
{
    source->start();
    settle();
    const int registered = simNotifications();
    EXPECT_EQ(registered, 8) << "matched and terminated for each of the four classes";
    source->setScanMode(Mode::paused);
    // Starting a source that is already started does nothing, even when it is paused: no new
    // registrations, no extra scan, no second log line.
    source->start();
    source->start();
    EXPECT_EQ(simNotifications(), registered);
    EXPECT_EQ(scans(), 1);
    EXPECT_EQ(linesStarting("IORegHIDSource started").size(), 1);
}

TEST_F(IORegHIDSourceTest, ModesBeforeStartOnlyStoreTheIntervalAndAPauseIsNotRemembered)
{
    source->setScanMode(Mode::active);
    // The pause leaves the stored 5 s interval in place, so start() polls at 5 s and does not
    // begin paused. Setting the active mode on an idle source logs nothing, which is why the pause
    // is the only line.
    source->setScanMode(Mode::paused);
    EXPECT_EQ(lines(), QStringList{"IORegHIDSource → paused (paused)"}) << "the pause logs on an idle source too";
    addMouse(); // so that every scan hands over
    source->start();
    EXPECT_TRUE(lines().contains("IORegHIDSource started (polling every 5s)"));
    advanceSeconds(5);
    EXPECT_EQ(scans(), 2);

    // The new 60 s interval is stored on the running source and must still be there after stop()
    // and start().
    source->setScanMode(Mode::minimal);
    source->stop();
    source->start();
    EXPECT_TRUE(lines().contains("IORegHIDSource started (polling every 60s)")) << "the interval survives stop";
}

TEST_F(IORegHIDSourceTest, OneDeviceUnderTwoClassesComesFromTheEarlierClass)
{
    // Both entries share this address and therefore one device id, so a scan can keep only one of
    // them.
    const QJsonObject device{
        {"product", "Gadget"}, {"vid", 0x46D}, {"pid", 7}, {"address", "0A:0B:0C:0D:0E:0F"}, {"percent", 30}};
    QJsonObject asMouse = device;
    asMouse.insert("class", kMouseClass);
    // The two entries differ in level and in the kind their class implies, so the result shows
    // which one was kept. The mouse entry is added first, yet the event service's 30 percent and
    // kind "other" win: the order of the classes in the source decides, not the order of arrival.
    asMouse.insert("percent", 99);
    QJsonObject asEvent = device;
    asEvent.insert("class", kEventService);
    add(asMouse);
    add(asEvent);
    // A scan can be asked for without start(); it reads once, with no polling and no
    // notifications.
    source->rescan();
    settle();
    ASSERT_EQ(last().size(), 1u);
    EXPECT_EQ(last().begin()->second.kind, DeviceKind::other);
    EXPECT_EQ(last().begin()->second.batteries.at(0).percent, 30);
}

TEST_F(IORegHIDSourceTest, AnUnclassifiedDeviceIsLoggedOnceEscapedAndAcrossStopAndStart)
{
    add({{"class", kEventService},
         {"product", "Odd\nThing"},
         {"vid", 0x46D},
         {"pid", 0xB01},
         {"percent", 20},
         {"usage", "0xff00/0x1"}});
    // A second entry with the same vendor and product but another usage pair. The log line is
    // expected to hold the pairs of both entries, in hexadecimal and in ascending order, so c/1
    // comes before ff00/1.
    add({{"class", "IOHIDDevice"}, {"vid", 0x46D}, {"pid", 0xB01}, {"usage", "0xc/0x1"}});
    source->start();
    source->rescan();
    settle();
    source->stop();
    source->start();
    settle();
    // Several scans have seen the device by now, on both sides of a stop, but there is a single
    // line. The line break in the name is written as a backslash and an n, so a device name cannot
    // split the log entry in two.
    EXPECT_EQ(linesStarting("IOReg: unclassified"),
              QStringList{"IOReg: unclassified HID device 'Odd\\nThing' vid=0x46d pid=0xb01 "
                          "class=AppleDeviceManagementHIDEventService usages=[c/1,ff00/1]"});
}

TEST_F(IORegHIDSourceTest, FailuresShrinkTheResultAndTheSourceCarriesOn)
{
    const QString mouse = addMouse();
    add({{"class", kKeyboardClass}, {"product", "Magic Keyboard"}, {"vid", 76}, {"pid", 0x29C}, {"percent", 80}});
    // Failures stay in force until switched off and add up, so the steps below build on each
    // other. They are set before start() so that the very first scan and the registration already
    // meet them.
    call(hp::kFail, {{"failure", "notificationPort"}});
    call(hp::kFail, {{"failure", "listing"}, {"class", kKeyboardClass}});
    source->start();
    settle();
    EXPECT_EQ(last().size(), 1u) << "a failed listing adds nothing of its class";
    EXPECT_EQ(simNotifications(), 0) << "no port: polling only";

    call(hp::kFail, {{"failure", "properties"}, {"device", mouse}});
    // The scan comes from the poll timer, the only trigger left without a notification port. The
    // mouse loses its properties while the keyboard class still cannot be listed, so the result is
    // empty.
    advanceSeconds(30);
    EXPECT_TRUE(last().empty()) << "unreadable properties yield no device";

    call(hp::kFail, {{"failure", "off"}});
    // With the failures cleared, the next poll finds both devices again; no restart of the source
    // is needed.
    advanceSeconds(30);
    EXPECT_EQ(last().size(), 2u);
}

TEST_F(IORegHIDSourceTest, AScanAfterTheOwnerHasGoneIsDropped)
{
    auto owner = std::make_unique<RecordingDeviceService>(&BluetoothDeviceService::ioregDevices);
    // Shares the fixture's registry, scheduler, log and queue but reports to its own service,
    // which can be destroyed while the source lives on.
    auto orphan = std::make_unique<IORegHIDSource>(*owner, registry, DeviceSourceContext{scheduler, *log, requests});
    orphan->start();
    settle();
    ASSERT_EQ(owner->handOvers.size(), 1u);
    owner.reset();

    // The scan still reads the registry, and hands over to no one.
    add({{"class", kEventService}, {"product", "Gadget"}, {"vid", 0x46D}, {"pid", 0xB01}, {"percent", 20}});
    orphan->rescan();
    settle();
    // With no owner left, no hand-over can prove that the scan ran; the log line about the
    // unclassified entry is the evidence instead.
    EXPECT_EQ(linesStarting("IOReg: unclassified").size(), 1) << "the scan read the entry added after the owner went";
    EXPECT_EQ(scans(), 0) << "nothing reaches another service";

    orphan.reset();
    // The fixture's own source was never started, so every notification counted here would belong
    // to the orphan.
    EXPECT_EQ(simNotifications(), 0) << "the orphan still releases what it holds";
}

TEST_F(IORegHIDSourceTest, AQueuedScanOfADestroyedSourceDoesNothing)
{
    addMouse(); // so that every scan hands over
    source->start();
    source->rescan();
    settle();
    EXPECT_EQ(scans(), 2) << "the scan asked for while one was in flight runs once after it";
    const QString id = addMouse(); // queues a scan
    call(hp::kInterest, {{"device", id}});
    // Destroyed with a scan still queued and an interest message just sent. The settle() that
    // follows lets that leftover work run, and it must neither hand over nor touch the destroyed
    // source.
    source.reset();
    settle();
    EXPECT_EQ(scans(), 2);
    EXPECT_EQ(simNotifications(), 0) << "destruction releases the notifications and the port";
}

TEST_F(IORegHIDSourceTest, DiagnosticLinesListTheBluetoothHIDEntries)
{
    addMouse();
    add({{"class", kKeyboardClass}, {"product", "USB Keyboard"}, {"vid", 0x5AC}, {"pid", 0x250}});
    add({{"class", "IOHIDDevice"},
         {"vid", 0x46D},
         {"pid", 0xB01},
         {"transport", "Bluetooth Low Energy"},
         {"usage", "1/2"},
         {"percent", 7}});
    // This static call reads the registry on the calling thread and returns the lines at once. Ids
    // are printed in hexadecimal (76 as 0x4c), and an entry without a product name keeps its line
    // with empty quotes.
    EXPECT_EQ(IORegHIDSource::diagnosticLines(registry),
              (QStringList{"IORegistry HID nodes over Bluetooth: 2",
                           "- 'Magic Mouse' vid=0x4c pid=0x269 usage=0/0 Transport=Bluetooth BatteryPercent=60%",
                           "- '' vid=0x46d pid=0xb01 usage=1/2 Transport=Bluetooth Low Energy BatteryPercent=7%"}));

    // The report made on the main thread shows what the last scan read.
    const QStringList read = IORegHIDSource::diagnosticLines(registry);
    // The source itself has not scanned yet; the direct read above does not fill in its stored
    // lines.
    EXPECT_EQ(source->lastDiagnosticLines(), QStringList{"IORegistry HID nodes over Bluetooth: not read yet"});
    source->rescan();
    settle();
    EXPECT_EQ(source->lastDiagnosticLines(), read);

    call(hp::kFail, {{"failure", "listing"}, {"class", "IOHIDDevice"}});
    // The stored lines are those of the last scan, so a failure set afterwards does not show until
    // another scan runs, while the direct read sees it immediately.
    EXPECT_EQ(source->lastDiagnosticLines(), read) << "until the next scan";
    EXPECT_EQ(IORegHIDSource::diagnosticLines(registry),
              QStringList{"IORegistry HID nodes over Bluetooth: enumeration failed"});
    call(hp::kFail, {{"failure", "matching"}, {"class", "IOHIDDevice"}});
    EXPECT_EQ(IORegHIDSource::diagnosticLines(registry),
              QStringList{"IORegistry HID nodes over Bluetooth: matching failed"});
}

// A scan asks the registry once for every class it lists (the usage entries and each watched class), however many
// entries each class holds: a round trip per class or per entry is what a scan must not cost.
TEST(IORegHIDSourceRoundTrips, AScanCostsOneCallWhateverTheNumberOfEntries)
{
    // Builds a fresh registry and source on each call, so the round trips counted belong to one
    // scan alone.
    const auto roundTripsOfOneScan = [](int mice) {
        FakeRegistry registry;
        for (int i = 0; i < mice; ++i) {
            // Product id and address both vary with i, so each mouse gets its own device id; with
            // a shared id they would merge and the size check below would fail. The address ends
            // in two decimal digits, as in AA-BB-CC-00-00-05 for i = 5.
            Value::Dictionary mouse = service("Mouse", 0x46D, 0x100 + i);
            mouse[QStringLiteral("DeviceAddress")] = QStringLiteral("AA-BB-CC-00-00-%1").arg(i, 2, 10, QChar('0'));
            registry.add(kMouseClass, mouse);
            // The same entry is also put under the usage class, so that listing grows with the
            // number of mice as well.
            registry.add(QStringLiteral("IOHIDDevice"), mouse);
        }
        RecordingDeviceService service{&BluetoothDeviceService::ioregDevices};
        QTemporaryDir logDir;
        LogManager log(testing_support::testLogEnvironment(logDir.path()));
        platform::ManualScheduler scheduler;
        auto requests = std::make_shared<platform::SerialQueue>(QStringLiteral("test.registry"));
        // Declared last and therefore destroyed first, before the service, log, scheduler and
        // registry it refers to.
        IORegHIDSource source(service, registry, DeviceSourceContext{scheduler, log, requests});
        // Scans without start(), which keeps polling and notification set-up out of the count.
        source.rescan();
        testing_support::settle(*requests, scheduler);
        // Confirms that the scan really read every mouse; otherwise a low call count could simply
        // mean that entries were missed.
        EXPECT_EQ(service.handOvers.back().size(), static_cast<std::size_t>(mice));
        return registry.roundTrips();
    };
    // Two sizes are compared because a cost per entry would stand out only with more than one
    // mouse.
    for (const int mice : {1, 6})
        EXPECT_EQ(roundTripsOfOneScan(mice), 1) << mice << " mice";
}

} // namespace
