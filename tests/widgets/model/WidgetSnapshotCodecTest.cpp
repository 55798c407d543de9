/*
 * Checks the JSON form in which a snapshot is written and read, from single dates up to whole
 * documents. The decoding tests start from a fixture file and change one place in it through
 * edited(), so a failure can be traced to that field. The encoding tests compare with stored bytes
 * and send snapshots through the writer and the reader in turn. Dates carry the main asymmetry:
 * the reader keeps milliseconds and accepts offsets, whereas the writer puts out whole seconds in
 * UTC, so a round trip is exact at whole seconds but not between them.
 */
#include "widgets/model/WidgetSnapshotCodec.h"
#include "widgets/model/WidgetDateFormat.h"

#include "support/FileBytes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using namespace widgetmodel;

namespace {

// The macro must expand to a string literal for the folder, without a closing slash, because it is
// joined to the "/" when compiled.
QString fixture(const char* name)
{
    return QStringLiteral(AMBREL_WIDGET_FIXTURES "/") + QString::fromLatin1(name);
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Pass failure to learn where decoding stopped; leave it null when the outcome alone matters.
std::optional<WidgetSnapshot> decode(const QByteArray& json, QString* failure = nullptr)
{
    return WidgetSnapshotDecoder::shared().decode(json, failure);
}

// ---- Dates

TEST(WidgetDateFormatTest, ReadsTheInternetDateTimeFormOnly)
{
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // Offsets are subtracted to reach UTC: 00:10 at -05:30 is 05:40. Digits past the millisecond
    // are cut, so .123456789 reads as 123 ms. The year limits hold for the UTC moment and not for
    // the written one: 00:30 on the first day of year 1 at +01:00 falls into year 0, and 23:30 on
    // the last day of 9999 at -01:00 falls into 10000, so both are refused.
    const Case cases[] = {
        {"2026-03-14T09:26:53Z", utc(2026, 3, 14, 9, 26, 53)},
        {"2026-03-14t09:26:53z", utc(2026, 3, 14, 9, 26, 53)},
        {"2026-03-14T09:26:53.5Z", utc(2026, 3, 14, 9, 26, 53, 500)},
        {"2026-03-14T09:26:53.123456789Z", utc(2026, 3, 14, 9, 26, 53, 123)},
        {"2026-03-14T10:26:53+01:00", utc(2026, 3, 14, 9, 26, 53)},
        {"2026-03-14T00:10:00-05:30", utc(2026, 3, 14, 5, 40, 0)},
        {"2024-02-29T23:59:59-00:00", utc(2024, 2, 29, 23, 59, 59)},
        {"0001-01-01T00:00:00Z", utc(1, 1, 1, 0, 0, 0)},
        {"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
        // Rejected: other forms, impossible fields, and moments the writer could not write back.
        {"2026-03-14", std::nullopt},
        {"2026-03-14T09:26:53", std::nullopt},
        {"2026-03-14T09:26Z", std::nullopt},
        {"2026-03-14 09:26:53Z", std::nullopt},
        {"20260314T092653Z", std::nullopt},
        {"2026-3-14T09:26:53Z", std::nullopt},
        {"+2026-03-14T09:26:53Z", std::nullopt},
        {"2026-03-14T09:26:53.Z", std::nullopt},
        {"2026-03-14T09:26:53+0100", std::nullopt},
        {"2026-03-14T09:26:53+24:00", std::nullopt},
        {"2026-03-14T09:26:53Z ", std::nullopt},
        {" 2026-03-14T09:26:53Z", std::nullopt},
        {"2026-02-29T09:26:53Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-03-14T24:00:00Z", std::nullopt},
        {"2026-03-14T23:60:00Z", std::nullopt},
        {"2026-12-31T23:59:60Z", std::nullopt},
        {"0000-06-01T00:00:00Z", std::nullopt},
        {"0001-01-01T00:30:00+01:00", std::nullopt},
        {"9999-12-31T23:30:00-01:00", std::nullopt},
        {"2026-03-14T09:26:53\u0661Z", std::nullopt},
        {"", std::nullopt},
    };
    // Compares optionals, so a refused text and a wrongly read one both show up as a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(parseWidgetDate(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(WidgetDateFormatTest, WritesWholeSecondsInUtcWithZ)
{
    struct Case {
        QDateTime moment;
        const char* expected;
    };
    // The fraction is cut and not rounded: 53.999 stays at second 53. Moments outside the years 1
    // to 9999 move to the nearest end of that range, and an invalid date becomes the start of
    // 1970, so the writer has a readable text for each of these.
    const Case cases[] = {
        {utc(2026, 3, 14, 9, 26, 53, 999), "2026-03-14T09:26:53Z"},
        {QDateTime(QDate(2026, 3, 14), QTime(10, 26, 53), QTimeZone(3600)), "2026-03-14T09:26:53Z"},
        {utc(1, 1, 1, 0, 0, 0), "0001-01-01T00:00:00Z"},
        {utc(10000, 1, 1, 0, 0, 0), "9999-12-31T23:59:59Z"},
        {QDateTime(QDate(-5, 1, 1), QTime(0, 0), QTimeZone::utc()), "0001-01-01T00:00:00Z"},
        {QDateTime(), "1970-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatWidgetDate(c.moment), QString::fromLatin1(c.expected)) << c.expected;
        // The writer must not produce a text that the reader refuses, even for moments it had to
        // move.
        EXPECT_TRUE(parseWidgetDate(formatWidgetDate(c.moment))) << c.expected;
    }
}

// ---- Decoding

// The fixture with one change at a path of object keys and array indices; an undefined value removes the key.
QByteArray edited(const QStringList& path, const QJsonValue& value)
{
    // Parsed anew on each call, so edits do not add up from one row to the next.
    const QJsonDocument document = QJsonDocument::fromJson(testing_support::readBytes(fixture("every-field.json")));
    // Walks down the path and rebuilds the document on the way back, because Qt's JSON values are
    // copies and a change deep inside does not reach its parent by itself. For devices, 0, percent
    // it enters the object, then the array, sets percent in the device and then stores device,
    // array and root again. It is a std::function so that the lambda can call itself.
    std::function<QJsonValue(const QJsonValue&, qsizetype)> apply = [&](const QJsonValue& node, qsizetype depth) {
        const QString& step = path[depth];
        const bool last = depth + 1 == path.size();
        if (node.isArray()) {
            QJsonArray array = node.toArray();
            const qsizetype index = step.toLongLong();
            // The index must already exist in the fixture, as this operator does not extend the
            // array.
            array[index] = last ? value : apply(array[index], depth + 1);
            return QJsonValue(array);
        }
        QJsonObject object = node.toObject();
        // Removal is meant for object keys at the end of a path; an undefined value for an array
        // element would not take the element out.
        if (last && value.isUndefined())
            object.remove(step);
        else
            object[step] = last ? value : apply(object[step], depth + 1);
        return QJsonValue(object);
    };
    return QJsonDocument(apply(document.object(), 0).toObject()).toJson();
}

QJsonValue json(const char* text)
{
    // The brackets let a bare value such as null or 7 be parsed as part of an array and then taken
    // out. The text must be valid JSON: after a parse error the array is empty and at(0) gives an
    // undefined value, which edited() would take as a removal.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

TEST(WidgetSnapshotDecoderTest, ReadsEveryFieldOfTheFixture)
{
    QString failure;
    const auto snapshot = decode(testing_support::readBytes(fixture("every-field.json")), &failure);
    // Stops here with the decoder's message, since the lines below read through the optional.
    ASSERT_TRUE(snapshot) << failure.toStdString();
    EXPECT_EQ(snapshot->generatedAt, utc(2026, 3, 14, 9, 26, 53));
    EXPECT_EQ(snapshot->languageCode, QStringLiteral("de"));
    ASSERT_TRUE(snapshot->mac);
    EXPECT_EQ(snapshot->mac->timeRemainingText, QStringLiteral("1h 5m"));
    EXPECT_EQ(snapshot->mac->chargeLimitPercent, 80);
    EXPECT_EQ(snapshot->mac->healthPercent, 91);
    EXPECT_TRUE(snapshot->mac->isHeldByAmbrel);
    ASSERT_EQ(snapshot->devices.size(), 1u);
    const WidgetDevice& buds = snapshot->devices[0];
    EXPECT_EQ(buds.name, QStringLiteral("Robin\u2019s AirPods Pro"));
    EXPECT_EQ(buds.aliasIDs, (QStringList{QStringLiteral("mock:airpods"), QStringLiteral("AA-BB-CC-DD-EE-01")}));
    ASSERT_EQ(buds.batteries.size(), 3u);
    // The right bud has no level, which is kept apart from a level of 0.
    EXPECT_EQ(buds.batteries[1], (WidgetBatterySlot{WidgetBatterySlot::Slot::right, std::nullopt, false, false}));
    EXPECT_EQ(buds.batteries[2], (WidgetBatterySlot{WidgetBatterySlot::Slot::caseCompartment, 90, true, true}));
    ASSERT_EQ(snapshot->knownDevices.size(), 1u);
    EXPECT_EQ(snapshot->knownDevices[0].lastKnownPercent, 12);
    EXPECT_EQ(snapshot->bluetoothStatus, WidgetBluetoothStatus::monitoringOff);
}

// A single bad field gives no snapshot at all instead of a partly filled one, and the message has
// to begin with the place of that field.
TEST(WidgetSnapshotDecoderTest, OneWrongFieldFailsTheWholeDocument)
{
    struct Case {
        QStringList path;
        QJsonValue value; // undefined: the key is removed
        bool decodes;
    };
    // An undefined value cannot be written as JSON text, so it is made directly and not through
    // json().
    const QJsonValue removed(QJsonValue::Undefined);
    const Case cases[] = {
        // Optional fields: absent and null alike.
        {{"bluetoothStatus"}, removed, true},
        {{"bluetoothStatus"}, json("null"), true},
        {{"bluetoothStatus"}, json("\"unknown\""), false},
        {{"bluetoothStatus"}, json("\"Authorized\""), false},
        {{"languageCode"}, json("null"), true},
        {{"languageCode"}, json("7"), false},
        {{"mac"}, removed, true},
        {{"mac"}, json("null"), true},
        {{"mac"}, json("[]"), false},
        {{"mac", "healthPercent"}, json("null"), true},
        {{"mac", "timeRemainingText"}, json("false"), false},
        {{"devices", "0", "percent"}, removed, true},
        {{"devices", "0", "percent"}, json("null"), true},
        {{"devices", "0", "percent"}, json("\"58\""), false},
        {{"knownDevices", "0", "lastKnownPercent"}, json("null"), true},
        // Required fields: present and of their JSON type.
        {{"knownDevices"}, removed, false},
        {{"knownDevices"}, json("[]"), true},
        {{"knownDevices"}, json("null"), false},
        {{"devices"}, json("{}"), false},
        {{"pinnedKeys"}, json("[\"a\", 1]"), false},
        {{"devices", "0", "aliasIDs"}, json("[null]"), false},
        {{"devices", "0", "batteries"}, removed, false},
        {{"devices", "0", "batteries", "0", "slot"}, json("\"middle\""), false},
        {{"devices", "0", "batteries", "0", "isApproximate"}, removed, false},
        {{"devices", "0", "isThisMac"}, json("0"), false},
        {{"devices", "0", "name"}, json("null"), false},
        {{"mac", "percent"}, removed, false},
        {{"appIsRunning"}, json("\"true\""), false},
        {{"schemaVersion"}, removed, false},
        // Integers: whole numbers within 64 bits; levels as written, unclamped.
        {{"mac", "percent"}, json("5.5"), false},
        {{"mac", "percent"}, json("5.0"), true},
        {{"mac", "percent"}, json("-3"), true},
        {{"mac", "percent"}, json("250"), true},
        {{"mac", "percent"}, json("9223372036854775807"), true},
        {{"mac", "percent"}, json("9223372036854775808"), false},
        {{"mac", "percent"}, json("1e300"), false},
        // Dates.
        {{"generatedAt"}, json("1773480413"), false},
        {{"generatedAt"}, json("\"2026-03-14\""), false},
        {{"devices", "0", "lastSeen"}, json("\"2026-03-14T09:26:53\""), false},
        {{"devices", "0", "lastSeen"}, json("\"2026-03-14T10:26:53.25+01:00\""), true},
        {{"knownDevices", "0", "lastSeen"}, json("null"), false},
        // Extra keys anywhere are ignored.
        {{"somethingNew"}, json("{\"a\": [1, 2]}"), true},
        {{"mac", "somethingNew"}, json("null"), true},
        {{"devices", "0", "batteries", "0", "extra"}, json("\"x\""), true},
    };
    for (const Case& c : cases) {
        // The decoder names the place as "devices[0].percent".
        QString where;
        for (const QString& step : c.path) {
            // Filled by toInt to say whether the step is a number; the number itself is not used.
            // Numeric steps are put in brackets, so a path here cannot name an object key made of
            // digits.
            bool index = false;
            step.toInt(&index);
            where += index ? QLatin1Char('[') + step + QLatin1Char(']')
                           : (where.isEmpty() ? QString() : QStringLiteral(".")) + step;
        }
        QString failure;
        const auto snapshot = decode(edited(c.path, c.value), &failure);
        EXPECT_EQ(snapshot.has_value(), c.decodes) << where.toStdString() << ": " << failure.toStdString();
        if (!c.decodes) {
            // Compares the beginning only, because the message goes on after the place and may
            // name a deeper one, such as the element inside pinnedKeys that has the wrong type.
            EXPECT_TRUE(failure.startsWith(where)) << where.toStdString() << " vs " << failure.toStdString();
        }
    }
}

TEST(WidgetSnapshotDecoderTest, ReadsValuesAsWrittenAndNullAsNoValue)
{
    // A level above 100 is passed on unclamped, so code that draws it has to cope with such
    // values.
    EXPECT_EQ(decode(edited({"mac", "percent"}, json("250")))->mac->percent, 250);
    // The largest 64-bit integer has no exact double, so this equality would fail if the number
    // went through one on its way.
    EXPECT_EQ(decode(edited({"mac", "percent"}, json("9223372036854775807")))->mac->percent,
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(decode(edited({"bluetoothStatus"}, json("null")))->bluetoothStatus, std::nullopt);
    EXPECT_EQ(decode(edited({"devices", "0", "percent"}, json("null")))->devices[0].percent, std::nullopt);
    EXPECT_EQ(decode(edited({"mac"}, json("null")))->mac, std::nullopt);
    // A version other than the fixture's is handed over as read; whether it is supported is for
    // the caller to decide.
    EXPECT_EQ(decode(edited({"schemaVersion"}, json("2")))->schemaVersion, 2);
}

TEST(WidgetSnapshotDecoderTest, AnythingButOneObjectIsNoDocument)
{
    // Covers empty input, values that are no object, cut-off text, objects without their required
    // fields, a trailing comma and bytes that are not UTF-8.
    const char* documents[] = {
        "", "null", "[]", "[{}]", "\"text\"", "1", "{", "{}", "{\"schemaVersion\":1}", "{\"a\":1,}", "\xff\xfe{}"};
    for (const char* text : documents)
        EXPECT_FALSE(decode(QByteArray(text))) << text;
    // The whole input has to be the document: one character after a complete object makes it fail.
    EXPECT_FALSE(decode(testing_support::readBytes(fixture("every-field.json")) + "x"));
}

TEST(WidgetSnapshotDecoderTest, TakesOffsetsFractionsAndNullsWithoutJudgingTheVersion)
{
    QString failure;
    const auto snapshot = decode(testing_support::readBytes(fixture("offsets-and-fractions.json")), &failure);
    ASSERT_TRUE(snapshot) << failure.toStdString();
    // The 750 ms survive reading; they are lost only when the snapshot is written again.
    EXPECT_EQ(snapshot->generatedAt, utc(2026, 3, 14, 9, 26, 53, 750));
    EXPECT_FALSE(snapshot->appIsRunning);
    EXPECT_EQ(snapshot->mac, std::nullopt);
    ASSERT_EQ(snapshot->knownDevices.size(), 1u);
    EXPECT_EQ(snapshot->knownDevices[0].lastSeen, utc(2026, 3, 13, 23, 59, 59, 500));
    // The kind is kept as text, so an unfamiliar one does not fail the document, unlike an
    // unfamiliar bluetoothStatus.
    EXPECT_EQ(snapshot->knownDevices[0].kindRaw, QStringLiteral("unknownKind"));
}

// ---- Encoding

QDateTime wholeSecond()
{
    // Has no fraction, so it survives the writer unchanged. It is also the moment in the golden
    // file's name, and the two must be changed together.
    return utc(2026, 3, 14, 9, 26, 53);
}

TEST(WidgetSnapshotEncoderTest, SampleMatchesTheGoldenBytes)
{
    const QByteArray golden = testing_support::readBytes(fixture("sample-2026-03-14T09-26-53Z.json"));
    const QByteArray encoded = encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond()));
    // Keeps a golden file that is empty or could not be read from being taken for a difference in
    // the encoding.
    ASSERT_FALSE(golden.isEmpty());
    // Split at object boundaries so a difference reads as a short line, not one long one.
    EXPECT_EQ(QString::fromUtf8(encoded).replace(QStringLiteral("},{"), QStringLiteral("},\n{")).toStdString(),
              QString::fromUtf8(golden).replace(QStringLiteral("},{"), QStringLiteral("},\n{")).toStdString());
    EXPECT_TRUE(encoded.startsWith("{\"appIsRunning\":"));
}

TEST(WidgetSnapshotEncoderTest, SampleRoundTripsAtAWholeSecondAndLosesOnlyTheFractionOtherwise)
{
    // Comparing the optional with the value covers a failed decode too, because an empty optional
    // equals no snapshot.
    EXPECT_EQ(decode(encodeWidgetSnapshot(WidgetSnapshot::sample(wholeSecond()))),
              WidgetSnapshot::sample(wholeSecond()));

    // At 53.640 the writer drops the 640 ms, so what comes back differs from the input but equals
    // the sample made for second 53.
    const WidgetSnapshot fractional = WidgetSnapshot::sample(wholeSecond().addMSecs(640));
    const auto decoded = decode(encodeWidgetSnapshot(fractional));
    ASSERT_TRUE(decoded);
    EXPECT_NE(*decoded, fractional);
    EXPECT_EQ(*decoded, WidgetSnapshot::sample(wholeSecond()));
}

TEST(WidgetSnapshotEncoderTest, OptionalFieldsAreLeftOutAndEveryArrayIsWritten)
{
    WidgetSnapshot snapshot;
    snapshot.generatedAt = wholeSecond();
    WidgetDevice device;
    device.lastSeen = wholeSecond();
    // A slot and a remembered device with nothing set put the optional levels inside arrays to the
    // test as well.
    device.batteries.push_back({});
    snapshot.devices.push_back(device);
    snapshot.knownDevices.push_back({});
    const QByteArray encoded = encodeWidgetSnapshot(snapshot);
    EXPECT_FALSE(encoded.contains("null"));
    // One search covers the device and its battery slot, both without a level. It works because
    // the snapshot has no Mac, whose percent is required and would be found here.
    EXPECT_FALSE(encoded.contains("percent\":")) << encoded.toStdString();
    EXPECT_FALSE(encoded.contains("\"mac\""));
    EXPECT_FALSE(encoded.contains("bluetoothStatus"));
    EXPECT_FALSE(encoded.contains("languageCode"));
    // An empty list is written as [] and not left out, since the reader refuses a document in
    // which a required array is missing.
    EXPECT_TRUE(encoded.contains("\"pinnedKeys\":[]"));
    EXPECT_TRUE(encoded.contains("\"aliasIDs\":[]"));
    // Searches the text as a whole, string values included, so the snapshot above must not be
    // given names with spaces.
    EXPECT_FALSE(encoded.contains(' '));
    EXPECT_FALSE(encoded.contains('\n'));
    // An unset date is still a date a reader accepts.
    EXPECT_TRUE(decode(encoded));
}

TEST(WidgetSnapshotEncoderTest, AnAcceptedCanonicalDocumentReEncodesByteForByte)
{
    const QByteArray minimal = testing_support::readBytes(fixture("minimal.json"));
    const auto snapshot = decode(minimal);
    ASSERT_TRUE(snapshot);
    // This fixture is already in the writer's own form, so reading and writing it must give back
    // the same bytes.
    EXPECT_EQ(encodeWidgetSnapshot(*snapshot), minimal);

    for (const char* name : {"every-field.json", "offsets-and-fractions.json"}) {
        const auto accepted = decode(testing_support::readBytes(fixture(name)));
        ASSERT_TRUE(accepted) << name;
        // These two need not come back as they were, since fractions, for one, are dropped. The
        // first writing brings them into the writer's form, and from then on another round must
        // change nothing.
        const QByteArray once = encodeWidgetSnapshot(*accepted);
        const auto again = decode(once);
        ASSERT_TRUE(again) << name;
        EXPECT_EQ(encodeWidgetSnapshot(*again), once) << name;
    }
}

} // namespace
