/*
 * Checks notices that travel as files in a folder watched with inotify. A notice's name is encoded
 * into a file name; the watching center decodes it and runs the matching observers on its receive
 * thread. Callbacks therefore go through a recorder guarded by a mutex, and tests wait on it for a
 * last notice before judging the earlier ones. Other tests cover the name encoding, an unusable
 * folder and a post from another process.
 */
#include "platform/linux/InotifyDarwinNotifyCenter.h"

#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using platform::InotifyDarwinNotifyCenter;
using namespace std::chrono_literals;

// Posts as they are heard, in order, with the receive thread and the time of the first one; waits for a given one
// (a real thread's event, so a bounded wait, not a pacing sleep).
class Heard {
public:
    // The callback keeps a pointer to this object and runs on the receive thread while the test
    // reads from its own, so every access to the fields takes the mutex.
    platform::DarwinNotifyCenter::Callback recorder(const QString& label)
    {
        return [this, label] {
            std::lock_guard lock(mutex_);
            // An empty list marks the first post, so the thread and time are set once and later
            // posts leave them alone.
            if (labels_.isEmpty()) {
                thread_ = std::this_thread::get_id();
                firstAt_ = std::chrono::steady_clock::now();
            }
            labels_.append(label);
            changed_.notify_all();
        };
    }
    bool waitFor(const QString& label, std::chrono::milliseconds patience = 5s)
    {
        std::unique_lock lock(mutex_);
        // The predicate is tested before any waiting, so a label heard before this call counts at
        // once. The result is false only if the label is still absent when patience runs out.
        return changed_.wait_for(lock, patience, [&] { return labels_.contains(label); });
    }
    QStringList labels()
    {
        std::lock_guard lock(mutex_);
        return labels_;
    }
    std::thread::id thread()
    {
        std::lock_guard lock(mutex_);
        return thread_;
    }
    std::chrono::steady_clock::time_point firstAt()
    {
        std::lock_guard lock(mutex_);
        return firstAt_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList labels_;
    std::thread::id thread_;
    std::chrono::steady_clock::time_point firstAt_;
};

TEST(InotifyDarwinNotifyCenter, DeliversPostsByNameOnItsReceiveThreadAndLeavesNoFiles)
{
    testing_support::TempHome home;
    InotifyDarwinNotifyCenter center(home.paths().runtime());
    ASSERT_TRUE(center.isWatching());
    Heard heard;
    center.addObserver(QStringLiteral("io.tarnwick.a"), heard.recorder(QStringLiteral("a")));
    // Two observers of one name both run, in the order they were added, which puts "a" before "a
    // too" in the expected list.
    center.addObserver(QStringLiteral("io.tarnwick.a"), heard.recorder(QStringLiteral("a too")));
    // A file name cannot contain a slash, and # separates the name from its suffix, so this notice
    // arrives intact only if both are escaped.
    center.addObserver(QStringLiteral("io.tarnwick.b/with#odd chars"), heard.recorder(QStringLiteral("b")));

    center.post(QStringLiteral("io.tarnwick.a"));
    // Nobody observes this one, so it must add no label, and its file must be gone by the end as
    // well.
    center.post(QStringLiteral("io.tarnwick.unobserved"));
    center.post(QStringLiteral("io.tarnwick.b/with#odd chars"));

    ASSERT_TRUE(heard.waitFor(QStringLiteral("b")));
    EXPECT_EQ(heard.labels(), (QStringList{QStringLiteral("a"), QStringLiteral("a too"), QStringLiteral("b")}));
    // A default thread id would also differ from this thread's, so the check has meaning only
    // after waitFor has succeeded.
    EXPECT_NE(heard.thread(), std::this_thread::get_id());
    EXPECT_TRUE(QDir(home.paths().runtime() + QStringLiteral("/notify")).isEmpty());
}

TEST(InotifyDarwinNotifyCenter, RemovedObserversAndPostsBeforeTheWatchAreNeverHeard)
{
    testing_support::TempHome home;
    {
        // Nobody observes yet: this post is lost, as on the Mac.
        InotifyDarwinNotifyCenter poster(home.paths().runtime());
        poster.post(QStringLiteral("early"));
    }
    InotifyDarwinNotifyCenter center(home.paths().runtime());
    Heard heard;
    // Observing the earlier name in a new center shows that the lost post is not replayed.
    center.addObserver(QStringLiteral("early"), heard.recorder(QStringLiteral("early")));
    const auto removed = center.addObserver(QStringLiteral("gone"), heard.recorder(QStringLiteral("gone")));
    // An observer that removes itself from its own callback does not deadlock and is heard once.
    platform::DarwinNotifyCenter::Token self = 0;
    // The token is captured by reference because it exists only once addObserver has returned. The
    // first post of "once" comes later, so the callback finds it assigned.
    self = center.addObserver(QStringLiteral("once"), [&, record = heard.recorder(QStringLiteral("once"))] {
        record();
        center.removeObserver(self);
    });
    center.addObserver(QStringLiteral("marker"), heard.recorder(QStringLiteral("marker")));

    center.removeObserver(removed);
    center.post(QStringLiteral("gone"));
    center.post(QStringLiteral("once"));
    // The observer removed itself while handling the first post, so this second one adds no label.
    center.post(QStringLiteral("once"));
    center.post(QStringLiteral("marker"));

    // One receive thread in post order: once the marker is heard, every earlier post has been handled.
    ASSERT_TRUE(heard.waitFor(QStringLiteral("marker")));
    EXPECT_EQ(heard.labels(), (QStringList{QStringLiteral("once"), QStringLiteral("marker")}));
}

TEST(InotifyDarwinNotifyCenter, FileNamesRoundTripAndForeignFilesAreNoPosts)
{
    struct Case {
        const char* name;
        QString notice;
    };
    const Case cases[] = {
        {"plain reverse-DNS name", QStringLiteral("io.tarnwick.ambrel.widget.refreshRequested")},
        {"slash and separator", QStringLiteral("a/b#c")},
        {"non-Latin text", QStringLiteral("Akku \u00fcberwacht \u96fb\u6c60")},
        {"percent sign", QStringLiteral("100%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = InotifyDarwinNotifyCenter::encodedName(c.notice);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_FALSE(encoded->contains(QLatin1Char('/')));
        // The suffix imitates a posted file's name; decoding must cut at the separator and undo
        // the escapes. As toLatin1 replaces characters outside Latin-1 with question marks, the
        // non-Latin case passes only if the encoded form avoids them.
        EXPECT_EQ(InotifyDarwinNotifyCenter::nameOfFile(encoded->toLatin1() + "#12-0"), c.notice);
    }
    EXPECT_FALSE(InotifyDarwinNotifyCenter::encodedName(QString()).has_value());
    // An overlong name, here 201 characters, is refused and not cut, since two notices cut to the
    // same text could not be told apart.
    EXPECT_FALSE(InotifyDarwinNotifyCenter::encodedName(QString(201, QLatin1Char('x'))).has_value());
    // Each breaks the name#suffix form: no separator, no name, no suffix, one separator too many,
    // and again no separator.
    for (const char* foreign : {"README", "#12-0", "name#", "a#b#c", ".hidden"})
        EXPECT_FALSE(InotifyDarwinNotifyCenter::nameOfFile(foreign).has_value()) << foreign;
}

TEST(InotifyDarwinNotifyCenter, UnusableFolderGivesAnInertCentreAndOneLine)
{
    testing_support::TempHome home;
    // A plain file in the folder's place makes creating anything beneath it fail even for root,
    // which removed permissions would not.
    QFile blocker(home.file(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList lines;
    InotifyDarwinNotifyCenter center(blocker.fileName(), [&](const QString& line) { lines.append(line); });
    EXPECT_FALSE(center.isWatching());
    center.addObserver(QStringLiteral("x"), [] {});
    center.post(QStringLiteral("x"));
    // Counts lines from construction, addObserver and post together, so using the inert center
    // must not log again.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Darwin notices unavailable: cannot create")));
}

TEST(InotifyDarwinNotifyCenter, PostFromAnotherProcessIsHeardWithin100Milliseconds)
{
    testing_support::TempHome home;
    InotifyDarwinNotifyCenter center(home.paths().runtime());
    Heard heard;
    center.addObserver(QStringLiteral("io.tarnwick.ambrel.widget.refreshRequested"),
                       heard.recorder(QStringLiteral("refresh")));

    QProcess poster;
    poster.start(QStringLiteral(AMBREL_NOTIFY_POST_TOOL),
                 {home.paths().runtime(), QStringLiteral("io.tarnwick.ambrel.widget.refreshRequested")});
    ASSERT_TRUE(poster.waitForFinished(10000));
    ASSERT_EQ(poster.exitCode(), 0) << poster.readAllStandardError().toStdString();
    // The tool's output is read as steady-clock nanoseconds. On Linux that clock is shared by all
    // processes, so the times compare directly: 5000000000 printed and a callback at 5030000000
    // give 30 ms. Unreadable output becomes 0, which makes the difference huge.
    const std::chrono::steady_clock::time_point postedAt{
        std::chrono::nanoseconds(poster.readAllStandardOutput().trimmed().toLongLong())};

    ASSERT_TRUE(heard.waitFor(QStringLiteral("refresh")));
    EXPECT_LT(heard.firstAt() - postedAt, 100ms);
}

} // namespace
