/*
 * Exercises the simulated phones and watches through service requests, the static functions of
 * PhoneModel, the phones.list setting and the command parser. Fixture tests build phones with add
 * requests, change their link, pairing or lock, then compare the replies and the device events
 * caught by the sink. The battery tests turn a gauge into a registry entry and look up key paths
 * in it. The parser tests stop at the request a command becomes, so no machine carries it out.
 * Several tables run their rows on one machine, where state carries over from row to row.
 */
#include "sim/PhoneModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "CommandWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

namespace ld = platform::simproto::lockdown;
using Reply = platform::Result<QJsonValue, QString>;

constexpr const char* kPhone = "PHONE-000001";
constexpr const char* kWatch = "WATCH-000001";

// A machine behind its service, with the events it sends caught.
struct PhoneModelTest : ::testing::Test {
    PhoneModelTest()
    {
        // The sink keeps device events and drops the rest. QJsonObject holds its keys sorted, so
        // the compact text has a fixed key order and can be compared with a literal string.
        service.setEventSink([this](const QString& event, const QJsonObject& fields) {
            if (event == QLatin1String(ld::kEventDevice))
                events.push_back(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        });
    }
    // Returns the raw reply, refused or not. Tests that expect a refusal use this, because ok()
    // would record it as a failure.
    Reply call(const char* name, const QJsonObject& arguments = {})
    {
        return service.handle(QString::fromLatin1(name), arguments);
    }
    // A refusal is recorded as a failure but does not stop the test; the null value returned then
    // makes later lookups fall back to their defaults.
    QJsonValue ok(const char* name, const QJsonObject& arguments = {})
    {
        const Reply reply = call(name, arguments);
        EXPECT_TRUE(reply) << name << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // The code a read of that kind answers for the phone.
    int code(const char* read)
    {
        // No row expects 99, so a reply without a code fails the comparison instead of passing for
        // 0, the code of a phone that can be read.
        return ok(read, {{"udid", kPhone}, {"keys", QJsonArray{"BatteryCurrentCapacity"}}})
            .toObject()
            .value("code")
            .toInt(99);
    }
    QStringList takeEvents() { return QStringList(std::exchange(events, {}).begin(), events.end()); }

    // The service holds on to this machine, so it has to be declared first: members are built in
    // order and destroyed in reverse.
    sim::Machine machine;
    sim::MachineService service{machine};
    std::vector<QString> events;
};

TEST_F(PhoneModelTest, LinksAndTrustSendOneEventPerChangeAndTheListNamesEachPhoneOnce)
{
    // This phone starts with both links on, so two kind 1 events are expected, USB before Wi-Fi.
    // The iPad is added with no link and should send none.
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "Office iPhone"}, {"type", "iPhone15,2"}, {"usb", true}, {"wifi", true}});
    ok(ld::kAdd, {{"udid", "PAD"}, {"name", "iPad"}, {"type", "iPad13,1"}, {"class", "iPad"}});
    EXPECT_EQ(takeEvents(), QStringList({R"({"kind":1,"udid":"PHONE-000001","usb":true})",
                                         R"({"kind":1,"udid":"PHONE-000001","usb":false})"}));
    EXPECT_EQ(ok(ld::kDevices), QJsonArray{QJsonObject({{"udid", kPhone}, {"transport", "USB"}})})
        << "a phone on both links once, as USB; one without a link not at all";

    struct Step {
        const char* what;
        const char* op;
        QJsonObject arguments;
        QStringList events;
    };
    // The rows run in order on one phone and build on each other. After the unplug Wi-Fi is still
    // on, which is why the later events carry usb false. Trust already sets the pairing to ok, so
    // setting ok again sends nothing; going to pending is silent too, and the step from pending
    // back to ok sends kind 2.
    const Step steps[] = {
        {"unplug",
         ld::kLink,
         {{"udid", kPhone}, {"link", "usb"}, {"on", false}},
         {R"({"kind":0,"udid":"PHONE-000001","usb":true})"}},
        {"unplug again", ld::kLink, {{"udid", kPhone}, {"link", "usb"}, {"on", false}}, {}},
        {"trust", ld::kTrust, {{"udid", kPhone}}, {R"({"kind":2,"udid":"PHONE-000001","usb":false})"}},
        {"pairing stays ok", ld::kPairing, {{"udid", kPhone}, {"state", "ok"}}, {}},
        {"pending", ld::kPairing, {{"udid", kPhone}, {"state", "pending"}}, {}},
        {"becomes ok",
         ld::kPairing,
         {{"udid", kPhone}, {"state", "ok"}},
         {R"({"kind":2,"udid":"PHONE-000001","usb":false})"}},
        {"remove", ld::kRemove, {{"udid", kPhone}}, {R"({"kind":0,"udid":"PHONE-000001","usb":false})"}},
    };
    for (const Step& s : steps) {
        ok(s.op, s.arguments);
        EXPECT_EQ(takeEvents(), s.events) << s.what;
    }
    // The phone is gone and the iPad still has no link, so the list is an empty array. That
    // differs from the null answered below once the shim is off.
    EXPECT_EQ(ok(ld::kDevices), QJsonArray{});

    // Off, the shim sees nothing: no list, no events, every read unreachable.
    ok(ld::kShim, {{"on", false}});
    // Linking the iPad would normally send an event. Doing it now shows that the shim being off is
    // what silences it, and that the read below fails with code 1 in spite of the link.
    ok(ld::kLink, {{"udid", "PAD"}, {"link", "wifi"}, {"on", true}});
    EXPECT_TRUE(takeEvents().isEmpty());
    EXPECT_TRUE(ok(ld::kDevices).isNull());
    EXPECT_FALSE(ok(ld::kAvailable).toBool());
    EXPECT_EQ(ok(ld::kValues, {{"udid", "PAD"}}).toObject().value("code").toInt(), 1);
}

TEST_F(PhoneModelTest, EachReadAnswersTheCodeOfPairingLockAndLink)
{
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "iPhone15,2"}, {"usb", true}});
    struct Case {
        const char* pairing;
        bool locked;
        bool linked;
        int code;
    };
    // The rows pin down which condition wins. A missing link comes first: denied without a link
    // gives 1, not -18. Pairing comes next: pending on a locked phone gives -19, not -17. The lock
    // counts only when the pairing is ok.
    const Case cases[] = {
        {"ok", false, true, 0},       {"ok", true, true, -17},      {"pending", false, true, -19},
        {"pending", true, true, -19}, {"denied", false, true, -18}, {"unpaired", false, true, -20},
        {"ok", false, false, 1},      {"denied", true, false, 1},
    };
    for (const Case& c : cases) {
        // All three conditions are set for each row, because the phone keeps whatever the previous
        // row left behind.
        ok(ld::kPairing, {{"udid", kPhone}, {"state", c.pairing}});
        ok(ld::kLock, {{"udid", kPhone}, {"on", c.locked}});
        ok(ld::kLink, {{"udid", kPhone}, {"link", "usb"}, {"on", c.linked}});
        for (const char* read : {ld::kValues, ld::kBattery, ld::kCompanion})
            EXPECT_EQ(code(read), c.code)
                << c.pairing << (c.locked ? " locked" : "") << (c.linked ? "" : " unlinked") << " " << read;
        const QJsonObject sync = ok(ld::kWifiSync, {{"udid", kPhone}}).toObject();
        // The Wi-Fi sync reply has its own scale: a readable phone (code 0) gives status 1, an
        // unreachable one (code 1) gives 0, and the negative codes pass through unchanged, so a
        // locked phone still gives -17.
        EXPECT_EQ(sync.value("status").toInt(), c.code == 0 ? 1 : c.code == 1 ? 0 : c.code) << c.pairing;
    }
    // An unknown UDID is not a refused request here. The read succeeds and answers code 1, the
    // same as a phone without a link.
    EXPECT_EQ(ok(ld::kValues, {{"udid", "nobody"}}).toObject().value("code").toInt(), 1);
}

TEST_F(PhoneModelTest, CompanionAnswerHasTheKeysAskedWithErrorsTimingsAndTheRegistryError)
{
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "iPhone15,2"}, {"usb", true}});
    ok(ld::kWatchAdd, {{"phone", kPhone}, {"udid", kWatch}, {"level", 47}, {"charging", true}, {"name", "W"}});
    // The watch does have a name, W, so its absence from the answer below is due to this error and
    // not to a missing value.
    ok(ld::kWatchError, {{"udid", kWatch}, {"key", "DeviceName"}, {"text", "timed out"}});
    ok(ld::kHang, {{"udid", kPhone}, {"seconds", 2.5}});
    // The four keys cover two that can be read, one set to fail and one the watch does not know.
    // ProductType is deliberately not among them.
    const QJsonObject reply =
        ok(ld::kCompanion,
           {{"udid", kPhone},
            {"keys", QJsonArray{"BatteryCurrentCapacity", "BatteryIsCharging", "DeviceName", "Unknown"}}})
            .toObject();
    // The hang is reported in the reply as a delay, 2.5 seconds becoming 2500 ms.
    EXPECT_EQ(reply.value("delayMs").toInteger(), 2500);
    // The answer travels as tagged JSON and has to be decoded into a Value before its types can be
    // compared.
    const auto answer = platform::Value::fromTaggedJson(reply.value("answer"));
    ASSERT_TRUE(answer);
    const platform::Value& watch = (*answer)["Watches"].asArray()->at(0);
    EXPECT_EQ(watch["UDID"], platform::Value(kWatch));
    EXPECT_EQ(watch["BatteryCurrentCapacity"], platform::Value(47));
    EXPECT_EQ(watch["BatteryIsCharging"], platform::Value(true));
    EXPECT_FALSE(watch.contains(QStringLiteral("DeviceName"))) << "an erring key has no value";
    EXPECT_FALSE(watch.contains(QStringLiteral("ProductType"))) << "a key not asked is left out";
    EXPECT_EQ(watch["Errors"]["DeviceName"], platform::Value("timed out"));
    // Checks for a message without fixing its wording, since an unknown key's text is not set by
    // the test.
    EXPECT_TRUE(watch["Errors"]["Unknown"].isString());
    EXPECT_EQ(watch["ElapsedMs"]["BatteryIsCharging"], platform::Value(15));
    EXPECT_FALSE(answer->contains(QStringLiteral("RegistryError")));

    ok(ld::kRegistryError, {{"udid", kPhone}, {"text", "registry busy"}});
    const auto failed = platform::Value::fromTaggedJson(
        ok(ld::kCompanion, {{"udid", kPhone}, {"keys", QJsonArray{"BatteryCurrentCapacity"}}})["answer"]);
    EXPECT_EQ((*failed)["RegistryError"], platform::Value("registry busy"));
    // The watch is still registered and its level was readable a moment ago; a registry error
    // replaces the whole list and not just single keys.
    EXPECT_TRUE((*failed)["Watches"].asArray()->empty());
}

TEST_F(PhoneModelTest, RefusesWhatDoesNotFit)
{
    // One phone and one watch exist beforehand, so the rows that name them can fail only on the
    // one thing each row gets wrong.
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "iPhone15,2"}});
    ok(ld::kWatchAdd, {{"phone", kPhone}, {"udid", kWatch}, {"level", 5}});
    struct Bad {
        const char* what;
        const char* op;
        QJsonObject arguments;
    };
    // The first two rows show that phones and watches share one set of UDIDs: a new phone may take
    // neither an existing phone's nor a watch's.
    const Bad bad[] = {
        {"a UDID twice", ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "T"}}},
        {"a phone under a watch's UDID", ld::kAdd, {{"udid", kWatch}, {"name", "P"}, {"type", "T"}}},
        {"no name", ld::kAdd, {{"udid", "X"}, {"type", "T"}}},
        {"a class of neither kind", ld::kAdd, {{"udid", "X"}, {"name", "P"}, {"type", "T"}, {"class", "iPod"}}},
        {"no such phone", ld::kLock, {{"udid", "nobody"}, {"on", true}}},
        {"no such pairing", ld::kPairing, {{"udid", kPhone}, {"state", "maybe"}}},
        {"a level over 100", ld::kWatchSet, {{"udid", kWatch}, {"level", 101}}},
        {"a watch on no phone", ld::kWatchAdd, {{"phone", "nobody"}, {"udid", "W2"}, {"level", 5}}},
        {"no such watch", ld::kWatchRemove, {{"udid", "nobody"}}},
        {"a negative hang", ld::kHang, {{"udid", kPhone}, {"seconds", -1}}},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(call(b.op, b.arguments)) << b.what;
}

TEST_F(PhoneModelTest, TheScenarioGivesAPhoneOnBothLinksWithAWatchAndTheSettingReadsBack)
{
    auto loaded = sim::loadScenario(QStringLiteral("phone-with-watch"));
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    // A reference into the loaded machine, so loaded has to stay alive until the last comparison
    // below.
    const sim::PhoneModel& phones = loaded.value()->phones();
    // Stops the test on any other count, because front() and back() below rely on two phones being
    // there.
    ASSERT_EQ(phones.phones().size(), 2u);
    const sim::SimPhone& phone = phones.phones().front();
    EXPECT_TRUE(phone.usb && phone.wifi);
    ASSERT_EQ(phone.watches.size(), 1u);
    EXPECT_EQ(sim::PhoneModel::code(&phone, sim::LockdownCall::companion), 0);
    // One battery entry with a pack node, the other wrapped.
    EXPECT_TRUE(sim::PhoneModel::batteryRegistry(phone)["AmbrelPackNode"].isDictionary());
    const sim::SimPhone& pad = phones.phones().back();
    EXPECT_TRUE(pad.wifi && !pad.usb);
    EXPECT_EQ(pad.deviceClass, QStringLiteral("iPad"));
    EXPECT_TRUE(sim::PhoneModel::batteryRegistry(pad)["IORegistry"]["DesignCapacity"].isNumber());

    // What the setting reads back loads again unchanged.
    const QJsonValue readBack = sim::MachineService(*loaded.value())
                                    .handle(QStringLiteral("status"), {})
                                    .value()["settings"]["phones.list"]["value"];
    // Applied to the fixture's machine, which has no phones yet, so the equality below compares
    // two separately built lists.
    ASSERT_TRUE(machine.set(QStringLiteral("phones.list"), readBack));
    EXPECT_EQ(machine.phones().phones(), phones.phones());

    const auto refused =
        machine.set(QStringLiteral("phones.list"),
                    QJsonArray{QJsonObject{{"udid", "A"},
                                           {"name", "P"},
                                           {"type", "T"},
                                           {"watches", QJsonArray{QJsonObject{{"udid", "W"}, {"level", "high"}}}}}});
    ASSERT_FALSE(refused);
    // The error names the place of the bad value: first phone, first watch, its level. Indexes
    // count from 0.
    EXPECT_TRUE(refused.error().contains(QStringLiteral("[0].watches[0].level"))) << refused.error().toStdString();
    EXPECT_EQ(machine.phones().phones(), phones.phones()) << "a refused list changes nothing";
}

// --- the battery entry built from a gauge -------------------------------------------------------------------------

// The integer at a path of keys, or none.
std::optional<std::int64_t> integerAt(const platform::Value& root, const std::vector<const char*>& path)
{
    // Steps down one dictionary per key and gives none as soon as a step is not a dictionary or
    // lacks the key. A row expecting none therefore also holds when a parent is absent, not just
    // the last key.
    const platform::Value* at = &root;
    for (const char* k : path) {
        const platform::Value::Dictionary* d = at->asDictionary();
        if (!d) return std::nullopt;
        const auto it = d->find(QString::fromLatin1(k));
        if (it == d->end()) return std::nullopt;
        at = &it->second;
    }
    return at->asInt64();
}

TEST(PhoneBatteryEntryTest, TheGaugesFiguresLandUnderTheKeysItsStyleAndShapeName)
{
    sim::SimPhone phone;
    phone.udid = QStringLiteral("00008110-00AABBCC");
    phone.usb = true;
    // The rows derive their figures from this gauge. The current capacity is 40 percent of 2500,
    // so 1000, and 31.25 degrees appears as 3125, in hundredths of a degree.
    sim::SimPhoneBattery base;
    base.design = 3000;
    base.full = 2500;
    base.cycles = 300;
    base.percent = 40;
    base.temperatureC = 31.25;
    using Path = std::vector<const char*>;
    struct Expect {
        Path path;
        std::optional<std::int64_t> value; // none: the key is absent
    };
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*tweak)(sim::SimPhoneBattery&);
        std::vector<Expect> expected;
    };
    // Percentage style changes what the two main capacity keys mean: 100 and 40 in place of 2500
    // and 1000, with the mAh figures moving to the raw keys. In mAh style the raw keys are absent,
    // which is how the two can be told apart.
    const Case cases[] = {
        {"mAh style: the capacities in mAh and no raw keys",
         [](sim::SimPhoneBattery&) {},
         {{{"MaxCapacity"}, 2500},
          {{"CurrentCapacity"}, 1000},
          {{"AppleRawMaxCapacity"}, std::nullopt},
          {{"DesignCapacity"}, 3000},
          {{"Temperature"}, 3125},
          {{"NominalChargeCapacity"}, std::nullopt},
          {{"BatteryData", "MaximumCapacityPercent"}, std::nullopt},
          {{"BatteryData", "LifetimeData", "MaximumTemperature"}, 452},
          {{"AmbrelPackNode"}, std::nullopt}}},
        {"percentage style: 100 and the percent, the mAh under the raw keys",
         [](sim::SimPhoneBattery& g) { g.percentStyle = true; },
         {{{"MaxCapacity"}, 100},
          {{"CurrentCapacity"}, 40},
          {{"AppleRawMaxCapacity"}, 2500},
          {{"AppleRawCurrentCapacity"}, 1000}}},
        {"nominal and health given",
         [](sim::SimPhoneBattery& g) {
             // The nominal capacity is expected twice, at the top and inside BatteryData, while
             // the health percentage shows up inside BatteryData. The first row checks that
             // neither key appears when the gauge does not give them.
             g.nominal = 2600;
             g.health = 83;
         },
         {{{"NominalChargeCapacity"}, 2600},
          {{"BatteryData", "NominalChargeCapacity"}, 2600},
          {{"BatteryData", "MaximumCapacityPercent"}, 83}}},
        {"pack: voltage and history move to the pack node",
         [](sim::SimPhoneBattery& g) { g.pack = true; },
         {{{"Voltage"}, std::nullopt},
          {{"BatteryData", "LifetimeData", "MaximumTemperature"}, std::nullopt},
          {{"AmbrelPackNode", "Voltage"}, 3842},
          {{"AmbrelPackNode", "BatteryData", "LifetimeData", "MaximumTemperature"}, 452},
          {{"CycleCount"}, 300}}},
        {"wrapped with a pack: both under IORegistry",
         [](sim::SimPhoneBattery& g) {
             // With both switches on, the pack node nests inside IORegistry instead of sitting
             // beside it, and the design capacity leaves the top level.
             g.wrapped = true;
             g.pack = true;
         },
         {{{"DesignCapacity"}, std::nullopt},
          {{"IORegistry", "DesignCapacity"}, 3000},
          {{"IORegistry", "AmbrelPackNode", "Voltage"}, 3842}}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row; otherwise a switch such as percentStyle would carry over into
        // the rows after it.
        sim::SimPhoneBattery gauge = base;
        c.tweak(gauge);
        phone.gauge = gauge;
        const platform::Value entry = sim::PhoneModel::batteryRegistry(phone);
        for (const Expect& e : c.expected) {
            QStringList path;
            for (const char* k : e.path)
                path << QString::fromLatin1(k);
            // Both sides are optional, so an absent key matches an expected none and a wrong
            // number is printed with its path.
            EXPECT_EQ(integerAt(entry, e.path), e.value) << c.what << ": " << path.join('.').toStdString();
        }
    }
    // The raw dictionary, when given, is the entry as it is.
    phone.battery = {{QStringLiteral("CycleCount"), 7}};
    // The gauge of the last row is still set on the phone here, so this also shows that the raw
    // dictionary takes precedence over a gauge.
    EXPECT_EQ(sim::PhoneModel::batteryRegistry(phone), platform::Value(phone.battery));
}

TEST_F(PhoneModelTest, PhoneBatterySetsTheGaugeChecksItsFiguresAndReadsBackThroughTheSetting)
{
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "iPhone15,2"}, {"usb", true}});
    // Cycles, percent and temperature are left out, which must be accepted. The wrapped switch is
    // what puts the health figure under IORegistry in the lookup below.
    const QJsonObject gauge{{"design", 3000}, {"full", 2500}, {"nominal", 2550}, {"health", 85}, {"wrapped", true}};
    ok(ld::kPhoneBattery, {{"udid", kPhone}, {"gauge", gauge}});
    const QJsonObject registry = ok(ld::kBattery, {{"udid", kPhone}}).toObject();
    const auto read = platform::Value::fromTaggedJson(registry.value("registry"));
    ASSERT_TRUE(read);
    EXPECT_EQ(integerAt(*read, {"IORegistry", "BatteryData", "MaximumCapacityPercent"}), 85);

    // What the setting reads back builds the same phone.
    const QJsonValue readBack = ok("status")["settings"]["phones.list"]["value"];
    // A second, empty machine, so the comparison is between two independent states and not a list
    // with itself.
    sim::Machine other;
    ASSERT_TRUE(other.set(QStringLiteral("phones.list"), readBack));
    EXPECT_EQ(other.phones().phones(), machine.phones().phones());

    // One fault to a row: a negative capacity, a health figure out of range, text where a number
    // belongs, and a key the gauge does not know.
    const QJsonObject refused[] = {
        {{"design", -1}, {"full", 2500}},
        {{"design", 3000}, {"full", 2500}, {"health", 201}},
        {{"design", 3000}, {"full", 2500}, {"temp", "warm"}},
        {{"design", 3000}, {"full", 2500}, {"colour", "red"}},
    };
    for (const QJsonObject& bad : refused)
        EXPECT_FALSE(call(ld::kPhoneBattery, {{"udid", kPhone}, {"gauge", bad}}))
            << QJsonDocument(bad).toJson(QJsonDocument::Compact).toStdString();
    // The gauge itself is the valid one from above, so the unknown phone is the reason for this
    // refusal.
    EXPECT_FALSE(call(ld::kPhoneBattery, {{"udid", "NOBODY"}, {"gauge", gauge}}));
    EXPECT_EQ(machine.phones().find(kPhone)->gauge->health, 85) << "a refused gauge changes nothing";

    // An explicit null is a valid request that clears the gauge, unlike the malformed objects
    // above.
    ok(ld::kPhoneBattery, {{"udid", kPhone}, {"gauge", QJsonValue::Null}});
    EXPECT_FALSE(machine.phones().find(kPhone)->gauge) << "null returns to the default entry";
}

// --- the CLI ------------------------------------------------------------------------------------------------------

using testing_support::words;

TEST(PhoneCommandTest, CommandsBecomeTheirRequests)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        // The arguments as compact JSON. Keys must be written in alphabetical order, since the
        // parsed object is compared as text and QJsonObject sorts its keys; the order of the
        // options typed does not matter.
        const char* arguments;
    };
    // Some words map to a value that is not obvious. Off becomes 0 seconds for hang and null for a
    // registry error, default becomes a null gauge, and wifi takes on or off on either side of the
    // UDID. Battery switches that are not given are sent as false, while optional figures are left
    // out, as is the wifi flag of an add.
    const Case cases[] = {
        {{"phone"}, "phone.list", "{}"},
        {{"phone", "add", "U1", "--name", "My iPad", "--type", "iPad13,1", "--usb", "--class", "iPad"},
         "phone.add",
         R"({"class":"iPad","name":"My iPad","type":"iPad13,1","udid":"U1","usb":true})"},
        {{"phone", "plug", "U1"}, "phone.link", R"({"link":"usb","on":true,"udid":"U1"})"},
        {{"phone", "unplug", "U1"}, "phone.link", R"({"link":"usb","on":false,"udid":"U1"})"},
        {{"phone", "wifi", "U1", "on"}, "phone.link", R"({"link":"wifi","on":true,"udid":"U1"})"},
        {{"phone", "wifi", "off", "U1"}, "phone.link", R"({"link":"wifi","on":false,"udid":"U1"})"},
        {{"phone", "trust", "U1"}, "phone.trust", R"({"udid":"U1"})"},
        {{"phone", "remove", "U1"}, "phone.remove", R"({"udid":"U1"})"},
        {{"phone", "lock", "U1", "on"}, "phone.lock", R"({"on":true,"udid":"U1"})"},
        {{"phone", "pairing", "U1", "denied"}, "phone.pairing", R"({"state":"denied","udid":"U1"})"},
        {{"phone", "hang", "U1", "130"}, "phone.hang", R"({"seconds":130,"udid":"U1"})"},
        {{"phone", "hang", "U1", "off"}, "phone.hang", R"({"seconds":0,"udid":"U1"})"},
        {{"phone", "wifisync", "U1", "-5", "--detail", "refused"},
         "phone.wifisync",
         R"({"detail":"refused","status":-5,"udid":"U1"})"},
        {{"phone", "registryerror", "U1", "off"}, "phone.registryError", R"({"text":null,"udid":"U1"})"},
        {{"phone", "shim", "off"}, "phone.shim", R"({"on":false})"},
        {{"watch", "add", "U1", "W1", "--level", "47", "--charging", "--name", "W"},
         "watch.add",
         R"({"charging":true,"level":47,"name":"W","phone":"U1","udid":"W1"})"},
        {{"watch", "set", "W1", "level=12", "charging=false"},
         "watch.set",
         R"({"charging":false,"level":12,"udid":"W1"})"},
        {{"watch", "error", "W1", "DeviceName", "timed out"},
         "watch.error",
         R"({"key":"DeviceName","text":"timed out","udid":"W1"})"},
        {{"watch", "remove", "W1"}, "watch.remove", R"({"udid":"W1"})"},
        {{"phone", "battery", "U1", "--design", "3000", "--full", "2500", "--nominal", "2550", "--cycles", "12",
          "--temp", "31.5", "--percent-style", "--wrapped", "--pack", "--health", "88"},
         "phone.battery",
         R"({"gauge":{"cycles":12,"design":3000,"full":2500,"health":88,"nominal":2550,"pack":true,)"
         R"("percentStyle":true,"temp":31.5,"wrapped":true},"udid":"U1"})"},
        {{"phone", "battery", "U1", "--full", "2500", "--design", "3000"},
         "phone.battery",
         R"({"gauge":{"design":3000,"full":2500,"pack":false,"percentStyle":false,"wrapped":false},"udid":"U1"})"},
        {{"phone", "battery", "U1", "default"}, "phone.battery", R"({"gauge":null,"udid":"U1"})"},
        {{"tools"}, "tools.list", "{}"},
        {{"tools", "off"}, "tools.install", R"({"on":false})"},
        {{"tools", "hang", "ideviceinfo"}, "tools.fault", R"({"fault":"hang","tool":"ideviceinfo"})"},
        {{"tools", "flood-stderr", "off"}, "tools.fault", R"({"fault":"flood-stderr","tool":null})"},
    };
    for (const Case& c : cases) {
        const auto parsed = sim::parseSimCommand(words(c.args));
        // Ends the test at the first command that does not parse, because value() is read right
        // after.
        ASSERT_TRUE(parsed) << c.op << ": " << parsed.error().toStdString();
        EXPECT_EQ(parsed.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(QJsonDocument(parsed.value().arguments).toJson(QJsonDocument::Compact), QByteArray(c.arguments))
            << c.op;
    }
    // The word watch has two uses: alone it selects the streaming kind, while followed by add,
    // set, error or remove it becomes a request.
    EXPECT_EQ(sim::parseSimCommand(words({"watch"})).value().kind, sim::SimCommand::Kind::watch)
        << "watch alone still streams the events";
}

TEST(PhoneCommandTest, MalformedCommandsAreRefused)
{
    // The rows cover missing required options, an option without its value, unknown options and
    // verbs, and values of the wrong form. A battery command needs both design and full, and has
    // no level option, though watch add does.
    const std::initializer_list<const char*> bad[] = {
        {"phone", "add", "U1", "--name", "N"},
        {"phone", "add", "U1", "--name"},
        {"phone", "add", "U1", "--name", "N", "--type", "T", "--colour", "red"},
        {"phone", "plug"},
        {"phone", "lock", "U1", "maybe"},
        {"phone", "hang", "U1", "soon"},
        {"phone", "wifisync", "U1", "yes"},
        {"phone", "shim"},
        {"phone", "dance", "U1"},
        {"watch", "add", "U1", "W1"},
        {"watch", "set", "W1", "colour=red"},
        {"watch", "set", "W1", "charging=maybe"},
        {"watch", "error", "W1", "KEY"},
        {"phone", "battery", "U1", "--design", "3000"},
        {"phone", "battery", "U1", "--design", "3000", "--full", "lots"},
        {"phone", "battery", "U1", "--design", "3000", "--full", "2500", "--temp", "warm"},
        {"phone", "battery", "U1", "--design", "3000", "--full", "2500", "--level", "40"},
        {"tools", "maybe"},
        {"tools", "explode", "ideviceinfo"},
        {"tools", "hang"},
    };
    for (const auto& args : bad)
        EXPECT_FALSE(sim::parseSimCommand(words(args))) << words(args).join(QLatin1Char(' ')).toStdString();
}

} // namespace
