/*
 * Runs AtomicFile::write on real files in a folder under a temporary home and then looks at the
 * disk, not just at the result. The fixture sets up that folder, and the tests judge a write by
 * the target's bytes, the kind of file it is and what else the folder holds. The first group
 * covers plain writes, where a link is followed unless the options refuse it. The second passes a
 * root policy, which refuses links without being asked and also judges the folder. Failures are
 * told apart by their error code, so a refusal for the wrong reason fails the test too.
 */
#include "platform/AtomicFile.h"

#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/HostilePath.h"
#include "support/TempHome.h"
#include "support/UntrustedFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using platform::AtomicFile;
using platform::AtomicWriteError;
using platform::RootFilePolicy;
using testing_support::HostileKind;
using testing_support::modeOf;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.file("files");
        ASSERT_TRUE(QDir().mkpath(folder));
        // mkpath creates the folder under the process's umask, so the mode is set outright; the
        // root policy tests depend on the folder starting from a known one.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }

    QString path(const QString& name) const { return folder + "/" + name; }
    // Everything in the folder: a temporary file left behind shows up here.
    QStringList entries() const
    {
        // Hidden shows dot files and System shows fifos and dangling links, which QDir otherwise
        // leaves out. Without System the missing-target pass of the refuseLinks test would see an
        // empty folder.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    testing_support::TempHome home;
    QString folder;
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeWithTheCallersModeAndLeavesNothingBeside)
{
    // The old text is longer than the new, so a write over it in place without truncating would
    // leave a tail that the byte comparison catches.
    writeBytes(path("prefs.json"), "old contents that are longer than the new ones");
    // Under mask 077 a file created with 0644 comes out as 0600, so the test passes only if the
    // requested mode is applied in spite of the mask. The mask belongs to the whole process and is
    // put back before the first ASSERT, which could leave the function early.
    const mode_t previousMask = ::umask(077);
    const auto written = AtomicFile::write(path("prefs.json"), "new", {.mode = 0644, .root = {}});
    ::umask(previousMask);

    ASSERT_TRUE(written) << written.error().describe().toStdString();
    EXPECT_EQ(readBytes(path("prefs.json")), "new");
    EXPECT_EQ(modeOf(path("prefs.json")), 0644u);
    EXPECT_EQ(entries(), QStringList{"prefs.json"});
}

// Also when the write is not flushed: the old file stays whole until the rename.
TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFileByteForByteAndLeavesNoTemporaryFile)
{
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "not flushed");
        const QByteArray old = "{\"kept\": true}";
        writeBytes(path("prefs.json"), old);
        // 65536 bytes against a limit of 4096, so the write must fail partway, after a temporary
        // file may already exist.
        const QByteArray large(64 * 1024, 'n');
        AtomicFile::Options options;
        options.durable = durable;
        {
            // The limit stands in for a full disk, which is why the system error is EFBIG. It
            // lasts for this block only: the same large write has to succeed after it.
            testing_support::FileSizeLimit disk(4096);
            ASSERT_TRUE(disk.active());
            const auto written = AtomicFile::write(path("prefs.json"), large, options);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().code, AtomicWriteError::Code::writeFailed);
            EXPECT_EQ(written.error().systemError, EFBIG);
            EXPECT_TRUE(written.error().problem.contains("File too large")) << written.error().describe().toStdString();
        }
        EXPECT_EQ(readBytes(path("prefs.json")), old);
        EXPECT_EQ(entries(), QStringList{"prefs.json"});

        // A retry with the same bytes shows that the failed attempt left nothing behind that
        // blocks the next one.
        ASSERT_TRUE(AtomicFile::write(path("prefs.json"), large, options));
        EXPECT_EQ(readBytes(path("prefs.json")), large);
        EXPECT_EQ(entries(), QStringList{"prefs.json"});
    }
}

TEST_F(AtomicFileTest, TheUsersLinkIsKeptAndItsTargetReplaced)
{
    const QString elsewhere = home.file("elsewhere.json");
    writeBytes(elsewhere, "old");
    ASSERT_TRUE(QFile::link(elsewhere, path("prefs.json")));

    ASSERT_TRUE(AtomicFile::write(path("prefs.json"), "new"));
    // A rename onto the link's own path would turn it into a regular file and leave the target
    // old, so both the link and the target's bytes are checked.
    EXPECT_TRUE(QFileInfo(path("prefs.json")).isSymLink());
    EXPECT_EQ(readBytes(elsewhere), "new");
}

TEST_F(AtomicFileTest, ALinkToSomethingThatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    for (HostileKind kind : {HostileKind::devZero, HostileKind::fifo, HostileKind::directory}) {
        SCOPED_TRACE(testing_support::hostileKindName(kind));
        const QString target = home.file(QString("target-") + testing_support::hostileKindName(kind));
        if (kind == HostileKind::devZero) {
            // The device node already exists, so the link goes straight to it and target stays
            // unused in this pass.
            ASSERT_TRUE(QFile::link("/dev/zero", path("prefs.json")));
        } else {
            testing_support::makeHostile(target, kind);
            ASSERT_TRUE(QFile::link(target, path("prefs.json")));
        }

        const auto written = AtomicFile::write(path("prefs.json"), "x");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, AtomicWriteError::Code::notRegular) << written.error().describe().toStdString();
        EXPECT_TRUE(QFileInfo(path("prefs.json")).isSymLink());
        // This removes the link, not what it leads to. QFile::link fails on a name that is taken,
        // so the next kind needs the path free.
        ASSERT_TRUE(QFile::remove(path("prefs.json")));
    }
}

TEST_F(AtomicFileTest, ADanglingLinksTargetIsCreatedWhenItsFolderExists)
{
    const QString target = home.file("later.json");
    ASSERT_TRUE(QFile::link(target, path("prefs.json")));
    ASSERT_TRUE(AtomicFile::write(path("prefs.json"), "made"));
    EXPECT_EQ(readBytes(target), "made");

    ASSERT_TRUE(QFile::remove(path("prefs.json")));
    // The folder "gone" does not exist, so here the missing piece is the target's parent and not
    // just the target; the link is no reason to create it.
    ASSERT_TRUE(QFile::link(home.file("gone/later.json"), path("prefs.json")));
    const auto written = AtomicFile::write(path("prefs.json"), "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, AtomicWriteError::Code::folderUnavailable);
}

TEST_F(AtomicFileTest, RefuseLinksLeavesALinkAndWhatItLeadsToAsTheyAre)
{
    const QString existing = home.file("existing.json");
    writeBytes(existing, "old");
    const QString missing = home.file("missing.json");
    // Both a live and a dangling link are tried, because a check that follows the link would take
    // the dangling one for a free name.
    for (const QString& target : {existing, missing}) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(QFile::link(target, path("snapshot.json")));
        const auto written =
            AtomicFile::write(path("snapshot.json"), "new", {.mode = 0644, .root = {}, .refuseLinks = true});
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, AtomicWriteError::Code::linkRefused)
            << written.error().describe().toStdString();
        EXPECT_TRUE(QFileInfo(path("snapshot.json")).isSymLink());
        EXPECT_EQ(entries(), QStringList{"snapshot.json"}) << "no temporary file is left";
        ASSERT_TRUE(QFile::remove(path("snapshot.json")));
    }
    EXPECT_EQ(readBytes(existing), "old");
    // exists() follows links and the link is gone by now, so this asks about the target itself:
    // the refused write did not create it.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(AtomicFileTest, AMissingFolderIsNotCreated)
{
    const auto written = AtomicFile::write(path("no/such/folder/prefs.json"), "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, AtomicWriteError::Code::folderUnavailable);
    // Looking at the topmost missing part also catches a path that was created only partway.
    EXPECT_FALSE(QFileInfo::exists(path("no")));
}

// The root policy, with this process's own uid as the trusted owner.
class AtomicFileRootPolicyTest : public AtomicFileTest {
protected:
    // The effective uid owns the folder the fixture made, so the trusted case works without
    // running as root. Passing another uid makes the same folder foreign to the policy.
    AtomicFile::Options policy(uid_t owner = ::geteuid()) const
    {
        return {.mode = 0644, .root = RootFilePolicy{owner}};
    }
};

TEST_F(AtomicFileRootPolicyTest, WritesInATrustedFolder)
{
    writeBytes(path("state.json"), "old");
    ASSERT_TRUE(AtomicFile::write(path("state.json"), "new", policy()));
    EXPECT_EQ(readBytes(path("state.json")), "new");
    EXPECT_EQ(entries(), QStringList{"state.json"});
}

TEST_F(AtomicFileRootPolicyTest, ALinkAtTheTargetIsRefusedAndWhatItPointsToIsUntouched)
{
    const QString victim = home.file("victim");
    writeBytes(victim, "precious");
    ASSERT_TRUE(QFile::link(victim, path("state.json")));

    // policy() does not set refuseLinks, so the refusal comes from the root policy alone; without
    // it the same link would be followed and the victim overwritten.
    const auto written = AtomicFile::write(path("state.json"), "planted", policy());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, AtomicWriteError::Code::linkRefused);
    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_TRUE(QFileInfo(path("state.json")).isSymLink());
}

TEST_F(AtomicFileRootPolicyTest, ANonRegularTargetIsRefused)
{
    // The fifo sits at the target path itself, not behind a link, so the answer is notRegular and
    // not linkRefused.
    testing_support::makeHostile(path("state.json"), HostileKind::fifo);
    const auto written = AtomicFile::write(path("state.json"), "x", policy());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, AtomicWriteError::Code::notRegular);
}

TEST_F(AtomicFileRootPolicyTest, AnUntrustedFolderIsRefusedBeforeAnythingIsCreated)
{
    for (const auto& untrusted : testing_support::untrustedFolders()) {
        SCOPED_TRACE(untrusted.name);
        // Each case pairs a folder mode with the owner the policy expects. The folder's real owner
        // stays the same throughout.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), untrusted.mode), 0);
        const auto written = AtomicFile::write(path("state.json"), "x", policy(untrusted.policyOwner));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, AtomicWriteError::Code::untrustedFolder);
        // An empty folder means neither the target nor a temporary file was made, which also
        // leaves it ready for the next case.
        EXPECT_TRUE(entries().isEmpty());
    }
}

} // namespace
