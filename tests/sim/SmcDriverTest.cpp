/*
 * Drives the simulated SMC with the 80-byte records a client would send and checks the bytes that
 * come back. The fixture opens one connection, and its helpers build a record, pass it to smcCall
 * and pick fields out of the answer; reading a key takes two calls, because the first supplies the
 * size and type for the second. Failures come at two levels: a bad key gives a successful call
 * with a nonzero result byte, while a bad call gives a kernel error. The last test checks the
 * value encoding on its own, without a machine.
 */
#include "sim/SmcDriver.h"
#include "sim/Machine.h"
#include "sim/RegistryLayout.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <cstring>

using sim::Machine;

namespace {

// The record as a client lays it out: integers in host order at the driver's offsets.
QByteArray record(const char* key, std::uint8_t command, std::uint32_t dataSize = 0, std::uint32_t dataType = 0,
                  const QByteArray& bytes = {})
{
    // Zero-filled, so fields a caller leaves out are sent as zero. The data starts at 48 and has
    // 32 bytes of room, which the caller must not exceed.
    QByteArray r(80, '\0');
    // Dereferenced unchecked, so key has to be a valid four-character code.
    const std::uint32_t code = *sim::fourCharCode(QString::fromLatin1(key));
    std::memcpy(r.data() + 0, &code, 4);
    std::memcpy(r.data() + 28, &dataSize, 4);
    std::memcpy(r.data() + 32, &dataType, 4);
    r[42] = static_cast<char>(command);
    std::memcpy(r.data() + 48, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return r;
}

std::uint32_t u32(const QByteArray& r, int offset)
{
    std::uint32_t v = 0;
    std::memcpy(&v, r.constData() + offset, 4);
    return v;
}

// The byte at 40 goes through an unsigned type because char may be signed, and 132 would then come
// out as -124.
std::uint8_t resultOf(const QByteArray& r)
{
    return static_cast<std::uint8_t>(r[40]);
}

struct SmcDriverTest : ::testing::Test {
    // Runs before each test of the fixture; if the open fails, the test body is skipped.
    void SetUp() override { ASSERT_EQ(machine.smcOpen(sim::kSmcEntryId, 0, &connection), platform::kKernSuccess); }

    // For calls the transport must accept. It leaves the result byte to the caller, since a
    // refused key still returns kernel success.
    QByteArray call(const QByteArray& input)
    {
        QByteArray output;
        EXPECT_EQ(machine.smcCall(connection, 2, input, 80, &output), platform::kKernSuccess);
        EXPECT_EQ(output.size(), 80);
        return output;
    }
    // Key info, then a read with the size and type it gave, as the reader does.
    std::pair<QString, QByteArray> read(const char* key)
    {
        // Command 9 asks for key info, 5 reads and 6 writes.
        const QByteArray info = call(record(key, 9));
        EXPECT_EQ(resultOf(info), 0);
        const QByteArray answer = call(record(key, 5, u32(info, 28), u32(info, 32)));
        EXPECT_EQ(resultOf(answer), 0);
        // The answer has a fixed length, so the value is cut to the size that key info gave.
        return {sim::fourCharString(u32(info, 32)), answer.mid(48, static_cast<qsizetype>(u32(info, 28)))};
    }
    // A failing ASSERT here leaves only this helper; the test itself goes on.
    void set(const char* path, const QJsonValue& value) { ASSERT_TRUE(machine.set(QString::fromLatin1(path), value)); }

    Machine machine;
    platform::SmcUserClient::Connection connection = 0;
};

TEST_F(SmcDriverTest, KeysReadBackInTheirTypeFirstByteLeastSignificant)
{
    set("smc.temperatureType", QStringLiteral("sp78"));
    set("smc.fanType", QStringLiteral("fpe2"));
    set("system.loadWatts", 18); // the fan turns at 1200 + 40 rpm per watt: 1920 rpm
    ASSERT_TRUE(machine.setTemperature(-26.5));
    // In milliamps; the key reports it in amps as 1.234.
    machine.setCurrentOverride(1234);

    const float amps = 1.234f;
    // The expected bytes are copied from a float in host order, which avoids spelling out its
    // binary form by hand.
    QByteArray fltBytes(4, '\0');
    std::memcpy(fltBytes.data(), &amps, 4);
    struct Case {
        const char* key;
        const char* type;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"TB0T", "sp78", QByteArray::fromHex("80e5")}, // -26.5 in 256ths is 0xE580
        {"F0Ac", "fpe2", QByteArray::fromHex("001e")}, // 1920 in quarters is 0x1E00
        {"B0AC", "flt ", fltBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto [type, bytes] = read(c.key);
        EXPECT_EQ(type, QString::fromLatin1(c.type));
        EXPECT_EQ(bytes.toHex(), c.bytes.toHex());
    }
}

TEST_F(SmcDriverTest, CurrentKeyFollowsTheScenarioUnit)
{
    // Set once and kept while the unit changes, so the two cases show the same current in two
    // encodings.
    machine.setCurrentOverride(-1500);
    struct Case {
        const char* unit;
        const char* type;
        const char* hex;
    };
    // In units of 1e-4 A the number is ten times the milliamps. -1500 is 0xFA24 in 16 bits and
    // -15000 is 0xFFFFC568 in 32, both written with the lowest byte first.
    const Case cases[] = {
        {"mA", "si16", "24fa"},        // -1500
        {"1e-4A", "si32", "68c5ffff"}, // -15000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        set("smc.batteryCurrentUnit", QString::fromLatin1(c.unit));
        const auto [type, bytes] = read("B0AC");
        EXPECT_EQ(type, QString::fromLatin1(c.type));
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex));
    }
}

TEST_F(SmcDriverTest, KeyInfoGivesSizeTypeAndAttributes)
{
    const QByteArray info = call(record("CHTE", 9));

    EXPECT_EQ(resultOf(info), 0);
    // The answer repeats the key that was asked for.
    EXPECT_EQ(u32(info, 0), *sim::fourCharCode(QStringLiteral("CHTE")));
    EXPECT_EQ(u32(info, 28), 4u);
    EXPECT_EQ(sim::fourCharString(u32(info, 32)), QStringLiteral("ui32"));
    EXPECT_EQ(static_cast<std::uint8_t>(info[36]), sim::kSmcAttributeReadable | sim::kSmcAttributeWritable);
}

TEST_F(SmcDriverTest, UnknownKeyAnswersResult132)
{
    EXPECT_EQ(resultOf(call(record("ZZZZ", 9))), 132);
    // A read without key info first gets the same result, so the key is checked on both commands.
    EXPECT_EQ(resultOf(call(record("ZZZZ", 5, 2))), 132);
}

TEST_F(SmcDriverTest, GatedKeyListsSizeZeroAndRefusesReads)
{
    set("smc.gatedKeys", QJsonArray{QStringLiteral("CHTE")});
    const QByteArray info = call(record("CHTE", 9));

    // Key info still succeeds for a gated key; the zero size is what tells the client.
    EXPECT_EQ(resultOf(info), 0);
    EXPECT_EQ(u32(info, 28), 0u);
    // Asks for 4 bytes, the key's normal size, so the refusal comes from the gate and not from a
    // size of zero.
    EXPECT_NE(resultOf(call(record("CHTE", 5, 4))), 0);
}

TEST_F(SmcDriverTest, WriteRecordChangesTheKeyAndThePhysics)
{
    // Without the adapter the battery would not be charging anyway, and the last check would prove
    // nothing.
    ASSERT_TRUE(machine.plug(96));
    const QByteArray info = call(record("CHTE", 9));
    const QByteArray answer = call(record("CHTE", 6, u32(info, 28), u32(info, 32), QByteArray::fromHex("01000000")));

    EXPECT_EQ(resultOf(answer), 0);
    EXPECT_EQ(read("CHTE").second.toHex(), QByteArray("01000000"));
    EXPECT_FALSE(machine.batteryReading().charging);
}

// The first four calls each change one argument of a good call: the selector, the input length,
// the output length and the connection. The rest show that a closed connection can be neither used
// nor closed again.
TEST_F(SmcDriverTest, TransportFaultsAreKernelErrors)
{
    QByteArray output;
    EXPECT_EQ(machine.smcCall(connection, 3, record("B0AC", 9), 80, &output), platform::kIOReturnBadArgument);
    EXPECT_EQ(machine.smcCall(connection, 2, record("B0AC", 9).left(40), 80, &output), platform::kIOReturnBadArgument);
    EXPECT_EQ(machine.smcCall(connection, 2, record("B0AC", 9), 40, &output), platform::kIOReturnBadArgument);
    EXPECT_EQ(machine.smcCall(connection + 1, 2, record("B0AC", 9), 80, &output), platform::kIOReturnNotOpen);
    EXPECT_EQ(machine.smcClose(connection), platform::kKernSuccess);
    EXPECT_EQ(machine.smcCall(connection, 2, record("B0AC", 9), 80, &output), platform::kIOReturnNotOpen);
    EXPECT_EQ(machine.smcClose(connection), platform::kIOReturnNotOpen);
}

TEST_F(SmcDriverTest, OpenFailsWhenSwitchedOffOrAskedOfAnotherService)
{
    set("smc.openFails", true);
    // Starts nonzero so that the check below shows a failed open sets it to zero.
    platform::SmcUserClient::Connection refused = 99;
    EXPECT_EQ(machine.smcOpen(sim::kSmcEntryId, 0, &refused), platform::kIOReturnNotPrivileged);
    EXPECT_EQ(refused, 0u);

    set("smc.openFails", false);
    // With the switch off again, the wrong entry and the wrong type are each refused on their own
    // account.
    EXPECT_EQ(machine.smcOpen(sim::kGaugeEntryId, 0, &refused), platform::kIOReturnBadArgument);
    EXPECT_EQ(machine.smcOpen(sim::kSmcEntryId, 1, &refused), platform::kIOReturnBadArgument);
    EXPECT_EQ(machine.smcOpen(sim::kSmcEntryId, 0, &refused), platform::kKernSuccess);
    EXPECT_NE(refused, 0u);
    // The fixture's connection is still open, so the new one must have a different number.
    EXPECT_NE(refused, connection);
}

TEST(SmcEncodingTest, FixedPointAndIntegerTypesRoundTrip)
{
    struct Case {
        const char* type;
        double value;
        const char* hex;
    };
    // sp78 and fp88 share the bytes 80e5: 0xE580 is -6784 signed and 58752 unsigned, and over 256
    // that gives -26.5 and 229.5. The values are exact in their formats, so the round trip can be
    // compared for equality.
    const Case cases[] = {
        {"sp78", -26.5, "80e5"}, {"fp88", 229.5, "80e5"}, {"fpe2", 1920, "001e"}, {"si16", -1500, "24fa"},
        {"ui16", 12400, "7030"}, {"ui32", 2, "02000000"}, {"ui8 ", 80, "50"},     {"flag", 1, "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        const auto bytes = sim::encodeSmcValue(type, c.value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->toHex(), QByteArray(c.hex));
        EXPECT_EQ(sim::decodeSmcValue(type, *bytes), c.value);
    }
    // 40000 is above the signed 16-bit maximum of 32767, so it becomes 0x7FFF instead of wrapping
    // to a negative number.
    EXPECT_EQ(sim::encodeSmcValue(QStringLiteral("si16"), 40000)->toHex(), QByteArray("ff7f")); // saturates
    // A flt value takes four bytes, so two do not decode; the line below has enough bytes but an
    // unknown type name.
    EXPECT_FALSE(sim::decodeSmcValue(QStringLiteral("flt "), QByteArray(2, '\0')));
    EXPECT_FALSE(sim::decodeSmcValue(QStringLiteral("sp79"), QByteArray(2, '\0')));
}

} // namespace
