// The USB peripheral service against the simulated Mac in this process: its registry's two USB classes and the
// notifications that attaching and detaching fire, as the app sees them through the sim platform.

#include "power/USBPeripheralService.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimRegistry.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/UsbRequests.h"
#include "support/LogLines.h"
#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace foundation;

using namespace power;

namespace {

using namespace std::chrono_literals;

// The declaration order matters here, because C++ destroys members in reverse. The service goes
// first, then the worker, then the registry, and then the channel the registry was built on.
// Moving a member up or down can leave another holding a reference to something already gone.
class USBPeripheralSimTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto machine = sim::loadScenario(QStringLiteral("laptop-usb-peripherals"));
        // A fatal failure here leaves SetUp at once with the pointers below still null. GoogleTest
        // then skips the test body, so no test runs against a missing service.
        ASSERT_TRUE(machine) << qPrintable(machine.error());
        channel = std::make_unique<sim::InProcessChannel>(std::move(machine).value());
        registry = std::make_unique<platform::SimRegistry>(*channel, scheduler, ports);
        service =
            std::make_unique<USBPeripheralService>(USBPeripheralService::Dependencies{*registry, scheduler, log, work});
        runMainThread(); // the first scan
        // Connected only after the first scan, so `changed` starts at 0 and leaves out the opening
        // list. The lines that scan logged are still unread, and the first newLines() returns
        // them.
        QObject::connect(service.get(), &USBPeripheralService::peripheralsChanged, [this] { ++changed; });
    }

    // A failed reply is a non-fatal failure, since ASSERT macros cannot be used in a function that
    // returns a value. The caller gets a null JSON value and carries on.
    QJsonValue call(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel->call(QString::fromLatin1(op), arguments);
        EXPECT_TRUE(reply) << qPrintable(reply ? QString() : reply.error());
        return reply ? reply.value() : QJsonValue();
    }
    // What the main thread has been handed: the port's signals, then the rescans they post and the scans they
    // run on the worker. No time passes. The ports' adds go first: a device attached before its notification is
    // on the simulator fires nothing.
    void runMainThread()
    {
        // One pass is not enough: what runPending() runs can queue more work on the ports or the
        // worker. The loop ends only after a pass in which the scheduler had nothing left to run.
        do {
            ports->sync([] {});
            work.waitUntilIdle();
        } while (scheduler.runPending() > 0);
    }
    // Reading also moves the mark, so a line is returned once. Tests call this and drop the result
    // when they want to start from an empty log.
    QStringList newLines()
    {
        const QStringList all = testing_support::loggedMessages(log);
        const QStringList fresh = all.mid(seenLines);
        seenLines = all.size();
        return fresh;
    }
    // Keeps the service's own order, so comparisons against this list check order as well as
    // content.
    QStringList ids() const
    {
        QStringList out;
        for (const USBPeripheral& p : service->peripherals())
            out << p.id;
        return out;
    }

    platform::ManualScheduler scheduler;
    LogManager log{testing_support::memoryLogEnvironment()};
    std::unique_ptr<sim::InProcessChannel> channel;
    std::shared_ptr<platform::SerialQueue> ports = std::make_shared<platform::SerialQueue>(QStringLiteral("usb-ports"));
    std::unique_ptr<platform::SimRegistry> registry;
    platform::BackgroundWork work{scheduler}; // after the registry, so no scan outlives it
    std::unique_ptr<USBPeripheralService> service;
    int changed = 0;
    qsizetype seenLines = 0;
};

TEST_F(USBPeripheralSimTest, TheScenarioListsThePhoneOnceTheDriveAndTheUnnamedDevice)
{
    // The phone shows under both classes with one location; the hub, the built-in part and the dongle are left out.
    EXPECT_EQ(ids(), (QStringList{"usb-01100000", "usb-01200000", "usb-02120000"}));
    ASSERT_EQ(service->peripherals().size(), 3u);
    EXPECT_EQ(service->peripherals()[0].name, QStringLiteral("iPhone"));
    EXPECT_EQ(service->peripherals()[0].estimatedWatts, 15.0);
    EXPECT_EQ(service->peripherals()[1].name, QStringLiteral("USB Drive"));
    EXPECT_FALSE(service->peripherals()[2].name.isEmpty()) << "a fallback name";

    // Nothing has read the log yet, so these are the two lines of the scan in SetUp: one for the
    // accepted devices, one for the rejected.
    const QStringList lines = newLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("USB peripherals now: iPhone ~15W, USB Drive ~")))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1],
              QStringLiteral(R"(USB rejected devices (3): v=05AC p=0281 c=00 2.5W "Apple Internal Keyboard / )"
                             R"(Trackpad" | v=05E3 p=0626 c=09 0.0W "USB3.1 Hub" | )"
                             R"(v=1915 p=0145 c=00 0.2W "Nano Receiver")"));
}

TEST_F(USBPeripheralSimTest, AttachAndDetachRescanWithoutWaitingForThePoll)
{
    newLines();
    // The id follows from the location: 0x03200000 becomes usb-03200000. Attaching under both
    // classes makes the service see the device twice, and the shared location is what lets it be
    // listed once.
    const QJsonValue location = call(sim::usbdevices::kAttach, {{"name", "Acme Speaker"},
                                                                {"vid", 0x1234},
                                                                {"pid", 1},
                                                                {"class", 1},
                                                                {"power", 250},
                                                                {"location", "0x03200000"},
                                                                {"in", "both"}});
    EXPECT_EQ(location, QJsonValue(QStringLiteral("0x03200000")));
    EXPECT_EQ(ids().size(), 3) << "nothing before the main thread runs";
    runMainThread();
    EXPECT_EQ(ids().last(), QStringLiteral("usb-03200000"));
    EXPECT_EQ(ids().size(), 4) << "listed once under both classes";
    // One new device gives one change, although it was attached under both classes. The clock has
    // not moved either, so a timed poll cannot be what found it.
    EXPECT_EQ(changed, 1);
    const QStringList attached = newLines();
    ASSERT_EQ(attached.size(), 1);
    EXPECT_TRUE(attached[0].endsWith(QStringLiteral(", Acme Speaker ~3W"))) << qPrintable(attached[0]);

    call(sim::usbdevices::kDetach, {{"location", "0x01100000"}});
    runMainThread();
    EXPECT_EQ(ids(), (QStringList{"usb-01200000", "usb-02120000", "usb-03200000"}));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(newLines().size(), 1) << "the list changed; the rejected set did not";
}

TEST_F(USBPeripheralSimTest, TheRejectedSetIsLoggedAgainOnlyWhenItChanges)
{
    newLines();
    // Moving the manual clock lets timed scans run without a real wait. They find the same
    // devices, so neither the list nor the rejected set is logged.
    scheduler.advance(9s);
    runMainThread();
    EXPECT_EQ(newLines(), QStringList()) << "the same devices, scan after scan";

    call(sim::usbdevices::kAttach, {{"name", "Tiny Light"}, {"vid", 0x1234}, {"pid", 2}, {"power", 49}});
    runMainThread();
    const QStringList grown = newLines();
    ASSERT_EQ(grown.size(), 1);
    EXPECT_TRUE(grown[0].startsWith(QStringLiteral("USB rejected devices (4): "))) << qPrintable(grown[0]);
    EXPECT_TRUE(grown[0].contains(QStringLiteral(R"(0.5W "Tiny Light")")));
    // The light went only into the rejected set, 3 + 1 = 4, so the accepted list is the same and
    // no signal is sent.
    EXPECT_EQ(changed, 0);

    scheduler.advance(9s);
    runMainThread();
    EXPECT_EQ(newLines(), QStringList());

    // The count goes from 4 back to 3, the same number as at the start but a different set. That
    // is why the hub's name is checked as well as the number.
    call(sim::usbdevices::kDetach, {{"location", "0x02100000"}}); // the hub
    runMainThread();
    const QStringList shrunk = newLines();
    ASSERT_EQ(shrunk.size(), 1);
    EXPECT_TRUE(shrunk[0].startsWith(QStringLiteral("USB rejected devices (3): ")));
    EXPECT_FALSE(shrunk[0].contains(QStringLiteral("Hub")));
}

} // namespace
