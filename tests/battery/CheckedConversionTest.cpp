/*
 * Pins down how floating-point and registry numbers become 64-bit integers, and which inputs give
 * nullopt instead. The cases sit at the edges, where a plain cast would be undefined or would
 * quietly yield another number.
 */
#include "battery/CheckedConversion.h"

#include <gtest/gtest.h>

#include <limits>

using namespace battery;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CheckedConversion, TruncatesOnlyWhatAnInt64Holds)
{
    EXPECT_EQ(checkedTruncate(-200.9), -200);
    EXPECT_EQ(checkedTruncate(66.999), 66);
    // -2^63 is exactly the smallest int64 and passes, while 2^63 is one above the largest, so the
    // upper bound has to be exclusive.
    EXPECT_EQ(checkedTruncate(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(checkedTruncate(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(checkedTruncate(1e300), std::nullopt);
    EXPECT_EQ(checkedTruncate(kInfinity), std::nullopt);
    EXPECT_EQ(checkedTruncate(kNaN), std::nullopt);

    // A finite value outside int64 is still clamped, here to 100, but an infinity gives nullopt
    // rather than a bound.
    EXPECT_EQ(checkedTruncateClamped(1e300, 0, 100), 100);
    EXPECT_EQ(checkedTruncateClamped(-kInfinity, 0, 100), std::nullopt);
    EXPECT_EQ(checkedTruncateClamped(-3.5, 0, 100), 0);
}

TEST(CheckedConversion, ReadsRegistryNumbersByTruncation)
{
    EXPECT_EQ(truncatedInteger(platform::Value(4800.7)), 4800);
    // This is 2^64 - 1500. Plain truncation refuses it; signedMilliamps below reads the same bits
    // as -1500.
    EXPECT_EQ(truncatedInteger(platform::Value(std::uint64_t{18446744073709550116u})), std::nullopt);
    EXPECT_EQ(truncatedInteger(platform::Value(kNaN)), std::nullopt);
    EXPECT_EQ(truncatedInteger(platform::Value(true)), std::nullopt);
    EXPECT_EQ(truncatedInteger(platform::Value("4800")), std::nullopt);
    EXPECT_EQ(finiteNumber(platform::Value(kInfinity)), std::nullopt);
}

TEST(CheckedConversion, UndoesTheUnsignedWrapOfARegistryCurrent)
{
    EXPECT_EQ(signedMilliamps(platform::Value(std::uint64_t{18446744073709550116u})), -1500);
    EXPECT_EQ(signedMilliamps(platform::Value(std::int64_t{-1500})), -1500);
    EXPECT_EQ(signedMilliamps(platform::Value(2000u)), 2000);
    // 2^32 - 1 is kept as a positive number, not taken for a wrapped 32-bit -1; one more is
    // refused.
    EXPECT_EQ(signedMilliamps(platform::Value(std::int64_t{4294967295})), 4294967295);
    EXPECT_EQ(signedMilliamps(platform::Value(std::int64_t{4294967296})), std::nullopt) << "not a real reading";
    EXPECT_EQ(signedMilliamps(platform::Value(std::uint64_t{1} << 40)), std::nullopt);
    EXPECT_EQ(signedMilliamps(platform::Value(-1e300)), std::nullopt);
}

TEST(CheckedConversion, PrintsTruncatedValuesWithoutConverting)
{
    EXPECT_EQ(truncatedText(-200.7), QStringLiteral("-200"));
    // Truncating -0.4 gives negative zero, which must not show up as "-0".
    EXPECT_EQ(truncatedText(-0.4), QStringLiteral("0"));
    EXPECT_EQ(truncatedText(96.9), QStringLiteral("96"));
}

} // namespace
