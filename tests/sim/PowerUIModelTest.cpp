/*
 * Checks the charge limit of a simulated macOS 27 Mac from two sides: the calls an application
 * makes on the native framework, and the edits a user makes in System Settings. Both travel over
 * one channel to the service, which acts on the machine, so an edit on one side must show on the
 * other. The tests also change the machine directly, by settings, charge level, plugging and
 * simulated time, and then read the battery's state. A client object has to be created before its
 * methods can answer. The last test covers only the command-line parser.
 */
#include "sim/PowerUIModel.h"

#include "platform/sim/SimNativeChargeLimitFramework.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/SmcEncoding.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::NativeChargeLimitFramework;
using Error = NativeChargeLimitFramework::Error;
namespace proto = platform::simproto;

// The macOS 27 Mac, reached the way the application reaches it: the sim backend over a channel to its service.
class PowerUIModelTest : public ::testing::Test {
protected:
    // Builds from the machine outwards, since each object is made from the one before it.
    // GoogleTest's fatal ASSERT macros cannot be used in a constructor, hence the EXPECT.
    PowerUIModelTest()
    {
        auto loaded = sim::loadScenario(QStringLiteral("laptop-macos27-native"));
        EXPECT_TRUE(loaded.ok()) << qPrintable(loaded.ok() ? QString() : loaded.error());
        machine = std::move(loaded).value();
        service = std::make_unique<sim::MachineService>(*machine);
        channel = std::make_unique<sim::InProcessChannel>(*service);
        framework = std::make_unique<platform::SimNativeChargeLimitFramework>(*channel);
    }

    // alloc + initWithClientName:, as the client does it.
    NativeChargeLimitFramework::ObjectRef createClient()
    {
        EXPECT_TRUE(framework->load(QString::fromLatin1(NativeChargeLimitFramework::kLibraryPath)));
        const auto allocated = framework->alloc();
        const auto client = framework->initWithClientName(allocated.ref, QStringLiteral("Ambrel"));
        EXPECT_EQ(client.kind, NativeChargeLimitFramework::ObjectResult::Kind::object);
        // Callers must use the reference that init returns, not the one from alloc: a merely
        // allocated object does not work as a client.
        return client.ref;
    }
    // Writes to the machine directly, past the channel, so a test can change what the framework
    // will meet on its next call.
    void set(const char* path, const QJsonValue& value)
    {
        const auto applied = machine->set(QString::fromLatin1(path), value);
        ASSERT_TRUE(applied.ok()) << qPrintable(applied.ok() ? QString() : applied.error());
    }
    // Sends what a user would do in System Settings. The limit is left out of the request unless
    // given, as only setting a limit uses one.
    platform::Result<QJsonValue, QString> user(const char* action, std::optional<int> limit = std::nullopt)
    {
        QJsonObject arguments{{QLatin1String(proto::powerui::kAction), QString::fromLatin1(action)}};
        if (limit) arguments.insert(QLatin1String(proto::powerui::kLimit), *limit);
        return channel->call(QString::fromLatin1(proto::powerui::kUser), arguments);
    }
    int percent() const { return machine->batteryReading().percent; }
    sim::FlowState state() const { return machine->batteryReading().state; }

    // Destroyed from the bottom up, so the framework goes before the channel it uses and the
    // machine goes last.
    std::unique_ptr<sim::Machine> machine;
    std::unique_ptr<sim::MachineService> service;
    std::unique_ptr<sim::InProcessChannel> channel;
    std::unique_ptr<platform::SimNativeChargeLimitFramework> framework;
};

TEST_F(PowerUIModelTest, TheMacOS27ScenarioOffersTheFrameworkWithTheRealMethodTable)
{
    EXPECT_EQ(machine->system().config().major, 27);
    for (const char* key : {"CHTE", "CHIE", "ACLC"}) {
        // The keys are still known but have size 0, which differs from an unknown key, where info
        // is empty.
        const auto info = machine->smcKeys().info(*sim::fourCharCode(QString::fromLatin1(key)));
        ASSERT_TRUE(info.has_value()) << key;
        EXPECT_EQ(info->size, 0u) << key;
    }

    const auto client = createClient();
    EXPECT_EQ(framework->lookUpClass(QString::fromLatin1(NativeChargeLimitFramework::kClassName)),
              NativeChargeLimitFramework::ClassLookup::found);
    // Objective-C type encoding: returns bool (B), takes an unsigned char at offset 16 (C16) and a
    // pointer to an object at 20 (^@20), 28 bytes in all.
    EXPECT_EQ(framework->instanceMethod(QStringLiteral("setMCLLimit:error:"))->typeEncoding,
              QStringLiteral("B28@0:8C16^@20"));
    EXPECT_TRUE(framework->hasImplementation(client, QStringLiteral("isMCLSupported")));
    EXPECT_TRUE(framework->isMCLSupported(client));
    std::optional<Error> error;
    EXPECT_EQ(framework->availableChargeLimits(client, error), platform::Value::array({80, 85, 90, 95, 100}));
    // The answer is a number and not a bool, so the comparison is with 0u; other tests expect 1u
    // while the limit is on.
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(client, error), 0u);
    EXPECT_FALSE(error.has_value());
}

TEST_F(PowerUIModelTest, SwitchesReachTheMethodTableOverTheWire)
{
    set("powerui.encodings", QJsonObject{{"setMCLLimit:error:", "B28@0:8i16^@20"}, {"disableMCL:", ""}});
    set("powerui.missingMethods", QJsonArray{"getMCLLimitWithError:"});
    // The i in place of C makes the argument an int. The changed setting shows at once, without
    // loading the framework again.
    EXPECT_EQ(framework->instanceMethod(QStringLiteral("setMCLLimit:error:"))->typeEncoding,
              QStringLiteral("B28@0:8i16^@20"));
    // Two different gaps: this method is found but has no encoding, while the one named in
    // missingMethods is not found at all.
    EXPECT_FALSE(framework->instanceMethod(QStringLiteral("disableMCL:"))->typeEncoding.has_value());
    EXPECT_FALSE(framework->instanceMethod(QStringLiteral("getMCLLimitWithError:")).has_value());

    set("powerui.class", "notAnObjectClass");
    EXPECT_EQ(framework->lookUpClass(QString::fromLatin1(NativeChargeLimitFramework::kClassName)),
              NativeChargeLimitFramework::ClassLookup::notAnObjectClass);
    set("powerui.loads", false);
    EXPECT_FALSE(framework->load(QString::fromLatin1(NativeChargeLimitFramework::kLibraryPath)));
}

TEST_F(PowerUIModelTest, ConfiguredOutcomesAndOddLimitListsArriveAsTheFrameworkGivesThem)
{
    const auto client = createClient();
    set("powerui.outcomes",
        QJsonObject{{"setMCLLimit:error:", QJsonObject{{"code", 7}, {"message", "locked"}}}, {"disableMCL:", "no"}});
    std::optional<Error> error;
    // An outcome with a code and a message makes the call fail with that error, and the limit must
    // stay off.
    EXPECT_FALSE(framework->setMCLLimit(client, 85, error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 7);
    EXPECT_EQ(error->localizedDescription, QStringLiteral("locked"));
    EXPECT_FALSE(machine->powerUI().state().enabled);

    // Cleared so that the error from the call above cannot be mistaken for one from this call,
    // which fails without giving any.
    error.reset();
    EXPECT_FALSE(framework->callReturningBool(client, QStringLiteral("disableMCL:"), error));
    EXPECT_FALSE(error.has_value());

    struct Case {
        QJsonValue configured;
        platform::Value returned;
    };
    // The list must arrive just as configured, even when it is null, a plain string, or holds a
    // fraction or a value above 100. Judging it is left to the caller.
    const Case cases[] = {
        {QJsonValue(), platform::Value()},
        {QJsonArray{50, 80.5, 120}, platform::Value::array({50, 80.5, 120})},
        {QStringLiteral("80"), platform::Value("80")},
    };
    for (const auto& c : cases) {
        set("powerui.limits", c.configured);
        EXPECT_EQ(framework->availableChargeLimits(client, error), c.returned);
    }
}

TEST_F(PowerUIModelTest, TheLimitHoldsTheBatteryAndDrainsItWhenAbove)
{
    const auto client = createClient();
    std::optional<Error> error;
    ASSERT_TRUE(framework->setMCLLimit(client, 80, error));
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(client, error), 1u);
    EXPECT_EQ(framework->getMCLLimit(client, error), 80);

    // From 72 % on AC it charges up to the limit and is held there as the system's hold.
    machine->advance(3 * 3600);
    EXPECT_EQ(percent(), 80);
    EXPECT_EQ(state(), sim::FlowState::held);
    EXPECT_TRUE(machine->batteryReading().optimizedHoldEngaged);

    // Above it on AC, the Mac runs from its battery until it is back at the limit.
    ASSERT_TRUE(machine->setLevel(86).ok());
    // The state changes as soon as the level is above the limit, before any time passes.
    EXPECT_EQ(state(), sim::FlowState::drainingOnAC);
    EXPECT_TRUE(machine->batteryReading().onAC);
    EXPECT_LT(machine->batteryReading().currentMa, -150);
    // Six more hours take the level from 86 down to the limit; it must stop at 80 and not drain
    // further.
    machine->advance(6 * 3600);
    EXPECT_EQ(percent(), 80);
    EXPECT_EQ(state(), sim::FlowState::held);
}

// Starts exactly at the limit, where the battery would be held, so charging can only come from the
// lift.
TEST_F(PowerUIModelTest, ALiftedLimitChargesToFullUntilTheNextUnplug)
{
    const auto client = createClient();
    std::optional<Error> error;
    ASSERT_TRUE(framework->setMCLLimit(client, 80, error));
    ASSERT_TRUE(machine->setLevel(80).ok());
    ASSERT_TRUE(framework->callReturningBool(client, QStringLiteral("temporarilyDisableMCL:"), error));
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(client, error), 0u);
    EXPECT_EQ(state(), sim::FlowState::charging);

    machine->unplug();
    // Read while still unplugged: the unplug itself ends the lift, not the next plug.
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(client, error), 1u);
    ASSERT_TRUE(machine->plug().ok());
    EXPECT_EQ(state(), sim::FlowState::held);

    // Turning the limit off, unlike lifting it, is done here on a Mac that is already held, and
    // releases it at once.
    ASSERT_TRUE(framework->callReturningBool(client, QStringLiteral("disableMCL:"), error));
    EXPECT_EQ(state(), sim::FlowState::charging);
}

TEST_F(PowerUIModelTest, UserEditsInSystemSettingsChangeWhatTheFrameworkReports)
{
    const auto client = createClient();
    std::optional<Error> error;
    ASSERT_TRUE(user(proto::powerui::kActionSetLimit, 90).ok());
    EXPECT_EQ(framework->getMCLLimit(client, error), 90);
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(client, error), 1u);

    ASSERT_TRUE(user(proto::powerui::kActionOff).ok());
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(client, error), 0u);
    const auto on = user(proto::powerui::kActionOn);
    ASSERT_TRUE(on.ok());
    // The limit was turned off and on again without a number, so 90 must have been remembered in
    // between.
    EXPECT_EQ(on.value().toObject().value(QStringLiteral("heldLimit")).toInt(), 90);

    // A limit of 30 and an unknown action are both refused.
    EXPECT_FALSE(user(proto::powerui::kActionSetLimit, 30).ok());
    EXPECT_FALSE(user("jump").ok());
    set("powerui.present", false);
    // Without the framework a user edit fails, but asking for the status still works.
    EXPECT_FALSE(user(proto::powerui::kActionOff).ok());
    EXPECT_TRUE(user(proto::powerui::kActionStatus).ok());
    EXPECT_FALSE(framework->load(QString::fromLatin1(NativeChargeLimitFramework::kLibraryPath)));
}

TEST_F(PowerUIModelTest, MessagesToAnythingButTheClientObjectAnswerLikeNil)
{
    // A valid client exists and the framework is loaded, so the nil answers below are due to the
    // receiver alone.
    createClient();
    std::optional<Error> error;
    set("powerui.outcomes", QJsonObject{{"isMCLCurrentlyEnabled:", QJsonObject{{"code", 1}, {"message", "x"}}}});
    // The method is set to fail with code 1. Getting 0 and no error shows that the message never
    // reached it, as with a message to nil in Objective-C.
    EXPECT_EQ(framework->isMCLCurrentlyEnabled(NativeChargeLimitFramework::kNil, error), 0u);
    EXPECT_FALSE(error.has_value());
    // An object that was allocated but never initialised is refused too, and the limit stays off.
    EXPECT_FALSE(framework->setMCLLimit(sim::PowerUIModel::kAllocatedObject, 80, error));
    EXPECT_FALSE(machine->powerUI().state().enabled);
}

TEST(PowerUICommandTest, PowerUICommandsBecomeUserRequests)
{
    const auto words = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* w : list)
            out << QString::fromLatin1(w);
        return out;
    };
    const auto setLimit = sim::parseSimCommand(words({"powerui", "set-limit", "85"}));
    ASSERT_TRUE(setLimit.ok());
    EXPECT_EQ(setLimit.value().op, QString::fromLatin1(proto::powerui::kUser));
    // The parser turns set-limit into the action setLimit and the text 85 into a JSON number.
    EXPECT_EQ(setLimit.value().arguments, (QJsonObject{{"action", "setLimit"}, {"limit", 85}}));
    for (const char* sub : {"status", "off", "on", "lift"}) {
        const auto command = sim::parseSimCommand(words({"powerui", sub}));
        ASSERT_TRUE(command.ok()) << sub;
        EXPECT_TRUE(command.value().arguments.contains(QStringLiteral("action"))) << sub;
    }
    // A missing subcommand and a limit that is not a number are refused by the parser, before any
    // machine is involved.
    EXPECT_FALSE(sim::parseSimCommand(words({"powerui"})).ok());
    EXPECT_FALSE(sim::parseSimCommand(words({"powerui", "set-limit", "lots"})).ok());
    EXPECT_TRUE(sim::simUsage().contains(QStringLiteral("powerui set-limit")));
}

} // namespace
