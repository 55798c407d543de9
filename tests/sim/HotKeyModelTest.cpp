/*
 * Checks the hot key operations of the simulated window server by sending them through the machine
 * service, then checks the command parser that yields the same operations. The fixture ties one
 * machine, one service and a list of press events together, and its helper sends an operation
 * under a chosen process id, so a test can play several processes against one table of hot keys.
 * Registrations, holds and releases build on each other within a test, while each test starts with
 * a fresh machine. The parser tests need no service and compare only the operation name and its
 * arguments.
 */
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace {

namespace hk = platform::simproto::hotkeys;

QJsonObject combo(int keyCode, int modifiers)
{
    return {{QLatin1String(hk::kKeyCode), keyCode}, {QLatin1String(hk::kModifiers), modifiers}};
}

// Signature and number are the same in each registration, so the tests tell hot keys apart by the
// reference the service returns.
QJsonObject registration(int keyCode, int modifiers)
{
    QJsonObject arguments = combo(keyCode, modifiers);
    arguments.insert(QLatin1String(hk::kSignature), static_cast<qint64>(0x414D4252));
    arguments.insert(QLatin1String(hk::kNumber), 1);
    return arguments;
}

// The window server's hot keys as the daemon serves them to several processes.
struct HotKeyServiceTest : ::testing::Test {
    // The sink is set in the constructor body, when all members exist, because it appends to
    // events, which is declared last.
    HotKeyServiceTest()
    {
        service.setEventSink([this](const QString& event, const QJsonObject& fields) {
            if (event == QLatin1String(hk::kEventPressed)) events.push_back(fields);
        });
    }

    // Expects the operation to be answered, not to be granted: a refusal that comes as a status
    // inside the reply passes here. A failed operation is reported and yields an empty object,
    // whose fields then read as 0 or false. A reply that is no object also comes back empty.
    QJsonObject call(const char* op, const QJsonObject& arguments, qint64 pid = 100)
    {
        const auto reply = service.handle(QString::fromLatin1(op), arguments, {pid});
        EXPECT_TRUE(reply) << op << ": " << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value().toObject() : QJsonObject();
    }

    sim::Machine machine;
    // Declared after machine, since it is constructed from it.
    sim::MachineService service{machine};
    std::vector<QJsonObject> events;
};

TEST_F(HotKeyServiceTest, APressReachesTheProcessThatRegisteredTheCombination)
{
    // Key code 0 with 0x1800 is what the parser test below gets from ctrl+opt+a. A refused
    // registration has no reference and reads as 0, so the assertion on the next line stops the
    // test.
    const qint64 ref = call(hk::kRegister, registration(0, 0x1800)).value(QLatin1String(hk::kHotKey)).toInteger();
    ASSERT_GT(ref, 0);

    const QJsonObject pressed = call(hk::kPress, combo(0, 0x1800));
    EXPECT_TRUE(pressed.value(QLatin1String(hk::kDelivered)).toBool());
    EXPECT_EQ(pressed.value(QLatin1String(hk::kPid)).toInteger(), 100);
    EXPECT_TRUE(QDateTime::fromString(pressed.value(QLatin1String(hk::kTime)).toString(), Qt::ISODateWithMs).isValid());
    // The event is already there when the press returns, so no waiting is needed.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().value(QLatin1String(hk::kHotKey)).toInteger(), ref);
    EXPECT_EQ(events.front().value(QLatin1String(hk::kSignature)).toInteger(), 0x414D4252);

    // Bits beyond Carbon's four modifiers (caps lock, 0x0400) do not make another combination.
    EXPECT_TRUE(call(hk::kPress, combo(0, 0x1800 | 0x0400)).value(QLatin1String(hk::kDelivered)).toBool());
    // 0x1000 is only one of the two registered modifier bits, and part of a combination does not
    // match. The count below stays at 2: the first press and the one with the extra bit.
    EXPECT_FALSE(call(hk::kPress, combo(0, 0x1000)).value(QLatin1String(hk::kDelivered)).toBool());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(HotKeyServiceTest, ATakenCombinationIsRefusedWithTheCarbonStatus)
{
    call(hk::kRegister, registration(0, 0x1800), 100);
    // The refusal is an ordinary reply with a status field, so the helper's own expectation still
    // holds.
    EXPECT_EQ(call(hk::kRegister, registration(0, 0x1800), 200).value(QLatin1String(hk::kStatus)).toInt(), -9878)
        << "another process registered it first";

    // A held combination counts as taken although nobody registered it, even for the process that
    // asks next. Releasing it makes the same registration succeed.
    call(hk::kHold, combo(11, 0x0300));
    EXPECT_EQ(call(hk::kRegister, registration(11, 0x0300)).value(QLatin1String(hk::kStatus)).toInt(), -9878);
    call(hk::kRelease, combo(11, 0x0300));
    EXPECT_GT(call(hk::kRegister, registration(11, 0x0300)).value(QLatin1String(hk::kHotKey)).toInteger(), 0);
}

TEST_F(HotKeyServiceTest, OnlyTheOwnerUnregistersAndAGoneProcessLeavesNothingBehind)
{
    const qint64 ref = call(hk::kRegister, registration(0, 0x1800), 100).value(QLatin1String(hk::kHotKey)).toInteger();
    // Sent without the helper, because this reply is a plain bool that the helper would turn into
    // an empty object. A foreign process gets a successful reply of false, not an error.
    const auto foreign =
        service.handle(QString::fromLatin1(hk::kUnregister), {{QLatin1String(hk::kHotKey), ref}}, {200});
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(foreign.value().toBool());

    service.processGone(100);
    EXPECT_FALSE(call(hk::kPress, combo(0, 0x1800)).value(QLatin1String(hk::kDelivered)).toBool());
    EXPECT_TRUE(call(hk::kList, {}).value(QLatin1String(hk::kRegistered)).toArray().isEmpty());
    EXPECT_GT(call(hk::kRegister, registration(0, 0x1800), 300).value(QLatin1String(hk::kHotKey)).toInteger(), 0);
}

TEST_F(HotKeyServiceTest, MalformedRequestsAreRefused)
{
    // No arguments, a key code out of range, negative modifiers and a key code of the wrong type;
    // both press and register must refuse each of them.
    for (const QJsonObject& arguments :
         {QJsonObject{}, combo(70000, 0), combo(0, -1),
          QJsonObject{{QLatin1String(hk::kKeyCode), QStringLiteral("a")}, {QLatin1String(hk::kModifiers), 0}}}) {
        EXPECT_FALSE(service.handle(QString::fromLatin1(hk::kPress), arguments, {1}));
        EXPECT_FALSE(service.handle(QString::fromLatin1(hk::kRegister), arguments, {1}));
    }
    EXPECT_FALSE(service.handle(QStringLiteral("hotkeys.nothing"), {}, {1}));
}

TEST(HotKeyCommand, KeyCommandsCarryTheCombinationAsCarbonSees)
{
    // Carbon's bits add up: command 0x0100 and shift 0x0200 give 0x0300, control 0x1000 and option
    // 0x0800 give 0x1800. A key without modifiers carries 0.
    const struct {
        QStringList arguments;
        const char* op;
        int keyCode;
        int modifiers;
    } cases[] = {
        {{QStringLiteral("key"), QStringLiteral("cmd+shift+b")}, hk::kPress, 11, 0x0300},
        {{QStringLiteral("key"), QStringLiteral("ctrl+opt+a")}, hk::kPress, 0, 0x1800},
        {{QStringLiteral("key"), QStringLiteral("hold"), QStringLiteral("ctrl+opt+a")}, hk::kHold, 0, 0x1800},
        {{QStringLiteral("key"), QStringLiteral("release"), QStringLiteral("f5")}, hk::kRelease, 96, 0},
    };
    for (const auto& c : cases) {
        const auto command = sim::parseSimCommand(c.arguments);
        ASSERT_TRUE(command) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(command.value().op, QString::fromLatin1(c.op));
        EXPECT_EQ(command.value().arguments.value(QLatin1String(hk::kKeyCode)).toInt(), c.keyCode);
        EXPECT_EQ(command.value().arguments.value(QLatin1String(hk::kModifiers)).toInt(), c.modifiers);
    }
    const auto list = sim::parseSimCommand({QStringLiteral("key"), QStringLiteral("list")});
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value().op, QString::fromLatin1(hk::kList));

    // No combination at all, an unknown modifier, a hold without its combination, and one word too
    // many.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("key")}, QStringList{QStringLiteral("key"), QStringLiteral("hyper+a")},
          QStringList{QStringLiteral("key"), QStringLiteral("hold")},
          QStringList{QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b")}})
        EXPECT_FALSE(sim::parseSimCommand(bad)) << bad.join(u' ').toStdString();
}

} // namespace
