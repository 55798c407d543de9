/*
 * Exercises SmcAccess against the fake key table: building key codes, reading key information,
 * reading and writing bytes, and opening and closing the connection. The tests look at the answer
 * and also at the calls the fake client received, since many rules say that bad input is refused
 * before a call is made. Reads and writes need openSMC first; they do not open the connection
 * themselves.
 */
#include "HelperTestBench.h"

using namespace helper;

namespace {

TEST(SmcAccess, KeyCodesAreTheFourUtf8BytesMostSignificantFirst)
{
    // C, H, T and E are 0x43, 0x48, 0x54 and 0x45, with the first letter in the top byte.
    EXPECT_EQ(SmcAccess::smcKeyCode(QStringLiteral("CHTE")), 0x43485445u);
    for (const char* invalid : {"CHT", "CHTEX", "", "CHTé"}) // "CHTé" is five UTF-8 bytes
        EXPECT_EQ(SmcAccess::smcKeyCode(QString::fromUtf8(invalid)), std::nullopt) << invalid;
}

TEST(SmcAccess, InvalidKeysMakeNoCall)
{
    SmcBench bench;
    // The fake table does hold this three-letter key, so only the length check in SmcAccess can
    // refuse it.
    bench.key(QStringLiteral("CHT"), bytes({1}));
    ASSERT_TRUE(bench.smc.openSMC());
    EXPECT_EQ(bench.smc.smcKeyInfo(QStringLiteral("CHT")), std::nullopt);
    EXPECT_EQ(bench.smc.smcReadBytes(QStringLiteral("CHTEX"), 1), std::nullopt);
    EXPECT_FALSE(bench.smc.smcWriteValue(QStringLiteral("CHT"), 1));
    EXPECT_EQ(bench.client.callCount(), 0u);
}

TEST(SmcAccess, KeySizesOutsideOneToThirtyTwoCountAsMissing)
{
    struct Case {
        std::uint32_t reported;
        std::optional<std::uint32_t> expected;
    };
    // Values on both sides of each limit: 1 and 32 are accepted, 0 and 33 count as no key. The
    // reported size is set apart from the single byte the key really holds.
    for (const Case& c : {Case{0, std::nullopt}, Case{1, 1u}, Case{32, 32u}, Case{33, std::nullopt}}) {
        SmcBench bench;
        bench.key(QStringLiteral("BCLM"), keyOf(QStringLiteral("ui8 "), bytes({80}), c.reported));
        ASSERT_TRUE(bench.smc.openSMC());
        EXPECT_EQ(bench.smc.smcKeyInfo(QStringLiteral("BCLM")), c.expected) << "reported size " << c.reported;
        // A key reporting size 0 is never written, not even with an empty array.
        if (c.reported == 0) {
            // An empty array matches a size of 0, so comparing lengths alone would let this write
            // through.
            EXPECT_FALSE(bench.smc.smcWriteBytes(QStringLiteral("BCLM"), QByteArray()));
        }
        EXPECT_TRUE(bench.writes().empty());
    }
}

TEST(SmcAccess, WriteValuePutsTheValueLittleEndianIntoTheKeysOwnSize)
{
    SmcBench bench;
    bench.key(QStringLiteral("BCLM"), bytes({0}));
    bench.key(QStringLiteral("CHTE"), bytes({0, 0, 0, 0}), QStringLiteral("ui32"));
    // Six bytes is wider than the 32-bit value, which shows that the bytes above it are written as
    // zero.
    bench.key(QStringLiteral("WIDE"), QByteArray(6, '\x7f'), QStringLiteral("ch8*"));
    ASSERT_TRUE(bench.smc.openSMC());

    EXPECT_TRUE(bench.smc.smcWriteValue(QStringLiteral("BCLM"), 80));
    EXPECT_TRUE(bench.smc.smcWriteValue(QStringLiteral("CHTE"), 2));
    // Lowest byte first: 0x04030201 becomes 1, 2, 3, 4, followed by two zeros of padding.
    EXPECT_TRUE(bench.smc.smcWriteValue(QStringLiteral("WIDE"), 0x04030201));

    EXPECT_EQ(
        bench.writes(),
        (std::vector<W>{{"BCLM", bytes({0x50})}, {"CHTE", bytes({2, 0, 0, 0})}, {"WIDE", bytes({1, 2, 3, 4, 0, 0})}}));
    // The write carries the size, type and attributes the key information reported.
    const auto calls = bench.client.calls();
    // Command 6 is the write. The first one found belongs to BCLM, hence size 1 and type "ui8 "
    // below.
    const auto write = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.command == 6; });
    ASSERT_NE(write, calls.end());
    EXPECT_EQ(write->dataSize, 1u);
    EXPECT_EQ(write->dataType, FakeSmcUserClient::code(QStringLiteral("ui8 ")));
}

TEST(SmcAccess, WriteBytesRefusesOversizedOrMismatchedData)
{
    SmcBench bench;
    bench.key(QStringLiteral("CHTE"), bytes({0, 0, 0, 0}), QStringLiteral("ui32"));
    EXPECT_FALSE(bench.smc.smcWriteBytes(QStringLiteral("CHTE"), bytes({1, 0, 0, 0}))) << "closed";
    ASSERT_TRUE(bench.smc.openSMC());
    // 33 bytes is one more than the largest key size.
    EXPECT_FALSE(bench.smc.smcWriteBytes(QStringLiteral("CHTE"), QByteArray(33, '\0')));
    // One byte for a four-byte key is refused, not padded; only smcWriteValue fits its data to the
    // key.
    EXPECT_FALSE(bench.smc.smcWriteBytes(QStringLiteral("CHTE"), bytes({1})));
    EXPECT_TRUE(bench.writes().empty());
}

TEST(SmcAccess, ReadAsksForTheStatedSizeAndAnswersAtMostThirtyTwoBytes)
{
    SmcBench bench;
    bench.key(QStringLiteral("LONG"), QByteArray(32, '\x11'), QStringLiteral("ch8*"));
    EXPECT_EQ(bench.smc.smcReadBytes(QStringLiteral("LONG"), 4), std::nullopt) << "closed";
    ASSERT_TRUE(bench.smc.openSMC());

    EXPECT_EQ(bench.smc.smcReadBytes(QStringLiteral("LONG"), 4), QByteArray(4, '\x11'));
    // The request goes out with the full 40, as the recorded call shows, and only the answer is
    // cut to 32 bytes.
    EXPECT_EQ(bench.smc.smcReadBytes(QStringLiteral("LONG"), 40), QByteArray(32, '\x11'));
    const auto calls = bench.client.calls();
    // Two calls for three reads: the one on the closed connection never reached the client.
    ASSERT_EQ(calls.size(), 2u) << "no key information is asked before a read";
    EXPECT_EQ(calls[1].dataSize, 40u);
    EXPECT_EQ(calls[1].command, 5);
}

TEST(SmcAccess, DriverFailuresAnswerMissingOrFalse)
{
    SmcBench bench;
    FakeSmcUserClient::Key refused = keyOf(QStringLiteral("ui8 "), bytes({0}));
    // Here the call itself works and the refusal is in the result the key information carries; it
    // must still count as a missing key.
    refused.infoResult = 0x84;
    bench.key(QStringLiteral("BCLM"), refused);
    bench.key(QStringLiteral("CHTE"), bytes({0, 0, 0, 0}), QStringLiteral("ui32"));
    ASSERT_TRUE(bench.smc.openSMC());
    EXPECT_EQ(bench.smc.smcKeyInfo(QStringLiteral("BCLM")), std::nullopt);

    // Set after opening, so the connection is good and each call on it fails.
    bench.client.setCallsFail(true);
    const SmcAccess::CallAnswer answer = bench.smc.callSMC(platform::SMCParamBlock{});
    EXPECT_TRUE(answer.failed);
    // A failed call answers with an all-zero block, so a caller must look at failed and not take
    // the zeros for data.
    EXPECT_EQ(answer.output.encode(), platform::SMCParamBlock::Wire{});
    EXPECT_FALSE(bench.smc.smcWriteValue(QStringLiteral("CHTE"), 1));
    EXPECT_EQ(bench.smc.smcReadBytes(QStringLiteral("CHTE"), 4), std::nullopt);
}

TEST(SmcAccess, OpensTheFirstServiceOnceAndCloseAlwaysLeavesItClosed)
{
    SmcBench bench;
    // A second service of the same name; the one the bench added first must be the one opened.
    bench.registry.add(QStringLiteral("AppleSMC"));
    EXPECT_TRUE(bench.smc.openSMC());
    // Opening again succeeds without a second connection, so the count stays at one and a single
    // close is enough.
    EXPECT_TRUE(bench.smc.openSMC());
    EXPECT_EQ(bench.client.openCalls(), 1);
    EXPECT_EQ(bench.client.lastOpenedService(), bench.service);
    bench.smc.closeSMC();
    EXPECT_FALSE(bench.smc.isOpen());
    // Closing twice is harmless: the client sees one close call.
    bench.smc.closeSMC();
    EXPECT_TRUE(bench.closed());
    EXPECT_EQ(bench.client.closeCalls(), 1);

    bench.client.setOpenRefused(true);
    EXPECT_FALSE(bench.smc.openSMC());
    FakeRegistry empty;
    SmcAccess noService(empty, bench.client);
    EXPECT_FALSE(noService.openSMC());
}

TEST(SmcAccess, TypeNamesAreTrimmedAsciiOrAQuestionMark)
{
    EXPECT_EQ(SmcAccess::smcTypeName(FakeSmcUserClient::code(QStringLiteral("flag"))), QStringLiteral("flag"));
    EXPECT_EQ(SmcAccess::smcTypeName(FakeSmcUserClient::code(QStringLiteral("ui8 "))), QStringLiteral("ui8"));
    // The leading tab, 0x09, is trimmed just like the trailing space above.
    EXPECT_EQ(SmcAccess::smcTypeName(0x09756938), QStringLiteral("ui8")); // "\tui8"
    // The last byte, 0x80, is outside ASCII, and that makes the whole name a question mark
    // although the first three bytes read "ui8".
    EXPECT_EQ(SmcAccess::smcTypeName(0x75693880), QStringLiteral("?"));
}

} // namespace
