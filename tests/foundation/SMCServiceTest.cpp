/*
 * Checks the SMC code at three levels: decoding value bytes by type name, the 80-byte parameter
 * record, and SMCService over a fake registry and a fake user client. The service tests put keys
 * on the fake client, open the service and read, then compare the answers with the recorded driver
 * calls and log lines. The service remembers a key's size and type while a connection is open, so
 * tests that change a key's type after a good read close and reopen first.
 */
#include "foundation/SMCService.h"
#include "support/LogLines.h"

#include "fakes/FakeRegistry.h"
#include "fakes/FakeSmcUserClient.h"
#include "foundation/LogManager.h"
#include "platform/SerialQueue.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace foundation;

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TempHome;

// Takes ints so that bytes above 0x7F can be written plainly; the cast to char keeps their bit
// pattern.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// Little-endian value bytes, as the controller returns them.
QByteArray le16(int value)
{
    // The masks also give negative numbers their two's complement bytes: -64 becomes 0xC0, 0xFF.
    // Bits above the sixteenth are dropped.
    return bytesOf({value & 0xFF, (value >> 8) & 0xFF});
}
// The 64-bit parameter takes both negative values and unsigned ones above the int range. The cast
// wraps modulo 2^32, so -52000 becomes 0xFFFF34E0 and is sent as E0 34 FF FF.
QByteArray le32(std::int64_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    return bytesOf({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF),
                    static_cast<int>(u >> 24)});
}
QByteArray leFloat(float value)
{
    // Reuses the integer path on the float's bit pattern: 1.5f is 0x3FC00000, so its bytes are 00
    // 00 C0 3F.
    return le32(std::bit_cast<std::uint32_t>(value));
}

// ---------------------------------------------------------------------------------------------
// Decoding

struct DecodeCase {
    const char* name;
    const char* type;
    QByteArray bytes;
    // Empty when the decoder must give no value, which is different from a reading of 0.
    std::optional<double> expected;
};

TEST(DecodeSMCValue, DecodesByTypeNameWithFirstByteLeastSignificant)
{
    // In the fixed-point names the last two characters are hex digits for the integer and fraction
    // bits. They must add up to 16 for fp, and to 15 for sp, whose sign takes the remaining bit.
    // The bytes 0x80 0xE5 form 0xE580: unsigned that is 58752 / 256 = 229.5, signed it is -6784 /
    // 256 = -26.5.
    const DecodeCase cases[] = {
        {"sp78 0x80 0xE5 is -26.5", "sp78", bytesOf({0x80, 0xE5}), -26.5},
        {"fp88 of the same bytes is 229.5", "fp88", bytesOf({0x80, 0xE5}), 229.5},
        {"fpe2 is in quarters", "fpe2", le16(10), 2.5},
        {"upper-case hex digits", "fpE2", le16(10), 2.5},
        {"sp87 is in 128ths", "sp87", le16(0x0080), 1.0},
        {"spa5 signed in 32nds", "spa5", le16(-64), -2.0},
        {"fp4c unsigned in 4096ths", "fp4c", le16(0x1800), 1.5},
        {"si16 negative", "si16", bytesOf({0xFE, 0xFF}), -2.0},
        {"ui16 same bytes", "ui16", bytesOf({0xFE, 0xFF}), 65534.0},
        {"first byte least significant", "ui16", bytesOf({0x01, 0x02}), 513.0},
        {"si32 negative", "si32", le32(-52000), -52000.0},
        {"ui32 above the signed range", "ui32", le32(0xFFFFFFFE), 4294967294.0},
        {"flt ", "flt ", leFloat(1.5f), 1.5},
        {"flt negative", "flt ", leFloat(-12.25f), -12.25},
        {"flt with 2 bytes", "flt ", le16(1), std::nullopt},
        {"ui16 with 4 bytes", "ui16", le32(1), std::nullopt},
        {"si32 with 2 bytes", "si32", le16(1), std::nullopt},
        {"sp78 with 1 byte", "sp78", bytesOf({0x01}), std::nullopt},
        {"fp88 with 3 bytes", "fp88", bytesOf({1, 2, 3}), std::nullopt},
        {"sp widths adding to 17", "sp88", le16(1), std::nullopt},
        {"fp widths adding to 15", "fp78", le16(1), std::nullopt},
        {"fixed-point digit not hex", "spg8", le16(1), std::nullopt},
        {"flt without its space", "flt", leFloat(1.0f), std::nullopt},
        {"unknown type", "ch8*", le16(1), std::nullopt},
        {"non-ASCII type shown as ????", "????", le16(1), std::nullopt},
        {"upper-case prefix is another type", "SP78", le16(1), std::nullopt},
        {"flt NaN is no reading", "flt ", leFloat(std::numeric_limits<float>::quiet_NaN()), std::nullopt},
        {"flt infinity is no reading", "flt ", leFloat(std::numeric_limits<float>::infinity()), std::nullopt},
    };
    // Exact comparison of doubles works here because the expected numbers are whole or have
    // fractions in powers of two, which binary floating point holds without rounding.
    for (const DecodeCase& c : cases)
        EXPECT_EQ(decodeSMCValue(QString::fromLatin1(c.type), c.bytes), c.expected) << c.name;
}

// ---------------------------------------------------------------------------------------------
// The parameter record

template <typename T> T nativeAt(const SMCCallRecord::Wire& wire, std::size_t offset)
{
    // Copies the bytes out instead of casting the pointer, since the wire array promises no
    // alignment for T and reading it through another type would be undefined.
    T value{};
    std::memcpy(&value, wire.data() + offset, sizeof value);
    return value;
}

TEST(SMCCallRecord, EncodesEveryFieldAtItsOffsetInMachineOrderAndZeroesPadding)
{
    // The fields get different values with different bytes inside the wider ones, so two swapped
    // fields or a wrong byte order show up. Padding is filled with 0xAA to prove that encode()
    // writes zeroes there instead of copying the record.
    SMCCallRecord record;
    record.key = 0x42304143;
    record.versionMajor = 1;
    record.versionMinor = 2;
    record.versionBuild = 3;
    record.versionReserved = 4;
    record.versionRelease = 0x0506;
    record.padding10[0] = record.padding10[1] = 0xAA;
    record.powerLimitVersion = 0x0708;
    record.powerLimitLength = 0x090A;
    record.cpuPowerLimit = 0x0B0C0D0E;
    record.gpuPowerLimit = 0x0F101112;
    record.memoryPowerLimit = 0x13141516;
    record.dataSize = 32;
    record.dataType = 0x73703738;
    record.dataAttributes = 0x17;
    record.padding37[0] = record.padding37[1] = record.padding37[2] = 0xAA;
    record.result = 0x18;
    record.status = 0x19;
    record.command = 9;
    record.padding43 = 0xAA;
    record.data32 = 0x1A1B1C1D;
    // Fills the data with 0xC0 to 0xDF, so checking wire bytes 48 and 79 pins both ends of the
    // 32-byte block.
    for (std::size_t i = 0; i < record.bytes.size(); ++i)
        record.bytes[i] = static_cast<std::uint8_t>(0xC0 + i);

    const SMCCallRecord::Wire wire = record.encode();

    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 0), 0x42304143u);
    EXPECT_EQ(wire[4], 1);
    EXPECT_EQ(wire[5], 2);
    EXPECT_EQ(wire[6], 3);
    EXPECT_EQ(wire[7], 4);
    EXPECT_EQ(nativeAt<std::uint16_t>(wire, 8), 0x0506);
    EXPECT_EQ(nativeAt<std::uint16_t>(wire, 12), 0x0708);
    EXPECT_EQ(nativeAt<std::uint16_t>(wire, 14), 0x090A);
    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 16), 0x0B0C0D0Eu);
    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 20), 0x0F101112u);
    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 24), 0x13141516u);
    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 28), 32u);
    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 32), 0x73703738u);
    EXPECT_EQ(wire[36], 0x17);
    EXPECT_EQ(wire[40], 0x18);
    EXPECT_EQ(wire[41], 0x19);
    EXPECT_EQ(wire[42], 9);
    EXPECT_EQ(nativeAt<std::uint32_t>(wire, 44), 0x1A1B1C1Du);
    EXPECT_EQ(wire[48], 0xC0);
    EXPECT_EQ(wire[79], 0xC0 + 31);
    for (const std::size_t padding : {10u, 11u, 37u, 38u, 39u, 43u})
        EXPECT_EQ(wire[padding], 0) << "padding byte " << padding;

    // Padding does not cross the wire, so the 0xAA filler is put back before the two records are
    // compared byte for byte. That comparison covers the decoded fields in one step.
    SMCCallRecord decoded = SMCCallRecord::decode(wire);
    decoded.padding10[0] = decoded.padding10[1] = 0xAA;
    decoded.padding37[0] = decoded.padding37[1] = decoded.padding37[2] = 0xAA;
    decoded.padding43 = 0xAA;
    EXPECT_EQ(std::memcmp(&decoded, &record, sizeof record), 0);
}

TEST(SMCService, FourCharCodesPackBigEndianAndNeedFourUtf8Bytes)
{
    // The first character lands in the highest byte: B, 0, A, C are 0x42, 0x30, 0x41, 0x43.
    // Shorter or longer text gives no code rather than a padded or cut one.
    EXPECT_EQ(SMCService::fourCharCode(QStringLiteral("B0AC")), 0x42304143u);
    EXPECT_EQ(SMCService::fourCharCode(QStringLiteral("B0A")), std::nullopt);
    EXPECT_EQ(SMCService::fourCharCode(QStringLiteral("B0ACX")), std::nullopt);
    EXPECT_EQ(SMCService::fourCharCode(QStringLiteral("B0A\u00E9")), std::nullopt); // four characters, five bytes
    EXPECT_EQ(SMCService::fourCharCodeString(0x42304143), QStringLiteral("B0AC"));
    EXPECT_EQ(SMCService::fourCharCodeString(0x666C7420), QStringLiteral("flt "));
    // One byte outside printable ASCII is enough to replace the whole text: 0x80 and 0x00 here,
    // 0xFF in the next line. The space in "flt " counts as printable and stays.
    EXPECT_EQ(SMCService::fourCharCodeString(0x80706F00), QStringLiteral("????"));
    EXPECT_EQ(SMCService::fourCharCodeString(0x737037FF), QStringLiteral("????"));
}

// ---------------------------------------------------------------------------------------------
// The service over a fake controller

class SMCServiceFixture : public testing::Test {
protected:
    SMCServiceFixture()
    {
        // The entry must be in the registry before a test opens the service, and its id is kept to
        // check which service the client was asked to open.
        smcEntry = registry.add(QStringLiteral("AppleSMC"));
        LogManager::Environment environment;
        const QString folder = home.paths().applicationSupport();
        // The callback holds its own copy of the folder path, so it does not depend on the
        // constructor's local variable after the constructor ends.
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        logger = std::make_unique<LogManager>(std::move(environment));
        smc = std::make_unique<SMCService>(registry, client, *logger);
    }

    // ASSERT_TRUE needs a function that returns void. A failure here leaves this helper but not
    // the calling test, which runs on with the failure recorded.
    void openSMC() { ASSERT_TRUE(smc->open()); }

    // The logged messages without the logger's version prefix.
    std::vector<QString> logLines() { return testing_support::loggedMessageVector(*logger); }

    // Members are destroyed from last to first, so the service goes before the logger, client and
    // registry it was built with. That order matters because an open service closes its connection
    // through the client as it is destroyed.
    TempHome home;
    FakeRegistry registry;
    FakeSmcUserClient client;
    platform::RegistryEntryId smcEntry = 0;
    std::unique_ptr<LogManager> logger;
    std::unique_ptr<SMCService> smc;
};

TEST_F(SMCServiceFixture, OpensOnceOnTheAppleSMCServiceAndClosesOnce)
{
    EXPECT_TRUE(smc->open());
    // A second open() on an open service succeeds without reaching the driver again, so the client
    // still counts one call. close() is repeatable in the same way.
    EXPECT_TRUE(smc->open());
    EXPECT_EQ(client.openCalls(), 1);
    EXPECT_EQ(client.lastOpenedService(), smcEntry);
    EXPECT_TRUE(smc->isOpen());

    smc->close();
    smc->close();
    EXPECT_EQ(client.closeCalls(), 1);
    EXPECT_EQ(client.openConnections(), 0);
    EXPECT_FALSE(smc->isOpen());
}

TEST_F(SMCServiceFixture, OpenInsideSynchronousDispatchOnItsQueueDoesNotDeadlock)
{
    bool opened = false;
    // A serial queue runs one piece of work at a time. An open() that queued its work here and
    // waited for it would wait for the very block it runs in, so it has to notice that it is
    // already on the queue.
    smc->accessQueue().sync([&] { opened = smc->open(); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(smc->accessQueue().label(), QStringLiteral("io.tarnwick.ambrel.smc"));
}

TEST_F(SMCServiceFixture, RefusedOrMissingControllerStaysClosedAndReadsNothing)
{
    // The key exists and would read as 30, so the empty answer below comes from the closed
    // connection and not from an unknown key.
    client.setKey(QStringLiteral("TB0T"), QStringLiteral("sp78"), le16(30 * 256));
    client.setOpenRefused(true);
    EXPECT_FALSE(smc->open());
    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), std::nullopt);
    EXPECT_EQ(client.callCount(), 0u);

    FakeRegistry emptyRegistry;
    SMCService withoutController(emptyRegistry, client, *logger);
    EXPECT_FALSE(withoutController.open());
    // Still the one call from the refused attempt: without a registry entry there is nothing to
    // open, and the client is not asked.
    EXPECT_EQ(client.openCalls(), 1);
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(SMCServiceFixture, DestroyingAnOpenServiceClosesItsConnection)
{
    openSMC();
    smc.reset();
    EXPECT_EQ(client.openConnections(), 0);
}

TEST_F(SMCServiceFixture, ReadsSendKeyInfoThenReadWithTheAnsweredSizeAndType)
{
    client.setKey(QStringLiteral("TB0T"), QStringLiteral("sp78"), bytesOf({0x80, 0x1E}));
    openSMC();

    // The bytes 0x80 0x1E form 0x1E80, and 7808 / 256 is 30.5.
    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), 30.5);

    const std::vector<FakeSmcUserClient::Call> calls = client.calls();
    ASSERT_EQ(calls.size(), 2u);
    const std::uint32_t key = FakeSmcUserClient::code(QStringLiteral("TB0T"));
    for (const FakeSmcUserClient::Call& call : calls) {
        EXPECT_EQ(call.selector, 2u);
        EXPECT_EQ(call.inputSize, 80u);
        EXPECT_EQ(call.key, key);
    }
    // Command 9 asks for the key's size and type and so sends a size of 0. Command 5 then reads
    // the value and sends back what the first answer gave, here 2 bytes of sp78.
    EXPECT_EQ(calls[0].command, 9);
    EXPECT_EQ(calls[0].dataSize, 0u);
    EXPECT_EQ(calls[1].command, 5);
    EXPECT_EQ(calls[1].dataSize, 2u);
    EXPECT_EQ(calls[1].dataType, FakeSmcUserClient::code(QStringLiteral("sp78")));
    // Nothing but the key, the command and (for the read) size and type is set.
    for (const FakeSmcUserClient::Call& call : calls) {
        // Bytes 0 to 3 hold the key and are checked above. Byte 42 is the command, and bytes 28 to
        // 35 are the size and type, which just the read may fill.
        for (std::size_t i = 4; i < 80; ++i) {
            if (i == 42 || (call.command == 5 && i >= 28 && i < 36)) continue;
            EXPECT_EQ(call.input[i], 0) << "byte " << i << " of command " << static_cast<int>(call.command);
        }
    }
}

TEST_F(SMCServiceFixture, AKeysSizeAndTypeAreAskedOncePerConnectionAndAgainAfterARefusedRead)
{
    client.setKey(QStringLiteral("TB0T"), QStringLiteral("sp78"), le16(256));
    openSMC();
    // Runs one read and returns the commands it caused, by skipping the calls that were recorded
    // before it.
    const auto commandsOf = [&](auto read) {
        const std::size_t before = client.callCount();
        read();
        std::vector<int> commands;
        const auto calls = client.calls();
        for (std::size_t i = before; i < calls.size(); ++i)
            commands.push_back(calls[i].command);
        return commands;
    };
    const auto readTemperature = [&] { EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), 1.0); };
    EXPECT_EQ(commandsOf(readTemperature), (std::vector<int>{9, 5}));
    EXPECT_EQ(commandsOf(readTemperature), (std::vector<int>{5})) << "the read alone";

    client.setCallsFail(true);
    // The failed read must drop the remembered size and type. If it kept them, the next read would
    // send 5 alone instead of 9 and 5.
    commandsOf([&] { EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), std::nullopt); });
    client.setCallsFail(false);
    EXPECT_EQ(commandsOf(readTemperature), (std::vector<int>{9, 5})) << "asked again after the failure";

    smc->close();
    openSMC();
    EXPECT_EQ(commandsOf(readTemperature), (std::vector<int>{9, 5})) << "a new connection asks again";
}

TEST_F(SMCServiceFixture, KeysOfTheWrongLengthAreRejectedWithoutADriverCall)
{
    // The service is open, so the count of zero calls below shows that the key check itself stops
    // the read.
    openSMC();
    for (const QString& key : {QStringLiteral("B0A"), QStringLiteral("B0ACX"), QStringLiteral("B0A\u00E9"), QString()})
        EXPECT_EQ(smc->readValue(key), std::nullopt) << key.toStdString();
    EXPECT_EQ(client.callCount(), 0u);
}

TEST_F(SMCServiceFixture, UnknownKeyGivesNothingAndIsNotLogged)
{
    openSMC();
    EXPECT_EQ(smc->readValue(QStringLiteral("ZZZZ")), std::nullopt);
    EXPECT_EQ(client.callCount(), 1u); // the key-info answer already says no
    EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(SMCServiceFixture, DataSizeOutsideOneToThirtyTwoIsRejectedBeforeTheRead)
{
    openSMC();
    // The record has room for 32 data bytes, so 33 is the first size too large and 0 leaves
    // nothing to read. 0xFFFFFFFF would become -1 in a signed 32-bit check and slip under an upper
    // bound.
    for (const std::uint32_t size : {0u, 33u, 0xFFFFFFFFu}) {
        client.setKey(QStringLiteral("BIGK"), {QStringLiteral("ch8*"), QByteArray(32, 'x'), size});
        const std::size_t before = client.callCount();
        // readKey() is used because it answers the raw bytes. The type ch8* has no numeric
        // decoding, so readValue() would be empty for a good size as well.
        EXPECT_EQ(smc->readKey(QStringLiteral("BIGK")), std::nullopt) << size;
        EXPECT_EQ(client.callCount(), before + 1) << size;
    }
    // The same key reads on the same connection once its size is 32, so a refused size is not held
    // against it.
    client.setKey(QStringLiteral("BIGK"), QStringLiteral("ch8*"), QByteArray(32, 'x'));
    const std::optional<SMCKeyValue> full = smc->readKey(QStringLiteral("BIGK"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->bytes, QByteArray(32, 'x'));
}

TEST_F(SMCServiceFixture, DriverErrorsAndNonZeroReadResultsGiveNothing)
{
    // The key is known and its bytes would decode, but the read answers with the result 0x85,
    // which must be enough to discard the value.
    client.setKey(QStringLiteral("TB0T"), {QStringLiteral("sp78"), le16(256), std::nullopt, 0x85});
    openSMC();
    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), std::nullopt);

    client.setKey(QStringLiteral("TB0T"), QStringLiteral("sp78"), le16(256));
    client.setCallsFail(true);
    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), std::nullopt);
    client.setCallsFail(false);
    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), 1.0); // the connection stays open after a failure
}

TEST_F(SMCServiceFixture, TypeLineIsWrittenOncePerKeyEvenWhenTheValueCannotBeDecoded)
{
    // TB0T decodes, BADF has two bytes where a float needs four, and ODDT has a type code outside
    // ASCII. The type line must appear for all three, so it cannot depend on decoding.
    client.setKey(QStringLiteral("TB0T"), QStringLiteral("sp78"), le16(256));
    client.setKey(QStringLiteral("BADF"), QStringLiteral("flt "), le16(1));
    client.setKeyWithTypeCode(QStringLiteral("ODDT"), 0x80706F00, le16(1));
    openSMC();

    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), 1.0);
    EXPECT_EQ(smc->readValue(QStringLiteral("TB0T")), 1.0);
    EXPECT_EQ(smc->readValue(QStringLiteral("BADF")), std::nullopt);
    EXPECT_EQ(smc->readValue(QStringLiteral("BADF")), std::nullopt);
    EXPECT_EQ(smc->readValue(QStringLiteral("ODDT")), std::nullopt);

    EXPECT_THAT(logLines(), ElementsAre(QStringLiteral("🔬 SMC key TB0T → type 'sp78', 2 bytes"),
                                        QStringLiteral("🔬 SMC key BADF → type 'flt ', 2 bytes"),
                                        QStringLiteral("🔬 SMC key ODDT → type '?\?\?\?', 2 bytes")));
}

struct CurrentCase {
    const char* name;
    const char* type;
    QByteArray bytes;
    std::optional<double> amps;
};

TEST_F(SMCServiceFixture, BatteryCurrentIsScaledByMagnitudeAndBoundedAtFifteenAmps)
{
    // The raw magnitude picks the unit: below 50 it is amperes, from 50 to 9999 milliamperes, from
    // 10000 tenths of a milliampere. So -52000 / 10000 is -5.2 A, while 160000 gives 16 A and is
    // refused. The limit applies after scaling, which is why 49 is refused and 50 reads as 0.05 A.
    const CurrentCase cases[] = {
        {"milliamperes", "si16", le16(1234), 1.234},
        {"tenths of a milliampere, negative", "si32", le32(-52000), -5.2},
        {"16 A is rejected", "si32", le32(160000), std::nullopt},
        {"exactly 15 A is accepted", "si16", le16(15), 15.0},
        {"exactly -15 A is accepted", "si16", le16(-15), -15.0},
        {"49 is taken as amperes and rejected", "si16", le16(49), std::nullopt},
        {"50 is milliamperes", "si16", le16(50), 0.05},
        {"9999 is milliamperes", "si16", le16(9999), 9.999},
        {"10000 is tenths of a milliampere", "si16", le16(10000), 1.0},
        {"float amperes", "flt ", leFloat(-2.5f), -2.5},
        {"undecodable", "flt ", le16(1), std::nullopt},
    };
    for (const CurrentCase& c : cases) {
        // A key keeps its type while a connection is open, so each case is a controller of its own.
        smc->close();
        openSMC();
        client.setKey(QStringLiteral("B0AC"), QString::fromLatin1(c.type), c.bytes);
        const std::optional<double> amps = smc->batteryCurrent();
        // Stops the test on a mismatch, so the expected value is not dereferenced while empty.
        ASSERT_EQ(amps.has_value(), c.amps.has_value()) << c.name;
        if (amps) {
            EXPECT_NEAR(*amps, *c.amps, 1e-9) << c.name;
        }
    }
}

TEST_F(SMCServiceFixture, EveryFifthAcceptedCurrentReadingIsLogged)
{
    openSMC();
    // The connection is renewed for every reading, so the lines below also show that the count of
    // accepted readings belongs to the service and outlives a connection.
    const auto read = [&](const QByteArray& bytes, const char* type = "si32") {
        // A key keeps its type while a connection is open: another type needs another connection.
        smc->close();
        smc->open();
        client.setKey(QStringLiteral("B0AC"), QString::fromLatin1(type), bytes);
        return smc->batteryCurrent();
    };
    // Keeps just the current readings. The type line for the same key starts with "🔬 SMC key" and
    // would otherwise be counted too.
    const auto currentLines = [&] {
        std::vector<QString> lines;
        for (const QString& line : logLines())
            if (line.startsWith(QStringLiteral("🔬 SMC B0AC"))) lines.push_back(line);
        return lines;
    };

    // Four accepted readings, one short of the first line. The 16 A reading after them would be
    // the fifth if refused readings counted.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(read(le32(1000 + i)));
    ASSERT_FALSE(read(le32(160000))); // rejected: does not count
    EXPECT_THAT(currentLines(), IsEmpty());

    // A fractional raw value is truncated toward zero in the line.
    ASSERT_TRUE(read(leFloat(-5200.7f), "flt "));
    EXPECT_THAT(currentLines(), ElementsAre(QStringLiteral("🔬 SMC B0AC raw=-5200 → -5.201 A")));

    // Readings six to nine add no line; the next one is the tenth and is logged.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(read(le32(2000)));
    ASSERT_TRUE(read(le32(1234)));
    EXPECT_THAT(currentLines(), ElementsAre(QStringLiteral("🔬 SMC B0AC raw=-5200 → -5.201 A"),
                                            QStringLiteral("🔬 SMC B0AC raw=1234 → 1.234 A")));
}

TEST_F(SMCServiceFixture, ReadsFromSeveralQueuesKeepTheOnceAndEveryFifthLines)
{
    openSMC();
    client.setKey(QStringLiteral("B0AC"), QStringLiteral("si16"), le16(1500));
    {
        // Four queues with 25 reads each make 100 readings that compete for the type memory and
        // the reading count. A lost or doubled count would change the number of lines, which must
        // be 100 / 5 = 20.
        std::vector<std::unique_ptr<platform::SerialQueue>> readers;
        for (int i = 0; i < 4; ++i) {
            readers.push_back(std::make_unique<platform::SerialQueue>(QStringLiteral("reader %1").arg(i)));
            for (int j = 0; j < 25; ++j)
                readers.back()->async([this] { static_cast<void>(smc->batteryCurrent()); });
        }
    } // each queue runs its reads before it is destroyed
    // Read after the block has ended, when the queues have finished and no more lines can come
    // from them.
    const std::vector<QString> lines = logLines();
    const auto count = [&](const QString& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(prefix); });
    };
    EXPECT_EQ(count(QStringLiteral("🔬 SMC key B0AC")), 1);
    EXPECT_EQ(count(QStringLiteral("🔬 SMC B0AC raw=")), 20) << "every fifth of 100 accepted readings";
}

struct PowerCase {
    const char* name;
    // Empty means that the key is absent from the controller in this case.
    std::optional<QByteArray> volts; // ui16 unless given as float
    std::optional<QByteArray> amps;  // si16
    std::optional<double> watts;
    // Comes last with a default, so the rows with an integer voltage can leave it out.
    const char* voltsType = "ui16";
};

TEST_F(SMCServiceFixture, AdapterInputPowerMultipliesScaledVoltageAndCurrentMagnitude)
{
    // Both raw values are scaled before they are multiplied: 20000 mV is 20 V and 1500 mA is 1.5
    // A, which gives 30 W. 15000 passes the 10000 mark, so it is also 1.5 A. The upper limits are
    // exclusive here: 30 V and 15 A are refused, although batteryCurrent() accepts exactly 15 A.
    const PowerCase cases[] = {
        {"20 V in mV times 1.5 A in mA", le16(20000), le16(1500), 30.0},
        {"negative current counts by magnitude", le16(20000), le16(-1500), 30.0},
        {"volts as float", leFloat(12.5f), le16(2000), 25.0, "flt "},
        {"35 V is out of range", le16(35), le16(1500), std::nullopt},
        {"100 is taken as volts", le16(100), le16(1500), std::nullopt},
        {"0 V", le16(0), le16(1500), std::nullopt},
        {"30 V exactly is out of range", le16(30000), le16(1500), std::nullopt},
        {"exactly 15 A is rejected", le16(20000), le16(15), std::nullopt},
        {"15000 is tenths of a milliampere", le16(20000), le16(15000), 30.0},
        {"15 A in tenths of a mA is rejected", le16(20000), le32(150000), std::nullopt, "ui16"},
        {"no voltage", std::nullopt, le16(1500), std::nullopt},
        {"no current", le16(20000), std::nullopt, std::nullopt},
    };
    for (const PowerCase& c : cases) {
        // A key keeps its type while a connection is open, so each case is a controller of its own.
        smc->close();
        openSMC();
        // The fake controller keeps its keys when the service reconnects, so both are removed
        // first. Otherwise the "no voltage" and "no current" rows would read values left by the
        // row before.
        client.removeKey(QStringLiteral("VD0R"));
        client.removeKey(QStringLiteral("ID0R"));
        if (c.volts) client.setKey(QStringLiteral("VD0R"), QString::fromLatin1(c.voltsType), *c.volts);
        if (c.amps) {
            // The width of the bytes chooses the type, so le32 values are read as si32 and le16
            // values as si16.
            client.setKey(QStringLiteral("ID0R"), c.amps->size() == 4 ? QStringLiteral("si32") : QStringLiteral("si16"),
                          *c.amps);
        }
        const std::optional<double> watts = smc->adapterInputPower();
        ASSERT_EQ(watts.has_value(), c.watts.has_value()) << c.name;
        if (watts) {
            EXPECT_NEAR(*watts, *c.watts, 1e-9) << c.name;
        }
    }
}

TEST_F(SMCServiceFixture, AdapterPowerDoesNotReadTheCurrentWhenTheVoltageIsUnusable)
{
    // 35 counts as volts and is out of range, while the current is a good 1.5 A. The result is
    // settled by the voltage alone, so the recorded calls, key info included, must all name VD0R.
    client.setKey(QStringLiteral("VD0R"), QStringLiteral("ui16"), le16(35));
    client.setKey(QStringLiteral("ID0R"), QStringLiteral("si16"), le16(1500));
    openSMC();
    EXPECT_EQ(smc->adapterInputPower(), std::nullopt);
    for (const FakeSmcUserClient::Call& call : client.calls())
        EXPECT_EQ(call.key, FakeSmcUserClient::code(QStringLiteral("VD0R")));
}

} // namespace
