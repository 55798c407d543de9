/*
 * Follows USB devices from registry properties to the published list and the log. The first part
 * calls makePeripheral and describeRejected directly on property dictionaries. The second runs the
 * whole service over a fake registry: scans happen on a background worker and hand their answer to
 * the main thread through a scheduler whose clock moves only when told to. A test therefore
 * changes the registry, advances or settles, and only then looks at the list, the signal counts
 * and the new log lines.
 */
#include "power/USBPeripheralService.h"

#include "fakes/FakeRegistry.h"
#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "support/LogLines.h"
#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <future>

#include <chrono>

using namespace foundation;

using namespace power;

namespace {

using platform::Value;
using namespace std::chrono_literals;

// A scan asks the registry for both classes, so one device can turn up twice and two reads are
// counted for one scan.
const QString kHostClass = QStringLiteral("IOUSBHostDevice");
const QString kLegacyClass = QStringLiteral("IOUSBDevice");

// A USB device's registry properties; a negative field is left out.
struct Device {
    // The defaults describe a device that is listed: no known vendor, no hub, and 250 units of 2
    // mA at 5 V, which is 2.5 W. A test names just the fields it changes. The default location
    // gives the ID "usb-14200000" that listed() assumes.
    long long vendor = 0x1234;
    const char* name = "Acme Gizmo";
    long long requestedPower = 250;
    long long deviceClass = 0;
    long long location = 0x14200000;
    long long product = 0x0001;

    // Leaving a property out is not the same as giving 0: a missing vendor rejects the device, and
    // a missing location keeps it out of the scan. A null name drops the name property, while an
    // empty string would still set it.
    Value::Dictionary properties() const
    {
        Value::Dictionary p;
        if (vendor >= 0) p[QStringLiteral("idVendor")] = vendor;
        if (product >= 0) p[QStringLiteral("idProduct")] = product;
        if (name) p[QStringLiteral("USB Product Name")] = QString::fromUtf8(name);
        if (requestedPower >= 0) p[QStringLiteral("Requested Power")] = requestedPower;
        if (deviceClass >= 0) p[QStringLiteral("bDeviceClass")] = deviceClass;
        if (location >= 0) p[QStringLiteral("locationID")] = static_cast<unsigned long long>(location);
        return p;
    }
};

// Flattens the peripheral into one line, so a failing row prints every field side by side and an
// empty optional reads as "none".
std::string describe(const std::optional<USBPeripheral>& p)
{
    if (!p) return "none";
    return (p->id + u' ' + p->name + u' ' + p->icon + u' ' + QString::number(p->estimatedWatts)).toStdString();
}

// --- one device into a peripheral ---

struct MakeCase {
    const char* what;
    Value::Dictionary properties;
    std::optional<USBPeripheral> expected;
};

// The default ID belongs to the default location of Device; a row with another location has to
// pass its own.
USBPeripheral listed(const char* name, const char* icon, double watts, const char* id = "usb-14200000")
{
    return USBPeripheral{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(icon), watts};
}

// Takes the dictionary by value and hands back the changed copy. An existing key is overwritten,
// which is how rows put a value of the wrong type in place of a good one.
Value::Dictionary with(Value::Dictionary p, const char* key, Value value)
{
    p[QString::fromUtf8(key)] = std::move(value);
    return p;
}

Value::Dictionary without(Value::Dictionary p, const char* key)
{
    p.erase(QString::fromUtf8(key));
    return p;
}

// The rows go through the rules in order: a vendor must be there, built-in parts and hubs are
// dropped, Apple devices use the product table, phone makers get the phone entry, and what is left
// is judged by its power draw. The earlier rules do not look at the draw, so an iPhone asking for
// 0 is still listed at 15 W.
std::vector<MakeCase> makeCases()
{
    // The requested power defaults to 0, which would reject any device judged by its draw; that
    // these rows are listed shows that Apple devices are not.
    const auto apple = [](const char* name, long long power = 0) { return Device{0x05AC, name, power}.properties(); };
    // Worked numbers for the draw: 50 units make 0.50 W, just enough to be listed, and the entry
    // then shows the row minimum of 1.0 W; 49 units make 0.49 W and are dropped. A property of the
    // wrong type counts as absent: the text "9" as class does not make a hub, and 250.0 as power
    // gives no draw at all.
    return {
        {"no properties", {}, std::nullopt},
        {"no vendor", without(Device{}.properties(), "idVendor"), std::nullopt},
        {"vendor not an integer", with(Device{}.properties(), "idVendor", "1234"), std::nullopt},
        // Built-in parts by a substring of the name, for every vendor, before any other rule.
        {"t2 inside a word", Device{.name = "Port2 Hub Adapter"}.properties(), std::nullopt},
        {"internal Apple part", apple("iPhone Internal Keyboard"), std::nullopt},
        {"apple usb part", apple("Apple USB Ethernet"), std::nullopt},
        {"bridge of a phone maker", Device{.vendor = 0x04E8, .name = "Galaxy Bridge"}.properties(), std::nullopt},
        {"hub", Device{.name = "Acme Hub", .requestedPower = 500, .deviceClass = 9}.properties(), std::nullopt},
        {"hub class not an integer", with(Device{.name = "Acme Hub"}.properties(), "bDeviceClass", "9"),
         listed("Acme Hub", "cable.connector", 2.5)},
        // Apple: the product table whatever the requested power, else the fallback.
        {"Apple iPhone", apple("iPhone"), listed("iPhone", "iphone", 15.0)},
        {"Apple name trimmed", apple("  iPad Pro\n"), listed("iPad Pro", "ipad.gen2", 18.0)},
        {"Apple not in the table", apple("Magic Keyboard", 500), listed("Magic Keyboard", "applelogo", 3.0)},
        {"Apple without a name", without(apple(""), "USB Product Name"), listed("Apple Device", "applelogo", 3.0)},
        {"Apple blank name", apple(" \t"), listed("Apple Device", "applelogo", 3.0)},
        {"Apple hub is a hub", with(apple("iPhone"), "bDeviceClass", 9), std::nullopt},
        {"second name property", with(without(apple(""), "USB Product Name"), "kUSBProductString", "AirPods Max"),
         listed("AirPods Max", "airpods.max", 3.0)},
        {"first name property wins", with(apple("iPhone"), "kUSBProductString", "iPad"),
         listed("iPhone", "iphone", 15.0)},
        // Phone makers, unless the name holds an accessory word.
        {"phone maker, no accessory word",
         Device{.vendor = 0x054C, .name = "Wireless Controller", .requestedPower = 0}.properties(),
         listed("Wireless Controller", "iphone", 10.0)},
        {"phone maker without a name", without(Device{.vendor = 0x18D1}.properties(), "USB Product Name"),
         listed("Pixel", "iphone", 10.0)},
        {"phone maker's keyboard goes by its draw", Device{.vendor = 0x054C, .name = "USB Keyboard"}.properties(),
         listed("USB Keyboard", "cable.connector", 2.5)},
        {"phone maker's dock drawing little",
         Device{.vendor = 0x04E8, .name = "DeX Dock", .requestedPower = 10}.properties(), std::nullopt},
        // The power estimate: 2 mA units at 5 V, listed from 0.5 W.
        {"audio class at 2.5 W", Device{.name = "Acme HiFi", .deviceClass = 1}.properties(),
         listed("Acme HiFi", "hifispeaker.fill", 2.5)},
        {"exactly 0.5 W", Device{.requestedPower = 50}.properties(), listed("Acme Gizmo", "cable.connector", 1.0)},
        {"0.49 W", Device{.requestedPower = 49}.properties(), std::nullopt},
        {"no requested power", Device{.requestedPower = -1}.properties(), std::nullopt},
        {"requested power not an integer", with(Device{}.properties(), "Requested Power", 250.0), std::nullopt},
        {"unnamed storage", Device{.name = nullptr, .requestedPower = 100, .deviceClass = 8}.properties(),
         listed("Storage", "externaldrive.fill", 2.0)},
        {"named kind beats the class", Device{.name = "Acme Power Bank", .deviceClass = 8}.properties(),
         listed("Acme Power Bank", "battery.100", 5.0)},
        // The identity: eight upper-case hex digits, 0 when the location is not a 32-bit number.
        {"location formatted", Device{.location = 0xfa1b}.properties(),
         listed("Acme Gizmo", "cable.connector", 2.5, "usb-0000FA1B")},
        {"location too large", Device{.location = 0x100000000}.properties(),
         listed("Acme Gizmo", "cable.connector", 2.5, "usb-00000000")},
    };
}

// Both sides go through describe(), so the rows compare ID, name, icon and watts in one step.
TEST(MakePeripheral, RulesInTheirOrder)
{
    for (const MakeCase& c : makeCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(USBPeripheralService::makePeripheral(c.properties)), describe(c.expected));
    }
}

// Vendor and product are padded to four hex digits but never cut, so 0x12345 shows all five. The
// name is printed untrimmed, as the device gave it, and "-" stands for one that is missing or not
// a string. A vendor that is not an integer reads as 0000.
TEST(DescribeRejected, FormatsTheFieldsAndTheRawName)
{
    const struct {
        Value::Dictionary properties;
        const char* line;
    } cases[] = {
        {Device{.vendor = 0x05AC, .name = "Foo", .product = 0x0281}.properties(), R"(v=05AC p=0281 c=00 2.5W "Foo")"},
        // The 0.5 W test is made on the exact 0.49 W; the line rounds it.
        {Device{.requestedPower = 49, .deviceClass = 0xE0}.properties(), R"(v=1234 p=0001 c=E0 0.5W "Acme Gizmo")"},
        {{}, R"(v=0000 p=0000 c=00 0.0W "-")"},
        {with(Device{}.properties(), "idVendor", "0x1234"), R"(v=0000 p=0001 c=00 2.5W "Acme Gizmo")"},
        {Device{.vendor = 0x12345, .name = "  Pad \t"}.properties(), "v=12345 p=0001 c=00 2.5W \"  Pad \t\""},
        {with(without(Device{}.properties(), "USB Product Name"), "kUSBProductString", "Other"),
         R"(v=1234 p=0001 c=00 2.5W "Other")"},
        {with(Device{}.properties(), "USB Product Name", 5), R"(v=1234 p=0001 c=00 2.5W "-")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(USBPeripheralService::describeRejected(c.properties).toStdString(), c.line);
}

// --- the service over a registry ---

class USBPeripheralServiceTest : public testing::Test {
protected:
    // The returned ID is what a test later needs to change or remove the device. Attaching alone
    // triggers nothing; the service learns of it at its next scan.
    platform::RegistryEntryId attach(const QString& className, const Device& device)
    {
        return registry.add(className, device.properties());
    }

    // Devices and notification ports that the first scan should meet have to be set up before this
    // call. The signals are connected before settle() lets the first scan deliver, so its
    // publication is counted too.
    void start()
    {
        service =
            std::make_unique<USBPeripheralService>(USBPeripheralService::Dependencies{registry, scheduler, log, work});
        // Copies the list while the signal is being sent, which lets a test prove that observers
        // are told before the old list is replaced.
        QObject::connect(service.get(), &USBPeripheralService::objectWillChange, [this] {
            listBeforeChange = service->peripherals();
            ++willChange;
        });
        QObject::connect(service.get(), &USBPeripheralService::peripheralsChanged, [this] { ++changed; });
        settle();
    }
    // The scans on the worker, then what they hand the main thread, until nothing is left.
    void settle()
    {
        // The two sides feed each other: a finished scan posts its answer to the scheduler, and
        // running that may start another scan. One pass is not enough, so the loop ends when the
        // scheduler had nothing left to run.
        do
            work.waitUntilIdle();
        while (scheduler.runPending() > 0);
    }
    void advance(platform::Duration duration)
    {
        // Moving the clock runs the poll, which merely starts a scan; without settle() its answer
        // would not have arrived yet.
        scheduler.advance(duration);
        settle();
    }

    // The log lines written since the last call.
    QStringList newLines()
    {
        // seenLines remembers how many lines were already handed out, so each call consumes what
        // it returns and a second call in a row gives an empty list.
        const QStringList all = testing_support::loggedMessages(log);
        const QStringList fresh = all.mid(seenLines);
        seenLines = all.size();
        return fresh;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const USBPeripheral& p : service->peripherals())
            out.push_back((p.id + u' ' + p.name).toStdString());
        return out;
    }

    // Members are destroyed in reverse order: the service goes before the worker, and the worker
    // before the log, scheduler and registry. Moving the service or the worker further up would
    // let one outlive something it uses.
    FakeRegistry registry;
    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    platform::BackgroundWork work{scheduler}; // after the registry, so no scan outlives it
    std::unique_ptr<USBPeripheralService> service;
    std::vector<USBPeripheral> listBeforeChange;
    int willChange = 0;
    int changed = 0;
    qsizetype seenLines = 0;
};

// The ten seconds cover the polls at 3, 6 and 9 s. An empty result equals the empty starting list,
// so not even the first scan publishes.
TEST_F(USBPeripheralServiceTest, NoDevicesListsNothingAndLogsNothing)
{
    start();
    EXPECT_TRUE(service->peripherals().empty());
    EXPECT_EQ(service->totalEstimatedWatts(), 0.0);
    advance(10s);
    EXPECT_EQ(newLines(), QStringList());
    EXPECT_EQ(changed, 0);
}

TEST_F(USBPeripheralServiceTest, FirstScanListsEachLocationOnceAndBothOfTwoIdenticalDevices)
{
    // One phone seen under both classes, and two identical sticks in two ports.
    attach(kHostClass, Device{.vendor = 0x05AC, .name = "iPhone", .location = 0x01100000});
    // The sticks differ in nothing but their location, so merging devices by name, vendor or
    // product would lose one of them.
    attach(kHostClass, Device{.name = "Acme Stick", .requestedPower = 100, .location = 0x02100000});
    attach(kHostClass, Device{.name = "Acme Stick", .requestedPower = 100, .location = 0x02200000});
    // Shares its location with the iPhone above. The expected name shows that the entry of the
    // host class is kept and the legacy one dropped.
    attach(kLegacyClass, Device{.vendor = 0x05AC, .name = "iPhone (legacy view)", .location = 0x01100000});
    // Without a usable location a device is neither listed nor reported.
    attach(kHostClass, Device{.vendor = 0x05AC, .name = "iPad", .location = 0});
    // The draw of 0.01 W would normally put this device into the rejected line. The single
    // expected log line proves that it is skipped before that.
    attach(kLegacyClass, Device{.name = "Nowhere", .requestedPower = 1, .location = -1});
    attach(kLegacyClass, Device{.name = "Beyond", .requestedPower = 1, .location = 0x100000000});
    start();

    EXPECT_EQ(names(),
              (std::vector<std::string>{"usb-01100000 iPhone", "usb-02100000 Acme Stick", "usb-02200000 Acme Stick"}));
    EXPECT_DOUBLE_EQ(service->totalEstimatedWatts(), 15.0 + 1.0 + 1.0);
    EXPECT_EQ(newLines(),
              QStringList{QStringLiteral("USB peripherals now: iPhone ~15W, Acme Stick ~1W, Acme Stick ~1W")});
}

TEST_F(USBPeripheralServiceTest, WattsInTheLogAreCutTowardZero)
{
    // 390 units of 2 mA at 5 V are 3.9 W, above the 2 W minimum of the audio row. Rounding would
    // log 4, cutting gives 3.
    attach(kHostClass, Device{.name = "Acme HiFi", .requestedPower = 390, .deviceClass = 1}); // 3.9 W
    start();
    EXPECT_EQ(newLines(), QStringList{QStringLiteral("USB peripherals now: Acme HiFi ~3W")});
}

TEST_F(USBPeripheralServiceTest, PollPicksUpChangesEveryThreeSecondsAndLogsOnlyChanges)
{
    start();
    // Attached after the first scan and without a notification port, so the poll alone can find
    // it.
    const auto stick = attach(kHostClass, Device{.name = "Acme Stick"});
    // One millisecond short of the interval; the single millisecond that follows must then be
    // enough to bring the device in.
    advance(2999ms);
    EXPECT_TRUE(service->peripherals().empty());
    advance(1ms);
    EXPECT_EQ(names(), std::vector<std::string>{"usb-14200000 Acme Stick"});
    EXPECT_EQ(newLines(), QStringList{QStringLiteral("USB peripherals now: Acme Stick ~2W")});

    // Unchanged scans publish and log nothing.
    advance(9s);
    // Three more polls ran in those nine seconds, and the count still stands at the one
    // publication for the arrival.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(newLines(), QStringList());

    // A changed draw is a change.
    registry.setProperty(stick, QStringLiteral("Requested Power"), 500);
    // 500 units raise the estimate from 2.5 to 5 W while ID, name and icon stay the same, so the
    // comparison of old and new list must include the watts.
    advance(3s);
    EXPECT_EQ(newLines(), QStringList{QStringLiteral("USB peripherals now: Acme Stick ~5W")});

    // The last device going away: observers told before and after, and the log line with nothing after it.
    registry.remove(stick);
    advance(3s);
    EXPECT_TRUE(service->peripherals().empty());
    // The list copied during the announcement still holds the stick, although the list read
    // afterwards is empty.
    EXPECT_EQ(listBeforeChange.size(), 1u);
    // Three publications in all: the arrival, the changed draw and the removal.
    EXPECT_EQ(willChange, 3);
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(newLines(), QStringList{QStringLiteral("USB peripherals now: ")});
}

TEST_F(USBPeripheralServiceTest, RejectedSetIsLoggedOnlyWhenItChanges)
{
    // 49 units are 0.49 W, just below the limit for listing, so the device is a steady member of
    // the rejected set.
    attach(kHostClass, Device{.name = "Weak Light", .requestedPower = 49, .product = 0x00B2});
    start();
    EXPECT_EQ(newLines(),
              QStringList{QStringLiteral(R"(USB rejected devices (1): v=1234 p=00B2 c=00 0.5W "Weak Light")")});

    advance(9s);
    EXPECT_EQ(newLines(), QStringList());

    // A second one: the whole set again, sorted, whichever was found first.
    const auto hub = attach(kHostClass, Device{.vendor = 0x0001, .name = "Acme Hub", .deviceClass = 9});
    // The hub and the light share the default location and are both reported, so one rejected
    // device does not hide another there. Sorting puts v=0001 first although it was attached
    // later; without a fixed order the same set could look changed from scan to scan.
    advance(3s);
    EXPECT_EQ(newLines(), QStringList{QStringLiteral(R"(USB rejected devices (2): v=0001 p=0001 c=09 2.5W "Acme Hub")"
                                                     R"( | v=1234 p=00B2 c=00 0.5W "Weak Light")")});

    // The same device under both classes gives one line.
    const auto legacyHub = attach(kLegacyClass, Device{.vendor = 0x0001, .name = "Acme Hub", .deviceClass = 9});
    advance(3s);
    EXPECT_EQ(newLines(), QStringList());

    // Shrinking is a change; an empty set is stored without a line, so the next rejection is news again.
    registry.remove(hub);
    // Both entries of the hub have to go, as either one alone would keep its line in the set.
    registry.remove(legacyHub);
    advance(3s);
    EXPECT_EQ(newLines(),
              QStringList{QStringLiteral(R"(USB rejected devices (1): v=1234 p=00B2 c=00 0.5W "Weak Light")")});
    // With the hub gone, the first host device in the registry is the light, whose ID was not kept
    // when it was attached.
    registry.remove(registry.matchingServices(kHostClass).front());
    advance(3s);
    EXPECT_EQ(newLines(), QStringList());
    attach(kHostClass, Device{.name = "Weak Light", .requestedPower = 49, .product = 0x00B2});
    advance(3s);
    // The returning light gives the same text as before and is logged again, because the empty set
    // in between was remembered.
    EXPECT_EQ(newLines().size(), 1);
    // Rejected devices go to the log alone; no step of this test touched the published list.
    EXPECT_EQ(changed, 0);
}

// A line break inside a device name would split one log entry in two, and the second half here
// would read like a genuine message of the service. The list keeps the name as the device gave it.
TEST_F(USBPeripheralServiceTest, DeviceNamesAreEscapedInTheLogButNotInTheList)
{
    attach(kHostClass, Device{.name = "Evil\nUSB peripherals now: x", .location = 0x01000000});
    // Ends with a carriage return and the character that turns text direction round; neither is
    // visible in a log, so both must come out as written escapes.
    attach(kHostClass, Device{.name = "Dim\r\u202E", .requestedPower = 1, .location = 0x02000000});
    start();
    EXPECT_EQ(service->peripherals().at(0).name, QStringLiteral("Evil\nUSB peripherals now: x"));
    const QStringList lines = newLines();
    // Guards the two index accesses below. The line for the listed devices comes before the one
    // for the rejected.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral(R"(USB peripherals now: Evil\nUSB peripherals now: x ~2W)"));
    EXPECT_EQ(lines[1], QStringLiteral(R"(USB rejected devices (1): v=1234 p=0001 c=00 0.0W "Dim\r\u{202E}")"));
}

TEST_F(USBPeripheralServiceTest, NotificationsOfBothClassesEachPostOneRescan)
{
    // Has to come before start(), since the service registers its notifications while it is being
    // set up. The tests that skip this call rely on the poll alone.
    registry.offerNotificationPorts();
    start();
    ASSERT_EQ(registry.notificationPorts().size(), 1u);
    FakeRegistryNotificationPort& port = *registry.notificationPorts().front();
    std::vector<std::string> added;
    for (const auto& a : port.added())
        added.push_back((a.kind + u' ' + a.className).toStdString());
    EXPECT_EQ(added, (std::vector<std::string>{"matched IOUSBHostDevice", "terminated IOUSBHostDevice",
                                               "matched IOUSBDevice", "terminated IOUSBDevice"}));

    // The rescan runs after the callback has returned, without waiting for the poll.
    const auto stick = attach(kLegacyClass, Device{.name = "Acme Stick"});
    // The callback may only post the rescan: the list is still empty right after it and fills once
    // the posted work has run.
    port.fire(QStringLiteral("matched"), kLegacyClass, {stick});
    EXPECT_TRUE(service->peripherals().empty());
    // Each scan makes two matching calls, one per class, so a difference of 2 means exactly one
    // scan.
    const int readsBefore = registry.matchingCalls();
    settle();
    EXPECT_EQ(registry.matchingCalls() - readsBefore, 2) << "one scan of both classes";
    EXPECT_EQ(names(), std::vector<std::string>{"usb-14200000 Acme Stick"});

    registry.remove(stick);
    // The stick belonged to the legacy class, yet news from the host class removes it, because a
    // rescan reads both classes whatever set it off. Two notifications for the same loss lead to
    // one publication.
    port.fire(QStringLiteral("terminated"), kHostClass, {stick});
    port.fire(QStringLiteral("terminated"), kHostClass, {stick});
    settle();
    EXPECT_TRUE(service->peripherals().empty());
    EXPECT_EQ(changed, 2);
}

TEST_F(USBPeripheralServiceTest, ARefusedClassLeavesTheOtherNotifications)
{
    // The class passed here is the one the port refuses, so just the two registrations for the
    // legacy class remain.
    registry.offerNotificationPorts({kHostClass});
    start();
    FakeRegistryNotificationPort& port = *registry.notificationPorts().front();
    ASSERT_EQ(port.added().size(), 2u);
    EXPECT_EQ(port.added()[0].className, kLegacyClass);
    attach(kHostClass, Device{});
    // The notification names no device and comes from the other class, yet the host device is
    // found: the scan reads the registry itself and does not depend on what the callback was
    // given.
    port.fire(QStringLiteral("matched"), kLegacyClass, {});
    settle();
    EXPECT_EQ(service->peripherals().size(), 1u);
}

TEST_F(USBPeripheralServiceTest, RescansQueuedForAGoneServiceDoNothing)
{
    registry.offerNotificationPorts();
    start();
    registry.notificationPorts().front()->fire(QStringLiteral("matched"), kHostClass, {});
    advance(3s); // the poll's own rescan is posted on the way
    // Leaves a rescan posted but not yet run at the moment the service goes away.
    registry.notificationPorts().front()->fire(QStringLiteral("matched"), kHostClass, {});
    service.reset();
    // Destroying the service must also give up its port, or later notifications would still be
    // sent to it.
    EXPECT_TRUE(registry.notificationPorts().empty());
    work.waitUntilIdle(); // the scan already on the worker ends; its answer is dropped
    // Counted once the worker is idle, so a scan that was already under way is not mistaken for a
    // new one. After this neither the posted rescan nor a poll may touch the registry.
    const int readsBefore = registry.matchingCalls();
    scheduler.runPending();
    advance(10s);
    EXPECT_EQ(registry.matchingCalls(), readsBefore);
}

TEST_F(USBPeripheralServiceTest, AStalledRegistryKeepsTheListAndOneScanInFlight)
{
    attach(kHostClass, Device{.name = "Acme Stick"});
    registry.offerNotificationPorts();
    start();
    ASSERT_EQ(names(), std::vector<std::string>{"usb-14200000 Acme Stick"});

    // The worker is held, as a stopped simulator holds it: polls and notifications pile up on the main thread only.
    std::promise<void> release;
    // Blocks the worker until release is set, so scans started from here on queue behind it.
    // share() turns the future into one that can be copied along with the lambda.
    work.run([stalled = release.get_future().share()] { stalled.wait(); });
    const int readsBefore = registry.matchingCalls();
    attach(kHostClass, Device{.name = "Acme Light", .location = 0x15100000});
    for (int i = 0; i < 4; ++i) {
        registry.notificationPorts().front()->fire(QStringLiteral("matched"), kHostClass, {});
        // Moves the clock directly instead of calling advance(), which would settle and wait for a
        // worker that cannot become idle before release is set.
        scheduler.advance(3s);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"usb-14200000 Acme Stick"}) << "the last list, answered at once";

    // One scan was waiting behind the stall; everything asked meanwhile comes to one more after it.
    release.set_value();
    settle();
    // Four notifications and four polls asked for a scan, yet there are two, at two reads each:
    // the one already waiting, and one more for everything requested in the meantime.
    EXPECT_EQ(registry.matchingCalls() - readsBefore, 2 * 2) << "two scans of both classes";
    EXPECT_EQ(names(), (std::vector<std::string>{"usb-14200000 Acme Stick", "usb-15100000 Acme Light"}));
    // One publication came from start() and one from the scan that found the light. The last scan
    // saw the same two devices and published nothing.
    EXPECT_EQ(changed, 2);
}

} // namespace
