/*
 * Runs the simulator-backed login item, accessibility, workspace and system information classes
 * against simulated state. The translator tests hand JSON straight to the free functions, while
 * the rest send calls through a channel: either a FakeSimChannel with scripted answers or an
 * InProcessChannel that owns a sim::Machine. In the fixture tests the machine is changed with the
 * kSet op and inspected with the kStatus op on the same channel the tested object uses, so both
 * ends of each exchange are checked. Order matters inside a test, because each step starts from
 * the machine state the previous one left.
 */
#include "FakeSimChannel.h"

#include "platform/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimLoginItem.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimWorkspace.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace platform;
namespace proto = platform::simproto;

namespace {

// Wraps the text in brackets so that a bare value such as null or true also parses: "true" becomes
// "[true]" and element 0 is the value. Text that does not parse is reported here, and the empty
// document then yields an undefined value.
QJsonValue json(const char* text)
{
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.array().at(0);
}

// --- translators --------------------------------------------------------------------------------

TEST(SimLoginItemTranslatorsTest, StatusKeepsRawNumbersAndChangesTellRefusalsFromMalformedReplies)
{
    EXPECT_EQ(toLoginItemStatus(json(R"({"status": 2})")), LoginItemStatus::requiresApproval);
    // The number is carried over as it is, so 17 comes back as the enum value 17 and not as an
    // error or a default.
    EXPECT_EQ(toLoginItemStatus(json(R"({"status": 17})")), static_cast<LoginItemStatus>(17));
    // None of these holds a whole number under "status": a fraction, a string, a missing key, and
    // two values that are not objects. Each has to give no status at all.
    for (const char* bad : {R"({"status": 1.5})", R"({"status": "1"})", "{}", "null", "[1]"})
        EXPECT_EQ(toLoginItemStatus(json(bad)), std::nullopt) << bad;

    // The code and domain are compared only for rows that fail, so a succeeding row fills them
    // with 0 and "".
    struct Case {
        const char* reply;
        bool succeeds;
        std::int64_t code;
        const char* domain;
    };
    // A refusal is passed on only when its code is a number and its domain is present. The second
    // row keeps code 1 and its own domain; the third has the same code but no domain, so it
    // becomes kSimServiceMalformedReply under kSimLoginItemErrorDomain.
    const Case cases[] = {
        {R"({"status": 1})", true, 0, ""},
        {R"({"errorCode": 1, "errorDomain": "SMAppServiceErrorDomain", "errorDescription": "Operation not permitted"})",
         false, 1, "SMAppServiceErrorDomain"},
        {R"({"errorCode": 1, "errorDescription": "no domain"})", false, kSimServiceMalformedReply,
         kSimLoginItemErrorDomain},
        {R"({"errorCode": "1", "errorDomain": "D", "errorDescription": "x"})", false, kSimServiceMalformedReply,
         kSimLoginItemErrorDomain},
        {"true", false, kSimServiceMalformedReply, kSimLoginItemErrorDomain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto result = toLoginItemResult(json(c.reply));
        // This must be fatal: the lines below read error(), which a result that succeeded does not
        // have.
        ASSERT_EQ(static_cast<bool>(result), c.succeeds);
        if (c.succeeds) continue;
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().domain, QString::fromLatin1(c.domain));
        EXPECT_FALSE(result.error().description.isEmpty());
    }
}

// A status query has no way to return an error, so a failed call turns into notFound. A
// registration does return one, and it carries the channel's own text as its description.
TEST(SimLoginItemTranslatorsTest, ALostSimulatorReadsAsNotFoundAndChangesFailWithOurOwnCode)
{
    FakeSimChannel channel;
    channel.fail(QString::fromLatin1(proto::kLoginItemStatus), QStringLiteral("gone"));
    channel.fail(QString::fromLatin1(proto::kLoginItemRegister), QStringLiteral("gone"));
    SimLoginItem item(channel);
    EXPECT_EQ(item.status(), LoginItemStatus::notFound);
    const auto registered = item.registerItem();
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error().code, kSimServiceUnreachable);
    EXPECT_EQ(registered.error().description, QStringLiteral("gone"));
}

// --- over the in-process machine ----------------------------------------------------------------

class SimSystemIntegrationTest : public ::testing::Test {
protected:
    // ASSERT cannot be used in a function that returns a value, so a scenario that does not load
    // is recorded with EXPECT and a plain machine takes its place. The channel member is thus
    // built on a real object either way.
    static std::unique_ptr<sim::Machine> defaultMachine()
    {
        auto machine = sim::loadScenario(QString::fromLatin1(sim::kDefaultScenario));
        EXPECT_TRUE(machine) << (machine ? "" : machine.error().toStdString());
        return machine ? std::move(machine).value() : std::make_unique<sim::Machine>();
    }

    // Changes one value of the machine, addressed by a dotted path such as "loginItem.status". A
    // refused change fails the test, but the ASSERT leaves only this helper, so the calling test
    // runs on.
    void set(const char* path, const QJsonValue& value)
    {
        ASSERT_TRUE(channel.call(QString::fromLatin1(proto::kSet), {{QStringLiteral("path"), QString::fromLatin1(path)},
                                                                    {QStringLiteral("value"), value}}));
    }
    // A failed call gives an empty object, from which later lookups read defaults such as 0 or an
    // empty string. The EXPECT marks the test as failed before that can mislead.
    QJsonObject status()
    {
        const auto reply = channel.call(QString::fromLatin1(proto::kStatus));
        EXPECT_TRUE(reply);
        return reply ? reply.value().toObject() : QJsonObject();
    }

    // gtest builds a new fixture for each test, so registrations, prompt counts and opened URLs do
    // not carry over from one test to the next.
    sim::InProcessChannel channel{defaultMachine()};
    ManualScheduler scheduler;
};

TEST_F(SimSystemIntegrationTest, LoginItemFollowsTheMachineAndItsRefusals)
{
    SimLoginItem item(channel);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    // The machine's own report spells the status as a word, while the translator above takes a
    // number.
    EXPECT_EQ(status().value(QStringLiteral("loginItem")).toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("enabled"));

    set("loginItem.status", QStringLiteral("requiresApproval"));
    // A successful result means only that the request was taken. The status stays
    // requiresApproval, so callers have to read it again after registering.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::requiresApproval) << "registration does not approve";

    set("loginItem.registerFails", true);
    // The one switch refuses both directions, so registering and unregistering are each tried
    // while it is on.
    for (const bool registering : {true, false}) {
        const auto result = registering ? item.registerItem() : item.unregisterItem();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, QStringLiteral("SMAppServiceErrorDomain"));
        EXPECT_GT(result.error().code, 0);
        EXPECT_FALSE(result.error().description.isEmpty());
    }
    // Neither refused call changed the status that was set before them.
    EXPECT_EQ(item.status(), LoginItemStatus::requiresApproval);

    set("loginItem.registerFails", false);
    ASSERT_TRUE(item.unregisterItem());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    set("loginItem.status", 12);
    // The status can also be set as a raw number, and 12 reaches the caller unchanged.
    EXPECT_EQ(item.status(), static_cast<LoginItemStatus>(12));
}

TEST_F(SimSystemIntegrationTest, OnlyThePromptingTrustQueryIsRecorded)
{
    SimAccessibility accessibility(channel);
    // Fetches a fresh report on each call, so a count read earlier does not follow later queries.
    const auto prompts = [this] {
        return status().value(QStringLiteral("accessibility")).toObject().value(QStringLiteral("prompts")).toObject();
    };

    EXPECT_FALSE(accessibility.isProcessTrusted());
    EXPECT_EQ(prompts().value(QStringLiteral("count")).toInt(), 0) << "the silent query never prompts";

    EXPECT_FALSE(accessibility.isProcessTrustedWithPrompt());
    EXPECT_FALSE(accessibility.isProcessTrustedWithPrompt());
    EXPECT_FALSE(accessibility.isProcessTrusted()) << "the prompt alone grants nothing";
    const QJsonObject asked = prompts();
    EXPECT_EQ(asked.value(QStringLiteral("count")).toInt(), 2);
    const QJsonArray times = asked.value(QStringLiteral("times")).toArray();
    // Fatal because element 1 is read next. There is one time for each of the two prompting
    // queries.
    ASSERT_EQ(times.size(), 2);
    EXPECT_TRUE(QDateTime::fromString(times.at(1).toString(), Qt::ISODateWithMs).isValid());

    set("accessibility.trusted", true);
    EXPECT_TRUE(accessibility.isProcessTrusted());
    EXPECT_TRUE(accessibility.isProcessTrustedWithPrompt());
    // Being trusted does not stop the recording: the two earlier prompting queries plus this one
    // make 3, and the silent ones add nothing.
    EXPECT_EQ(prompts().value(QStringLiteral("count")).toInt(), 3);
}

TEST_F(SimSystemIntegrationTest, OpenedURLsAreRecordedAndAnInvalidOneIsRefused)
{
    SimWorkspace workspace(channel, scheduler);
    const QUrl pane(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
    // The space and the non-ASCII letter both need encoding on the wire, which a plain address
    // would not put to the test.
    const QUrl page(QStringLiteral("https://example.com/a b?q=ä"));
    EXPECT_TRUE(workspace.openURL(pane));
    EXPECT_TRUE(workspace.openURL(page));
    // An empty URL and one without a scheme are both refused, and neither may appear in the list
    // read below.
    EXPECT_FALSE(workspace.openURL(QUrl()));
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("relative/path"))));

    // The dot is part of one flat key here. QJsonObject::value does not walk paths, unlike the
    // paths given to set().
    const QJsonArray opened = status().value(QStringLiteral("workspace.openedURLs")).toArray();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).toString(), QString::fromUtf8(pane.toEncoded()));
    // Compared as QUrl and not as text, since the recorded string may be encoded differently from
    // the way it was written above.
    EXPECT_EQ(QUrl(opened.at(1).toString()), page) << "the address arrives as it was asked for";
}

TEST(SimSystemInfoProcessorTest, TheProcessorIsTheMachinesAndIsAskedOnce)
{
    // Both values are tried, so an answer that is fixed in the class would fail one of the rounds.
    for (const bool appleSilicon : {true, false}) {
        SCOPED_TRACE(appleSilicon);
        auto machine = std::make_unique<sim::Machine>();
        ASSERT_TRUE(machine->set(QStringLiteral("system.appleSilicon"), appleSilicon));
        sim::InProcessChannel channel(std::move(machine));
        SimSystemInfo system(channel);
        EXPECT_EQ(system.isAppleSilicon(), appleSilicon);
    }

    FakeSimChannel fake;
    // The reply has version numbers but says nothing of the processor, which leaves the class to
    // fall back on its default.
    fake.reply(QString::fromLatin1(proto::kSystemInfo), json(R"({"major": 15, "minor": 2, "patch": 0})"));
    SimSystemInfo older(fake);
    EXPECT_TRUE(older.isAppleSilicon()) << "a simulator that does not say is the Apple-silicon default";
    EXPECT_EQ(older.operatingSystemVersion().major, 15);
    // Two different questions were answered above from a single call, so the reply to the first
    // must be kept for the second.
    EXPECT_EQ(fake.callCount(QString::fromLatin1(proto::kSystemInfo)), 1);
}

} // namespace
