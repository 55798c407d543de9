// What powers the simulated Mac: the charger and cable commands, the registry entries they leave, and the scenarios
// built on them.

#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/PowerDeliveryLayout.h"
#include "sim/RegistryLayout.h"
#include "sim/daemon/SimCommand.h"

#include "CommandWords.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using platform::RegistryEntryId;
using platform::Value;
using sim::Machine;

namespace {

using testing_support::words;

// The two class names differ only in the final p, so a mix-up compiles and reads the wrong end:
// the first is the charger's entry, the second the cable's e-marker.
const QString kPartnerClass = QStringLiteral("IOPortTransportComponentCCUSBPDSOP");
const QString kEMarkerClass = QStringLiteral("IOPortTransportComponentCCUSBPDSOPp");

// Reads what the gauge entry says about the adapter. The gauge's class is a parameter because the
// registry.gaugeClass setting can replace AppleSmartBattery.
Value adapterDetails(const Machine& m, const char* gaugeClass = "AppleSmartBattery")
{
    const auto ids = m.registry().matching(QString::fromLatin1(gaugeClass));
    // front() on an empty list is undefined behaviour, so a registry without this gauge class
    // gives a null Value instead.
    return ids.empty() ? Value() : Value(*m.registry().properties(ids.front()))["AdapterDetails"];
}

// Keeps the order in which the registry lists its matches. The tests index into the result, for
// example to find the second partner on the next port, so they rely on that order.
std::vector<Value> entriesOf(const Machine& m, const QString& cls)
{
    std::vector<Value> out;
    for (const RegistryEntryId id : m.registry().matching(cls))
        out.emplace_back(*m.registry().properties(id));
    return out;
}

// The ports share the class IOPort, so the MagSafe one is found by its PortType. A machine without
// one gives a null Value, whose flags match neither true nor false in the checks.
Value magSafePort(const Machine& m)
{
    for (const Value& port : entriesOf(m, QStringLiteral("IOPort")))
        if (port["PortType"].asInt64() == sim::kMagSafePortType) return port;
    return Value();
}

// The menu as "V:A" pairs in mV and mA, for readable comparisons.
QStringList menuOf(const Value& details)
{
    // Details without a menu give an empty list, so call last() only where a menu is expected. An
    // offer must carry both numbers, as they are dereferenced directly: 20 V at 3.25 A reads
    // "20000:3250".
    QStringList out;
    if (const Value::Array* menu = details["UsbHvcMenu"].asArray())
        for (const Value& offer : *menu)
            out << QStringLiteral("%1:%2").arg(*offer["MaxVoltage"].asInt64()).arg(*offer["MaxCurrent"].asInt64());
    return out;
}

// Reads up to four bytes with the lowest first, so 78 56 34 12 gives 0x12345678. A Value that
// holds no data gives 0, and bytes after the fourth are ignored.
std::uint32_t wordOf(const Value& data)
{
    const QByteArray bytes = data.asData().value_or(QByteArray());
    std::uint32_t word = 0;
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set all the bits above it.
    for (qsizetype i = 0; i < bytes.size() && i < 4; ++i)
        word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return word;
}

// Gives the words only if exactly one e-marker is present. Neither a missing marker nor a
// duplicate can then pass a test that expects four words.
std::vector<std::uint32_t> eMarkerWords(const Machine& m)
{
    std::vector<std::uint32_t> out;
    const auto markers = entriesOf(m, kEMarkerClass);
    if (markers.size() != 1) return out;
    if (const Value::Array* vdos = markers.front()["Metadata"]["VDOs"].asArray())
        for (const Value& v : *vdos) {
            // wordOf accepts any length, so a word stored with the wrong size has to be caught
            // here.
            EXPECT_EQ(v.asData()->size(), 4);
            out.push_back(wordOf(v));
        }
    return out;
}

// Each test gets its own fixture and so a new machine. Commands go in as text through the parser
// and the channel, while results are mostly read straight from the machine, so a check does not
// depend on what a reply claims.
class PowerDeliveryTest : public ::testing::Test {
protected:
    // The command line as `ambrel-sim` sends it; the reply, or the parser's or the simulator's error.
    platform::Result<QJsonValue, QString> run(std::initializer_list<const char*> args)
    {
        // The explicit vector picks the other overload; passing args on as it is would call this
        // one again without end.
        return run(std::vector<const char*>(args));
    }
    platform::Result<QJsonValue, QString> run(const std::vector<const char*>& args)
    {
        QStringList line;
        for (const char* w : args)
            line << QString::fromUtf8(w);
        const auto command = sim::parseSimCommand(line);
        // A line the parser refuses ends here and never reaches the channel, so it cannot change
        // the machine.
        if (!command) return platform::Result<QJsonValue, QString>::failure(command.error());
        return channel.call(command.value().op, command.value().arguments);
    }
    void ok(std::initializer_list<const char*> args) { ok(std::vector<const char*>(args)); }
    // ASSERT_TRUE needs a function that returns void, and it leaves only this one. After a failed
    // command the calling test is marked as failed but runs on.
    void ok(const std::vector<const char*>& args)
    {
        const auto reply = run(args);
        ASSERT_TRUE(reply) << qPrintable(reply.error());
    }
    // A const view, so that checks can read the machine but not change it.
    const Machine& m() const { return machine; }

    // The order of these three matters: members are built from top to bottom, so the machine
    // exists before the service made from it, and the service before the channel. They are
    // destroyed in reverse.
    Machine machine;
    sim::MachineService service{machine};
    sim::InProcessChannel channel{service};
};

// One row of the charger table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct ChargerCase {
    const char* name;
    // A vector and not an initializer_list, because the row is stored until the test runs and an
    // initializer_list does not own its words.
    std::vector<const char*> command;
    // An ASSERT inside the check returns from the check alone. It still protects the lines after
    // it there, such as partners[0] after a size check.
    std::function<void(const Machine&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChargerCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ChargerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter through WithParamInterface because PowerDeliveryTest already derives from
// Test; TestWithParam would bring in a second Test base.
class ChargerCommand : public PowerDeliveryTest, public ::testing::WithParamInterface<ChargerCase> {};

// Plugs in first, so each charger command acts on a connected adapter and its entries must appear
// without another plug. The opposite order has its own test below.
TEST_P(ChargerCommand, LeavesItsEntriesInTheRegistry)
{
    ok({"plug"});
    ok(GetParam().command);
    GetParam().check(m());
}

// Each row is a test of its own, and the last argument takes the row's name as the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Chargers, ChargerCommand,
    ::testing::Values(
        ChargerCase{"usbc_with_the_standard_menu",
                    {"charger", "usbc", "60"},
                    [](const Machine& m) {
                        const Value details = adapterDetails(m);
                        EXPECT_EQ(details["Watts"].asInt64(), 60);
                        EXPECT_EQ(details["Name"].asString(), QStringLiteral("60W USB-C Power Adapter"));
                        // The menu ends where the rating is reached: 20 V at 3 A is 60 W.
                        EXPECT_EQ(menuOf(details), (QStringList{"5000:3000", "9000:3000", "15000:3000", "20000:3000"}));
                        // Counted from zero, 3 is the last of the four offers, the 20 V one.
                        EXPECT_EQ(details["UsbHvcHvcIndex"].asInt64(), 3);
                        const auto partners = entriesOf(m, kPartnerClass);
                        ASSERT_EQ(partners.size(), 1u);
                        EXPECT_EQ(partners[0]["AddressDescription"].asString(), QStringLiteral("SOP"));
                        // Port type 2 stands for the USB-C port in these checks; the MagSafe
                        // partner further down has 17.
                        EXPECT_EQ(partners[0]["ParentPortType"].asInt64(), 2);
                        EXPECT_EQ(partners[0]["ParentPortNumber"].asInt64(), 1);
                        // Without --vid and --pid the partner entry still exists, but its Vendor
                        // ID reads as null.
                        EXPECT_EQ(partners[0]["Vendor ID"], Value());
                        EXPECT_TRUE(entriesOf(m, kEMarkerClass).empty()) << "a plain cable has no e-marker";
                        // Comparing with false also proves that the port entry is there: a missing
                        // flag would be an empty optional, which does not equal false.
                        EXPECT_EQ(magSafePort(m)["ConnectionActive"].asBool(), false);
                    }},
        ChargerCase{"usbc_with_every_option",
                    {"charger", "usbc", "65", "--offers", "5:3,9:3,20:3.25", "--active", "7", "--name", "Acme 65W GaN",
                     "--vid", "0x2b89", "--pid", "4660", "--port", "2", "--partners", "2"},
                    [](const Machine& m) {
                        const Value details = adapterDetails(m);
                        EXPECT_EQ(details["Name"].asString(), QStringLiteral("Acme 65W GaN"));
                        // --offers replaces the standard menu as a whole, so 15 V is gone. The
                        // fraction survives the change of unit: 3.25 A becomes 3250 mA.
                        EXPECT_EQ(menuOf(details), (QStringList{"5000:3000", "9000:3000", "20000:3250"}));
                        // The menu has three offers, so 7 lies past its end and is still passed
                        // through.
                        EXPECT_EQ(details["UsbHvcHvcIndex"].asInt64(), 7) << "not checked against the menu";
                        const auto partners = entriesOf(m, kPartnerClass);
                        ASSERT_EQ(partners.size(), 2u);
                        EXPECT_EQ(partners[0]["ParentPortNumber"].asInt64(), 2);
                        // The two ids are given in different notations, 0x2b89 in hex and 4660 in
                        // decimal, and both must parse.
                        EXPECT_EQ(partners[0]["Vendor ID"].asInt64(), 0x2b89);
                        EXPECT_EQ(partners[0]["Product ID"].asInt64(), 4660);
                        // --port names the first partner's port and further partners take the
                        // following ones: 2, then 3.
                        EXPECT_EQ(partners[1]["ParentPortNumber"].asInt64(), 3);
                    }},
        ChargerCase{"usbc_without_a_name_or_a_partner",
                    {"charger", "usbc", "96", "--name", "", "--partners", "0"},
                    [](const Machine& m) {
                        // The name and the partner entry can each be left out while the rating
                        // stays.
                        EXPECT_EQ(adapterDetails(m)["Name"], Value());
                        EXPECT_EQ(adapterDetails(m)["Watts"].asInt64(), 96);
                        EXPECT_TRUE(entriesOf(m, kPartnerClass).empty());
                    }},
        ChargerCase{"usbc_above_100_W_reaches_its_rating_above_20_V",
                    {"charger", "usbc", "140"},
                    [](const Machine& m) {
                        // 20 V at 5 A gives only 100 W, so a 140 W rating needs one more offer: 28
                        // V at 5 A.
                        EXPECT_EQ(menuOf(adapterDetails(m)),
                                  (QStringList{"5000:3000", "9000:3000", "15000:3000", "20000:5000", "28000:5000"}));
                    }},
        ChargerCase{"magsafe_without_partner",
                    {"charger", "magsafe", "140"},
                    [](const Machine& m) {
                        // A MagSafe charger reports its rating but no name and no menu, and it has
                        // no partner entry unless --partner asks for one.
                        const Value details = adapterDetails(m);
                        EXPECT_EQ(details["Watts"].asInt64(), 140);
                        EXPECT_EQ(details["Name"], Value());
                        EXPECT_EQ(details["UsbHvcMenu"], Value());
                        EXPECT_TRUE(entriesOf(m, kPartnerClass).empty());
                        EXPECT_EQ(magSafePort(m)["ConnectionActive"].asBool(), true);
                    }},
        ChargerCase{"magsafe_with_partner",
                    {"charger", "magsafe", "140", "--partner"},
                    [](const Machine& m) {
                        const auto partners = entriesOf(m, kPartnerClass);
                        ASSERT_EQ(partners.size(), 1u);
                        // The partner hangs on the MagSafe port, type 17, and not on a USB-C port.
                        // Here --partner is a plain flag without a count.
                        EXPECT_EQ(partners[0]["ParentPortType"].asInt64(), 17);
                        EXPECT_EQ(magSafePort(m)["ConnectionActive"].asBool(), true);
                    }},
        ChargerCase{"only5v_offers_5_V_alone",
                    {"charger", "only5v"},
                    [](const Machine& m) {
                        // The command takes no wattage; the 15 W follow from the single offer, 5 V
                        // at 3 A.
                        EXPECT_EQ(menuOf(adapterDetails(m)), (QStringList{"5000:3000"}));
                        EXPECT_EQ(adapterDetails(m)["Watts"].asInt64(), 15);
                        EXPECT_EQ(adapterDetails(m)["Voltage"].asInt64(), 5000);
                        ASSERT_EQ(entriesOf(m, kPartnerClass).size(), 1u);
                        EXPECT_EQ(entriesOf(m, kPartnerClass)[0]["ParentPortType"].asInt64(), 2);
                    }},
        ChargerCase{"none_is_nothing_plugged_in",
                    {"charger", "none"},
                    [](const Machine& m) {
                        // The test has plugged in before this command, so the command itself must
                        // have disconnected the adapter.
                        EXPECT_FALSE(m.battery().adapter().connected);
                        EXPECT_EQ(adapterDetails(m)["Watts"], Value());
                        EXPECT_TRUE(entriesOf(m, kPartnerClass).empty());
                    }}),
    [](const auto& param) { return std::string(param.param.name); });

// Charger and cable settings are kept apart from the plugged state. They can be made while
// unplugged, show in the registry only while plugged in, and outlast an unplug.
TEST_F(PowerDeliveryTest, AChargerCommandKeepsTheAdapterUnpluggedAndPlugBringsItsEntries)
{
    ok({"charger", "usbc", "96", "--vid", "1452", "--pid", "4418"});
    ok({"cable", "marked", "--amps", "5", "--volts", "20"});
    // Configuring a charger must not connect it, or a scenario could not prepare one for later.
    EXPECT_FALSE(m().battery().adapter().connected);
    EXPECT_TRUE(entriesOf(m(), kPartnerClass).empty());
    EXPECT_EQ(adapterDetails(m())["UsbHvcMenu"], Value());

    ok({"plug"});
    // The ids are kept for comparison after the rebuild and after the second plug below.
    const auto partners = m().registry().matching(kPartnerClass);
    const auto markers = m().registry().matching(kEMarkerClass);
    ASSERT_EQ(partners.size(), 1u);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(menuOf(adapterDetails(m())).size(), 4);

    // A rebuild of the registry for another setting keeps the entries and their ids.
    ok({"set", "battery.cycleCount", "300"});
    EXPECT_EQ(m().registry().matching(kPartnerClass), partners);
    EXPECT_EQ(m().registry().matching(kEMarkerClass), markers);

    ok({"unplug"});
    EXPECT_TRUE(m().registry().matching(kPartnerClass).empty());
    EXPECT_TRUE(m().registry().matching(kEMarkerClass).empty());
    EXPECT_EQ(adapterDetails(m())["UsbHvcMenu"], Value());

    ok({"plug"});
    // The ids equal those from before the unplug, so they are not handed out anew at each plug.
    EXPECT_EQ(m().registry().matching(kPartnerClass), partners);
    EXPECT_EQ(m().registry().matching(kEMarkerClass), markers);
    // The vendor id was given only once, before the first plug, and so shows that the charger's
    // settings were remembered.
    EXPECT_EQ(entriesOf(m(), kPartnerClass)[0]["Vendor ID"].asInt64(), 1452);
}

// The MagSafe charger is set first to show that none forgets it: the later plug must bring port
// type 2 and its own 70 W, not type 17 and 140 W.
TEST_F(PowerDeliveryTest, PlugAfterChargerNoneBringsAUsbCChargerOfTheAdaptersRating)
{
    ok({"charger", "magsafe", "140", "--partner"});
    ok({"charger", "none"});
    ok({"plug", "70"});
    EXPECT_EQ(adapterDetails(m())["Watts"].asInt64(), 70);
    ASSERT_EQ(entriesOf(m(), kPartnerClass).size(), 1u);
    EXPECT_EQ(entriesOf(m(), kPartnerClass)[0]["ParentPortType"].asInt64(), 2);
}

// Unpacks the e-marker's bit fields. Word 0 holds the product type in bits 27 to 29; word 3 holds
// the speed in bits 0 to 2, the current in bits 5 and 6 and the voltage in bits 9 and 10.
TEST_F(PowerDeliveryTest, AMarkedCableAnswersTheDiscoverIdentityWords)
{
    struct Case {
        std::initializer_list<const char*> command;
        std::uint32_t productType, current, voltage, speed;
    };
    // The expected columns are field codes, not units. 3 A is 1 and 5 A is 2; 20 V is 0, 40 V is 2
    // and 50 V is 3; a product type of 3 is a passive cable and 4 an active one.
    const Case cases[] = {
        {{"cable", "marked", "--amps", "3", "--volts", "20"}, 3, 1, 0, 0},
        {{"cable", "marked", "--amps", "5", "--volts", "20", "--vid", "1452", "--pid", "4419"}, 3, 2, 0, 0},
        {{"cable", "marked", "--amps", "5", "--volts", "50", "--active", "--speed", "3"}, 4, 2, 3, 3},
        {{"cable", "marked", "--amps", "3", "--volts", "40", "--speed", "7"}, 3, 1, 2, 7},
    };
    ok({"plug"});
    // The rows share one machine, so each command must replace the cable before it. The last row
    // expects type 3 again after an active cable, which shows that --active does not carry over.
    for (const Case& c : cases) {
        // Names the command in a failure message, since the rows share the same checks.
        SCOPED_TRACE(words(c.command).join(QLatin1Char(' ')).toStdString());
        ok(c.command);
        const auto vdos = eMarkerWords(m());
        ASSERT_EQ(vdos.size(), 4u);
        EXPECT_EQ((vdos[0] >> 27) & 0x7, c.productType);
        EXPECT_EQ((vdos[3] >> 5) & 0x3, c.current);
        EXPECT_EQ((vdos[3] >> 9) & 0x3, c.voltage);
        EXPECT_EQ(vdos[3] & 0x7, c.speed);
    }
    // This is the marker of the last row. No row gives --port, so it shows the default, USB-C port
    // 1.
    const Value marker = entriesOf(m(), kEMarkerClass).front();
    EXPECT_EQ(marker["ParentPortType"].asInt64(), 2);
    EXPECT_EQ(marker["ParentPortNumber"].asInt64(), 1);
}

TEST_F(PowerDeliveryTest, CableIdsPortAndRawWordsReachTheEMarker)
{
    ok({"plug"});
    // The charger stays on its default port 1, so port 3 can only come from the cable command.
    ok({"cable", "marked", "--amps", "5", "--volts", "20", "--vid", "1452", "--pid", "4419", "--port", "3"});
    Value marker = entriesOf(m(), kEMarkerClass).front();
    EXPECT_EQ(marker["Vendor ID"].asInt64(), 1452);
    EXPECT_EQ(marker["Product ID"].asInt64(), 4419);
    EXPECT_EQ(marker["ParentPortNumber"].asInt64(), 3) << "on another port than the charger's";

    // Raw words may be hex or decimal: 305419896 is 0x12345678. Three words stay three and are not
    // padded to four.
    ok({"cable", "vdos", "0x1800172c", "0", "305419896"});
    EXPECT_EQ(eMarkerWords(m()), (std::vector<std::uint32_t>{0x1800172c, 0, 0x12345678}));
    marker = entriesOf(m(), kEMarkerClass).front();
    // Checks the stored bytes themselves, lowest byte first. wordOf undoes that order, so the
    // comparison of words above says less about the layout.
    EXPECT_EQ(marker["Metadata"]["VDOs"].asArray()->at(2).asData(), QByteArray::fromHex("78563412"));

    ok({"cable", "plain"});
    EXPECT_TRUE(entriesOf(m(), kEMarkerClass).empty());
}

// The rows cover refusals for wrong usage, unknown options and values out of range, and a single
// comparison of the status at the end covers them all.
TEST_F(PowerDeliveryTest, BadArgumentsGiveAnErrorAndChangeNothing)
{
    ok({"plug"});
    ok({"charger", "usbc", "96", "--vid", "1452", "--pid", "4418"});
    ok({"cable", "marked", "--amps", "5", "--volts", "20"});
    // Taken after settings that differ from the defaults, so that a refused command that reset the
    // charger or the cable would show too.
    const QJsonObject before = service.handle(QStringLiteral("status"), {}).value().toObject();

    struct Case {
        std::initializer_list<const char*> command;
        const char* error;
    };
    // Each row gives a part of the expected message. Where it holds quotation marks it names the
    // argument in the simulator's spelling, such as "vendorId" for --vid. Several values sit just
    // past a limit: 0x10000 exceeds 16 bits, 0x100000000 exceeds 32, and 8 does not fit the
    // three-bit speed field.
    const Case cases[] = {
        {{"charger", "usbc"}, "usage"},
        {{"charger", "usbc", "lots"}, "WATTS must be a number"},
        {{"charger", "usbc", "0"}, "\"watts\""},
        {{"charger", "usbc", "500"}, "\"watts\""},
        {{"charger", "usbc", "96", "--offers", "5:3,20"}, "--offers"},
        {{"charger", "usbc", "96", "--offers", "5:3,60:3"}, "\"offers\""},
        {{"charger", "usbc", "96", "--vid", "1452"}, "--vid and --pid"},
        {{"charger", "usbc", "96", "--vid", "0x10000", "--pid", "1"}, "\"vendorId\""},
        {{"charger", "usbc", "96", "--port", "0"}, "\"port\""},
        {{"charger", "usbc", "96", "--partners", "5"}, "\"partners\""},
        {{"charger", "usbc", "96", "--colour", "red"}, "unknown option"},
        {{"charger", "magsafe", "140", "--partners", "1"}, "unknown option"},
        {{"charger", "only5v", "15"}, "usage"},
        {{"charger", "wireless"}, "usage"},
        {{"cable", "marked", "--amps", "5"}, "needs --volts"},
        {{"cable", "marked", "--amps", "4", "--volts", "20"}, "\"amps\""},
        {{"cable", "marked", "--amps", "5", "--volts", "48"}, "\"volts\""},
        {{"cable", "marked", "--amps", "5", "--volts", "20", "--speed", "8"}, "\"speed\""},
        {{"cable", "marked", "--amps", "5", "--volts", "20", "--active", "yes"}, "unknown option"},
        {{"cable", "vdos"}, "usage"},
        {{"cable", "vdos", "0x100000000"}, "not a 32-bit word"},
        {{"cable", "vdos", "12abc"}, "not a 32-bit word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(words(c.command).join(QLatin1Char(' ')).toStdString());
        // Uses run and not ok because an error is wanted. The ASSERT below stops before error() is
        // read from a reply that succeeded.
        const auto reply = run(c.command);
        ASSERT_FALSE(reply);
        EXPECT_TRUE(reply.error().contains(QLatin1String(c.error))) << qPrintable(reply.error());
    }
    // A difference here means that one of the rows changed something, though not which one.
    EXPECT_EQ(service.handle(QStringLiteral("status"), {}).value().toObject(), before);
}

// Reaches the same model through the generic set command, whose values are JSON.
TEST_F(PowerDeliveryTest, SettingsReachTheModelAndStatusShowsIt)
{
    ok({"set", "charger.offers", R"([{"volts": 5, "amps": 3}, {"volts": 15, "amps": 3}])"});
    // The word null is read as JSON null and clears the name; it does not become the text "null".
    ok({"set", "charger.name", "null"});
    ok({"set", "cable.kind", "vdos"});
    // One list may mix hex strings and plain numbers.
    ok({"set", "cable.vdos", R"(["0x20000000", 1, 2, 3])"});
    // Mac15,7 is not valid JSON and is taken as plain text, so it needs no quotation marks.
    ok({"set", "system.model", "Mac15,7"});
    ok({"plug"});
    EXPECT_EQ(menuOf(adapterDetails(m())), (QStringList{"5000:3000", "15000:3000"}));
    EXPECT_EQ(adapterDetails(m())["Name"], Value());
    EXPECT_EQ(eMarkerWords(m()), (std::vector<std::uint32_t>{0x20000000, 1, 2, 3}));
    // The sysctl value includes its closing NUL: seven characters and one more make 8. The length
    // must be given, because QByteArray would otherwise stop before the NUL.
    EXPECT_EQ(m().system().sysctl(QStringLiteral("hw.model")), QByteArray("Mac15,7\0", 8));

    const QJsonObject status = service.handle(QStringLiteral("status"), {}).value().toObject();
    EXPECT_EQ(status[QLatin1String("charger")][QLatin1String("offers")].toArray().size(), 2);
    EXPECT_EQ(status[QLatin1String("cable")][QLatin1String("vdos")].toArray().first(), QStringLiteral("0x20000000"));
    // QJsonValue() is null, while a missing key reads as undefined and would not be equal. The
    // setting must therefore be listed, with null as its value.
    EXPECT_EQ(status[QLatin1String("settings")][QLatin1String("charger.name")][QLatin1String("value")], QJsonValue());

    // An offer needs both volts and amps. The error names the setting's path, so the user can tell
    // which one was refused.
    const auto bad = run({"set", "charger.offers", R"([{"volts": 5}])"});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().contains(QLatin1String("charger.offers")));
    // The rule that a cable carries 3 or 5 A holds here as well, not just for the cable command.
    EXPECT_FALSE(run({"set", "cable.amps", "4"}));
}

// With the gauge class changed, the adapter details must move to the entry of the new class and
// leave no AppleSmartBattery entry behind.
TEST_F(PowerDeliveryTest, AnIntelGaugeCarriesTheDetailsAlone)
{
    ok({"set", "registry.gaugeClass", "\"IOPMPowerSource\""});
    ok({"charger", "usbc", "96"});
    ok({"plug"});
    EXPECT_TRUE(m().registry().matching(QStringLiteral("AppleSmartBattery")).empty());
    EXPECT_EQ(menuOf(adapterDetails(m(), "IOPMPowerSource")).size(), 4);
    EXPECT_EQ(adapterDetails(m(), "IOPMPowerSource")["Name"].asString(), QStringLiteral("96W USB-C Power Adapter"));
}

// Needs no machine. It compares only the start of some usage lines, so options can be added after
// them without breaking the test.
TEST(PowerDeliveryHelp, ListsTheChargerAndCableCommands)
{
    const QString help = sim::simUsage();
    for (const char* line : {"charger usbc WATTS", "charger magsafe WATTS [--partner]", "charger only5v",
                             "charger none", "cable marked --amps 3|5", "cable plain", "cable vdos WORD"})
        EXPECT_TRUE(help.contains(QLatin1String(line))) << line;
}

// The name serves twice: it is the scenario to load and, with its hyphens replaced, the suffix of
// the test's name.
struct ScenarioCase {
    const char* name;
    std::function<void(const Machine&)> check;
};

void PrintTo(const ScenarioCase& c, std::ostream* os)
{
    *os << c.name;
}

// Has no shared fixture, because loading a scenario creates its own machine.
class PowerDeliveryScenario : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(PowerDeliveryScenario, LoadsWithItsChargerAndCable)
{
    auto loaded = sim::loadScenario(QString::fromLatin1(GetParam().name));
    ASSERT_TRUE(loaded) << qPrintable(loaded.error());
    // The machine belongs to loaded, so this reference is valid only as long as loaded lives.
    const Machine& m = *loaded.value();
    EXPECT_FALSE(m.description().isEmpty());
    EXPECT_TRUE(m.battery().adapter().connected);
    GetParam().check(m);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, PowerDeliveryScenario,
    ::testing::Values(ScenarioCase{"laptop-usbc-marked-cable",
                                   [](const Machine& m) {
                                       EXPECT_EQ(m.system().config().model, QStringLiteral("Mac15,6"));
                                       const Value details = adapterDetails(m);
                                       EXPECT_EQ(details["Watts"].asInt64(), 96);
                                       EXPECT_EQ(details["Name"].asString(), QStringLiteral("96W USB-C Power Adapter"));
                                       // 20 V at 4.7 A is 94 W, just within the 96 W rating.
                                       EXPECT_EQ(menuOf(details).last(), QStringLiteral("20000:4700"));
                                       const auto partners = entriesOf(m, kPartnerClass);
                                       ASSERT_EQ(partners.size(), 1u);
                                       EXPECT_EQ(partners[0]["Vendor ID"].asInt64(), 1452);
                                       EXPECT_EQ(partners[0]["Product ID"].asInt64(), 4418);
                                       const auto markers = entriesOf(m, kEMarkerClass);
                                       ASSERT_EQ(markers.size(), 1u);
                                       EXPECT_EQ(markers[0]["Vendor ID"].asInt64(), 1452);
                                       EXPECT_EQ(markers[0]["Product ID"].asInt64(), 4419);
                                       const auto vdos = eMarkerWords(m);
                                       ASSERT_EQ(vdos.size(), 4u);
                                       // The same fields as in the cable test above: 3 is a
                                       // passive cable, 2 is 5 A and 0 is 20 V.
                                       EXPECT_EQ((vdos[0] >> 27) & 0x7, 3u);
                                       EXPECT_EQ((vdos[3] >> 5) & 0x3, 2u);
                                       EXPECT_EQ((vdos[3] >> 9) & 0x3, 0u);
                                   }},
                      ScenarioCase{"laptop-magsafe",
                                   [](const Machine& m) {
                                       EXPECT_EQ(m.system().config().model, QStringLiteral("Mac15,7"));
                                       EXPECT_EQ(adapterDetails(m)["Watts"].asInt64(), 140);
                                       EXPECT_EQ(adapterDetails(m)["Name"], Value());
                                       EXPECT_EQ(adapterDetails(m)["UsbHvcMenu"], Value());
                                       EXPECT_TRUE(entriesOf(m, kPartnerClass).empty());
                                       // With neither a menu nor a partner entry, the port's
                                       // active flag is what shows the MagSafe connection.
                                       EXPECT_EQ(magSafePort(m)["ConnectionActive"].asBool(), true);
                                   }},
                      ScenarioCase{"laptop-3a-cable",
                                   [](const Machine& m) {
                                       EXPECT_EQ(adapterDetails(m)["Name"], Value());
                                       // The top offer stays at 3 A, and the cable has no
                                       // e-marker.
                                       EXPECT_EQ(menuOf(adapterDetails(m)).last(), QStringLiteral("20000:3000"));
                                       EXPECT_EQ(entriesOf(m, kPartnerClass).size(), 1u);
                                       EXPECT_TRUE(entriesOf(m, kEMarkerClass).empty());
                                   }},
                      ScenarioCase{"laptop-small-charger-draining",
                                   [](const Machine& m) {
                                       EXPECT_EQ(m.system().config().model, QStringLiteral("Mac15,6"));
                                       EXPECT_EQ(adapterDetails(m)["Watts"].asInt64(), 30);
                                       // Offers that would exceed 30 W have their current cut: 15
                                       // V drops to 2 A and 20 V to 1.5 A. 9 V at 3 A is 27 W and
                                       // stays whole.
                                       EXPECT_EQ(menuOf(adapterDetails(m)),
                                                 (QStringList{"5000:3000", "9000:3000", "15000:2000", "20000:1500"}))
                                           << "no offer above the rating";
                                       const auto r = m.batteryReading();
                                       EXPECT_TRUE(r.onAC);
                                       // A negative current means that the battery discharges,
                                       // here while onAC is still true.
                                       EXPECT_LT(r.currentMa, 0) << "the load outruns the charger";
                                   }}),
    [](const auto& param) {
        std::string name = param.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so
        // laptop-3a-cable becomes laptop_3a_cable.
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

} // namespace
