/*
 * Checks call validation, method naming and the reply codecs by calling them directly, with no
 * helper process involved. A call goes in as a raw method number and a list of values, and comes
 * back either as the same pair or as an error text. Names are mapped in both directions, and
 * replies are built and decoded again, with malformed lists written by hand beside them. The tests
 * share no state, so they can run in any order.
 */
#include "helper/protocol/AmbrelHelperProtocol.h"

#include <gtest/gtest.h>

namespace {

using helperproto::Method;
using platform::Value;

struct CallCase {
    const char* name;
    // A raw number rather than a Method, so that the table can hold values outside the
    // enumeration, such as 0, 10 and -1.
    std::int32_t method;
    Value::Array arguments;
    bool valid;
};

TEST(ValidateCall, AcceptsExactlyTheDeclaredArityAndTypes)
{
    // Types must match exactly, with no conversion: for method 6 the double 80.0, the unsigned 80u
    // and a null are each refused, though the first two equal the integer 80.
    const std::vector<CallCase> cases = {
        {"bool argument", 1, {Value(true)}, true},
        {"no arguments", 2, {}, true},
        {"string keys", 4, {Value("CH0B,BCLM")}, true},
        {"string and integer", 5, {Value("ACLC"), Value(3)}, true},
        {"two integers", 7, {Value(80), Value(70)}, true},
        {"helper info", 9, {}, true},
        {"unknown method 0", 0, {}, false},
        {"unknown method 10", 10, {}, false},
        {"negative method", -1, {Value(true)}, false},
        {"missing argument", 1, {}, false},
        {"extra argument", 9, {Value(1)}, false},
        {"integer for bool", 3, {Value(1)}, false},
        {"string for bool", 8, {Value("true")}, false},
        {"double for integer", 6, {Value(80.0)}, false},
        {"unsigned for integer", 6, {Value(80u)}, false},
        {"null for integer", 6, {Value()}, false},
        {"arguments swapped", 5, {Value(3), Value("ACLC")}, false},
        {"array for string", 4, {Value::array({Value("CH0B")})}, false},
        {"data for string", 4, {Value(QByteArray("CH0B"))}, false},
    };
    for (const auto& c : cases) {
        const auto result = helperproto::validateCall(c.method, c.arguments);
        // A mismatch does not end the loop, so one run reports each failing row. The branch below
        // follows the actual result, so value() is read only when there is one.
        EXPECT_EQ(result.ok(), c.valid) << c.name;
        if (result.ok()) {
            EXPECT_EQ(static_cast<std::int32_t>(result.value().method), c.method) << c.name;
            EXPECT_EQ(result.value().arguments, c.arguments) << c.name;
        } else {
            EXPECT_FALSE(result.error().isEmpty()) << c.name;
        }
    }
}

TEST(ValidateCall, RefusalNamesTheMethodAndTheWrongType)
{
    const auto result = helperproto::validateCall(6, {Value(80.0)});
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().startsWith(QStringLiteral("setFirmwareChargeLimit:"))) << result.error().toStdString();
    EXPECT_TRUE(result.error().contains(QStringLiteral("integer"))) << result.error().toStdString();
}

TEST(MethodNames, EverySelectorWordMapsBothWays)
{
    const std::vector<std::pair<const char*, Method>> names = {
        {"setChargingAllowed", Method::setChargingAllowed},
        {"chargingAllowed", Method::chargingAllowed},
        {"setBatteryDischarge", Method::setBatteryDischarge},
        {"probeSMCKeys", Method::probeSMCKeys},
        {"writeLEDKey", Method::writeLEDKey},
        {"setFirmwareChargeLimit", Method::setFirmwareChargeLimit},
        {"setFirmwareManagedChargeLimit", Method::setFirmwareManagedChargeLimit},
        {"setLowPowerMode", Method::setLowPowerMode},
        {"helperInfo", Method::helperInfo},
    };
    for (const auto& [name, method] : names) {
        EXPECT_EQ(helperproto::methodFromName(QLatin1String(name)), method) << name;
        EXPECT_EQ(helperproto::methodName(method), QLatin1String(name));
    }
    // Lookup is case-sensitive: "HelperInfo" differs from "helperInfo" only in its first letter
    // and finds nothing.
    EXPECT_EQ(helperproto::methodFromName(QStringLiteral("HelperInfo")), std::nullopt);
    EXPECT_EQ(helperproto::methodFromName(QString()), std::nullopt);
}

TEST(Replies, StatusAndInfoRepliesDecodeOnlyTheirOwnShape)
{
    using helperproto::StatusReply;
    // The parentheses around the expected StatusReply are needed, because the preprocessor would
    // otherwise split the macro's arguments at the comma inside the braces.
    EXPECT_EQ(helperproto::decodeStatusReply(helperproto::statusReply(true, std::nullopt)),
              (StatusReply{true, std::nullopt}));
    EXPECT_EQ(helperproto::decodeStatusReply(helperproto::statusReply(false, QStringLiteral("BCLM write failed"))),
              (StatusReply{false, QStringLiteral("BCLM write failed")}));
    EXPECT_EQ(helperproto::decodeStatusReply({Value(1), Value()}), std::nullopt);
    // The message slot must be present even on success; a lone true is not a status reply.
    EXPECT_EQ(helperproto::decodeStatusReply({Value(true)}), std::nullopt);

    // Built from the current constants, so a new version needs no change here.
    const helperproto::HelperInfo info{helperproto::kProtocolVersion, QLatin1String(helperproto::kHelperVersion)};
    EXPECT_EQ(helperproto::decodeHelperInfoReply(helperproto::helperInfoReply(info)), info);
    EXPECT_EQ(helperproto::decodeHelperInfoReply({Value(7.0), Value("1.4.0")}), std::nullopt);

    EXPECT_EQ(helperproto::decodeProbeReply({Value("CH0B  missing")}), QStringLiteral("CH0B  missing"));
    EXPECT_EQ(helperproto::decodeProbeReply({}), std::nullopt);
}

} // namespace
