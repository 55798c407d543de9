/*
 * Checks the value types below the manager: how alerts, alert lists and the power-source alert
 * turn into JSON and back, how alerts are ordered, and how they match devices. Decoding is strict
 * for a single alert, where one bad key fails it, but a list keeps its good elements and reports
 * the others. Expected JSON is compared as bytes, so key order and escaping are part of the stored
 * form. The tests share no state; alerts come from the small helpers at the top.
 */
#include "battery/BatteryAlert.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

using namespace battery;

namespace {

// A fixed id in upper case, so that expected JSON can be written out in full.
const char* const kId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Text that is no JSON object becomes an empty object here, so a typing mistake in a test case
// would look like missing keys.
platform::Result<BatteryAlert, DecodingError> decode(const QByteArray& json)
{
    return BatteryAlert::fromJson(QJsonDocument::fromJson(json).object());
}

// Leaves colour, position and sound at their defaults. The id is random, so a test that compares
// text sets its own.
BatteryAlert alert(AlertType type, std::int64_t p, std::optional<QString> device = std::nullopt)
{
    BatteryAlert a;
    a.id = QUuid::createUuid();
    a.type = type;
    a.percentage = p;
    a.deviceIdentifier = std::move(device);
    return a;
}

TEST(BatteryAlertTest, DecodesOnlyTheStoredForm)
{
    // Everything but the three optional keys.
    const QByteArray required = QByteArray(R"("id":")") + kId +
                                R"(","isEnabled":true,"type":"charged","percentage":80,"color":"green",)"
                                R"("position":"top","showGlow":false,"soundFilename":"ambrel-success.wav")";
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // Each case changes one thing in a form that otherwise decodes, so a failure points at that
    // change. The text 80 occurs once, in the percentage, which lets the plain replacements hit
    // nothing else.
    const Case cases[] = {
        {"without the optional keys", '{' + required + '}', true},
        {"optional keys as null", '{' + required + R"(,"keepUntilDismissed":null,"deviceIdentifier":null})", true},
        {"unknown keys are ignored", '{' + required + R"(,"snooze":5})", true},
        {"lower-case UUID", QByteArray('{' + required + '}').replace(kId, QByteArray(kId).toLower()), true},
        {"UUID in braces", QByteArray('{' + required + '}').replace(kId, '{' + QByteArray(kId) + '}'), false},
        {"no soundFilename", QByteArray('{' + required + '}').replace(R"(,"soundFilename":"ambrel-success.wav")", ""),
         false},
        {"type differing only in case", QByteArray('{' + required + '}').replace("\"charged\"", "\"Charged\""), false},
        {"unknown colour", QByteArray('{' + required + '}').replace("\"green\"", "\"purple\""), false},
        {"fractional percentage", QByteArray('{' + required + '}').replace("80", "80.5"), false},
        {"percentage as text", QByteArray('{' + required + '}').replace("80", "\"80\""), false},
        {"optional key of the wrong type", '{' + required + R"(,"useAsChargeLimit":"yes"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decode(c.json);
        // The error is read only when there is one; the assertion also keeps the checks below to
        // results of the expected kind.
        ASSERT_EQ(result.ok(), c.decodes) << (result ? "" : result.error().description().toStdString());
        if (result) {
            // An optional key that is missing or null gives the same result: no device, and both
            // flags off.
            EXPECT_TRUE(result.value().isMacAlert());
            EXPECT_FALSE(result.value().keepUntilDismissed);
            EXPECT_FALSE(result.value().useAsChargeLimit);
            EXPECT_EQ(result.value().percentage, 80);
        }
    }
}

TEST(BatteryAlertTest, EncodesFieldsInOrderAndRoundTrips)
{
    BatteryAlert mac = alert(AlertType::lowBattery, 15);
    mac.id = QUuid::fromString(QLatin1String(kId));
    mac.color = AlertColor::yellow;
    // A quote and a line break, which have to come out escaped in the JSON below.
    mac.soundFilename = QStringLiteral("say \"hi\"\n");
    // No deviceIdentifier key is written for a Mac alert; null is accepted when reading but not
    // produced here.
    EXPECT_EQ(mac.toJson(), QByteArray(R"({"id":")") + kId +
                                R"(","isEnabled":true,"type":"lowBattery","percentage":15,"color":"yellow",)"
                                R"("position":"top","showGlow":false,"keepUntilDismissed":false,)"
                                R"("soundFilename":"say \"hi\"\n","useAsChargeLimit":false})");

    // The identifier is present but empty, the edge case that a check for empty text would confuse
    // with a Mac alert.
    BatteryAlert device = alert(AlertType::charged, 90, QString());
    device.useAsChargeLimit = true;
    for (const BatteryAlert& a : {mac, device}) {
        const auto back = decode(a.toJson());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value(), a);
        // Equal alerts must hash alike, or a hashed container would miss them.
        EXPECT_EQ(qHash(back.value()), qHash(a));
    }

    // An empty device identifier is still a device alert, and differs from none.
    BatteryAlert macTwin = device;
    macTwin.deviceIdentifier.reset();
    EXPECT_NE(macTwin, device);
    // The hash has to take in whether an identifier is present, not just its text.
    EXPECT_NE(qHash(macTwin), qHash(device));
}

TEST(BatteryAlertTest, AlertListKeepsTheElementsThatDecode)
{
    const BatteryAlert a = alert(AlertType::lowBattery, 15);
    const BatteryAlert b = alert(AlertType::charged, 80);
    // Positions 0 and 3 are good, 1 has a bad id and 2 is a number instead of an object.
    const QByteArray data = '[' + a.toJson() + R"(,{"id":"not a uuid"},7,)" + b.toJson() + ']';

    const auto list = decodeAlertList(data);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value().alerts, (std::vector<BatteryAlert>{a, b}));
    ASSERT_EQ(list.value().rejected.size(), 2u);
    // The index counts positions in the stored array, not in the kept list. The first error names
    // the key; the second names the element alone, as a number has no keys.
    EXPECT_EQ(list.value().rejected[0].key, QStringLiteral("[1].id"));
    EXPECT_EQ(list.value().rejected[1].key, QStringLiteral("[2]"));

    // Something other than an array fails as a whole, unlike an array with bad elements.
    EXPECT_FALSE(decodeAlertList("{}").ok());
    EXPECT_EQ(decodeAlertList(encodeAlertList({a, b})).value().alerts, (std::vector<BatteryAlert>{a, b}));
}

TEST(BatteryAlertTest, AlertOrderIsStable)
{
    std::vector<BatteryAlert> alerts{alert(AlertType::charged, 80), alert(AlertType::lowBattery, 5),
                                     alert(AlertType::lowBattery, 20, QStringLiteral("mouse")),
                                     alert(AlertType::lowBattery, 15), alert(AlertType::charged, 60)};
    const std::vector<BatteryAlert> original = alerts;
    sortInAlertOrder(alerts);
    // Mac alerts come first, low ones falling (15, 5), then charged ones rising (60, 80). The
    // mouse alert goes last although its 20% is the highest low value.
    EXPECT_EQ(alerts, (std::vector<BatteryAlert>{original[3], original[1], original[4], original[0], original[2]}));

    // Device alerts of different devices interleave by type and percentage; ties keep their order.
    std::vector<BatteryAlert> devices{
        alert(AlertType::charged, 80, QStringLiteral("b")), alert(AlertType::lowBattery, 10, QStringLiteral("b")),
        alert(AlertType::lowBattery, 10, QStringLiteral("a")), alert(AlertType::lowBattery, 30, QStringLiteral("b"))};
    const std::vector<BatteryAlert> before = devices;
    sortInAlertOrder(devices);
    // Low 30 leads, then the two at 10 with b before a, as they were put in. The identifier is
    // therefore no sort key.
    EXPECT_EQ(devices, (std::vector<BatteryAlert>{before[3], before[1], before[2], before[0]}));
    // Sorting a sorted list must leave it as it is, ties included.
    sortInAlertOrder(devices);
    EXPECT_EQ(devices, (std::vector<BatteryAlert>{before[3], before[1], before[2], before[0]}));
}

TEST(BatteryAlertTest, MatchesDeviceByAnyAliasIdentifier)
{
    const QSet<QString> aliases{QStringLiteral("id-1"), QStringLiteral("AA:BB")};
    // A Mac alert has no identifier and matches no device, whatever the set holds.
    EXPECT_FALSE(alert(AlertType::lowBattery, 20).matchesDeviceIdentifiers(aliases));
    EXPECT_TRUE(alert(AlertType::lowBattery, 20, QStringLiteral("AA:BB")).matchesDeviceIdentifiers(aliases));
    // The comparison is exact, so a difference in case is a different device.
    EXPECT_FALSE(alert(AlertType::lowBattery, 20, QStringLiteral("aa:bb")).matchesDeviceIdentifiers(aliases));
}

TEST(BatteryAlertTest, PowerSourceAlertNeedsAllFourKeys)
{
    PowerSourceAlert p;
    p.unpluggedEnabled = false;
    p.pluggedInSoundFilename = QStringLiteral("ambrel-charging.wav");
    EXPECT_EQ(p.toJson(), QByteArray(R"({"pluggedInEnabled":true,"unpluggedEnabled":false,)"
                                     R"("pluggedInSoundFilename":"ambrel-charging.wav","unpluggedSoundFilename":""})"));
    EXPECT_EQ(PowerSourceAlert::fromJson(p.toJson()).value(), p);
    // Everything but unpluggedSoundFilename is there. Unlike the optional alert keys, a missing
    // one here is an error and not a default.
    EXPECT_FALSE(PowerSourceAlert::fromJson(R"({"pluggedInEnabled":true,"unpluggedEnabled":true,)"
                                            R"("pluggedInSoundFilename":""})")
                     .ok());
    EXPECT_FALSE(PowerSourceAlert::fromJson("[]").ok());
}

TEST(BatteryAlertTest, RawValuesAndDisplayNames)
{
    EXPECT_EQ(alertTypeFromRawValue(QStringLiteral("lowBattery")), AlertType::lowBattery);
    // Raw values are case-sensitive, and an unknown one gives no value instead of falling back to
    // some type.
    EXPECT_EQ(alertTypeFromRawValue(QStringLiteral("LowBattery")), std::nullopt);
    EXPECT_EQ(alertPositionFromRawValue(QStringLiteral("center")), AlertPosition::center);
    EXPECT_EQ(alertColorFromRawValue(QStringLiteral("orange")), AlertColor::orange);
    EXPECT_EQ(displayName(AlertPosition::top), QStringLiteral("Top of Screen"));
    EXPECT_EQ(displayName(AlertType::charged), QStringLiteral("Charged Alert"));
}

} // namespace
