/*
 * Drives the shim's C functions against a simulated machine and checks the texts, codes and events
 * that come back. The fixture loads a scenario, binds its channel to the shim and changes phones
 * through that same channel, so a test alters the machine on one side and reads it through the
 * shim on the other. The binding is shared by the whole process, so the fixture clears it when a
 * test ends. Subscribers are called on the shim's thread and must be stopped before their context
 * goes away. The last test binds nothing and reaches a simulator over a socket.
 */
#include "platform/lockdown/LockdownShim.h"
#include "platform/sim/SimLockdownBinding.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SimServerThread.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace ld = platform::simproto::lockdown;
using namespace std::chrono_literals;

constexpr const char* kPhone = "00008110-001A2B3C4D5E6F01"; // the scenario's phone, on USB and Wi-Fi
constexpr const char* kWatch = "00008301-0A1B2C3D4E5F6071";
// Added by the fixture with no link, so it stays out of the device list until a test links it.
constexpr const char* kOther = "OTHER-PHONE";
// Waiting on the shim's own thread for events a test caused; generous, since nothing here is timed.
constexpr auto kEventDeadline = 10s;

// A text of the shim as a string, released as the interface says; none for NULL.
std::optional<QByteArray> take(char* text)
{
    // NULL stays apart from an empty text: the first gives nullopt, the second an empty array.
    if (!text) return std::nullopt;
    QByteArray copy(text);
    lockdownShimFree(text);
    return copy;
}

// The phone-with-watch scenario in process, bound to the shim, with the delays the shim spends recorded.
struct SimLockdownShimTest : ::testing::Test {
    SimLockdownShimTest()
    {
        auto machine = sim::loadScenario(QStringLiteral("phone-with-watch"));
        EXPECT_TRUE(machine) << machine.error().toStdString();
        channel = std::make_shared<sim::InProcessChannel>(std::move(machine).value());
        // Delays are noted instead of slept, so a phone that hangs for minutes costs no time. The
        // function holds this, which is why the destructor unbinds it before delays and delayMutex
        // are destroyed.
        platform::bindSimLockdownShim(channel, [this](std::chrono::milliseconds delay) {
            std::lock_guard lock(delayMutex);
            delays.push_back(delay);
        });
        control(ld::kAdd, {{"udid", kOther}, {"name", "iPad"}, {"type", "iPad13,1"}, {"class", "iPad"}});
    }
    ~SimLockdownShimTest() override { platform::bindSimLockdownShim(nullptr); }

    // Changes the simulated machine straight through the channel, past the shim. A failed
    // assertion returns from here only; the test goes on, already marked as failed.
    void control(const char* op, QJsonObject arguments)
    {
        const auto reply = channel->call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << op << ": " << reply.error().toStdString();
    }
    std::vector<std::chrono::milliseconds> takeDelays()
    {
        std::lock_guard lock(delayMutex);
        return std::exchange(delays, {});
    }

    std::shared_ptr<sim::InProcessChannel> channel;
    std::mutex delayMutex;
    std::vector<std::chrono::milliseconds> delays;
};

// Each phone is one line, UDID and link split by a tab, with no newline at the end. A phone on
// both links is listed once, as USB, so kPhone turns to WiFi when its USB link goes.
TEST_F(SimLockdownShimTest, ListsReachablePhonesAndFollowsTheShimSwitch)
{
    EXPECT_NE(lockdownShimAvailable(), 0);
    EXPECT_EQ(take(lockdownShimCopyDeviceList()),
              QByteArray("00008110-001A2B3C4D5E6F01\tUSB\n00008103-000C15A93E41002E\tWiFi"));
    control(ld::kLink, {{"udid", kOther}, {"link", "wifi"}, {"on", true}});
    control(ld::kLink, {{"udid", kPhone}, {"link", "usb"}, {"on", false}});
    EXPECT_EQ(take(lockdownShimCopyDeviceList()),
              QByteArray("00008110-001A2B3C4D5E6F01\tWiFi\n00008103-000C15A93E41002E\tWiFi\nOTHER-PHONE\tWiFi"));

    // With the shim off, each call says so in its own way: 0 for availability, NULL for the list
    // and the subscription, and NULL with error 1 for the values.
    control(ld::kShim, {{"on", false}});
    EXPECT_EQ(lockdownShimAvailable(), 0);
    EXPECT_EQ(take(lockdownShimCopyDeviceList()), std::nullopt);
    int32_t error = 0;
    EXPECT_EQ(take(lockdownShimCopyDeviceValues(kPhone, &error)), std::nullopt);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(lockdownShimSubscribeDeviceEvents([](int32_t, const char*, int32_t, void*) {}, this), nullptr);
}

TEST_F(SimLockdownShimTest, CompanionValuesAreAPropertyListTheReaderParses)
{
    char* detail = nullptr;
    int32_t status = 0;
    const auto text = take(lockdownShimCopyCompanionValues(
        kPhone, "BatteryCurrentCapacity,BatteryIsCharging,DeviceName,ProductType", &detail, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(detail, nullptr);
    ASSERT_TRUE(text);
    const auto answer = platform::readPropertyList(*text);
    ASSERT_TRUE(answer) << text->constData();
    ASSERT_TRUE(answer->isDictionary());
    const platform::Value::Array* watches = (*answer)["Watches"].asArray();
    ASSERT_TRUE(watches && watches->size() == 1) << answer->debugString().toStdString();
    const platform::Value& watch = watches->front();
    EXPECT_EQ(watch["UDID"], platform::Value(kWatch));
    EXPECT_EQ(watch["BatteryCurrentCapacity"], platform::Value(47));
    EXPECT_EQ(watch["BatteryIsCharging"], platform::Value(false));
    EXPECT_EQ(watch["DeviceName"], platform::Value("Office Watch"));
    EXPECT_EQ(watch["ProductType"], platform::Value("Watch7,3"));
    EXPECT_EQ(platform::propertyListInteger(watch["ElapsedMs"]["BatteryCurrentCapacity"]), 38);
    EXPECT_TRUE(watch["Errors"].isDictionary());

    // Spaces around keys and empty pieces of the list are no keys.
    control(ld::kWatchError, {{"udid", kWatch}, {"key", "DeviceName"}, {"text", "timed out"}});
    // This list holds one key. Finding the error under DeviceName shows that the spaces were cut,
    // and the size of 1 that the empty pieces left no errors of their own.
    const auto erring = platform::readPropertyList(
        take(lockdownShimCopyCompanionValues(kPhone, " DeviceName ,,", &detail, &status)).value_or(""));
    ASSERT_TRUE(erring);
    const platform::Value& again = (*erring)["Watches"].asArray()->front();
    EXPECT_EQ(again["Errors"].asDictionary()->size(), 1u);
    EXPECT_EQ(again["Errors"]["DeviceName"], platform::Value("timed out"));
}

TEST_F(SimLockdownShimTest, DeviceValuesAndBatteryRegistryComeWithTheirDetail)
{
    int32_t error = 0;
    const auto values = platform::readPropertyList(take(lockdownShimCopyDeviceValues(kPhone, &error)).value_or(""));
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)["DeviceName"], platform::Value("Office iPhone"));
    EXPECT_EQ((*values)["DeviceClass"], platform::Value("iPhone"));
    EXPECT_EQ((*values)["SerialNumber"], platform::Value("F4GZK1Q2N7"));
    // More than 32 bits can hold, so a size narrowed on the way would not match.
    EXPECT_EQ(platform::propertyListInteger((*values)["TotalDiskCapacity"]), 256000000000);

    char* detail = nullptr;
    const auto registry =
        platform::readPropertyList(take(lockdownShimCopyBatteryRegistry(kPhone, &detail, &error)).value_or(""));
    EXPECT_EQ(error, 0);
    // The detail comes with a successful read too, as a separate text the caller has to release.
    EXPECT_EQ(take(detail), QByteArray("read via name=AppleSmartBattery"));
    ASSERT_TRUE(registry);
    EXPECT_TRUE((*registry)["IsCharging"].isBool());
    EXPECT_TRUE(platform::propertyListInteger((*registry)["CycleCount"]).has_value());
}

TEST_F(SimLockdownShimTest, EachReadAnswersThePairingAndLockCodeWithNoText)
{
    struct Case {
        const char* what;
        const char* pairing;
        bool locked;
        bool linked;
        int32_t code;
    };
    const Case cases[] = {
        {"trusted", "ok", false, true, 0},
        {"locked", "ok", true, true, -17},
        {"awaiting trust", "pending", false, true, -19},
        {"denied", "denied", false, true, -18},
        {"not paired", "unpaired", false, true, -20},
        {"no link", "ok", false, false, 1},
    };
    for (const Case& c : cases) {
        // Pairing, lock and both links are set afresh in each round, so nothing carries over from
        // the case before. Both links change together because one alone keeps the phone listed:
        // with just USB off it would still be there on Wi-Fi.
        control(ld::kPairing, {{"udid", kPhone}, {"state", c.pairing}});
        control(ld::kLock, {{"udid", kPhone}, {"on", c.locked}});
        control(ld::kLink, {{"udid", kPhone}, {"link", "usb"}, {"on", c.linked}});
        control(ld::kLink, {{"udid", kPhone}, {"link", "wifi"}, {"on", c.linked}});
        int32_t values = 0, battery = 0, companion = 0;
        char* batteryDetail = nullptr;
        char* companionDetail = nullptr;
        const auto valuesText = take(lockdownShimCopyDeviceValues(kPhone, &values));
        const auto batteryText = take(lockdownShimCopyBatteryRegistry(kPhone, &batteryDetail, &battery));
        const auto companionText =
            take(lockdownShimCopyCompanionValues(kPhone, "BatteryCurrentCapacity", &companionDetail, &companion));
        take(batteryDetail);
        take(companionDetail);
        EXPECT_EQ(values, c.code) << c.what;
        EXPECT_EQ(battery, c.code) << c.what;
        EXPECT_EQ(companion, c.code) << c.what;
        EXPECT_EQ(valuesText.has_value(), c.code == 0) << c.what;
        EXPECT_EQ(batteryText.has_value(), c.code == 0) << c.what;
        EXPECT_EQ(companionText.has_value(), c.code == 0) << c.what;
    }
    int32_t error = 0;
    EXPECT_EQ(take(lockdownShimCopyDeviceValues(nullptr, &error)), std::nullopt);
    EXPECT_EQ(error, 1) << "no UDID: not reachable";
}

// The status set for the phone comes back unchanged, here 2, but pairing goes first: with trust
// pending the answer is -19 although 2 is still set. A phone with no link gives 0, so here 0 does
// not say that the phone was reached.
TEST_F(SimLockdownShimTest, WifiSyncAnswersThePhonesStatusAndDetail)
{
    control(ld::kWifiSyncSet, {{"udid", kPhone}, {"status", 2}, {"detail", "already on"}});
    char* detail = nullptr;
    EXPECT_EQ(lockdownShimEnableWifiSync(kPhone, &detail), 2);
    EXPECT_EQ(take(detail), QByteArray("already on"));

    control(ld::kPairing, {{"udid", kPhone}, {"state", "pending"}});
    EXPECT_EQ(lockdownShimEnableWifiSync(kPhone, &detail), -19);
    take(detail);
    EXPECT_EQ(lockdownShimEnableWifiSync(kOther, &detail), 0) << "a phone without a link is not switched";
    take(detail);
}

// The 130 seconds are recorded as 130000ms once per call, so two calls about kPhone give two
// entries. The call about kOther, linked first so that it can be reached, must add none.
TEST_F(SimLockdownShimTest, APhonesDelayIsSpentOnEveryCallAboutIt)
{
    control(ld::kHang, {{"udid", kPhone}, {"seconds", 130}});
    control(ld::kLink, {{"udid", kOther}, {"link", "usb"}, {"on", true}});
    int32_t error = 0;
    char* detail = nullptr;
    take(lockdownShimCopyDeviceValues(kOther, &error));
    EXPECT_TRUE(takeDelays().empty());
    take(lockdownShimCopyDeviceValues(kPhone, &error));
    take(lockdownShimCopyCompanionValues(kPhone, "BatteryCurrentCapacity", &detail, &error));
    take(detail);
    EXPECT_EQ(takeDelays(), (std::vector<std::chrono::milliseconds>{130000ms, 130000ms}));
}

// What a subscriber was told, on which thread.
struct Recorder {
    struct Event {
        int32_t kind;
        QByteArray udid;
        int32_t usb;
        std::thread::id thread;
    };
    // Static so it fits a C function pointer; the object comes back through context. The UDID is
    // copied, so the event stays readable after the callback returns.
    static void callback(int32_t kind, const char* udid, int32_t usb, void* context)
    {
        auto* self = static_cast<Recorder*>(context);
        std::lock_guard lock(self->mutex);
        self->events.push_back({kind, QByteArray(udid), usb, std::this_thread::get_id()});
        self->changed.notify_all();
    }
    // The count is checked before sleeping, so events that came before the wait are not missed.
    // Returns false if kEventDeadline passes with too few.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kEventDeadline, [&] { return events.size() >= count; });
    }
    // Guards events while the subscription lives. The tests read events without it once
    // lockdownShimStopDeviceEvents has returned, relying on no callback running after that.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
};

TEST_F(SimLockdownShimTest, DeviceEventsAreRaisedOnTheShimsOwnThread)
{
    Recorder recorder;
    void* handle = lockdownShimSubscribeDeviceEvents(&Recorder::callback, &recorder);
    ASSERT_NE(handle, nullptr);
    control(ld::kLink, {{"udid", kOther}, {"link", "usb"}, {"on", true}});
    control(ld::kTrust, {{"udid", kOther}});
    control(ld::kLink, {{"udid", kOther}, {"link", "usb"}, {"on", false}});
    control(ld::kLink, {{"udid", kPhone}, {"link", "wifi"}, {"on", false}});
    ASSERT_TRUE(recorder.waitFor(4));
    lockdownShimStopDeviceEvents(handle);

    struct Expected {
        int32_t kind;
        const char* udid;
        int32_t usb;
    };
    // Kind 1 is a link coming up, 2 the trust and 0 a link going away, with usb telling which
    // link. Events follow links, not phones: kPhone raises 0 for its Wi-Fi although its USB link
    // is still up.
    const Expected expected[] = {{1, kOther, 1}, {2, kOther, 1}, {0, kOther, 1}, {0, kPhone, 0}};
    ASSERT_EQ(recorder.events.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(recorder.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(recorder.events[i].udid, QByteArray(expected[i].udid)) << i;
        EXPECT_EQ(recorder.events[i].usb, expected[i].usb) << i;
        EXPECT_NE(recorder.events[i].thread, std::this_thread::get_id()) << i;
    }
}

// A subscriber that must never hear from the shim once its stop has returned.
struct Guarded {
    // Looks at stopped on entry and again after yielding. The first look alone would miss a
    // callback that began before the stop and was still running when the stop returned.
    static void callback(int32_t, const char*, int32_t, void* context)
    {
        auto* self = static_cast<Guarded*>(context);
        if (self->stopped.load()) self->lateCalls.fetch_add(1);
        self->calls.fetch_add(1);
        // A callback that takes a little while, so a stop that does not wait for it ends before it does.
        for (int i = 0; i < 20; ++i)
            std::this_thread::yield();
        if (self->stopped.load()) self->lateCalls.fetch_add(1);
    }
    std::atomic<bool> stopped{false};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
};

TEST_F(SimLockdownShimTest, NoCallbackRunsOnceStopReturnsWhileEventsRace)
{
    std::atomic<bool> done{false};
    // Keeps events coming during the whole loop by switching the USB link of kOther on for even i
    // and off for odd i.
    std::thread plugger([&] {
        for (int i = 0; !done.load(); ++i)
            (void)channel->call(QString::fromLatin1(ld::kLink),
                                {{"udid", kOther}, {"link", "usb"}, {"on", i % 2 == 0}});
    });
    std::vector<std::unique_ptr<Guarded>> subscribers;
    for (int i = 0; i < 400; ++i) {
        auto guarded = std::make_unique<Guarded>();
        void* handle = lockdownShimSubscribeDeviceEvents(&Guarded::callback, guarded.get());
        ASSERT_NE(handle, nullptr);
        // Now and then hold on until a callback of this subscriber has begun, so stop meets one in flight.
        if (i % 4 == 0)
            while (guarded->calls.load() == 0)
                std::this_thread::yield();
        lockdownShimStopDeviceEvents(handle);
        // Set only after the stop has returned, so a callback that sees it true ran too late.
        // Setting it earlier would count callbacks that are still allowed.
        guarded->stopped.store(true);
        // Kept until the end, so a late callback would be counted in a live object instead of
        // writing into freed memory.
        subscribers.push_back(std::move(guarded));
    }
    done.store(true);
    plugger.join();

    // Events are raised in order: once a later one has reached a new subscriber, every earlier one was handled.
    Recorder last;
    void* handle = lockdownShimSubscribeDeviceEvents(&Recorder::callback, &last);
    control(ld::kTrust, {{"udid", kPhone}});
    ASSERT_TRUE(last.waitFor(1));
    lockdownShimStopDeviceEvents(handle);

    int late = 0;
    int delivered = 0;
    for (const auto& s : subscribers) {
        late += s->lateCalls.load();
        delivered += s->calls.load();
    }
    EXPECT_EQ(late, 0);
    EXPECT_GT(delivered, 0) << "the race never reached a subscriber";
}

// Stops itself from inside its first callback.
struct SelfStopping {
    // This runs on the shim's thread, so the stop is asked for by the very callback that is still
    // running. A stop that waited for every running callback, this one included, would never
    // return.
    static void callback(int32_t, const char*, int32_t, void* context)
    {
        auto* self = static_cast<SelfStopping*>(context);
        self->calls.fetch_add(1);
        lockdownShimStopDeviceEvents(self->handle.load());
    }
    // Atomic because the test's thread stores it while the shim's thread loads it. The store comes
    // before control() causes the first event, so the callback finds the handle set.
    std::atomic<void*> handle{nullptr};
    std::atomic<int> calls{0};
};

TEST_F(SimLockdownShimTest, ASubscriberMayStopFromInsideItsCallback)
{
    SelfStopping self;
    self.handle = lockdownShimSubscribeDeviceEvents(&SelfStopping::callback, &self);
    ASSERT_NE(self.handle.load(), nullptr);
    // A second subscriber is the witness: once it has seen both link events, a count of 1 shows
    // that the second no longer reached self.
    Recorder after;
    void* handle = lockdownShimSubscribeDeviceEvents(&Recorder::callback, &after);
    control(ld::kLink, {{"udid", kOther}, {"link", "usb"}, {"on", true}});
    control(ld::kLink, {{"udid", kOther}, {"link", "usb"}, {"on", false}});
    ASSERT_TRUE(after.waitFor(2));
    lockdownShimStopDeviceEvents(handle);
    EXPECT_EQ(self.calls.load(), 1);
}

} // namespace

// Unbound, the shim reaches the simulator serving this process's AMBREL_HOME, as the app's shim does.
TEST(SimLockdownShimUnboundTest, FindsTheSimulatorOfAmbrelHomeOverItsSocket)
{
    platform::bindSimLockdownShim(nullptr);
    const QString runtime = platform::Paths::fromEnvironment().runtime();
    ASSERT_TRUE(QDir().mkpath(runtime));
    EXPECT_EQ(lockdownShimAvailable(), 0) << "no simulator serves it yet";
    EXPECT_EQ(lockdownShimSubscribeDeviceEvents(&Recorder::callback, nullptr), nullptr);

    testing_support::SimServerThread server(runtime);
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel control(platform::SocketSimChannel::socketPath(runtime));
    // Nothing was bound since the 0 above: the shim looks again and finds the server that has
    // started meanwhile.
    EXPECT_NE(lockdownShimAvailable(), 0);
    Recorder recorder;
    void* handle = lockdownShimSubscribeDeviceEvents(&Recorder::callback, &recorder);
    ASSERT_NE(handle, nullptr);
    // Adding the phone with wifi set also links it, so this one call raises an event of kind 1
    // with usb 0.
    ASSERT_TRUE(control.call(QString::fromLatin1(ld::kAdd),
                             {{"udid", kOther}, {"name", "iPad"}, {"type", "iPad13,1"}, {"wifi", true}}));
    ASSERT_TRUE(recorder.waitFor(1));
    lockdownShimStopDeviceEvents(handle);
    EXPECT_EQ(recorder.events.front().kind, 1);
    EXPECT_EQ(recorder.events.front().usb, 0);
    EXPECT_EQ(take(lockdownShimCopyDeviceList()), QByteArray("OTHER-PHONE\tWiFi"));
}
