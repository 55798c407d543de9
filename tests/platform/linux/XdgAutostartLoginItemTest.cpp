/*
 * Runs the login item against real files in a temporary home, so registering, removing and reading
 * the status are judged by what is on disk. The fixture's item keeps its entry under that home; a
 * test lets the item write the entry or plants one by hand, then asks for the status. Two later
 * tests need no fixture: one checks the text of the Exec line, the other gives a workspace a
 * recording function in place of the desktop.
 */
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/ManualScheduler.h"
#include "platform/linux/DesktopServicesWorkspace.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    // A missing file and an empty one both read as empty bytes, so a test that means absence asks
    // QFile::exists.
    QByteArray entry() const
    {
        QFile file(item.entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The folder is made first, since nothing may have registered yet. The file closes with the
    // scope, so the contents are on disk before status() reads them. A failed assertion leaves
    // this helper, not the test that called it.
    void writeEntry(const QByteArray& contents) const
    {
        QDir().mkpath(QFileInfo(item.entryPath()).path());
        QFile file(item.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    // Declared before item, whose folder is worked out from home.paths() during construction.
    testing_support::TempHome home;
    XdgAutostartLoginItem item{XdgAutostartLoginItem::autostartFolder(home.paths()),
                               QStringLiteral("/opt/Ambrel/bin/ambrel")};
};

TEST_F(XdgAutostartLoginItemTest, TheEntryLivesUnderAmbrelHomeNeverInTheUsersConfig)
{
    EXPECT_EQ(item.entryPath(), home.file(QStringLiteral(".config/autostart/io.tarnwick.ambrel.desktop")));
    EXPECT_FALSE(item.entryPath().startsWith(QDir::homePath() + QStringLiteral("/.config/")));
}

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesTheEntryAndUnregisteringRemovesIt)
{
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(item.unregisterItem()) << "nothing to remove is no failure";

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    const QByteArray written = entry();
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(written.contains("\nType=Application\n"));
    EXPECT_TRUE(written.contains("\nExec=\"/opt/Ambrel/bin/ambrel\"\n"));
    ASSERT_TRUE(item.registerItem()) << "registering twice rewrites the same entry";
    EXPECT_EQ(entry(), written);

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

// An entry that exists counts as on unless its [Desktop Entry] group sets Hidden to true. Spaces
// around the equals sign don't matter, and the same key in another group or behind a # has no
// effect.
TEST_F(XdgAutostartLoginItemTest, AnEntryTheUserHidIsOffUntilRegisteredAgain)
{
    struct Case {
        const char* name;
        QByteArray contents;
        LoginItemStatus status;
    };
    const Case cases[] = {
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n", LoginItemStatus::notRegistered},
        {"hidden with spaces", "[Desktop Entry]\nHidden = true\n", LoginItemStatus::notRegistered},
        {"shown", "[Desktop Entry]\nHidden=false\n", LoginItemStatus::enabled},
        {"Hidden of another group", "[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n",
         LoginItemStatus::enabled},
        {"commented out", "[Desktop Entry]\n# Hidden=true\n", LoginItemStatus::enabled},
        {"empty file", "", LoginItemStatus::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeEntry(c.contents);
        EXPECT_EQ(item.status(), c.status);
    }

    writeEntry("[Desktop Entry]\nHidden=true\n");
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

// A folder cannot be made beneath a regular file whatever the permissions, so this fails for root
// too.
TEST_F(XdgAutostartLoginItemTest, AFolderThatCannotBeMadeIsAnErrorWithItsReason)
{
    // A file where the autostart folder should be.
    const QString blocked = home.file(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    XdgAutostartLoginItem stuck(blocked + QStringLiteral("/autostart"), QStringLiteral("/bin/ambrel"));
    const auto registered = stuck.registerItem();
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error().domain, QString::fromLatin1(XdgAutostartLoginItem::kErrorDomain));
    EXPECT_TRUE(registered.error().description.contains(blocked));
    EXPECT_EQ(stuck.status(), LoginItemStatus::notRegistered);
}

// Two escapes stack up: quoting puts a backslash before a quote, backtick, dollar sign or
// backslash, then each backslash is doubled. So $ gains two backslashes, and the single backslash
// in the last path becomes two, then four. A percent sign is simply doubled.
TEST(XdgAutostartEntryTest, TheExecLineQuotesAndEscapesThePath)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/ambrel", R"(Exec="/usr/bin/ambrel")"},
        {"/home/a b/ambrel", R"(Exec="/home/a b/ambrel")"},
        {"/opt/100%/ambrel", R"(Exec="/opt/100%%/ambrel")"},
        {"/opt/$HOME/`x`/\"q\"", R"(Exec="/opt/\\$HOME/\\`x\\`/\\"q\\"")"},
        {"/opt/back\\slash", R"(Exec="/opt/back\\\\slash")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray entry = XdgAutostartLoginItem::desktopEntry(QString::fromUtf8(c.path));
        EXPECT_TRUE(entry.contains(QByteArray("\n") + c.exec + "\n")) << entry.toStdString();
    }
}

// The function given here records what the desktop would be asked. A refused address must return
// false without reaching it: the null QUrl is invalid, and just/a/path is valid but relative.
TEST(DesktopServicesWorkspaceTest, OnlyValidAbsoluteAddressesReachTheDesktop)
{
    ManualScheduler scheduler;
    QList<QUrl> asked;
    DesktopServicesWorkspace workspace(scheduler, [&asked](const QUrl& url) {
        asked << url;
        return true;
    });
    EXPECT_TRUE(workspace.openURL(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_FALSE(workspace.openURL(QUrl()));
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("just/a/path"))));
    EXPECT_EQ(asked, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    EXPECT_TRUE(workspace.runningApplications().empty());
    EXPECT_FALSE(workspace.terminate(1)) << "no real process is ever signalled";
}

} // namespace
