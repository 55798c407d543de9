/*
 * Checks how desktop notifications are built and put in sequence over D-Bus. The sequencing tests
 * replace the bus with a fake server that keeps each message with its completion callback, so the
 * test decides when and how a call is answered. The number in a successful answer becomes the
 * replaces_id of the next notification with the same identifier, and repeats wait while that
 * answer is outstanding. The other tests read the built message directly or use a connection that
 * was never opened.
 */
#include "platform/linux/FreedesktopUserNotificationCenter.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::FreedesktopUserNotificationCenter;
using platform::UserNotificationRequest;
using Reply = FreedesktopUserNotificationCenter::NotifyReply;

// In order: identifier, title, body and whether the default sound plays. Tests that vary it copy
// it and change one other field, so the identifier still marks the copy as a repeat.
const UserNotificationRequest kLatch{QStringLiteral("discharge-safety-latch"),
                                     QStringLiteral("Automatic Discharge turned off"),
                                     QStringLiteral("Your Mac restarted twice while discharging."), true};

TEST(FreedesktopUserNotificationCenter, NotifyCarriesItsEightArguments)
{
    const QDBusMessage message = FreedesktopUserNotificationCenter::notifyMessage(kLatch, 7);
    EXPECT_EQ(message.service(), QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_EQ(message.path(), QStringLiteral("/org/freedesktop/Notifications"));
    EXPECT_EQ(message.interface(), QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_EQ(message.member(), QStringLiteral("Notify"));
    const QList<QVariant> args = message.arguments();
    ASSERT_EQ(args.size(), 8);
    // The server checks the signature "susssasa{sv}i": replaces_id unsigned, the expiry signed.
    const QMetaType types[] = {QMetaType::fromType<QString>(),     QMetaType::fromType<uint>(),
                               QMetaType::fromType<QString>(),     QMetaType::fromType<QString>(),
                               QMetaType::fromType<QString>(),     QMetaType::fromType<QStringList>(),
                               QMetaType::fromType<QVariantMap>(), QMetaType::fromType<int>()};
    // QVariant converts between number types, so the toUInt and toInt checks below would also pass
    // for a wrongly typed argument. Comparing the metatypes catches an int where the signature
    // wants u.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(args[i].metaType(), types[i]) << "argument " << i;
    EXPECT_EQ(args[0].toString(), QStringLiteral("Ambrel"));
    EXPECT_EQ(args[1].toUInt(), 7u);
    EXPECT_EQ(args[2].toString(), QString()) << "no icon";
    EXPECT_EQ(args[3].toString(), kLatch.title);
    EXPECT_EQ(args[4].toString(), kLatch.body);
    EXPECT_TRUE(args[5].toStringList().isEmpty()) << "no actions";
    EXPECT_EQ(args[6].toMap(), (QVariantMap{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}));
    // An expiry of -1 leaves the display time to the server.
    EXPECT_EQ(args[7].toInt(), -1);
}

TEST(FreedesktopUserNotificationCenter, WithoutTheDefaultSoundNoSoundIsHinted)
{
    UserNotificationRequest silent = kLatch;
    silent.defaultSound = false;
    // Argument 6 is the hint map. With the sound off it holds no entries, so adding any
    // unconditional hint breaks this check.
    EXPECT_TRUE(FreedesktopUserNotificationCenter::notifyMessage(silent, 0).arguments()[6].toMap().isEmpty());
}

// Holds each Notify until the test answers it.
struct FakeServer {
    struct Pending {
        QDBusMessage message;
        std::function<void(const Reply&)> done;
    };
    // Unanswered calls, oldest first.
    std::vector<Pending> pending;
    // Keeps every message, answered or not, so its indexes stay valid as pending shrinks.
    std::vector<QDBusMessage> sent;

    // The returned function points back to this server, so the server must outlive the center that
    // holds it; the tests declare it first.
    FreedesktopUserNotificationCenter::Sender sender()
    {
        return [this](const QDBusMessage& message, std::function<void(const Reply&)> done) {
            sent.push_back(message);
            pending.push_back({message, std::move(done)});
        };
    }
    // Answers the oldest open call. The assertion returns only from this helper, so the calling
    // test carries on after it fails.
    void answer(const Reply& reply)
    {
        ASSERT_FALSE(pending.empty());
        // The entry is moved out and erased before its callback runs, because the callback may
        // send again, and that push can reallocate the vector.
        Pending first = std::move(pending.front());
        pending.erase(pending.begin());
        first.done(reply);
    }
    std::uint32_t replacesId(std::size_t i) const { return sent.at(i).arguments().at(1).toUInt(); }
};

TEST(FreedesktopUserNotificationCenter, ARepeatReplacesTheShownNotification)
{
    FakeServer server;
    FreedesktopUserNotificationCenter center(server.sender(), {});

    center.add(kLatch);
    // The center learns 41 within this call, so the next add with the same identifier can already
    // carry it.
    server.answer(Reply::success(41));
    center.add(kLatch);
    center.add({QStringLiteral("other"), QStringLiteral("Other"), QString(), true});

    ASSERT_EQ(server.sent.size(), 3u);
    EXPECT_EQ(server.replacesId(0), 0u);
    EXPECT_EQ(server.replacesId(1), 41u) << "the server's number for the identifier";
    EXPECT_EQ(server.replacesId(2), 0u) << "another identifier is a new notification";
}

TEST(FreedesktopUserNotificationCenter, RepeatsWhileUnansweredWaitForTheNumberAndOnlyTheNewestIsSent)
{
    FakeServer server;
    FreedesktopUserNotificationCenter center(server.sender(), {});

    center.add(kLatch);
    UserNotificationRequest second = kLatch;
    second.title = QStringLiteral("second");
    UserNotificationRequest third = kLatch;
    third.title = QStringLiteral("third");
    center.add(second);
    center.add(third);
    ASSERT_EQ(server.sent.size(), 1u) << "nothing to replace yet";

    // One answer does two things: it supplies the number 9 and releases the waiting repeat. The
    // count goes from 1 to 2 within the call, and the request titled "second" is never sent.
    server.answer(Reply::success(9));
    ASSERT_EQ(server.sent.size(), 2u);
    EXPECT_EQ(server.replacesId(1), 9u);
    EXPECT_EQ(server.sent[1].arguments().at(3).toString(), QStringLiteral("third"));
}

TEST(FreedesktopUserNotificationCenter, FailuresAreLoggedOnceUntilOneIsShown)
{
    FakeServer server;
    QStringList log;
    FreedesktopUserNotificationCenter center(server.sender(), [&log](const QString& line) { log << line; });

    center.add(kLatch);
    server.answer(Reply::failure(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown: no server")));
    // The failure also ended the wait for this identifier, so this add sends at once; otherwise
    // the next answer would find nothing pending.
    center.add(kLatch);
    server.answer(Reply::failure(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown: no server")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("ServiceUnknown")));

    center.add(kLatch);
    server.answer(Reply::success(3));
    center.add(kLatch);
    server.answer(Reply::failure(QStringLiteral("timed out")));
    // The success in between re-arms the logging: one line for the first two failures and one for
    // the last make 2.
    EXPECT_EQ(log.size(), 2);
}

TEST(FreedesktopUserNotificationCenter, AnswersAfterTheCenterIsGoneAreHarmless)
{
    FakeServer server;
    QStringList log;
    {
        // The inner scope destroys the center while the server still holds its callbacks; server
        // and log outlive it.
        FreedesktopUserNotificationCenter center(server.sender(), [&log](const QString& line) { log << line; });
        center.add(kLatch);
        center.add(kLatch); // waits for the first answer's number
        center.add({QStringLiteral("other"), QStringLiteral("Other"), QString(), true});
    }
    // Three adds made two messages, since the repeat was held back. The answers below therefore go
    // to the latch first and to "other" second.
    ASSERT_EQ(server.sent.size(), 2u);
    server.answer(Reply::success(1));
    EXPECT_EQ(server.sent.size(), 2u) << "the waiting repeat went with the center";
    server.answer(Reply::failure(QStringLiteral("timed out")));
    EXPECT_TRUE(log.isEmpty()) << "a gone center logs nothing";
}

TEST(FreedesktopUserNotificationCenter, WithoutABusAddingOnlyLogs)
{
    QStringList log;
    FreedesktopUserNotificationCenter center(QDBusConnection(QStringLiteral("no-such-connection")),
                                             [&log](const QString& line) { log << line; });
    center.add(kLatch);
    center.add(kLatch);
    // Both adds fail, yet the reason is logged once, and without an event loop running.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("no session bus")));
}

} // namespace
