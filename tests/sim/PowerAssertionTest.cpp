/*
 * Checks who owns a power assertion and when it ends, then how two SMC writes show up in the
 * machine's behaviour and status. Ownership is tested on the PowerAssertionModel alone, through
 * MachineService with an explicit caller, and over a real socket, where the end of a process is
 * inferred from its last connection closing. The final two tests write SMC keys to a Machine and
 * read back the battery level, the inhibit flag and the colour of the cable light.
 */
#include "SimServerThread.h"

#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/PowerAssertionModel.h"
#include "sim/SmcEncoding.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::op;
using testing_support::SimServerThread;
using testing_support::Waiter;
namespace proto = platform::simproto;
namespace as = platform::simproto::assertions;

namespace {

const QString kIdle = QStringLiteral("PreventUserIdleSystemSleep");

TEST(PowerAssertionModelTest, AssertionsBelongToTheProcessThatTookThem)
{
    sim::PowerAssertionModel model;
    const auto first = model.create(100, kIdle, QStringLiteral("charging"));
    const auto second = model.create(200, kIdle, QStringLiteral("other"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.value(), 0U);
    EXPECT_NE(first.value(), second.value());

    EXPECT_FALSE(model.release(200, first.value())) << "not another process's";
    EXPECT_TRUE(model.release(100, first.value()));
    EXPECT_FALSE(model.release(100, first.value())) << "once";

    ASSERT_TRUE(model.create(200, kIdle, QStringLiteral("again")));
    // Process 200 holds two by now, second and the one just created. The one of process 100 is
    // already released, so nothing of this type is left afterwards.
    EXPECT_EQ(model.releaseAllOf(200), 2U);
    EXPECT_FALSE(model.isHeld(kIdle));
}

TEST(PowerAssertionModelTest, UnknownTypesBadNamesAndRunawayClientsAreRefused)
{
    sim::PowerAssertionModel model;
    EXPECT_FALSE(model.create(1, QStringLiteral("PreventEverything"), QStringLiteral("x")));
    EXPECT_FALSE(model.create(1, kIdle, QString()));
    // One character over what is accepted is not claimed here, just that an empty name and one of
    // 129 characters are both refused.
    EXPECT_FALSE(model.create(1, kIdle, QString(129, QLatin1Char('n'))));
    // The three refusals above were for the same process. Reaching the full bound here shows that
    // refused requests do not count towards it.
    for (std::size_t i = 0; i < sim::PowerAssertionModel::kMaxPerProcess; ++i)
        ASSERT_TRUE(model.create(1, kIdle, QStringLiteral("n")));
    EXPECT_FALSE(model.create(1, kIdle, QStringLiteral("one too many")));
    EXPECT_TRUE(model.create(2, kIdle, QStringLiteral("another process"))) << "the bound is per process";
}

TEST(PowerAssertionRequestsTest, StatusAndTheListShowWhatIsHeldAndWhoHoldsIt)
{
    sim::Machine machine;
    sim::MachineService service(machine);
    // The process id comes from the caller passed beside the request, not from its arguments. It
    // is the pid shown in the list below.
    const sim::MachineService::Caller app{4242};
    const auto created = service.handle(
        op(as::kCreate),
        {{QLatin1String(as::kType), kIdle}, {QLatin1String(as::kName), QStringLiteral("Ambrel — charging to limit")}},
        app);
    ASSERT_TRUE(created) << created.error().toStdString();
    const qint64 id = created.value()[QLatin1String(as::kAssertion)].toInteger();
    EXPECT_GT(id, 0);

    const QJsonArray expected{QJsonObject{{QStringLiteral("id"), id},
                                          {QStringLiteral("type"), kIdle},
                                          {QStringLiteral("name"), QStringLiteral("Ambrel — charging to limit")},
                                          {QStringLiteral("pid"), 4242}}};
    EXPECT_EQ(service.handle(op(as::kList), {}).value(), QJsonValue(expected));
    EXPECT_EQ(service.handle(op(proto::kStatus), {}).value()[QLatin1String("powerAssertions")], QJsonValue(expected));

    EXPECT_FALSE(service.handle(op(as::kCreate), {{QLatin1String(as::kType), kIdle}}, app)) << "no name";
    // A release by another process is not an error: the request succeeds and answers false, and
    // the assertion stays until its owner goes.
    EXPECT_EQ(service.handle(op(as::kRelease), {{QLatin1String(as::kAssertion), id}}, {1}).value(), QJsonValue(false));
    service.processGone(4242);
    EXPECT_EQ(service.handle(op(as::kList), {}).value(), QJsonValue(QJsonArray()));
}

using PowerAssertionServerTest = testing_support::SimSocketTest;

TEST_F(PowerAssertionServerTest, AProcessAssertionsGoWithItsLastConnection)
{
    SimServerThread server(runtime());
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    int clients = 0;
    Waiter waiter;
    QObject context;
    // The connection is bound to context, which lives on the test's thread, so Qt runs the lambda
    // there even when the signal comes from another thread.
    QObject::connect(server.server(), &sim::SimServer::clientCountChanged, &context, [&](int count) {
        clients = count;
        waiter.wake();
    });
    const auto list = [&](platform::SocketSimChannel& channel) {
        return channel.call(op(as::kList)).valueOr(QJsonValue()).toArray().size();
    };

    auto calls = std::make_unique<platform::SocketSimChannel>(socketPath());
    auto other = std::make_unique<platform::SocketSimChannel>(socketPath());
    ASSERT_TRUE(calls->call(op(as::kCreate),
                            {{QLatin1String(as::kType), kIdle}, {QLatin1String(as::kName), QStringLiteral("held")}}));
    ASSERT_EQ(list(*other), 1);
    // The count passes 1 on its way up to 2. Without this wait, the wait for 1 below could be met
    // by that earlier state, before the first channel has closed.
    ASSERT_TRUE(waiter.until([&] { return clients == 2; }));

    // The process still has a connection: its assertion stays.
    calls.reset();
    ASSERT_TRUE(waiter.until([&] { return clients == 1; }));
    EXPECT_EQ(list(*other), 1);

    // This test is one process, so closing its last connection is its end as far as the Mac can tell.
    other.reset();
    // The server notices a closed connection some time after the reset, so the list is not read
    // until the count has dropped to 0.
    ASSERT_TRUE(waiter.until([&] { return clients == 0; }));
    // Asking the server needs a new connection, since both earlier ones are gone.
    platform::SocketSimChannel later(socketPath());
    EXPECT_EQ(list(later), 0);
}

TEST(InhibitOverrideTest, MacOSChargesThroughTheInhibitWhenItOverridesIt)
{
    // Each run builds its own machine, so the two differ in nothing but the override setting.
    for (const bool overridden : {false, true}) {
        SCOPED_TRACE(overridden);
        sim::Machine machine;
        ASSERT_TRUE(machine.set(QStringLiteral("smc.inhibitOverridden"), overridden));
        ASSERT_TRUE(machine.setLevel(60));
        ASSERT_TRUE(machine.plug());
        ASSERT_EQ(machine.smcWrite(*sim::fourCharCode(QStringLiteral("CHTE")), QByteArray::fromHex("01000000")), 0);
        machine.advance(1800);
        const int level = machine.batteryReading().percent;
        // The climb is checked against a lower bound, leaving room for a change in charging speed,
        // while the held level must match exactly.
        if (overridden)
            EXPECT_GE(level, 62) << "the level keeps climbing";
        else
            EXPECT_EQ(level, 60) << "held";
        // The flag reflects the value written to the key, not what the battery does, so it is true
        // in the run where the level rises as well.
        EXPECT_TRUE(machine.status()[QLatin1String("smc")][QLatin1String("controls")][QLatin1String("chargeInhibited")]
                        .toBool())
            << "CHTE reads back as written either way";
    }
}

TEST(CableLightStatusTest, TheAdapterShowsTheLightsColour)
{
    struct Case {
        const char* name;
        // The byte to write, as hex text. With none, the key is left unwritten and the light
        // follows the charging state.
        std::optional<const char*> aclc;
        bool plugged;
        int percent;
        const char* light;
    };
    // Without a cable the light is off even though 04 was written, so the cable is decided first.
    // With a cable, a written value decides: 01 off, 02 green, 04 amber, and 07 is reported with
    // its number. With nothing written, 60 percent shows amber and 100 percent green.
    const Case cases[] = {
        {"no cable", "04", false, 60, "off"},
        {"left to the Mac while charging", std::nullopt, true, 60, "amber"},
        {"left to the Mac when full", std::nullopt, true, 100, "green"},
        {"discharging by the app", "01", true, 60, "off"},
        {"held at the limit", "02", true, 80, "green"},
        {"charging toward it", "04", true, 60, "amber"},
        {"a value the app never writes", "07", true, 60, "unknown (7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Machine machine;
        ASSERT_TRUE(machine.setLevel(c.percent));
        if (c.plugged) {
            ASSERT_TRUE(machine.plug());
        }
        if (c.aclc) {
            ASSERT_EQ(machine.smcWrite(*sim::fourCharCode(QStringLiteral("ACLC")), QByteArray::fromHex(*c.aclc)), 0);
        }
        EXPECT_EQ(machine.status()[QLatin1String("adapter")][QLatin1String("light")].toString(),
                  QString::fromLatin1(c.light));
    }
}

} // namespace
