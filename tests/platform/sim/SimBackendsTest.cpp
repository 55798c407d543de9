/*
 * Tests the simulated platform backends at three levels. The translator tests feed JSON straight
 * to the functions that turn replies into typed values. The SimBackendsTest fixture puts backends
 * over FakeSimChannel, where each test scripts replies, failures and events and inspects the calls
 * sent. InProcessBackendsTest runs the same backends against a simulated machine loaded from the
 * default scenario. A request goes from backend to channel and its JSON answer comes back through
 * a translator. Power source events instead pass through ManualScheduler, so those tests must call
 * runPending before they can see a signal.
 */
#include "FakeSimChannel.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SmcDriver.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>

using namespace platform;
namespace proto = platform::simproto;

namespace {

// JSON text to a value; scalars too (QJsonDocument alone parses only arrays and objects).
QJsonValue json(const char* text)
{
    QJsonParseError error{};
    // The brackets make the text the only element of an array: 42 is parsed as [42], and element 0
    // is the number. Malformed text is reported by the check below but does not stop the test; the
    // helper then returns an undefined value, because that is what at(0) gives for an empty array.
    const auto document = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.array().at(0);
}

QString op(const char* name)
{
    return QString::fromLatin1(name);
}

// --- translators --------------------------------------------------------------------------------

TEST(SimTranslatorsTest, PowerSourcesSnapshotKeepsAbsentEntriesAndRejectsMalformedReplies)
{
    // Values travel as an object with one type tag, and integers as decimal text inside it, hence
    // "80" in quotes.
    const char* battery = R"({"dict": {"Type": {"string": "InternalBattery"}, "Current Capacity": {"int": "80"}}})";
    struct Case {
        const char* name;
        QByteArray reply;
        bool snapshot;
        // One flag per entry of the reply's list, in the same order. It is read only for rows that
        // expect a snapshot.
        std::vector<bool> present;
        const char* providing;
    };
    // Two kinds of damage are told apart. A bad entry leaves a hole at its own position and the
    // rest survives, while a bad envelope (no object, or no list of descriptions) loses the whole
    // snapshot. A missing "providing" is not damage and reads as empty text.
    const Case cases[] = {
        {"one battery on AC",
         QByteArray(R"({"descriptions": [)") + battery + R"(], "providing": "AC Power"})",
         true,
         {true},
         "AC Power"},
        {"unreadable description is absent",
         QByteArray(R"({"descriptions": [null, )") + battery + "]}",
         true,
         {false, true},
         ""},
        {"tagged non-dictionary is absent",
         R"({"descriptions": [{"int": "5"}], "providing": "Battery Power"})",
         true,
         {false},
         "Battery Power"},
        {"untagged dictionary is absent", R"({"descriptions": [{"Type": "InternalBattery"}]})", true, {false}, ""},
        {"no sources", R"({"descriptions": [], "providing": ""})", true, {}, ""},
        {"null: no snapshot", "null", false, {}, ""},
        {"descriptions not a list", R"({"descriptions": {"a": 1}})", false, {}, ""},
        {"descriptions missing", R"({"providing": "AC Power"})", false, {}, ""},
        {"not an object", R"([1, 2])", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = toPowerSourcesSnapshot(json(c.reply.constData()));
        // ASSERT leaves the whole test function, not just this row, so an optional that is
        // unexpectedly empty is never dereferenced below.
        ASSERT_EQ(snapshot.has_value(), c.snapshot);
        if (!snapshot) continue;
        std::vector<bool> present;
        for (const auto& d : snapshot->descriptions)
            present.push_back(d.has_value());
        // Comparing the vectors checks both count and position: [null, battery] must give {false,
        // true}, not a list of one.
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(snapshot->providingPowerSourceType, QString::fromLatin1(c.providing));
    }

    // The table only looked at presence, so the battery is decoded once more to check its
    // contents: the text "80" has to arrive as the integer 80.
    const auto typed = toPowerSourcesSnapshot(json((QByteArray(R"({"descriptions": [)") + battery + "]}").constData()));
    ASSERT_TRUE(typed && typed->descriptions.at(0));
    // Refers into the optional held by the snapshot, so it is valid only after the assertion above
    // and only while typed lives.
    const Value::Dictionary& d = *typed->descriptions.at(0);
    EXPECT_EQ(d.at(QStringLiteral("Current Capacity")).asInt64(), 80);
    EXPECT_TRUE(d.at(QStringLiteral("Current Capacity")).isInteger());
}

TEST(SimTranslatorsTest, PowerSourcesReadingTakesOnlyANumberAsTheTemperature)
{
    struct Case {
        const char* name;
        const char* reply;
        bool reading;
        // Meaningful only where a reading is expected.
        std::optional<double> celsius;
    };
    // The temperature is optional and the snapshot is not. A temperature that is null, missing or
    // text costs only itself, whereas a reply without descriptions yields no reading even though
    // it carries 30.
    const Case cases[] = {
        {"with a temperature", R"({"descriptions": [], "batteryTemperature": 30.75})", true, 30.75},
        {"null: no sensor", R"({"descriptions": [], "batteryTemperature": null})", true, std::nullopt},
        {"missing: no sensor", R"({"descriptions": []})", true, std::nullopt},
        {"text is no reading", R"({"descriptions": [], "batteryTemperature": "31"})", true, std::nullopt},
        {"no snapshot, whatever the sensor", R"({"batteryTemperature": 30})", false, std::nullopt},
        {"null: no snapshot", "null", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reading = toPowerSourcesReading(json(c.reply));
        ASSERT_EQ(reading.has_value(), c.reading);
        if (reading) {
            // Compares optionals, so an absent temperature matches only an absent one. Exact
            // equality is fine here because 30.75 has an exact binary form.
            EXPECT_EQ(reading->batteryTemperature, c.celsius);
        }
    }
}

TEST(SimTranslatorsTest, RegistryIdsAreDecimalTextOfSixtyFourBits)
{
    struct Case {
        const char* reply;
        std::optional<RegistryEntryId> id;
    };
    // The first two accepted rows go past 32 bits and up to 2^64 - 1; one more is refused instead
    // of wrapping to 0. The rows with a sign, a space or a point demand bare digits, which is
    // stricter than QString's own conversion, as that ignores surrounding space.
    const Case cases[] = {
        {R"("4294968337")", 4294968337ull},
        {R"("18446744073709551615")", 18446744073709551615ull},
        {R"("18446744073709551616")", std::nullopt}, // overflows
        {R"("0")", std::nullopt},                    // never an entry
        {R"("-1")", std::nullopt},
        {R"("+5")", std::nullopt},
        {R"(" 5")", std::nullopt},
        {R"("5.0")", std::nullopt},
        {R"("")", std::nullopt},
        {R"(5)", std::nullopt}, // numbers lose bits above 2^53
        {R"(null)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(toRegistryEntryId(json(c.reply)), c.id);
    }

    // The ids come back in the order of the reply.
    EXPECT_EQ(toRegistryEntryIds(json(R"(["7", "4294968337"])")), (std::vector<RegistryEntryId>{7, 4294968337ull}));
    EXPECT_TRUE(toRegistryEntryIds(json(R"(["7", 8])")).empty()) << "one bad id spoils the list";
    // A reply of the wrong shape also gives an empty list, so callers cannot tell it from a lookup
    // that matched nothing.
    EXPECT_TRUE(toRegistryEntryIds(json(R"({"7": 1})")).empty());
}

TEST(SimTranslatorsTest, RegistryValuesMustBeTagged)
{
    // Compared with Value(false) and not tested for truth, so that a decoded false is told apart
    // from no value at all.
    EXPECT_EQ(toRegistryValue(json(R"({"bool": false})")), Value(false));
    // The largest unsigned 64-bit number does not fit a signed one, so the uint tag has to keep
    // its own range.
    EXPECT_EQ(toRegistryValue(json(R"({"uint": "18446744073709551615"})")), Value(18446744073709551615ull));
    EXPECT_FALSE(toRegistryValue(json("null")));
    EXPECT_FALSE(toRegistryValue(json(R"(42)")));
    // A known tag is not enough; text that is no number gives no value, not 0.
    EXPECT_FALSE(toRegistryValue(json(R"({"int": "twelve"})")));

    const auto properties = toRegistryProperties(json(R"({"dict": {"ExternalConnected": {"bool": true}}})"));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->at(QStringLiteral("ExternalConnected")), Value(true));
    // Properly tagged, but properties must be a dictionary.
    EXPECT_FALSE(toRegistryProperties(json(R"({"bool": true})")));

    EXPECT_EQ(toRegistryClassName(json(R"("AppleSmartBattery")")), QStringLiteral("AppleSmartBattery"));
    EXPECT_FALSE(toRegistryClassName(json("null")));
}

TEST(SimTranslatorsTest, KernelReturnCodesAcceptBothSignsOfThirtyTwoBits)
{
    struct Case {
        const char* value;
        std::optional<KernReturn> kr;
    };
    // A code may be written as signed or unsigned text of the same 32 bits: 3758097084 -
    // 4294967296 = -536870212, so both rows give kIOReturnError. The rejected neighbours are 2^32,
    // one past the unsigned range, and -2147483649, one below the signed range. Unlike registry
    // ids, codes must be JSON numbers, so "0" in quotes is refused.
    const Case cases[] = {
        {"0", kKernSuccess},
        {"-536870212", kIOReturnError},
        {"3758097084", kIOReturnError}, // 0xE00002BC unsigned
        {"3758097089", kIOReturnNotPrivileged},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1.5", std::nullopt},
        {R"("0")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toKernReturn(json(c.value)), c.kr);
    }
}

TEST(SimTranslatorsTest, SmcRepliesNeedTheirFieldsOnSuccessOnly)
{
    const auto opened = toSmcOpenReply(json(R"({"kr": 0, "connection": 7})"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->connection, 7u);
    // Success without a connection is no usable reply, and 0 does not count as a connection.
    EXPECT_FALSE(toSmcOpenReply(json(R"({"kr": 0})")));
    EXPECT_FALSE(toSmcOpenReply(json(R"({"kr": 0, "connection": 0})")));
    // 2^32 cut to 32 bits would become 0, the very value refused above, so it has to be rejected
    // before any narrowing.
    EXPECT_FALSE(toSmcOpenReply(json(R"({"kr": 0, "connection": 4294967296})")));
    // With a failing code the other fields are not required. The reply still translates, so the
    // caller learns which error it was.
    const auto refused = toSmcOpenReply(json(R"({"kr": -536870207})"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kr, kIOReturnNotPrivileged);

    const auto called = toSmcCallReply(json(R"({"kr": 0, "output": "AAEC"})"));
    ASSERT_TRUE(called);
    // The length is given explicitly because the first byte is zero and would otherwise end the
    // literal at once.
    EXPECT_EQ(called->output, QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(toSmcCallReply(json(R"({"kr": 0, "output": "**not base64**"})")));
    EXPECT_FALSE(toSmcCallReply(json(R"({"kr": 0})")));
    // Output without a code is not taken as success.
    EXPECT_FALSE(toSmcCallReply(json(R"({"output": "AAEC"})")));
    const auto failed = toSmcCallReply(json(R"({"kr": -536870212})"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kr, kIOReturnError);
}

TEST(SimTranslatorsTest, SystemInfoNeedsThreeWholeVersionNumbers)
{
    // The raw string needs the j delimiter: the text contains a closing parenthesis followed by a
    // quote, after 24C101, which would end a plain raw string there.
    const auto info = toSystemInfoReply(json(R"j({"major": 15, "minor": 2, "patch": 1,
                                                  "versionString": "Version 15.2.1 (Build 24C101)",
                                                  "lowPowerMode": true})j"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version.major, 15);
    EXPECT_EQ(info->version.minor, 2);
    EXPECT_EQ(info->version.patch, 1);
    EXPECT_EQ(info->versionString, QStringLiteral("Version 15.2.1 (Build 24C101)"));
    EXPECT_TRUE(info->lowPowerMode);

    // Only the three numbers are required. Low power mode defaults to off and the version text to
    // empty, and 0 is a valid minor or patch number.
    const auto bare = toSystemInfoReply(json(R"({"major": 26, "minor": 0, "patch": 0})"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->lowPowerMode);
    EXPECT_TRUE(bare->versionString.isEmpty());

    // In turn: a missing part, a number given as text, a fraction, a negative number, and no
    // object at all. None of them may be rounded or defaulted into a version.
    for (const char* bad :
         {R"({"major": 15, "minor": 2})", R"({"major": "15", "minor": 2, "patch": 0})",
          R"({"major": 15.5, "minor": 2, "patch": 0})", R"({"major": -1, "minor": 2, "patch": 0})", "null"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(toSystemInfoReply(json(bad)));
    }

    // The value is raw bytes with the terminating zero counted, so "Mac15,6" takes 8 bytes, not 7.
    EXPECT_EQ(toSysctlValue(json(R"({"value": "TWFjMTUsNgA="})")), QByteArray("Mac15,6\0", 8));
    EXPECT_FALSE(toSysctlValue(json("null")));
    EXPECT_FALSE(toSysctlValue(json(R"({"value": 5})")));
}

TEST(SimTranslatorsTest, DisplayAndWorkspaceListsSkipEntriesWithoutIds)
{
    const auto displays = toDisplayList(
        json(R"([{"id": 1, "builtin": true}, {"id": 0}, {"builtin": true}, {"id": 2.5}, "x", {"id": 69733248}])"));
    // Of the six entries only ids 1 and 69733248 survive; zero, missing, fractional and non-object
    // ones are dropped one by one. Registry id lists behave differently: there a single bad id
    // empties the result.
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].id, 1u);
    EXPECT_TRUE(displays[0].builtin);
    EXPECT_EQ(displays[1].id, 69733248u);
    // An entry that does not say so is not built in.
    EXPECT_FALSE(displays[1].builtin);
    EXPECT_TRUE(toDisplayList(json(R"({"id": 1})")).empty());

    EXPECT_EQ(toBrightnessReply(json(R"({"status": 0, "brightness": 0.5})"))->brightness, 0.5f);
    // On status 0 the brightness must be there and in range, so 1.5 is refused and not clamped. A
    // failing status, such as 1001 below, needs no brightness and is passed on.
    EXPECT_FALSE(toBrightnessReply(json(R"({"status": 0, "brightness": 1.5})")));
    EXPECT_FALSE(toBrightnessReply(json(R"({"status": 0})")));
    EXPECT_EQ(toBrightnessReply(json(R"({"status": 1001})"))->status, 1001);

    const auto apps =
        toRunningApplications(json(R"([{"pid": 812, "bundleIdentifier": "com.example.Editor", "name": "Editor"},
                                                     {"pid": -3}, {"name": "x"}, {"pid": 90}])"));
    // A process id is the only thing an application must have: -3 and the entry without one are
    // dropped, while pid 90 stays with empty texts.
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].processIdentifier, 812);
    EXPECT_EQ(apps[0].bundleIdentifier, QStringLiteral("com.example.Editor"));
    EXPECT_EQ(apps[0].localizedName, QStringLiteral("Editor"));
    EXPECT_EQ(apps[1].processIdentifier, 90);
    EXPECT_TRUE(apps[1].bundleIdentifier.isEmpty());
}

// --- backends over a scripted channel -------------------------------------------------------------

class SimBackendsTest : public ::testing::Test {
protected:
    // The backends are locals of each test and are destroyed before these fixture members, so they
    // can still unsubscribe from a live channel on their way out.
    FakeSimChannel channel;
    ManualScheduler scheduler;
};

TEST_F(SimBackendsTest, PowerSourcesSignalOncePerEventOnTheSchedulersThread)
{
    SimPowerSources sources(channel, scheduler);
    // Constructing the object is enough to subscribe; there is no separate start call.
    EXPECT_EQ(channel.subscribedEvents(), QStringList{op(proto::kEventPowerSourcesChanged)});
    int changed = 0;
    QObject::connect(&sources, &PowerSources::powerSourcesChanged, [&] { ++changed; });

    channel.emitEvent(op(proto::kEventPowerSourcesChanged));
    // A foreign event must add nothing, which the count of 1 after the run confirms.
    channel.emitEvent(QStringLiteral("somethingElse"));
    EXPECT_EQ(changed, 0) << "delivered through the scheduler, never on the channel's thread";
    scheduler.runPending();
    EXPECT_EQ(changed, 1);

    // Two events waiting in the scheduler are not merged: the count goes from 1 to 3 in a single
    // run.
    channel.emitEvent(op(proto::kEventPowerSourcesChanged));
    channel.emitEvent(op(proto::kEventPowerSourcesChanged));
    scheduler.runPending();
    EXPECT_EQ(changed, 3);
}

TEST_F(SimBackendsTest, PowerSourcesGoneStopListeningAndDropWhatWasPosted)
{
    // Held by pointer so that the object can be destroyed in the middle of the test, between the
    // posting and the run.
    auto sources = std::make_unique<SimPowerSources>(channel, scheduler);
    // Posted while the sources live, run after they are gone: must not reach the dead object.
    EXPECT_EQ(channel.emitEvent(op(proto::kEventPowerSourcesChanged)), 1);
    sources.reset();
    // The task posted above is still queued at this point, so this run is where a task not tied to
    // the object's lifetime would touch freed memory.
    scheduler.runPending();

    EXPECT_EQ(channel.subscriberCount(), 0) << "the subscription went with the sources";
    EXPECT_EQ(channel.emitEvent(op(proto::kEventPowerSourcesChanged)), 0) << "no handler left to post to a dead object";
}

TEST_F(SimBackendsTest, PowerSourcesReReadWhenTheChannelIsBackAfterALoss)
{
    SimPowerSources sources(channel, scheduler);
    int changed = 0;
    QObject::connect(&sources, &PowerSources::powerSourcesChanged, [&] { ++changed; });

    // The subscription lists only the change event, yet the reattach notice reaches its handler as
    // well. Changes may have been missed during the gap, so it is turned into an ordinary change
    // signal that makes listeners read again.
    EXPECT_EQ(channel.emitEvent(QString::fromLatin1(SimChannel::kReattachedEvent)), 1);
    scheduler.runPending();
    EXPECT_EQ(changed, 1);
}

TEST_F(SimBackendsTest, ASecondSubscriberLeavesThePowerSourcesSubscribed)
{
    SimPowerSources sources(channel, scheduler);
    int changed = 0;
    QObject::connect(&sources, &PowerSources::powerSourcesChanged, [&] { ++changed; });
    int other = 0;
    {
        // The inner scope ends this subscription between the two events, so its handler counts 1
        // while the power sources count 2. Its empty event list does not keep the power event from
        // reaching it.
        const SimSubscription second = channel.subscribe({}, [&](const QString&, const QJsonObject&) { ++other; });
        channel.emitEvent(op(proto::kEventPowerSourcesChanged));
    }
    channel.emitEvent(op(proto::kEventPowerSourcesChanged));
    scheduler.runPending();
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(other, 1);
}

TEST_F(SimBackendsTest, FailedCallsReadAsUnknown)
{
    // Nothing scripted: every call fails as a dropped daemon's would.
    SimPowerSources sources(channel, scheduler);
    EXPECT_FALSE(sources.copySnapshot());
    EXPECT_FALSE(sources.copySnapshotWithBatteryTemperature());

    SimRegistry registry(channel);
    EXPECT_TRUE(registry.matchingServices(QStringLiteral("AppleSmartBattery")).empty());
    EXPECT_FALSE(registry.className(7));
    EXPECT_FALSE(registry.properties(7));
    EXPECT_FALSE(registry.property(7, QStringLiteral("Voltage")));
    EXPECT_EQ(registry.serviceRoot(), 0u);

    SimSmcUserClient smc(channel);
    // Starts at a value that is not 0, so the check below proves that a failed open clears the
    // caller's connection.
    SmcUserClient::Connection connection = 99;
    EXPECT_EQ(smc.open(5, 0, &connection), kIOReturnError);
    EXPECT_EQ(connection, 0u);
    EXPECT_EQ(smc.close(3), kIOReturnError);

    SimSystemInfo system(channel);
    EXPECT_EQ(system.operatingSystemVersion().major, 0);
    EXPECT_TRUE(system.operatingSystemVersionString().isEmpty());
    EXPECT_FALSE(system.isLowPowerModeEnabled());
    std::size_t size = 0;
    EXPECT_FALSE(system.sysctlByName("hw.model", nullptr, &size));

    SimDisplays displays(channel);
    EXPECT_TRUE(displays.onlineDisplays().empty());
    // The load has no answer for a lost channel, so the failure is reported as one of its ordinary
    // outcomes.
    EXPECT_EQ(displays.loadDisplayServices(), DisplayServicesLoad::libraryMissing);
    // Unlike the connection above, the brightness must be left alone on failure, so 0.25 has to
    // survive the call.
    float brightness = 0.25f;
    EXPECT_NE(displays.getBrightness(1, &brightness), 0);
    EXPECT_EQ(brightness, 0.25f);

    SimWorkspace workspace(channel, scheduler, [] {});
    EXPECT_TRUE(workspace.runningApplications().empty());
    EXPECT_FALSE(workspace.terminate(812));
}

TEST_F(SimBackendsTest, PowerSourcesReadTheChangedReplyAfterARepeatedOne)
{
    // A repeated reply is decoded once; the reading after a change must be the new one, never the one kept.
    const auto battery = [](int minutes) {
        return QJsonObject{
            {"descriptions", QJsonArray{Value(Value::Dictionary{{"Time to Empty", minutes}}).toTaggedJson()}},
            {"providing", "Battery Power"},
            {"batteryTemperature", 30.5}};
    };
    SimPowerSources sources(channel, scheduler);
    const auto minutesIn = [&] {
        const auto reading = sources.copySnapshotWithBatteryTemperature();
        EXPECT_TRUE(reading && reading->snapshot.descriptions.size() == 1 && reading->snapshot.descriptions[0]);
        // Without a reading this gives an empty Value, which matches none of the expected minutes,
        // so the comparison fails cleanly.
        return reading ? reading->snapshot.descriptions[0]->at(QStringLiteral("Time to Empty")) : Value();
    };
    channel.reply(op(proto::kPowerSourcesReading), battery(314));
    EXPECT_EQ(minutesIn(), Value(314));
    // The script is unchanged, so this read gets an identical reply and may be served from the
    // decoding already kept.
    EXPECT_EQ(minutesIn(), Value(314));
    channel.reply(op(proto::kPowerSourcesReading), battery(313));
    EXPECT_EQ(minutesIn(), Value(313));
    // The failure follows a good reading on purpose: the kept 313 must not be handed out in its
    // place.
    channel.fail(op(proto::kPowerSourcesReading), QStringLiteral("gone"));
    EXPECT_FALSE(sources.copySnapshotWithBatteryTemperature()) << "a failed read is no repeat of the last";
}

TEST_F(SimBackendsTest, RegistryLookupsAskWithTheListsOfEachCall)
{
    // The arguments are kept while the lists stay the same; a changed list must be what the next call sends.
    SimRegistry registry(channel);
    // Nothing is scripted, so each lookup falls back to calls of its own after it: read the first call it made.
    const auto asked = [&](const std::function<void()>& lookup) {
        const std::size_t before = channel.calls().size();
        lookup();
        const auto calls = channel.calls();
        // A lookup that sent nothing yields an empty call, so the expectations fail on its
        // contents instead of indexing past the end.
        return calls.size() > before ? calls[before] : FakeSimChannel::Call{};
    };
    const auto list = [](const FakeSimChannel::Call& call, const char* member) {
        return call.arguments.value(QLatin1String(member)).toArray().toVariantList();
    };
    const QString battery = QStringLiteral("AppleSmartBattery");
    (void)asked([&] { (void)registry.servicesWithPropertiesNamed(battery, {QStringLiteral("Voltage")}); });
    // The unchecked lookup before this one fills the kept arguments. Here the class is the same
    // and only the key differs, so a comparison that looked at the class alone would send
    // "Voltage" again.
    auto call = asked([&] { (void)registry.servicesWithPropertiesNamed(battery, {QStringLiteral("CycleCount")}); });
    EXPECT_EQ(call.op, op(proto::hid::kLookupNamedProperties));
    EXPECT_EQ(list(call, "keys"), QVariantList{QStringLiteral("CycleCount")});
    // The reverse case: same key, other class.
    call = asked([&] { (void)registry.servicesWithPropertiesNamed(QStringLiteral("IOHIDDevice"), {"CycleCount"}); });
    EXPECT_EQ(call.arguments.value("class").toString(), QStringLiteral("IOHIDDevice"));

    (void)asked([&] { (void)registry.servicesWithPropertiesNamedOfClasses({"A", "B"}, {"k"}); });
    // The new list is a prefix of the kept one, so comparing only the elements they share would
    // miss the change.
    call = asked([&] { (void)registry.servicesWithPropertiesNamedOfClasses({"A"}, {"k"}); });
    EXPECT_EQ(list(call, "classes"), QVariantList{QStringLiteral("A")});
    // Now the classes stay and only the key changes, from "k" to "j".
    call = asked([&] { (void)registry.servicesWithPropertiesNamedOfClasses({"A"}, {"j"}); });
    EXPECT_EQ(list(call, "keys"), QVariantList{QStringLiteral("j")});

    (void)asked([&] { (void)registry.servicesWithPropertiesOfClasses({"C"}); });
    call = asked([&] { (void)registry.servicesWithPropertiesOfClasses({"D"}); });
    EXPECT_EQ(call.op, op(proto::hid::kLookupProperties));
    EXPECT_EQ(list(call, "classes"), QVariantList{QStringLiteral("D")});
}

TEST_F(SimBackendsTest, RegistrySendsIdsAsText)
{
    channel.reply(op(proto::kRegistryProperty), json(R"({"int": "12000"})"));
    SimRegistry registry(channel);
    EXPECT_EQ(registry.property(18446744073709551615ull, QStringLiteral("Voltage")), Value(12000));
    // The largest id is 2^64 - 1. A JSON number held as a double would round it, so the request
    // must carry all of its digits as text.
    EXPECT_EQ(channel.lastCall().arguments.value(QStringLiteral("entry")).toString(),
              QStringLiteral("18446744073709551615"));
    EXPECT_EQ(channel.lastCall().arguments.value(QStringLiteral("key")).toString(), QStringLiteral("Voltage"));
}

TEST_F(SimBackendsTest, SmcRecordPassesThroughAndNeverOverflowsTheCallersBuffer)
{
    std::array<unsigned char, 80> input{};
    // The bytes run 0, 3, 6 up to 237, all different. They include a leading zero and values above
    // 127, so a copy that stops at zero, shifts or mangles high bytes is noticed.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<unsigned char>(i * 3);
    const QByteArray record(reinterpret_cast<const char*>(input.data()), 80);
    channel.reply(op(proto::kSmcCall), QJsonObject{{"kr", 0}, {"output", QString::fromLatin1(record.toBase64())}});
    SimSmcUserClient smc(channel);

    std::array<char, 80> output{};
    // Goes in as the buffer's capacity and comes out as the number of bytes written.
    std::size_t outputSize = output.size();
    EXPECT_EQ(smc.callStructMethod(4, 2, input.data(), input.size(), output.data(), &outputSize), kKernSuccess);
    EXPECT_EQ(outputSize, 80u);
    EXPECT_EQ(QByteArray(output.data(), 80), record);
    const auto sent = channel.lastCall().arguments;
    // Checks the other direction: the caller's record must reach the channel whole, encoded as
    // Base64.
    EXPECT_EQ(QByteArray::fromBase64(sent.value(QStringLiteral("input")).toString().toLatin1()), record);
    EXPECT_EQ(sent.value(QStringLiteral("selector")).toInt(), 2);
    EXPECT_EQ(sent.value(QStringLiteral("outputSize")).toInt(), 80);

    // A reply larger than the buffer is refused, and the bytes past the buffer stay untouched.
    std::array<char, 48> small{};
    small.fill('\x5a');
    // The call is told of 40 bytes out of 48, which leaves 8 real bytes behind the declared end.
    // The scripted reply is still 80 bytes long, so any write, even a partial one, would disturb
    // the fill.
    std::size_t smallSize = 40;
    EXPECT_EQ(smc.callStructMethod(4, 2, input.data(), input.size(), small.data(), &smallSize), kIOReturnBadArgument);
    EXPECT_EQ(smallSize, 40u);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](char c) { return c == '\x5a'; }));

    // The script still answers with success, so these refusals come from the client's own check of
    // its arguments: input missing despite a size of 80, then no place for the output size.
    EXPECT_EQ(smc.callStructMethod(4, 2, nullptr, 80, output.data(), &outputSize), kIOReturnBadArgument);
    EXPECT_EQ(smc.callStructMethod(4, 2, input.data(), input.size(), output.data(), nullptr), kIOReturnBadArgument);
}

TEST_F(SimBackendsTest, SysctlTellsTheSizeFirstThenCopiesAtMostTheBuffer)
{
    channel.reply(op(proto::kSystemSysctl),
                  QJsonObject{{"value", QString::fromLatin1(QByteArray("Mac15,6\0", 8).toBase64())}});
    SimSystemInfo system(channel);

    std::size_t size = 0;
    // With no buffer the call only reports the size needed, 8 with the terminating zero. That same
    // variable then serves as the capacity for the second call.
    ASSERT_TRUE(system.sysctlByName("hw.model", nullptr, &size));
    EXPECT_EQ(size, 8u);
    std::array<char, 8> full{};
    ASSERT_TRUE(system.sysctlByName("hw.model", full.data(), &size));
    EXPECT_STREQ(full.data(), "Mac15,6");
    EXPECT_EQ(channel.lastCall().arguments.value(QStringLiteral("name")).toString(), QStringLiteral("hw.model"));

    std::array<char, 6> part{};
    part.fill('#');
    // Four of the eight bytes fit. The call succeeds, reports 4 and writes "Mac1" with no
    // terminating zero; the two '#' show that nothing was written past the stated size.
    std::size_t partSize = 4;
    ASSERT_TRUE(system.sysctlByName("hw.model", part.data(), &partSize));
    EXPECT_EQ(partSize, 4u);
    EXPECT_EQ(QByteArray(part.data(), 6), QByteArray("Mac1##"));

    // A null reply stands for a name that is not known, and it fails even when only the size is
    // asked for.
    channel.reply(op(proto::kSystemSysctl), QJsonValue());
    EXPECT_FALSE(system.sysctlByName("kern.unknown", nullptr, &size));
    EXPECT_FALSE(system.sysctlByName(nullptr, nullptr, &size));
}

TEST_F(SimBackendsTest, SystemFactsAreAskedOnceAndLowPowerModeFollowsItsEvents)
{
    const auto info = [](int minor, bool lowPowerMode) {
        return QJsonObject{{"major", 15}, {"minor", minor}, {"patch", 0}, {"lowPowerMode", lowPowerMode}};
    };
    const auto powerState = [&](const QJsonObject& fields) {
        channel.emitEvent(op(proto::kEventPowerStateChanged), fields);
    };
    channel.reply(op(proto::kSystemInfo), info(2, false));
    SimSystemInfo system(channel);
    EXPECT_EQ(channel.subscribedEvents(), QStringList{op(proto::kEventPowerStateChanged)});
    EXPECT_FALSE(system.isLowPowerModeEnabled());
    EXPECT_EQ(system.operatingSystemVersion().minor, 2);
    EXPECT_EQ(channel.callCount(op(proto::kSystemInfo)), 1) << "one answer serves the facts and the mode";

    // The script now disagrees with the event: it says low power mode is off, and minor 3. Reading
    // "on" with the call count still at 1 proves that the value came from the event itself.
    channel.reply(op(proto::kSystemInfo), info(3, false));
    powerState({{"lowPowerMode", true}});
    EXPECT_TRUE(system.isLowPowerModeEnabled());
    EXPECT_EQ(channel.callCount(op(proto::kSystemInfo)), 1);

    // Events may have been lost while away, and a notice without its value says nothing: the next read asks.
    for (const QString& event :
         {QString::fromLatin1(SimChannel::kReattachedEvent), op(proto::kEventPowerStateChanged)}) {
        SCOPED_TRACE(event.toStdString());
        channel.emitEvent(event, {});
        // Counted after the event, so the difference covers just the two reads below: the first
        // asks and the second uses the answer.
        const int before = channel.callCount(op(proto::kSystemInfo));
        // The mode was on before the loop and the script says off, so the change in the result
        // also shows that a fresh answer was used.
        EXPECT_FALSE(system.isLowPowerModeEnabled());
        EXPECT_FALSE(system.isLowPowerModeEnabled());
        EXPECT_EQ(channel.callCount(op(proto::kSystemInfo)), before + 1);
    }
    // The script has answered with minor 3 since the change above, so 2 can only be the first
    // answer.
    EXPECT_EQ(system.operatingSystemVersion().minor, 2) << "the version is kept from the first answer";

    // Switched on while an older answer was on its way: the announcement wins.
    channel.emitEvent(QString::fromLatin1(SimChannel::kReattachedEvent));
    // The event fires in the middle of the request, whose scripted answer still says off. The
    // first read must return the announced value, and the second shows that the late answer was
    // not stored over it.
    channel.whileAnswering(op(proto::kSystemInfo), [&] { powerState({{"lowPowerMode", true}}); });
    EXPECT_TRUE(system.isLowPowerModeEnabled());
    EXPECT_TRUE(system.isLowPowerModeEnabled());
}

TEST_F(SimBackendsTest, TerminateSelfQuitsLaterOnTheMainThread)
{
    int quits = 0;
    SimWorkspace workspace(channel, scheduler, [&] { ++quits; });
    workspace.terminateSelf();
    // The callback is only posted, so terminateSelf returns to its caller before anything quits.
    EXPECT_EQ(quits, 0);
    scheduler.runPending();
    EXPECT_EQ(quits, 1);
}

// --- backends over the in-process machine -------------------------------------------------------

class InProcessBackendsTest : public ::testing::Test {
protected:
    // Loads the default scenario. A load failure is recorded with its message, but an empty
    // machine is still returned, so the channel member can be built and the test ends with a
    // reported failure.
    static std::unique_ptr<sim::Machine> defaultMachine()
    {
        auto machine = sim::loadScenario(QString::fromLatin1(sim::kDefaultScenario));
        EXPECT_TRUE(machine) << (machine ? "" : machine.error().toStdString());
        return machine ? std::move(machine).value() : std::make_unique<sim::Machine>();
    }

    // GoogleTest builds a new fixture for each test, so a cable plugged in or a mode switched on
    // in one test does not carry over to the next.
    sim::InProcessChannel channel{defaultMachine()};
    ManualScheduler scheduler;
};

TEST_F(InProcessBackendsTest, PowerSourcesChangeOncePerPlugOrUnplug)
{
    SimPowerSources sources(channel, scheduler);
    int changes = 0;
    QObject::connect(&sources, &PowerSources::powerSourcesChanged, [&] { ++changes; });

    ASSERT_TRUE(channel.call(op(proto::kPlug), {{"watts", 96}}));
    scheduler.runPending();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sources.copySnapshot()->providingPowerSourceType, QStringLiteral("AC Power"));

    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    // The repeated unplug changes nothing, so the total is 2 and not 3. Since SimPowerSources
    // passes on every event it gets, the repeat must already be silent on the machine's side.
    ASSERT_TRUE(channel.call(op(proto::kUnplug)));
    scheduler.runPending();
    EXPECT_EQ(changes, 2);
    const auto snapshot = sources.copySnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->providingPowerSourceType, QStringLiteral("Battery Power"));
    ASSERT_EQ(snapshot->descriptions.size(), 1u);
    ASSERT_TRUE(snapshot->descriptions[0]);
    EXPECT_TRUE(snapshot->descriptions[0]->at(QStringLiteral("Current Capacity")).isInteger());
}

TEST_F(InProcessBackendsTest, RegistryReachesTheBatteryFromTheRoot)
{
    SimRegistry registry(channel);
    const auto batteries = registry.matchingServices(QStringLiteral("AppleSmartBattery"));
    ASSERT_EQ(batteries.size(), 1u);
    EXPECT_EQ(registry.className(batteries[0]), QStringLiteral("AppleSmartBattery"));
    const auto properties = registry.properties(batteries[0]);
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->empty());
    // Takes whichever property comes first, so the comparison of the single read with the full
    // dictionary does not depend on a particular name.
    const auto& [key, value] = *properties->begin();
    EXPECT_EQ(registry.property(batteries[0], key), value);
    EXPECT_FALSE(registry.property(batteries[0], QStringLiteral("NoSuchProperty")));

    std::set<RegistryEntryId> seen;
    // Walks the tree with an explicit stack, starting at the root. The battery was found by class
    // above, and this proves that it can also be reached through children alone.
    std::vector<RegistryEntryId> pending{registry.serviceRoot()};
    // A failed root lookup reads as 0, and walking from there would say nothing about the tree.
    ASSERT_NE(pending[0], 0u);
    while (!pending.empty()) {
        const RegistryEntryId entry = pending.back();
        pending.pop_back();
        // An entry met a second time is skipped, so the walk ends even if entries share children
        // or form a loop.
        if (!seen.insert(entry).second) continue;
        for (RegistryEntryId child : registry.children(entry))
            pending.push_back(child);
    }
    EXPECT_TRUE(seen.count(batteries[0]));
}

TEST_F(InProcessBackendsTest, SmcRecordsRoundTripAndAnUnknownKeyAnswersAResultByte)
{
    SimRegistry registry(channel);
    SimSmcUserClient smc(channel);
    const auto services = registry.matchingServices(QStringLiteral("AppleSMC"));
    ASSERT_EQ(services.size(), 1u);
    SmcUserClient::Connection connection = 0;
    ASSERT_EQ(smc.open(services[0], 0, &connection), kKernSuccess);
    ASSERT_NE(connection, 0u);

    // Asks for a key's info by hand-building a record: the code and the command byte are filled in
    // and the rest stays zero. The returned code tells only whether the call went through; whether
    // the key exists is in the result byte of out.
    auto keyInfo = [&](const char* key, std::array<char, sim::kSmcRecordSize>& out) {
        std::array<char, sim::kSmcRecordSize> in{};
        const std::uint32_t code = *sim::fourCharCode(QString::fromLatin1(key));
        // Copied bytewise because the record is a plain char buffer, which need not be aligned for
        // a 32-bit number.
        std::memcpy(in.data() + sim::kSmcRecordKey, &code, sizeof code);
        in[sim::kSmcRecordCommand] = static_cast<char>(sim::kSmcCommandKeyInfo);
        std::size_t size = out.size();
        const KernReturn kr =
            smc.callStructMethod(connection, sim::kSmcSelectorStructCall, in.data(), in.size(), out.data(), &size);
        // The size is checked on success only, as the last use of this helper expects the call to
        // fail.
        if (kr == kKernSuccess) {
            EXPECT_EQ(size, sim::kSmcRecordSize);
        }
        return kr;
    };
    std::array<char, sim::kSmcRecordSize> known{};
    ASSERT_EQ(keyInfo("B0AC", known), kKernSuccess);
    EXPECT_EQ(known[sim::kSmcRecordResult], 0);
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, known.data() + sim::kSmcRecordDataSize, sizeof dataSize);
    EXPECT_GT(dataSize, 0u);

    std::array<char, sim::kSmcRecordSize> unknown{};
    // An unknown key is not a failed call: the return code is success and only the result byte
    // differs from 0. Checking the code alone would take the key for a real one.
    ASSERT_EQ(keyInfo("ZZZZ", unknown), kKernSuccess);
    EXPECT_NE(unknown[sim::kSmcRecordResult], 0);

    EXPECT_EQ(smc.close(connection), kKernSuccess);
    // Uses the key that worked before, so the closed connection is the only thing that can explain
    // the refusal.
    EXPECT_NE(keyInfo("B0AC", known), kKernSuccess) << "a closed connection serves nothing";
}

TEST_F(InProcessBackendsTest, SystemFactsAndLowPowerModeAsTheMachineHasThem)
{
    SimSystemInfo system(channel);
    EXPECT_GE(system.operatingSystemVersion().major, 15);
    EXPECT_FALSE(system.operatingSystemVersionString().isEmpty());

    std::size_t size = 0;
    ASSERT_TRUE(system.sysctlByName("hw.model", nullptr, &size));
    std::vector<char> model(size);
    ASSERT_TRUE(system.sysctlByName("hw.model", model.data(), &size));
    EXPECT_EQ(size, model.size());
    // The reported size includes the terminating zero, so a buffer of exactly that size holds a
    // complete C string.
    EXPECT_EQ(model.back(), '\0');
    EXPECT_FALSE(system.sysctlByName("no.such.name", nullptr, &size));

    // This read comes first on purpose: the mode is then already known as off, and the next read
    // must not repeat it. SimSystemInfo takes no scheduler, so nothing has to be run between the
    // change and that read.
    EXPECT_FALSE(system.isLowPowerModeEnabled());
    ASSERT_TRUE(channel.call(op(proto::kLowPowerMode), {{"on", true}}));
    EXPECT_TRUE(system.isLowPowerModeEnabled());
}

} // namespace
