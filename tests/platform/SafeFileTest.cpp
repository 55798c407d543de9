/*
 * Checks how SafeFile opens and reads files: what it reads, what it refuses, and which error code
 * and text a refusal carries. Each test builds real files, links, sockets or folders inside the
 * temporary home its fixture owns, then passes a path to readAll() or open(). The plain fixture
 * covers reads without a root policy and the size cap; the derived one adds a folder and a
 * RootFilePolicy that names the owner to accept. Success or failure is asserted before value() or
 * error() is touched, so an unexpected outcome ends the test there.
 */
#include "platform/SafeFile.h"

#include "support/FileBytes.h"
#include "support/HostilePath.h"
#include "support/TempHome.h"
#include "support/UntrustedFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::RootFilePolicy;
using platform::SafeFile;
using platform::SafeFileError;
using testing_support::HostileKind;
using testing_support::writeBytes;

namespace {

class SafeFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return home.file(name); }

    testing_support::TempHome home;
};

TEST_F(SafeFileTest, ReadsARegularFileAndFollowsTheUsersLink)
{
    writeBytes(path("real.json"), "{\"a\": 1}");
    // QFile::link() takes the existing target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(path("real.json"), path("link.json")));

    const auto direct = SafeFile::readAll(path("real.json"));
    ASSERT_TRUE(direct) << direct.error().describe().toStdString();
    EXPECT_EQ(direct.value(), "{\"a\": 1}");
    const auto linked = SafeFile::readAll(path("link.json"));
    ASSERT_TRUE(linked) << linked.error().describe().toStdString();
    EXPECT_EQ(linked.value(), "{\"a\": 1}");
}

TEST_F(SafeFileTest, AFileAtExactlyTheCapIsReadAndOneByteMoreIsRefused)
{
    writeBytes(path("ten"), QByteArray(10, 'x'));
    // The cap is inclusive: 10 bytes pass with maxBytes 10, and the same 10 bytes fail with 9.
    EXPECT_TRUE(SafeFile::readAll(path("ten"), {.maxBytes = 10, .root = {}}));
    const auto over = SafeFile::readAll(path("ten"), {.maxBytes = 9, .root = {}});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().code, SafeFileError::Code::tooLarge);
}

struct HostileRow {
    HostileKind kind;
    SafeFileError::Code code;
    const char* problem; // part of the log text
};

// Each must come back at once with its reason: a FIFO would block a plain open()
// forever and /dev/zero would be read until memory runs out.
TEST_F(SafeFileTest, HostileThingsInPlaceOfAFileAreRefusedWithTheirReason)
{
    // 67108865 is 64 MiB plus one byte. The reads below pass no options, so it is the default cap
    // that has to refuse the oversize file.
    const HostileRow rows[] = {
        {HostileKind::fifo, SafeFileError::Code::notRegular, "is a FIFO, not a regular file"},
        {HostileKind::devZero, SafeFileError::Code::notRegular, "is a character device, not a regular file"},
        {HostileKind::directory, SafeFileError::Code::notRegular, "is a directory, not a regular file"},
        {HostileKind::danglingLink, SafeFileError::Code::danglingLink, "which does not exist"},
        {HostileKind::unreadable, SafeFileError::Code::permissionDenied, "cannot be read (Permission denied)"},
        {HostileKind::oversize, SafeFileError::Code::tooLarge, "is too large (67108865 bytes"},
    };
    for (const HostileRow& row : rows) {
        SCOPED_TRACE(testing_support::hostileKindName(row.kind));
        if (row.kind == HostileKind::unreadable && !testing_support::permissionBitsBindUs()) {
            std::printf("note: unreadable row left out: running as root, whom permission bits do not stop\n");
            // Goes on to the next row; GTEST_SKIP() would return from the whole test and drop the
            // oversize row as well.
            continue;
        }
        const QString file = path(QString::fromLatin1(testing_support::hostileKindName(row.kind)));
        testing_support::makeHostile(file, row.kind);

        const auto read = SafeFile::readAll(file);
        // A row that reads successfully ends the test here, as there is no error to look at. A
        // wrong code or text is only recorded, and the remaining rows still run.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, row.code);
        // The path is the one the caller gave, also for the dangling link, where it is not the
        // link's target.
        EXPECT_EQ(read.error().path, file);
        EXPECT_TRUE(read.error().problem.contains(QString::fromUtf8(row.problem)))
            << read.error().describe().toStdString();
    }
}

TEST_F(SafeFileTest, ASocketAndAMissingFileAreToldApart)
{
    // A short name, since sun_path holds only 108 bytes on Linux and the temporary home's path
    // takes up part of them.
    const QString socketPath = path("s");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    // Strictly less, because memcpy() copies no terminator: at least one byte after the path must
    // stay zero from the initialisation of address.
    ASSERT_LT(static_cast<std::size_t>(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    // bind() is what creates the socket's name in the file system. Nothing needs to listen on it,
    // since the read is refused for the type of the file alone.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const auto socketRead = SafeFile::readAll(socketPath);
    ::close(fd);
    ASSERT_FALSE(socketRead);
    EXPECT_EQ(socketRead.error().code, SafeFileError::Code::notRegular);
    EXPECT_TRUE(socketRead.error().problem.contains("a socket")) << socketRead.error().describe().toStdString();

    // A name that is simply absent gives notFound, while a link to an absent target has a code of
    // its own, danglingLink.
    const auto missing = SafeFile::readAll(path("nothing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, SafeFileError::Code::notFound);
}

TEST_F(SafeFileTest, TheOpenHandleReadsOnFromItsOffset)
{
    writeBytes(path("f"), "0123456789");
    auto opened = SafeFile::open(path("f"));
    ASSERT_TRUE(opened);
    SafeFile file = std::move(opened).value();
    EXPECT_EQ(file.size(), 10);
    // Moves the offset on the raw descriptor past the first 6 of the 10 bytes. read(4) then
    // returns bytes 6 to 9, which shows that it starts at the descriptor's offset and does not
    // rewind.
    ASSERT_EQ(::lseek(file.descriptor(), 6, SEEK_SET), 6);
    const auto tail = file.read(4);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail.value(), "6789");
}

// The root policy, exercised with this process's own uid as the trusted owner.
class SafeFileRootPolicyTest : public SafeFileTest {
protected:
    void SetUp() override
    {
        folder = path("trusted");
        ASSERT_TRUE(QDir().mkpath(folder));
        // chmod() is not subject to the umask, so the folder ends up writable by its owner alone,
        // whatever umask the tests run under.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }

    // By default the owner is the effective uid, which also owns the files this process creates,
    // so the tests need not run as root. Passing another uid turns the same folder into a
    // stranger's.
    SafeFile::Options policy(uid_t owner = ::geteuid()) const
    {
        return {.maxBytes = SafeFile::kDefaultMaxBytes, .root = RootFilePolicy{owner}};
    }

    QString folder;
};

TEST_F(SafeFileRootPolicyTest, ReadsARegularFileInATrustedFolder)
{
    writeBytes(folder + "/state.json", "{}");
    const auto read = SafeFile::readAll(folder + "/state.json", policy());
    ASSERT_TRUE(read) << read.error().describe().toStdString();
    EXPECT_EQ(read.value(), "{}");
}

TEST_F(SafeFileRootPolicyTest, NeverFollowsALinkAtTheFile)
{
    // The target is a plain file this process owns, and the folder is trusted, so the link itself
    // is the only thing left to refuse.
    writeBytes(path("secret"), "not for the helper");
    ASSERT_TRUE(QFile::link(path("secret"), folder + "/state.json"));

    const auto read = SafeFile::readAll(folder + "/state.json", policy());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, SafeFileError::Code::linkRefused);
}

TEST_F(SafeFileRootPolicyTest, RefusesAFolderOthersCouldPlantNamesIn)
{
    writeBytes(folder + "/state.json", "{}");
    // Each entry gives a folder mode and a policy owner. The file is written once and not touched
    // again, and the expected code blames the folder, not the file.
    for (const auto& untrusted : testing_support::untrustedFolders()) {
        SCOPED_TRACE(untrusted.name);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), untrusted.mode), 0);
        const auto read = SafeFile::readAll(folder + "/state.json", policy(untrusted.policyOwner));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, SafeFileError::Code::untrustedFolder) << read.error().describe().toStdString();
    }
}

TEST_F(SafeFileRootPolicyTest, RefusesAFolderThatIsALink)
{
    writeBytes(folder + "/state.json", "{}");
    // The link leads to the very folder the policy accepts. The code is untrustedFolder here;
    // linkRefused is for a link in the place of the file itself.
    ASSERT_TRUE(QFile::link(folder, path("linked-folder")));
    const auto read = SafeFile::readAll(path("linked-folder") + "/state.json", policy());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, SafeFileError::Code::untrustedFolder);
}

} // namespace
