/*
 * Checks the sleep and wake adapter twice: by calling its slot directly with no bus behind it, and
 * through a private message bus on which the test itself plays logind. Both tests append a word
 * for each emitted signal to one list, so a single comparison covers order, count and unwanted
 * extras.
 */
#include "platform/linux/LogindSleepWake.h"

#include "PrivateBus.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <gtest/gtest.h>

namespace {

using platform::LogindSleepWake;

TEST(LogindSleepWake, PrepareForSleepTrueIsWillSleepAndFalseIsDidWake)
{
    // A connection name nobody connected: no bus, so only the slot drives it.
    LogindSleepWake sleepWake(QDBusConnection(QStringLiteral("ambrel-test-no-bus")));
    EXPECT_FALSE(sleepWake.isListening());
    QStringList seen;
    QObject::connect(&sleepWake, &LogindSleepWake::willSleep, [&seen] { seen << QStringLiteral("willSleep"); });
    QObject::connect(&sleepWake, &LogindSleepWake::didWake, [&seen] { seen << QStringLiteral("didWake"); });

    sleepWake.prepareForSleep(true);
    sleepWake.prepareForSleep(false);
    // A second false in a row must emit didWake again: the object neither folds repeats nor asks
    // for a sleep before a wake.
    sleepWake.prepareForSleep(false);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("willSleep"), QStringLiteral("didWake"), QStringLiteral("didWake")}));
}

TEST(LogindSleepWake, HearsLogindsSignalOnTheBusAndNothingElse)
{
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    QDBusConnection logind = bus.connect(QStringLiteral("ambrel-test-logind"));
    ASSERT_TRUE(logind.registerService(QString::fromLatin1(LogindSleepWake::kService)));

    LogindSleepWake sleepWake(bus.connect(QStringLiteral("ambrel-test-listener")));
    ASSERT_TRUE(sleepWake.isListening());
    // A round trip on the listener's connection: the bus has its match rule before logind speaks.
    ASSERT_TRUE(QDBusConnection(QStringLiteral("ambrel-test-listener"))
                    .interface()
                    ->isServiceRegistered(QString::fromLatin1(LogindSleepWake::kService))
                    .value());
    QStringList seen;
    QEventLoop loop;
    QObject::connect(&sleepWake, &LogindSleepWake::willSleep, [&seen] { seen << QStringLiteral("willSleep"); });
    QObject::connect(&sleepWake, &LogindSleepWake::didWake, [&] {
        seen << QStringLiteral("didWake");
        loop.quit();
    });

    // Builds the message without sending it. It goes out on the logind connection, which owns the
    // service name, so the bus sees it as coming from that service.
    const auto signal = [](const char* member, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createSignal(QString::fromLatin1(LogindSleepWake::kObjectPath),
                                       QString::fromLatin1(LogindSleepWake::kInterface), QString::fromLatin1(member));
        message.setArguments(arguments);
        return message;
    };
    // Another signal of the manager, and one of the right name with the wrong argument, are not sleep.
    ASSERT_TRUE(logind.send(signal("PrepareForShutdown", {true})));
    // A QString argument travels with D-Bus signature s, while the boolean of the real signal has
    // signature b.
    ASSERT_TRUE(logind.send(signal("PrepareForSleep", {QStringLiteral("true")})));
    ASSERT_TRUE(logind.send(signal("PrepareForSleep", {true})));
    // Goes last because its didWake ends the loop. The bus keeps one sender's messages in order,
    // so the two unwanted signals have had their chance to be heard by then.
    ASSERT_TRUE(logind.send(signal("PrepareForSleep", {false})));
    // Bounds the wait: if didWake never comes, the loop ends after 5 s and the comparison below
    // fails instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("willSleep"), QStringLiteral("didWake")}));
}

} // namespace
