// The simulated launch-daemon registry: statuses through register, approval and unregister, and
// the record the helper reads to decide whom it serves.

#include "sim/daemon/DaemonRegistry.h"

#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/SimServerThread.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::DaemonStatus;
using testing_support::TempHome;

// Every registry in these tests is built for this one property list, so a call that passes another
// name has to be turned away: status() answers notFound, registering and approving are refused.
const QString kPlist = QStringLiteral("io.tarnwick.ambrel.helper.plist");

// Builds a fresh value on each call, so a test can change one member of its copy and leave the
// expected values alone. The fourth member stays empty.
sim::RegisteringPeer ambrelPeer()
{
    // The 32 digest bytes come back from the registry as lowercase hex, so a test expects "ab"
    // repeated 32 times, 64 characters in all.
    return {1000, QStringLiteral("/Applications/Ambrel.app/Contents/MacOS/ambrel"), QByteArray(32, '\xab'), {}};
}

class DaemonRegistryTest : public ::testing::Test {
protected:
    // The callback captures the fixture and appends to its list, so a registry built from these
    // options must not outlive the fixture. The tests keep theirs as locals of the test body,
    // which end first.
    sim::DaemonRegistry::Options options()
    {
        return {kPlist, recordPath, {}, [this](DaemonStatus s) { changes.push_back(s); }};
    }

    TempHome home;
    // Initialised from home, which therefore has to be declared before it.
    QString recordPath = home.file(QStringLiteral("io.tarnwick.ambrel.helper.registration.json"));
    // Statuses in the order the registry reported them. The list belongs to the fixture, so it
    // keeps growing across registries until a test clears it.
    std::vector<DaemonStatus> changes;
};

// Plays each list of steps on a registry and compares two views of the outcome: the status it
// answers when asked and the last one it reported through the callback. Both must agree, or an
// observer would show something other than a caller sees.
TEST_F(DaemonRegistryTest, StatusFollowsRegistrationAndTheUsersApproval)
{
    enum class Step { registerIt, approve, deny, unregister };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        DaemonStatus expected;
    };
    // Approval is remembered apart from registration. With {approve, registerIt} the first step
    // succeeds although nothing is registered, and the second then goes straight to enabled
    // without passing through requiresApproval. The last case shows the same memory surviving an
    // unregister.
    const Case cases[] = {
        {"nothing done → not registered", {}, DaemonStatus::notRegistered},
        {"registered → requires approval", {Step::registerIt}, DaemonStatus::requiresApproval},
        {"registered then approved → enabled", {Step::registerIt, Step::approve}, DaemonStatus::enabled},
        {"approved in advance → enabled on registration", {Step::approve, Step::registerIt}, DaemonStatus::enabled},
        {"approved then denied → requires approval",
         {Step::registerIt, Step::approve, Step::deny},
         DaemonStatus::requiresApproval},
        {"unregistered → not registered",
         {Step::registerIt, Step::approve, Step::unregister},
         DaemonStatus::notRegistered},
        {"approval outlives unregistering",
         {Step::registerIt, Step::approve, Step::unregister, Step::registerIt},
         DaemonStatus::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each case, because a remembered approval would otherwise carry over
        // and turn the plain "registered" case into enabled.
        sim::DaemonRegistry registry(options());
        for (const Step step : c.steps) {
            switch (step) {
            case Step::registerIt:
                ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
                break;
            case Step::approve:
                ASSERT_TRUE(registry.approve(kPlist));
                break;
            case Step::deny:
                ASSERT_TRUE(registry.deny(kPlist));
                break;
            case Step::unregister:
                ASSERT_TRUE(registry.unregisterDaemon(kPlist));
                break;
            }
        }
        EXPECT_EQ(registry.status(kPlist), c.expected);
        // With no steps nothing is reported, so an empty list stands for the status a registry
        // starts with.
        EXPECT_EQ(changes.empty() ? DaemonStatus::notRegistered : changes.back(), c.expected);
        // The next case builds a new registry but shares this list. A leftover entry would be
        // taken for its last report.
        changes.clear();
    }
}

// Three successful calls give one report. Approving leaves the status at notRegistered, the first
// registration moves it to enabled, and the second finds it there already.
TEST_F(DaemonRegistryTest, ChangesAreReportedOnlyWhenTheStatusMoves)
{
    sim::DaemonRegistry registry(options());
    ASSERT_TRUE(registry.approve(kPlist)); // still not registered
    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer())); // again: still enabled
    EXPECT_EQ(changes, std::vector<DaemonStatus>{DaemonStatus::enabled});
}

// A registration belongs to the executable's path. Another path is refused, while the same path
// with a new digest replaces the entry and keeps the approval.
TEST_F(DaemonRegistryTest, AnotherExecutableCannotTakeOverARegistration)
{
    sim::DaemonRegistry registry(options());
    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
    ASSERT_TRUE(registry.approve(kPlist));
    // Only the path differs here. The uid and the digest are still those of the registered
    // program, so matching them is not enough to be accepted.
    sim::RegisteringPeer stranger = ambrelPeer();
    stranger.executablePath = QStringLiteral("/tmp/ambrel");
    const auto taken = registry.registerDaemon(kPlist, stranger);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().code, sim::DaemonRegistry::kErrorRegisteredByAnother);
    // The refusal must also leave the stored entry as it was, since an overwrite followed by an
    // error would still hand the registration over.
    EXPECT_EQ(registry.describe().value(QStringLiteral("executable")).toString(), ambrelPeer().executablePath);

    // The same program with changed contents, as after an update: the new digest is stored, and
    // the user does not have to approve again.
    sim::RegisteringPeer updated = ambrelPeer();
    updated.executableSha256 = QByteArray(32, '\x02');
    ASSERT_TRUE(registry.registerDaemon(kPlist, updated));
    EXPECT_EQ(registry.describe().value(QStringLiteral("sha256")).toString(), QStringLiteral("02").repeated(32));
    EXPECT_EQ(registry.status(kPlist), DaemonStatus::enabled);
}

TEST_F(DaemonRegistryTest, AnotherPropertyListIsNotFoundAndCannotBeRegistered)
{
    sim::DaemonRegistry registry(options());
    const QString other = QStringLiteral("com.example.other.plist");
    // An unknown property list is notFound, which callers can tell apart from notRegistered, the
    // answer for the known one before registration.
    EXPECT_EQ(registry.status(other), DaemonStatus::notFound);
    const auto registered = registry.registerDaemon(other, ambrelPeer());
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error().code, sim::DaemonRegistry::kErrorPlistNotFound);
    EXPECT_FALSE(registry.approve(other));
    // A refused registration must not leave a record, because the helper decides from that file
    // whom it serves.
    EXPECT_FALSE(QFile::exists(recordPath));
    EXPECT_TRUE(changes.empty());
}

TEST_F(DaemonRegistryTest, TheRecordNamesTheRegisteringExecutableAndGoesWithTheRegistration)
{
    {
        // The inner scope closes and flushes this file before the registry is built, so the
        // constructor meets a complete leftover record on disk.
        QFile stale(recordPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(R"({"uid": 0, "executablePath": "/tmp/evil"})");
    }
    sim::DaemonRegistry registry(options());
    EXPECT_FALSE(QFile::exists(recordPath)) << "a record of an earlier simulator must not outlive it";

    ASSERT_TRUE(registry.registerDaemon(kPlist, ambrelPeer()));
    QFile file(recordPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(record.value(QStringLiteral("uid")).toInteger(), 1000);
    EXPECT_EQ(record.value(QStringLiteral("executable")).toString(), ambrelPeer().executablePath);
    EXPECT_EQ(record.value(QStringLiteral("sha256")).toString(), QStringLiteral("ab").repeated(32));
    struct stat info {};
    // Asks the file system itself for the mode, with the path converted to the bytes the system
    // uses.
    ASSERT_EQ(::stat(QFile::encodeName(recordPath).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. Only the owner may read or
    // write the record.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Unregistering deletes the file instead of emptying it, so the absence of a record means that
    // nobody is registered.
    ASSERT_TRUE(registry.unregisterDaemon(kPlist));
    EXPECT_FALSE(QFile::exists(recordPath));
}

// Over the simulator's socket: the registering program is the one the kernel names for the
// connection, whatever the request claims.
class DaemonRequestsTest : public testing_support::SimSocketTest {};

// The request claims /tmp/stranger and uid 0, while the peerOf hook supplies a path of its own and
// the socket's real uid. The two sources differ, so the reply shows which one was recorded.
TEST_F(DaemonRequestsTest, RegistrationRecordsThePeerTheKernelNamesNotTheRequest)
{
    const QString record = QDir(runtime()).filePath(QStringLiteral("registration.json"));
    // Declared before the server, which keeps a pointer to it, so that it is destroyed after the
    // server. The empty callback means status changes are not observed here.
    sim::DaemonRegistry registry({kPlist, record, {}, {}});
    pid_t seenPid = 0;
    testing_support::SimServerThread server(runtime(), std::nullopt, {}, [&](sim::SimServer::Options& o) {
        o.daemons = &registry;
        o.peerOf = [&](int fd, const sim::SimServer::Options::PeerDone& done) {
            // SO_PEERCRED fills in the process, user and group of the other end of a Unix socket.
            // The struct starts zeroed, so a lookup that failed would leave pid 0 and the
            // comparison with getpid() below would not hold.
            ucred peer{};
            socklen_t length = sizeof peer;
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length);
            seenPid = peer.pid;
            done(platform::Result<sim::RegisteringPeer, QString>::success(
                {peer.uid, QStringLiteral("/kernel/says/ambrel"), QByteArray(32, '\x01'), {}}));
        };
    });
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    platform::SocketSimChannel channel(socketPath(), std::chrono::seconds(5));
    namespace proto = platform::simproto;

    const auto registered = channel.call(QString::fromLatin1(proto::kDaemonRegister),
                                         {{QStringLiteral("plist"), kPlist},
                                          {QStringLiteral("executable"), QStringLiteral("/tmp/stranger")},
                                          {QStringLiteral("uid"), 0}});
    ASSERT_TRUE(registered) << registered.error().toStdString();
    // The number sent for a daemon that is registered but still waits for approval.
    EXPECT_EQ(registered.value().toObject().value(QStringLiteral("status")).toInteger(), 2);
    // Client and server share this process, so the peer named by the kernel is the test itself.
    // The pid is read after the reply, by which time the hook has run.
    EXPECT_EQ(seenPid, ::getpid());

    // Sent without a property list. The reply describes the whole registration, which is why the
    // recorded path and uid can be checked from it.
    const auto info = channel.call(QString::fromLatin1(proto::kDaemonApprove));
    ASSERT_TRUE(info);
    EXPECT_EQ(info.value().toObject().value(QStringLiteral("executable")).toString(),
              QStringLiteral("/kernel/says/ambrel"));
    EXPECT_EQ(info.value().toObject().value(QStringLiteral("uid")).toInteger(), ::getuid());
    EXPECT_EQ(info.value().toObject().value(QStringLiteral("statusName")).toString(), QStringLiteral("enabled"));

    // A refused registration still travels as a successful reply that carries an errorCode. A
    // caller that looks only at the call's success would take it for a registration.
    const auto other = channel.call(QString::fromLatin1(proto::kDaemonRegister),
                                    {{QStringLiteral("plist"), QStringLiteral("other.plist")}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other.value().toObject().value(QStringLiteral("errorCode")).toInteger(),
              sim::DaemonRegistry::kErrorPlistNotFound);
}

} // namespace
