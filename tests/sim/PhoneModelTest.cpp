#include "sim/PhoneModel.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "CommandWords.h"

#include <gtest/gtest.h>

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
        service.setEventSink([this](const QString& event, const QJsonObject& fields) {
            if (event == QLatin1String(ld::kEventDevice))
                events.push_back(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        });
    }
    Reply call(const char* name, const QJsonObject& arguments = {})
    {
        return service.handle(QString::fromLatin1(name), arguments);
    }
    QJsonValue ok(const char* name, const QJsonObject& arguments = {})
    {
        const Reply reply = call(name, arguments);
        EXPECT_TRUE(reply) << name << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value() : QJsonValue();
    }
    // The code a read of that kind answers for the phone.
    int code(const char* read)
    {
        return ok(read, {{"udid", kPhone}, {"keys", QJsonArray{"BatteryCurrentCapacity"}}})
            .toObject()
            .value("code")
            .toInt(99);
    }
    QStringList takeEvents() { return QStringList(std::exchange(events, {}).begin(), events.end()); }

    sim::Machine machine;
    sim::MachineService service{machine};
    std::vector<QString> events;
};

TEST_F(PhoneModelTest, LinksAndTrustSendOneEventPerChangeAndTheListNamesEachPhoneOnce)
{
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
    EXPECT_EQ(ok(ld::kDevices), QJsonArray{});

    // Off, the shim sees nothing: no list, no events, every read unreachable.
    ok(ld::kShim, {{"on", false}});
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
    const Case cases[] = {
        {"ok", false, true, 0},       {"ok", true, true, -17},      {"pending", false, true, -19},
        {"pending", true, true, -19}, {"denied", false, true, -18}, {"unpaired", false, true, -20},
        {"ok", false, false, 1},      {"denied", true, false, 1},
    };
    for (const Case& c : cases) {
        ok(ld::kPairing, {{"udid", kPhone}, {"state", c.pairing}});
        ok(ld::kLock, {{"udid", kPhone}, {"on", c.locked}});
        ok(ld::kLink, {{"udid", kPhone}, {"link", "usb"}, {"on", c.linked}});
        for (const char* read : {ld::kValues, ld::kBattery, ld::kCompanion})
            EXPECT_EQ(code(read), c.code)
                << c.pairing << (c.locked ? " locked" : "") << (c.linked ? "" : " unlinked") << " " << read;
        const QJsonObject sync = ok(ld::kWifiSync, {{"udid", kPhone}}).toObject();
        EXPECT_EQ(sync.value("status").toInt(), c.code == 0 ? 1 : c.code == 1 ? 0 : c.code) << c.pairing;
    }
    EXPECT_EQ(ok(ld::kValues, {{"udid", "nobody"}}).toObject().value("code").toInt(), 1);
}

TEST_F(PhoneModelTest, CompanionAnswerHasTheKeysAskedWithErrorsTimingsAndTheRegistryError)
{
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "iPhone15,2"}, {"usb", true}});
    ok(ld::kWatchAdd, {{"phone", kPhone}, {"udid", kWatch}, {"level", 47}, {"charging", true}, {"name", "W"}});
    ok(ld::kWatchError, {{"udid", kWatch}, {"key", "DeviceName"}, {"text", "timed out"}});
    ok(ld::kHang, {{"udid", kPhone}, {"seconds", 2.5}});
    const QJsonObject reply =
        ok(ld::kCompanion,
           {{"udid", kPhone},
            {"keys", QJsonArray{"BatteryCurrentCapacity", "BatteryIsCharging", "DeviceName", "Unknown"}}})
            .toObject();
    EXPECT_EQ(reply.value("delayMs").toInteger(), 2500);
    const auto answer = platform::Value::fromTaggedJson(reply.value("answer"));
    ASSERT_TRUE(answer);
    const platform::Value& watch = (*answer)["Watches"].asArray()->at(0);
    EXPECT_EQ(watch["UDID"], platform::Value(kWatch));
    EXPECT_EQ(watch["BatteryCurrentCapacity"], platform::Value(47));
    EXPECT_EQ(watch["BatteryIsCharging"], platform::Value(true));
    EXPECT_FALSE(watch.contains(QStringLiteral("DeviceName"))) << "an erring key has no value";
    EXPECT_FALSE(watch.contains(QStringLiteral("ProductType"))) << "a key not asked is left out";
    EXPECT_EQ(watch["Errors"]["DeviceName"], platform::Value("timed out"));
    EXPECT_TRUE(watch["Errors"]["Unknown"].isString());
    EXPECT_EQ(watch["ElapsedMs"]["BatteryIsCharging"], platform::Value(15));
    EXPECT_FALSE(answer->contains(QStringLiteral("RegistryError")));

    ok(ld::kRegistryError, {{"udid", kPhone}, {"text", "registry busy"}});
    const auto failed = platform::Value::fromTaggedJson(
        ok(ld::kCompanion, {{"udid", kPhone}, {"keys", QJsonArray{"BatteryCurrentCapacity"}}})["answer"]);
    EXPECT_EQ((*failed)["RegistryError"], platform::Value("registry busy"));
    EXPECT_TRUE((*failed)["Watches"].asArray()->empty());
}

TEST_F(PhoneModelTest, RefusesWhatDoesNotFit)
{
    ok(ld::kAdd, {{"udid", kPhone}, {"name", "P"}, {"type", "iPhone15,2"}});
    ok(ld::kWatchAdd, {{"phone", kPhone}, {"udid", kWatch}, {"level", 5}});
    struct Bad {
        const char* what;
        const char* op;
        QJsonObject arguments;
    };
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
    const sim::PhoneModel& phones = loaded.value()->phones();
    ASSERT_EQ(phones.phones().size(), 1u);
    const sim::SimPhone& phone = phones.phones().front();
    EXPECT_TRUE(phone.usb && phone.wifi);
    ASSERT_EQ(phone.watches.size(), 1u);
    EXPECT_EQ(sim::PhoneModel::code(&phone, sim::LockdownCall::companion), 0);

    // What the setting reads back loads again unchanged.
    const QJsonValue readBack = sim::MachineService(*loaded.value())
                                    .handle(QStringLiteral("status"), {})
                                    .value()["settings"]["phones.list"]["value"];
    ASSERT_TRUE(machine.set(QStringLiteral("phones.list"), readBack));
    EXPECT_EQ(machine.phones().phones(), phones.phones());

    const auto refused =
        machine.set(QStringLiteral("phones.list"),
                    QJsonArray{QJsonObject{{"udid", "A"},
                                           {"name", "P"},
                                           {"type", "T"},
                                           {"watches", QJsonArray{QJsonObject{{"udid", "W"}, {"level", "high"}}}}}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("[0].watches[0].level"))) << refused.error().toStdString();
    EXPECT_EQ(machine.phones().phones(), phones.phones()) << "a refused list changes nothing";
}

// --- the CLI ------------------------------------------------------------------------------------------------------

using testing_support::words;

TEST(PhoneCommandTest, CommandsBecomeTheirRequests)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* op;
        const char* arguments;
    };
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
    };
    for (const Case& c : cases) {
        const auto parsed = sim::parseSimCommand(words(c.args));
        ASSERT_TRUE(parsed) << c.op << ": " << parsed.error().toStdString();
        EXPECT_EQ(parsed.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(QJsonDocument(parsed.value().arguments).toJson(QJsonDocument::Compact), QByteArray(c.arguments))
            << c.op;
    }
    EXPECT_EQ(sim::parseSimCommand(words({"watch"})).value().kind, sim::SimCommand::Kind::watch)
        << "watch alone still streams the events";
}

TEST(PhoneCommandTest, MalformedCommandsAreRefused)
{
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
    };
    for (const auto& args : bad)
        EXPECT_FALSE(sim::parseSimCommand(words(args))) << words(args).join(QLatin1Char(' ')).toStdString();
}

} // namespace
