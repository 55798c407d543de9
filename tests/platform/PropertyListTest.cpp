/*
 * Checks the reader that turns XML and binary property lists into Value trees, and the conversion
 * of a single Value to a 64-bit integer. One list holding every type is read in both formats, the
 * binary one made from the XML by libplist, and both must equal the same expected tree. Input that
 * cannot be read gives no value at all, and neither does a Value that has no 64-bit integer form.
 */
#include "platform/PropertyList.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using platform::Value;

// Every type the reader knows, with a 64-bit integer written both ways.
constexpr const char* kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Wrapped</key><integer>18446744073709551104</integer>
    <key>Negative</key><integer>-512</integer>
    <key>Large</key><integer>9223372036854775807</integer>
    <key>Real</key><real>3.87</real>
    <key>Yes</key><true/>
    <key>No</key><false/>
    <key>Data</key><data>AAEC/w==</data>
    <key>Date</key><date>2001-01-01T00:01:40Z</date>
    <key>Name</key><string>Office iPhone – ü</string>
    <key>List</key><array><integer>1</integer><string>two</string><dict/></array>
    <key>Nested</key><dict><key>Watts</key><integer>20</integer></dict>
</dict>
</plist>
)";

Value expectedEveryType()
{
    // Wrapped is 2^64 - 512 in the XML, whose 64 bits read as signed are -512. The date is 100
    // seconds after the start of 2001 in UTC, hence 00:01:40. The Base64 text AAEC/w== is the four
    // bytes 00 01 02 ff.
    return Value::dictionary({
        {"Wrapped", -512},
        {"Negative", -512},
        {"Large", std::numeric_limits<long long>::max()},
        {"Real", 3.87},
        {"Yes", true},
        {"No", false},
        {"Data", QByteArray::fromHex("000102ff")},
        {"Date", QDateTime::fromMSecsSinceEpoch(978307200000 + 100000, Qt::UTC)},
        {"Name", QStringLiteral("Office iPhone – ü")},
        {"List", Value::array({1, "two", Value(Value::Dictionary{})})},
        {"Nested", Value::dictionary({{"Watts", 20}})},
    });
}

// The same list in the binary format, as libplist writes it.
QByteArray binaryOf(const QByteArray& xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // The binary form is a separate buffer, so the tree can go before it is read.
    plist_free(root);
    // Copies the bytes, which lets the buffer from libplist be freed right after.
    QByteArray out(bytes, static_cast<qsizetype>(length));
    std::free(bytes);
    return out;
}

TEST(PropertyListTest, XmlAndBinaryReadIntoTypedValues)
{
    const QByteArray xml(kEveryType);
    const auto fromXml = platform::readPropertyList(xml);
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(*fromXml, expectedEveryType()) << fromXml->debugString().toStdString();
    EXPECT_EQ((*fromXml)["Wrapped"].type(), Value::Type::integer);
    EXPECT_TRUE((*fromXml)["Yes"].isBool()) << "a Boolean stays a Boolean, not the integer 1";

    const QByteArray binary = binaryOf(xml);
    // Makes sure that the second half really tests the binary format.
    ASSERT_TRUE(binary.startsWith("bplist00"));
    const auto fromBinary = platform::readPropertyList(binary);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, expectedEveryType()) << fromBinary->debugString().toStdString();
}

TEST(PropertyListTest, WhatIsNoPropertyListReadsAsNone)
{
    // One XML text breaks off in the middle, and one binary text has the right first eight bytes
    // but no usable content, so a look at the beginning is not enough to accept a list.
    const char* cases[] = {
        "", "hello", "<plist version=\"1.0\"><dict><key>A</key>", "bplist00\x01\x02", "{\"json\": true}",
    };
    for (const char* text : cases)
        EXPECT_FALSE(platform::readPropertyList(QByteArray(text))) << text;
}

TEST(PropertyListTest, AnyNumberReadsAsAnIntegerByTruncation)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Value value;
        std::optional<std::int64_t> expected;
    };
    // The upper limit is exclusive and the lower one inclusive: 2^63 is one more than the largest
    // value, while -2^63 is the smallest. The range has to be checked before the cast, as casting
    // a double that does not fit is undefined in C++. The largest 64-bit integer itself rounds up
    // to 2^63 as a double, so a "not greater than" test against it would let 2^63 through.
    // Truncation turns -3.87 into -3, where rounding down would give -4. Text is not parsed, even
    // when it holds digits.
    const Case cases[] = {
        {"integer", 80, 80},
        {"negative integer", -512, -512},
        {"unsigned beyond 63 bits, as two's complement", 18446744073709551104ull, -512},
        {"real truncated", 3.87, 3},
        {"negative real truncated toward zero", -3.87, -3},
        {"true", true, 1},
        {"false", false, 0},
        {"NaN", nan, std::nullopt},
        {"infinity", infinity, std::nullopt},
        {"2^63", 9223372036854775808.0, std::nullopt},
        {"below -2^63", -9.3e18, std::nullopt},
        {"-2^63", -9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {"text", "80", std::nullopt},
        {"null", Value(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::propertyListInteger(c.value), c.expected) << c.what;
}

} // namespace
