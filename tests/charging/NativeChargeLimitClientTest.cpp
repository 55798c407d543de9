/*
 * Checks the client for the PowerUI charge limit against a fake of that framework. Creating a
 * client checks that the library loads, that the class and its method signatures match and that an
 * object comes back; a miss is kept as the reason that later calls report. probe() then reads
 * support, offered limits and current state once, and the list it keeps decides what setLimit()
 * accepts, with a default list standing in before that. A test therefore has to arrange creation
 * faults in the fake before makeClient(), while answers to reads may change afterwards.
 */
#include "charging/NativeChargeLimitClient.h"
#include "charging/ChargingRules.h"

#include "../fakes/FakeNativeChargeLimitFramework.h"
#include "../support/LogLines.h"
#include "foundation/LogManager.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace foundation;
using namespace charging;

namespace {

using Failure = NativeChargeLimitClient::Failure;
using Limits = std::vector<std::int64_t>;
using platform::NativeChargeLimitFramework;

// Builds a log that stays inside the process: without a support folder there is no place for a
// file, and the text for standard error is thrown away. Messages can still be read back through
// lines(). The fixed system information and clock keep runs independent of the machine.
std::unique_ptr<LogManager> quietLog()
{
    LogManager::Environment environment;
    environment.applicationSupportFolder = []() -> std::optional<QString> { return std::nullopt; };
    environment.systemInfo = std::make_shared<platform::FixedSystemInfo>();
    environment.clock = [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC); };
    environment.standardError = [](const QString&) {};
    return std::make_unique<LogManager>(environment);
}

class NativeChargeLimitClientTest : public ::testing::Test {
protected:
    // Builds the client on demand, so a test can change the fake before the checks of the
    // constructor run. A second call would replace the client and end the life of the one returned
    // earlier.
    NativeChargeLimitClient& makeClient()
    {
        client = std::make_unique<NativeChargeLimitClient>(framework, *log);
        return *client;
    }
    QStringList lines() { return testing_support::loggedMessages(*log); }

    FakeNativeChargeLimitFramework framework;
    std::unique_ptr<LogManager> log = quietLog();
    std::unique_ptr<NativeChargeLimitClient> client;
};

// --- creating the framework client ---------------------------------------------------------------

TEST_F(NativeChargeLimitClientTest, CreatesTheClientNamedAmbrelWhenEverythingMatches)
{
    auto& c = makeClient();
    EXPECT_TRUE(c.hasClient());
    EXPECT_FALSE(c.unavailableReason().has_value());
    EXPECT_EQ(framework.clientName, QStringLiteral("Ambrel"));
}

TEST_F(NativeChargeLimitClientTest, EachCreationFailureGivesItsReason)
{
    using Kind = NativeChargeLimitFramework::ObjectResult::Kind;
    struct Case {
        const char* name;
        std::function<void(FakeNativeChargeLimitFramework&)> arrange;
        QString reason;
    };
    // Some causes share a text: a missing class and one of the wrong kind, or nil and a non-object
    // from init. Encodings have to match in full, so i in place of C is enough to fail.
    const Case cases[] = {
        {"library does not load", [](auto& f) { f.loads = false; }, "PowerUI.framework did not load"},
        {"class absent", [](auto& f) { f.classLookup = NativeChargeLimitFramework::ClassLookup::absent; },
         "PowerUISmartChargeClient not found"},
        {"not an object class",
         [](auto& f) { f.classLookup = NativeChargeLimitFramework::ClassLookup::notAnObjectClass; },
         "PowerUISmartChargeClient not found"},
        {"setMCLLimit:error: with another encoding",
         [](auto& f) { f.methods[QStringLiteral("setMCLLimit:error:")] = QStringLiteral("B28@0:8i16^@20"); },
         "signature check failed: setMCLLimit:error: is B28@0:8i16^@20, expected B28@0:8C16^@20"},
        {"two problems, in ascending selector order",
         [](auto& f) {
             // A method counts as missing both when its entry is gone and when it is there without
             // an encoding. The two are removed in the opposite order to the reported one, which
             // shows that the report is sorted.
             f.methods.erase(QStringLiteral("temporarilyDisableMCL:"));
             f.methods[QStringLiteral("getMCLLimitWithError:")] = std::nullopt;
         },
         "signature check failed: getMCLLimitWithError: missing; temporarilyDisableMCL: missing"},
        {"no alloc", [](auto& f) { f.hasAlloc = false; }, "PowerUISmartChargeClient has no alloc/initWithClientName:"},
        {"no initWithClientName:", [](auto& f) { f.methods.erase(QStringLiteral("initWithClientName:")); },
         "PowerUISmartChargeClient has no alloc/initWithClientName:"},
        {"alloc gives nil", [](auto& f) { f.allocKind = Kind::nil; }, "PowerUISmartChargeClient alloc returned nil"},
        {"init gives nil", [](auto& f) { f.initKind = Kind::nil; },
         "PowerUISmartChargeClient initWithClientName: returned nil"},
        {"init gives a non-object", [](auto& f) { f.initKind = Kind::notAnObject; },
         "PowerUISmartChargeClient initWithClientName: returned nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNativeChargeLimitFramework fake;
        c.arrange(fake);
        NativeChargeLimitClient created(fake, *log);
        EXPECT_FALSE(created.hasClient());
        EXPECT_EQ(created.unavailableReason().value_or(QString()), c.reason);
    }
}

// --- the probe -----------------------------------------------------------------------------------

TEST_F(NativeChargeLimitClientTest, SignatureMismatchMakesTheProbeLogUnavailableAndAnswerFalse)
{
    // This encoding lacks the byte for the limit, so a call would pass its arguments wrongly. The
    // probe gives up before it asks isMCLSupported.
    framework.methods[QStringLiteral("setMCLLimit:error:")] = QStringLiteral("B24@0:8^@16");
    auto& c = makeClient();
    EXPECT_FALSE(c.probe());
    EXPECT_EQ(framework.callCount(QStringLiteral("isMCLSupported")), 0);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("NativeChargeLimit: unavailable (signature check failed: "
                                                  "setMCLLimit:error: is B24@0:8^@16, expected B28@0:8C16^@20)")});
}

TEST_F(NativeChargeLimitClientTest, ProbeReadsLimitsAndStateOnceAndLogsThem)
{
    // Offered in descending order to show that the client sorts the list it keeps and logs.
    framework.offeredLimits = platform::Value::array({100, 90, 80});
    framework.enabled = true;
    framework.limit = 90;
    auto& c = makeClient();
    EXPECT_TRUE(c.probe());
    EXPECT_EQ(c.availableLimits(), (Limits{80, 90, 100}));

    // The second probe answers from the first: the call counts stay at 1 and no second line is
    // logged.
    EXPECT_TRUE(c.probe());
    EXPECT_EQ(framework.callCount(QStringLiteral("isMCLSupported")), 1);
    EXPECT_EQ(framework.callCount(QStringLiteral("availableChargeLimitsWithError:")), 1);
    EXPECT_EQ(lines(),
              QStringList{QStringLiteral(
                  "NativeChargeLimit: supported=true available=[80, 90, 100] current=enabled=true limit=90%")});
}

TEST_F(NativeChargeLimitClientTest, ProbeFallsBackToTheDefaultLimitsOnlyWhenSupported)
{
    struct Case {
        const char* name;
        bool supported;
        platform::Value offered;
        bool readFails;
        Limits expected;
    };
    // Nil, an empty array, a wrong type and a failed read all lead to the default list, as long as
    // the limit is supported. The failed read offers 80 to show that a value next to an error is
    // ignored. Without support the list stays empty.
    const Case cases[] = {
        {"nil", true, platform::Value(), false, NativeChargeLimitClient::defaultLimits()},
        {"empty", true, platform::Value::array({}), false, NativeChargeLimitClient::defaultLimits()},
        {"not an array", true, platform::Value("80"), false, NativeChargeLimitClient::defaultLimits()},
        {"read fails", true, platform::Value::array({80}), true, NativeChargeLimitClient::defaultLimits()},
        {"unsupported", false, platform::Value::array({}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNativeChargeLimitFramework fake;
        fake.supported = c.supported;
        fake.offeredLimits = c.offered;
        if (c.readFails) fake.limitsError = NativeChargeLimitFramework::Error{5, QStringLiteral("busy")};
        NativeChargeLimitClient probed(fake, *log);
        EXPECT_EQ(probed.probe(), c.supported);
        EXPECT_EQ(probed.availableLimits(), c.expected);
    }
}

TEST_F(NativeChargeLimitClientTest, FailedLimitsReadAndUnreadableStateAreLogged)
{
    // Neither fault changes the answer of the probe, which is true because the limit is supported.
    // The failed read is logged with the list assumed in its place, and the state shows as
    // unreadable.
    framework.limitsError = NativeChargeLimitFramework::Error{5, QStringLiteral("busy")};
    framework.unimplemented << QStringLiteral("getMCLLimitWithError:");
    auto& c = makeClient();
    EXPECT_TRUE(c.probe());
    EXPECT_EQ(lines(), (QStringList{
                           QStringLiteral("NativeChargeLimit: available-limits read failed "
                                          "(availableChargeLimitsWithError: refused (code 5): busy); assuming "
                                          "[80, 85, 90, 95, 100]"),
                           QStringLiteral("NativeChargeLimit: supported=true available=[80, 85, 90, 95, 100] "
                                          "current=unreadable"),
                       }));
}

TEST_F(NativeChargeLimitClientTest, MissingIsMCLSupportedImplementationMakesTheClientUnavailable)
{
    // The method table stays as it was and just the implementation is gone, so the reason differs
    // from that of a failed signature check.
    framework.unimplemented << QStringLiteral("isMCLSupported");
    auto& c = makeClient();
    EXPECT_FALSE(c.probe());
    EXPECT_EQ(c.unavailableReason().value_or(QString()), QStringLiteral("isMCLSupported has no implementation"));
    EXPECT_EQ(lines(),
              QStringList{QStringLiteral("NativeChargeLimit: unavailable (isMCLSupported has no implementation)")});
}

// --- reading -------------------------------------------------------------------------------------

TEST_F(NativeChargeLimitClientTest, OfferedLimitsKeepOnlyTheSettableRangeSorted)
{
    // 50, 79, 0 and 101 fall outside 80 to 100 and go, 85.7 is cut to 85, and both 90s stay, as
    // duplicates are not removed.
    framework.offeredLimits = platform::Value::array({100, 50, 79, 85.7, 80, 101, 0, 90, 90});
    auto& c = makeClient();
    const auto limits = c.readAvailableLimits();
    ASSERT_TRUE(limits.ok());
    EXPECT_EQ(limits.value(), (Limits{80, 85, 90, 90, 100}));

    // One element that is not a number empties the whole list instead of being skipped, yet the
    // read still yields a value and not an error.
    framework.offeredLimits = platform::Value::array({80, "85"});
    EXPECT_EQ(c.readAvailableLimits().value(), Limits{});
}

TEST_F(NativeChargeLimitClientTest, ReadStateReportsEnabledLimitAndRefusals)
{
    framework.enabled = true;
    framework.limit = 85;
    auto& c = makeClient();
    EXPECT_EQ(c.readState().value(), (NativeChargeLimitClient::State{true, 85}));

    // Set after a good read: the next readState() asks the framework again and does not repeat the
    // 85 from before.
    framework.stateError = NativeChargeLimitFramework::Error{3, QStringLiteral("not permitted")};
    EXPECT_EQ(c.readState().error().description(),
              QStringLiteral("isMCLCurrentlyEnabled: refused (code 3): not permitted"));
}

TEST_F(NativeChargeLimitClientTest, EveryCallWithoutAClientIsUnavailable)
{
    framework.loads = false;
    auto& c = makeClient();
    const QString description = QStringLiteral("PowerUI charge limit unavailable: PowerUI.framework did not load");
    EXPECT_EQ(c.readState().error().description(), description);
    EXPECT_EQ(c.readAvailableLimits().error().description(), description);
    // 80 is in the default list, so it is the missing client and not the limit that refuses here.
    EXPECT_EQ(c.setLimit(80).error().description(), description);
    EXPECT_EQ(c.performSelectorNamed(QStringLiteral("disableMCL:")).error().description(), description);
}

// --- writing -------------------------------------------------------------------------------------

TEST_F(NativeChargeLimitClientTest, SetLimitRefusesLimitsMacOSDoesNotOfferWithoutCallingIt)
{
    framework.offeredLimits = platform::Value::array({80, 90, 100});
    auto& c = makeClient();
    // Without the probe the default list would apply, and 85 would be accepted.
    c.probe();
    // 79 and 101 lie outside the range; 85 lies inside and is in the default list, but this
    // framework does not offer it.
    for (const std::int64_t limit : {79, 101, 85}) {
        SCOPED_TRACE(limit);
        const auto set = c.setLimit(limit);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error(), Failure::invalidLimit(limit));
        EXPECT_EQ(set.error().description(), QStringLiteral("limit %1% is not one macOS offers").arg(limit));
    }
    EXPECT_EQ(framework.callCount(QStringLiteral("setMCLLimit:error:")), 0);
    EXPECT_TRUE(c.setLimit(90).ok());
    EXPECT_EQ(framework.lastSetLimit, std::optional<std::uint8_t>(90));
}

TEST_F(NativeChargeLimitClientTest, BeforeTheProbeTheDefaultListDecidesWhatMaySet)
{
    auto& c = makeClient();
    // The default list is 80, 85, 90, 95 and 100, so 95 passes, while 92 is refused although it is
    // in range.
    EXPECT_TRUE(c.setLimit(95).ok());
    EXPECT_EQ(c.setLimit(92).error(), Failure::invalidLimit(92));
}

TEST_F(NativeChargeLimitClientTest, RefusedCallsDescribeTheSelectorCodeAndMessage)
{
    const QString set = QStringLiteral("setMCLLimit:error:");
    const QString disable = QStringLiteral("disableMCL:");
    struct Case {
        const char* name;
        QString selector;
        bool result;
        std::int64_t errorCode; // 0: no error
        const char* errorMessage;
        QString description;
    };
    // An error decides over the returned value, even over YES. NO without an error has no code of
    // its own and is reported as -1 with the text returned NO.
    const Case cases[] = {
        {"NO without an error", set, false, 0, "", "setMCLLimit:error: refused (code -1): returned NO"},
        {"an error", set, false, 9, "locked", "setMCLLimit:error: refused (code 9): locked"},
        {"an error despite YES", set, true, 4, "odd", "setMCLLimit:error: refused (code 4): odd"},
        {"named call NO", disable, false, 0, "", "disableMCL: refused (code -1): returned NO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNativeChargeLimitFramework fake;
        auto& answer = fake.answers[c.selector];
        answer.result = c.result;
        if (c.errorCode != 0)
            answer.error = NativeChargeLimitFramework::Error{c.errorCode, QString::fromUtf8(c.errorMessage)};
        NativeChargeLimitClient refusing(fake, *log);
        // 80 passes the client's own check, so the refusal comes from the framework.
        const auto outcome = c.selector == set ? refusing.setLimit(80) : refusing.performSelectorNamed(c.selector);
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().description(), c.description);
    }
}

TEST_F(NativeChargeLimitClientTest, NamedCallOfAMethodWithoutImplementationIsUnavailable)
{
    // One missing implementation makes that call unavailable and leaves the client working:
    // disableMCL: still goes through.
    framework.unimplemented << QStringLiteral("temporarilyDisableMCL:");
    auto& c = makeClient();
    EXPECT_EQ(c.performSelectorNamed(QStringLiteral("temporarilyDisableMCL:")).error(),
              Failure::unavailable(QStringLiteral("temporarilyDisableMCL: missing")));
    EXPECT_TRUE(c.performSelectorNamed(QStringLiteral("disableMCL:")).ok());
}

// --- helpers -------------------------------------------------------------------------------------

TEST(NativeChargeLimitSnapping, PicksTheNearestOfferedValueAndTheLargerOnATie)
{
    struct Case {
        std::int64_t stored;
        Limits offered;
        std::int64_t snapped;
    };
    // An empty offer means the default list. 82 is 2 from 80 and 3 from 85, so it gives 80, and 83
    // the reverse; 85 is 5 from both 80 and 90, so the larger wins; 40 is raised to the lowest
    // value; 97 is 2 from 95 and 3 from 100, so it gives 95.
    const Case cases[] = {
        {82, {}, 80}, {83, {}, 85}, {100, {}, 100}, {85, {90, 80}, 90}, {40, {}, 80}, {97, {80, 95, 100}, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(charging::rules::snapToOfferedLimit(c.stored, c.offered), c.snapped);
    }
    EXPECT_EQ(limitListNotation({80, 85}), QStringLiteral("[80, 85]"));
    EXPECT_EQ(limitListNotation({}), QStringLiteral("[]"));
}

} // namespace
