/*
 * Covers the simulator's version of the defaults tool in two stages. Parsing turns words into a
 * verb, domain, key and typed value, and is tested alone and through the simulator's main command
 * line. Running applies a parsed command to the preference files under a temporary home folder,
 * and the tests check the result through the same classes the application reads its settings with.
 * Failures matter as much as successes here: they must be reported and leave no new file behind.
 */
#include "sim/daemon/SimDefaults.h"

#include "platform/ManualScheduler.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "sim/daemon/SimCommand.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "CommandWords.h"

#include <gtest/gtest.h>

using platform::Value;
using sim::DefaultsCommand;

namespace {

using testing_support::words;

TEST(SimDefaultsTest, WriteTypesItsValueByTheFlag)
{
    struct Case {
        std::initializer_list<const char*> args;
        Value value;
    };
    // The flag decides the type and the text only has to fit it. With -float the text 3 becomes
    // the floating-point 3.0, and with no flag 80 stays a string. The word after -string is taken
    // literally even when it looks like a flag, as in -string -bool.
    const Case cases[] = {
        {{"write", "d", "k", "-bool", "YES"}, true},
        {{"write", "d", "k", "-bool", "false"}, false},
        {{"write", "d", "k", "-bool", "0"}, false},
        {{"write", "d", "k", "-boolean", "True"}, true},
        {{"write", "d", "k", "-int", "-15"}, -15},
        {{"write", "d", "k", "-integer", "80"}, 80},
        {{"write", "d", "k", "-float", "1767600000.5"}, 1767600000.5},
        {{"write", "d", "k", "-float", "3"}, 3.0},
        {{"write", "d", "k", "-string", "80"}, "80"},
        {{"write", "d", "k", "-string", "-bool"}, "-bool"},
        {{"write", "d", "k", "80"}, "80"},
    };
    for (const Case& c : cases) {
        const QStringList args = words(c.args);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const auto command = sim::parseDefaultsCommand(args);
        ASSERT_TRUE(command) << qPrintable(command.error());
        EXPECT_EQ(command.value().verb, DefaultsCommand::Verb::write);
        EXPECT_EQ(command.value().key, QStringLiteral("k"));
        // Type is checked apart from value because a number stored with the wrong type may read
        // back differently in the application.
        EXPECT_EQ(command.value().value.type(), c.value.type());
        EXPECT_EQ(command.value().value, c.value);
    }
}

TEST(SimDefaultsTest, MalformedCommandsAndPathDomainsAreRefused)
{
    // The domain is used to find a file, so anything shaped like a path is refused: a leading
    // slash, a parent step, a home shortcut or an empty name. Values must fit their flag in full,
    // so 1.5 is no integer and inf no usable number. A delete needs a key; a whole domain cannot
    // be removed this way.
    const std::initializer_list<const char*> cases[] = {
        {},
        {"read"},
        {"read", "io.tarnwick.ambrel", "a", "b"},
        {"write", "io.tarnwick.ambrel", "k"},
        {"write", "io.tarnwick.ambrel", "k", "-int"},
        {"write", "io.tarnwick.ambrel", "k", "-int", "eighty"},
        {"write", "io.tarnwick.ambrel", "k", "-int", "1.5"},
        {"write", "io.tarnwick.ambrel", "k", "-float", "inf"},
        {"write", "io.tarnwick.ambrel", "k", "-bool", "maybe"},
        {"write", "io.tarnwick.ambrel", "k", "-date", "2026-01-05"},
        {"write", "io.tarnwick.ambrel", "", "v"},
        {"delete", "io.tarnwick.ambrel"},
        {"rename", "io.tarnwick.ambrel", "k"},
        {"read", "/tmp/io.tarnwick.ambrel"},
        {"read", "../io.tarnwick.ambrel"},
        {"read", "~/Library/Preferences/io.tarnwick.ambrel"},
        {"read", ""},
    };
    for (const auto& c : cases) {
        const QStringList args = words(c);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_FALSE(sim::parseDefaultsCommand(args));
    }
}

TEST(SimDefaultsTest, IsACommandOfTheSimulatorsCommandLine)
{
    // The words after defaults go through the same rules, and the result sits in the command's own
    // defaults member. The word delete maps to the verb named remove, as delete is a reserved word
    // in C++.
    const auto command = sim::parseSimCommand(words({"defaults", "delete", "io.tarnwick.ambrel", "limitPercent"}));
    ASSERT_TRUE(command) << qPrintable(command.error());
    EXPECT_EQ(command.value().kind, sim::SimCommand::Kind::defaults);
    EXPECT_EQ(command.value().defaults.verb, DefaultsCommand::Verb::remove);
    EXPECT_EQ(command.value().defaults.domain, QStringLiteral("io.tarnwick.ambrel"));
    // A domain with a slash is refused on this route as well.
    EXPECT_FALSE(sim::parseSimCommand(words({"defaults", "read", "a/b"})));
}

// Each test gets its own temporary home, so a domain counts as never written until the test writes
// it.
struct SimDefaultsRunTest : ::testing::Test {
    platform::Result<QString, QString> run(std::initializer_list<const char*> args)
    {
        const auto command = sim::parseDefaultsCommand(words(args));
        // A command that does not parse already marks the test as failed. Expecting a false result
        // from run therefore only makes sense for a command that parses and then fails while
        // running.
        EXPECT_TRUE(command) << qPrintable(command.error());
        if (!command) return platform::Result<QString, QString>::failure(command.error());
        return sim::runDefaultsCommand(command.value(), home.paths());
    }
    // Builds a new store over the domain's file on each call, so it shows what is on disk. The
    // path is dereferenced unchecked, so the domain must be one that has a valid path.
    platform::UserDefaults open(const QString& domain)
    {
        return platform::UserDefaults(domain, *platform::Platform::defaultsFilePath(home.paths(), domain));
    }

    testing_support::TempHome home;
};

TEST_F(SimDefaultsRunTest, WritesLandWhereTheAppReadsThemWithTheirType)
{
    ASSERT_TRUE(run({"write", "io.tarnwick.ambrel", "chargingDischargeSafetyLatched", "-bool", "YES"}));
    ASSERT_TRUE(run({"write", "io.tarnwick.ambrel", "chargingLastDischargeApplyAt", "-float", "1767600000"}));
    ASSERT_TRUE(run({"write", "K8ZRW2NQ5T.io.tarnwick.ambrel", "widgetBackgroundStyle", "clear"}));

    // Declared before the platform that refers to it, so it is destroyed after it.
    platform::ManualScheduler scheduler;
    // Created only after the writes, so the values it returns have come from the files and not
    // from memory shared with the commands.
    platform::Platform platform(home.paths(), scheduler, {});
    platform::UserDefaults& standard = platform.standardUserDefaults();
    EXPECT_EQ(standard.object(QStringLiteral("chargingDischargeSafetyLatched")), Value(true));
    // The text had no decimal point, yet it reads back as a floating-point number because of the
    // -float flag.
    EXPECT_EQ(standard.object(QStringLiteral("chargingLastDischargeApplyAt")), Value(1767600000.0));
    EXPECT_EQ(platform.userDefaultsSuite(QString::fromLatin1(platform::Paths::kAppGroup))
                  ->stringForKey(QStringLiteral("widgetBackgroundStyle")),
              QStringLiteral("clear"));
}

TEST_F(SimDefaultsRunTest, ReadPrintsAsTheMacsToolDoes)
{
    // Fills the domain directly, without the write command, so that a fault in writing cannot hide
    // one in reading. The store is still open when run reads the file, so each set has to reach
    // the disk by then.
    auto defaults = open(QStringLiteral("io.tarnwick.ambrel"));
    defaults.set(QStringLiteral("flag"), true);
    defaults.set(QStringLiteral("limit"), 80);
    defaults.set(QStringLiteral("name"), QStringLiteral("Default"));

    struct Case {
        const char* key;
        const char* printed;
    };
    // A single boolean prints as 1, while the listing of the whole domain below shows the same
    // flag as true, because that listing is JSON.
    for (const Case& c : {Case{"flag", "1\n"}, Case{"limit", "80\n"}, Case{"name", "Default\n"}}) {
        SCOPED_TRACE(c.key);
        const auto read = run({"read", "io.tarnwick.ambrel", c.key});
        ASSERT_TRUE(read) << qPrintable(read.error());
        EXPECT_EQ(read.value(), QString::fromUtf8(c.printed));
    }
    const auto whole = run({"read", "io.tarnwick.ambrel"});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole.value(),
              QStringLiteral("{\n    \"flag\": true,\n    \"limit\": 80,\n    \"name\": \"Default\"\n}\n"));
}

TEST_F(SimDefaultsRunTest, MissingKeysAndDomainsAreErrorsThatChangeNothing)
{
    // These checks come before the first write, since they depend on the domain having no file
    // yet.
    EXPECT_FALSE(run({"read", "io.tarnwick.ambrel"})) << "a domain never written";
    EXPECT_FALSE(run({"read", "io.tarnwick.ambrel", "nothing"}));
    EXPECT_FALSE(run({"delete", "io.tarnwick.ambrel", "nothing"}));
    EXPECT_FALSE(
        QFile::exists(*platform::Platform::defaultsFilePath(home.paths(), QStringLiteral("io.tarnwick.ambrel"))))
        << "a failed delete must not create the domain";

    ASSERT_TRUE(run({"write", "io.tarnwick.ambrel", "limitPercent", "-int", "80"}));
    ASSERT_TRUE(run({"delete", "io.tarnwick.ambrel", "limitPercent"}));
    // Reopens the domain from disk, so a key removed only in memory would still be found here.
    EXPECT_FALSE(open(QStringLiteral("io.tarnwick.ambrel")).contains(QStringLiteral("limitPercent")));
}

TEST_F(SimDefaultsRunTest, AWriteThatCannotReachTheDiskFails)
{
    // A file where the preferences folder should be: the folder cannot be made.
    QFile blocker(home.paths().preferences());
    // Opening a file does not create missing folders, so the parent of the preferences path is
    // made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home.paths().preferences()).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Closing leaves an empty file at the path, and a folder of the same name cannot be made while
    // it exists.
    blocker.close();

    QStringList notes;
    // Parsed here and not through the fixture's run helper, which has no way to pass the callback
    // that collects notes.
    const auto command = sim::parseDefaultsCommand(words({"write", "io.tarnwick.ambrel", "k", "v"}));
    ASSERT_TRUE(command);
    const auto ran =
        sim::runDefaultsCommand(command.value(), home.paths(), [&notes](const QString& note) { notes << note; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(notes.isEmpty()) << "the store's own reason is passed on";
}

} // namespace
