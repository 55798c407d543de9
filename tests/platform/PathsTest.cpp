/*
 * Checks where the program's folders lie: in a Mac-like tree when a root is given or AMBREL_HOME
 * names one, in the XDG folders otherwise. It also covers the home that programs in a build folder
 * find by themselves, and the group container lookup, which depends on the entitlements. Tests
 * that need a certain environment set it with ScopedEnv before they ask for paths, and the old
 * state returns at the end of the scope.
 */
#include "platform/Paths.h"

#include "platform/Entitlements.h"

#include "support/TempHome.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <optional>

using platform::Paths;

namespace {

// Sets (or unsets) one environment variable for a test and puts the old state back.
class ScopedEnv {
public:
    // No value removes the variable, whereas an empty value sets it to nothing; the tests need
    // both states. The name is kept as a pointer, so it must outlive the object, as literals and
    // constants do.
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        // qgetenv() gives an empty array both for an unset variable and for an empty one, so the
        // question is asked separately. old_ stays without a value only if the variable was not
        // set.
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after it had been changed again.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// Expects the root as an absolute path without a slash at its end, since the folder names are
// appended to it directly.
void expectMacTreeUnder(const Paths& p, const QString& root)
{
    EXPECT_EQ(p.root(), root);
    EXPECT_EQ(p.applicationSupport(), root + "/Library/Application Support");
    EXPECT_EQ(p.caches(), root + "/Library/Caches");
    EXPECT_EQ(p.preferences(), root + "/Library/Preferences");
    EXPECT_EQ(p.groupContainer(), root + "/Library/Group Containers/K8ZRW2NQ5T.io.tarnwick.ambrel");
    EXPECT_EQ(p.groupContainer("other.group"), root + "/Library/Group Containers/other.group");
    // The group's defaults lie in a Library/Preferences of the container itself, not in the folder
    // that preferences() names.
    EXPECT_EQ(p.groupDefaults(), root + "/Library/Group Containers/K8ZRW2NQ5T.io.tarnwick.ambrel/Library/Preferences/"
                                        "K8ZRW2NQ5T.io.tarnwick.ambrel.json");
    EXPECT_EQ(p.temporary(), root + "/tmp");
    EXPECT_EQ(p.runtime(), root + "/run");
}

TEST(PathsTest, UnderRootGivesTheMacLikeTree)
{
    testing_support::TempHome home;
    expectMacTreeUnder(Paths::underRoot(home.root()), QDir(home.root()).absolutePath());
}

TEST(PathsTest, UnderRootNormalisesARelativeOrSlashEndedRoot)
{
    EXPECT_EQ(Paths::underRoot("/tmp/ambrel-home/").root(), "/tmp/ambrel-home");
    // A relative root is resolved against the current directory.
    EXPECT_EQ(Paths::underRoot("relative/home").preferences(),
              QDir::current().absoluteFilePath("relative/home") + "/Library/Preferences");
}

TEST(PathsTest, FromEnvironmentHonoursAmbrelHome)
{
    testing_support::TempHome home;
    ScopedEnv ambrelHome(Paths::kHomeVariable, home.root().toLocal8Bit());
    expectMacTreeUnder(Paths::fromEnvironment(), QDir(home.root()).absolutePath());
}

// Without AMBREL_HOME (or with it empty) nothing may land under a Mac-like root;
// the XDG folders are used instead.
TEST(PathsTest, FromEnvironmentWithoutAmbrelHomeUsesTheXdgFolders)
{
    // A variable that is set but empty must count as not set, so both states go through the same
    // checks.
    for (const std::optional<QByteArray>& unset : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        SCOPED_TRACE(unset ? "AMBREL_HOME empty" : "AMBREL_HOME unset");
        ScopedEnv ambrelHome(Paths::kHomeVariable, unset);
        // All four XDG variables are fixed here, so the result does not depend on the session that
        // runs the test.
        ScopedEnv data("XDG_DATA_HOME", QByteArray("/xdg/data"));
        ScopedEnv cache("XDG_CACHE_HOME", QByteArray("/xdg/cache"));
        ScopedEnv config("XDG_CONFIG_HOME", QByteArray("/xdg/config"));
        ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray("/xdg/run"));

        const Paths p = Paths::fromEnvironment();
        // An empty root is the sign that no Mac-like tree is in use.
        EXPECT_TRUE(p.root().isEmpty());
        EXPECT_EQ(p.applicationSupport(), "/xdg/data");
        EXPECT_EQ(p.caches(), "/xdg/cache");
        // Application support and caches are the XDG folders themselves, while preferences and
        // runtime get a folder of their own inside theirs.
        EXPECT_EQ(p.preferences(), "/xdg/config/Ambrel/Preferences");
        EXPECT_EQ(p.groupContainer(), "/xdg/data/Group Containers/K8ZRW2NQ5T.io.tarnwick.ambrel");
        EXPECT_EQ(p.runtime(), "/xdg/run/ambrel");
    }
}

// A program of a build folder finds the home ./run made there; an installed one, or one beside a stray bin folder,
// finds none.
TEST(PathsTest, ABuildFoldersProgramsFindTheHomeRunGivesThem)
{
    testing_support::TempHome tree;
    const QDir root(tree.root());
    ASSERT_TRUE(root.mkpath("build/bin") && root.mkpath("elsewhere/bin") && root.mkpath("build/tools"));
    // An empty cache file is enough: its presence beside bin marks a build folder, and its content
    // is not needed.
    QFile cache(root.filePath("build/CMakeCache.txt"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    struct Case {
        const char* name;
        QString executable;
        std::optional<QString> home;
    };
    // The answer is a sibling of bin: build/bin/ambrel-sim gives build/run-home. Neither the
    // program nor the home is created here, so the lookup cannot depend on them. build/tools has
    // the same cache file beside it and still finds nothing, so the folder must be bin as well.
    const Case cases[] = {
        {"a program in the build's bin", root.filePath("build/bin/ambrel-sim"), root.filePath("build/run-home")},
        {"a bin folder without a build beside it", root.filePath("elsewhere/bin/ambrel"), std::nullopt},
        {"another folder of the build", root.filePath("build/tools/ambrel"), std::nullopt},
        {"an installed program", QStringLiteral("/usr/bin/ambrel"), std::nullopt},
        {"no path", QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::buildTreeHome(c.executable), c.home) << c.name;
}

TEST(PathsTest, FolderNamesAreNotCreated)
{
    testing_support::TempHome home;
    const Paths p = Paths::underRoot(home.root());
    // Asking for a path has no side effect; whoever writes there has to create the folder.
    EXPECT_FALSE(QDir(p.preferences()).exists());
    EXPECT_FALSE(QDir(p.groupContainer()).exists());
}

// The system answers the container lookup only for a group the process is entitled to; the environment replaces a
// program's declaration, and set but empty it takes every group away.
TEST(PathsTest, TheGroupContainerLookupFollowsTheEntitlements)
{
    using platform::Entitlements;
    const Paths p = Paths::underRoot("/home/ambrel");
    const QString group = Paths::kAppGroup;
    struct Case {
        const char* name;
        std::optional<QByteArray> variable;
        QStringList expectedGroups;
    };
    const Case cases[] = {
        {"the declaration", std::nullopt, {group}},
        {"set but empty: none", QByteArray(""), {}},
        {"another group only", QByteArray("other.group"), {"other.group"}},
        {"a list with spaces", QByteArray(" other.group , " + group.toLatin1() + ","), {"other.group", group}},
    };
    for (const Case& c : cases) {
        // Must come before the entitlements are made, because they read the variable at that
        // point.
        ScopedEnv entitlements(Entitlements::kVariable, c.variable);
        const Entitlements declared = Entitlements::forAmbrelApplication();
        EXPECT_EQ(declared.applicationGroups(), c.expectedGroups) << c.name;
        const std::optional<QString> container = p.groupContainer(declared);
        // Without a group name the lookup is for the application's own group, so being entitled to
        // "other.group" alone gives no container.
        EXPECT_EQ(container.has_value(), c.expectedGroups.contains(group)) << c.name;
        if (container) {
            EXPECT_EQ(*container, p.groupContainer()) << c.name;
        }
    }
    EXPECT_EQ(p.groupContainer(Entitlements::none()), std::nullopt);
    // With a name, that group is the one checked against the entitlements.
    EXPECT_EQ(p.groupContainer(Entitlements::exactly({"other.group"}), "other.group"),
              "/home/ambrel/Library/Group Containers/other.group");
}

} // namespace
