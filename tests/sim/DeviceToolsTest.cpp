/*
 * Runs simulated command-line device tools against a machine loaded from a scenario and checks
 * their output, exit status, fault and delay against the phone model. State is changed through
 * control() and tools are asked through run(); both go through the service to the one machine the
 * fixture owns. Faults and the installed switch live in the machine's DeviceTools and stay until
 * they are changed. The folder test uses DeviceTools without a machine and mirrors it to disk,
 * where follow() has to be called after each change before the files match.
 */
#include "sim/DeviceTools.h"

#include "platform/PropertyList.h"
#include "platform/sim/SimProtocol.h"
#include "sim/Machine.h"
#include "sim/MachineService.h"
#include "sim/daemon/DeviceToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include "CommandWords.h"

#include <gtest/gtest.h>

namespace {

namespace ld = platform::simproto::lockdown;
using testing_support::words;

constexpr const char* kPhone = "00008110-001A2B3C4D5E6F01"; // the scenario's iPhone, on USB and Wi-Fi
constexpr const char* kPad = "00008103-000C15A93E41002E";   // its iPad, on Wi-Fi only

// The phone-with-watch scenario behind its service, asked as the tools ask.
struct DeviceToolsTest : ::testing::Test {
    // The members are initialised in declaration order, so the machine exists by the time the
    // service is given a reference to it.
    DeviceToolsTest() : machine(sim::loadScenario(QStringLiteral("phone-with-watch")).value()), service(*machine) {}

    // Returns void because ASSERT_TRUE needs that. A refused request fails the test but ends only
    // this helper; the calling test goes on.
    void control(const char* op, const QJsonObject& arguments)
    {
        const auto reply = service.handle(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << op << ": " << reply.error().toStdString();
    }
    // Two kinds of failure are kept apart here. A tool that fails is still a successful reply,
    // with its exitStatus and stderr inside, while an error reply means the request itself was not
    // accepted. In the second case the test is marked failed and an empty object returned, whose
    // fields read as "" and 0.
    QJsonObject run(const char* tool, std::initializer_list<const char*> arguments)
    {
        const auto reply =
            service.handle(QString::fromLatin1(ld::kToolsRun),
                           {{"tool", tool}, {"arguments", QJsonArray::fromStringList(words(arguments))}});
        EXPECT_TRUE(reply) << (reply ? std::string() : reply.error().toStdString());
        return reply ? reply.value().toObject() : QJsonObject();
    }

    // Must stay above service, which refers to it for as long as it lives.
    std::unique_ptr<sim::Machine> machine;
    sim::MachineService service;
};

// The -l switch lists devices on USB and -n those on the network, one UDID per line. The iPhone
// has both links and the iPad only Wi-Fi, so the first list has one line and the second two.
TEST_F(DeviceToolsTest, ListingsNameThePhonesOnEachLink)
{
    EXPECT_EQ(run("idevice_id", {"-l"})["stdout"].toString(), QString::fromLatin1(kPhone) + '\n');
    EXPECT_EQ(run("idevice_id", {"-n"})["stdout"].toString(),
              QStringLiteral("%1\n%2\n").arg(QLatin1String(kPhone), QLatin1String(kPad)))
        << "a phone on both links is on both lists";

    control(ld::kShim, {{"on", false}});
    EXPECT_EQ(run("idevice_id", {"-l"})["stdout"].toString(), QString::fromLatin1(kPhone) + '\n')
        << "the tools do not go through the shim";
    // Takes away USB only. An empty list is a valid answer, so the tool still exits with 0 and
    // prints nothing.
    control(ld::kLink, {{"udid", kPhone}, {"link", "usb"}, {"on", false}});
    const QJsonObject none = run("idevice_id", {"-l"});
    EXPECT_EQ(none["stdout"].toString(), QString());
    EXPECT_EQ(none["exitStatus"].toInt(), 0);
}

// Compares whole property lists with the phone model instead of picking out keys, so a key that
// was missing, added or of another type would show.
TEST_F(DeviceToolsTest, ValuesAndBatteryEntryArePropertyListsOfWhatTheShimAnswers)
{
    const QJsonObject info = run("ideviceinfo", {"-u", kPad, "-x"});
    EXPECT_EQ(info["exitStatus"].toInt(), 0);
    // The output has to parse before it can be asked for its type, hence the order of the two
    // conditions.
    const auto values = platform::readPropertyList(info["stdout"].toString().toUtf8());
    ASSERT_TRUE(values && values->isDictionary());
    const sim::SimPhone& pad = *machine->phones().find(kPad);
    EXPECT_EQ(*values, sim::PhoneModel::deviceValues(pad));

    const QJsonObject diagnostics = run("idevicediagnostics", {"-u", kPad, "ioregentry", "AppleSmartBattery"});
    const auto entry = platform::readPropertyList(diagnostics["stdout"].toString().toUtf8());
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, sim::PhoneModel::batteryRegistry(pad));
    EXPECT_TRUE((*entry)["IORegistry"].isDictionary()) << "the iPad's entry is wrapped";

    EXPECT_TRUE(
        run("ideviceinfo", {"-u", kPad})["stdout"].toString().contains(QStringLiteral("DeviceName: Studio iPad\n")))
        << "without -x: one Key: value line each";
}

TEST_F(DeviceToolsTest, RefusalsPrintOnlyToStandardErrorWithAStatus)
{
    // The two settings touch different phones: the iPhone's pending trust produces the -19 cases,
    // while the iPad's delay must not change its refusals below.
    control(ld::kPairing, {{"udid", kPhone}, {"state", "pending"}});
    control(ld::kHang, {{"udid", kPad}, {"seconds", 2.5}});
    struct Case {
        const char* what;
        const char* tool;
        std::initializer_list<const char*> arguments;
        int status;
        const char* inError;
    };
    // Exit status 1 means the call was well formed but could not be met, as with an unknown phone
    // or registry entry. Status 2 means the command line itself was wrong, which includes a tool
    // name that is not simulated.
    const Case cases[] = {
        {"trust pending", "ideviceinfo", {"-u", kPhone, "-x"}, 1, "-19"},
        {"trust pending, battery", "idevicediagnostics", {"-u", kPhone, "ioregentry", "AppleSmartBattery"}, 1, "-19"},
        {"unknown phone", "ideviceinfo", {"-u", "NOBODY", "-x"}, 1, "NOBODY"},
        {"no UDID", "ideviceinfo", {"-x"}, 2, "usage"},
        {"other entry", "idevicediagnostics", {"-u", kPad, "ioregentry", "AppleARMPMU"}, 1, "AppleARMPMU"},
        {"other command", "idevicediagnostics", {"-u", kPad, "diagnostics"}, 2, "usage"},
        {"no listing switch", "idevice_id", {}, 2, "usage"},
        {"not a tool", "idevicepair", {"list"}, 2, "idevicepair"},
    };
    for (const Case& c : cases) {
        const QJsonObject answer = run(c.tool, c.arguments);
        // Refusals leave standard output empty, so a caller that parses it cannot mistake an error
        // message for data.
        EXPECT_EQ(answer["stdout"].toString(), QString()) << c.what;
        EXPECT_EQ(answer["exitStatus"].toInt(), c.status) << c.what;
        EXPECT_TRUE(answer["stderr"].toString().contains(QLatin1String(c.inError)))
            << c.what << ": " << answer["stderr"].toString().toStdString();
    }
    // The 2.5 seconds set above come back as 2500 milliseconds in the reply.
    EXPECT_EQ(run("ideviceinfo", {"-u", kPad, "-x"})["delayMs"].toInteger(), 2500) << "the phone's delay comes along";
}

// Counts observer calls. Three faults make 3, clearing "hang" from two tools at once makes 4,
// switching the installation off makes 5, and switching it off again adds nothing.
TEST_F(DeviceToolsTest, FaultsBelongToOneToolUntilCleared)
{
    int changes = 0;
    machine->phones().tools().setObserver([&] { ++changes; });
    control(ld::kToolsFault, {{"fault", "hang"}, {"tool", "ideviceinfo"}});
    control(ld::kToolsFault, {{"fault", "hang"}, {"tool", "idevice_id"}});
    control(ld::kToolsFault, {{"fault", "garbage"}, {"tool", "idevicediagnostics"}});
    EXPECT_EQ(run("ideviceinfo", {"-u", kPad, "-x"})["fault"].toString(), QStringLiteral("hang"));
    EXPECT_EQ(run("idevicediagnostics", {"-u", kPad, "ioregentry", "AppleSmartBattery"})["fault"].toString(),
              QStringLiteral("garbage"));

    // A null tool addresses every tool that has the named fault, and leaves tools with a different
    // fault alone.
    control(ld::kToolsFault, {{"fault", "hang"}, {"tool", QJsonValue::Null}});
    const sim::DeviceTools& tools = machine->phones().tools();
    EXPECT_EQ(tools.fault(QStringLiteral("ideviceinfo")), sim::ToolFault::none);
    EXPECT_EQ(tools.fault(QStringLiteral("idevice_id")), sim::ToolFault::none);
    EXPECT_EQ(tools.fault(QStringLiteral("idevicediagnostics")), sim::ToolFault::garbage) << "only hang was cleared";
    control(ld::kToolsInstall, {{"on", false}});
    control(ld::kToolsInstall, {{"on", false}});
    EXPECT_EQ(changes, 5) << "one change each, none for a repeat";

    // An unknown tool, an unknown fault and arguments that are not an array are errors of the
    // request. This differs from running an unknown tool, which is answered with exit status 2.
    EXPECT_FALSE(service.handle(QString::fromLatin1(ld::kToolsFault), {{"fault", "hang"}, {"tool", "idevicepair"}}));
    EXPECT_FALSE(service.handle(QString::fromLatin1(ld::kToolsFault), {{"fault", "melt"}, {"tool", "ideviceinfo"}}));
    EXPECT_FALSE(service.handle(QString::fromLatin1(ld::kToolsRun), {{"tool", "idevice_id"}, {"arguments", "-l"}}));
}

// --- the folder on disk -------------------------------------------------------------------------------------------

TEST(DeviceToolFolderTest, FollowsTheToolsAndLeavesNothingBehind)
{
    QTemporaryDir root;
    // None of these directories exist yet, so following the tools also has to create the path.
    const QString folder = QDir(root.path()).filePath(QStringLiteral("sim-root/opt/homebrew/bin"));
    const QString program = QDir(root.path()).filePath(QStringLiteral("ambrel-sim"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // execute bit set next matters because a link is judged executable by its target.
    QFile(program).open(QIODevice::WriteOnly);
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    sim::DeviceTools tools;
    const QString info = QDir(folder).filePath(QStringLiteral("ideviceinfo"));
    {
        // The inner scope ends the folder object while the links are in place, so that what its
        // destructor removes can be checked afterwards.
        sim::DeviceToolFolder onDisk(folder, program, {});
        onDisk.follow(tools);
        for (const QString& tool : sim::DeviceTools::names()) {
            const QFileInfo file(QDir(folder).filePath(tool));
            EXPECT_TRUE(file.isSymLink() && file.symLinkTarget() == program && file.isExecutable())
                << tool.toStdString();
        }

        // Execute permission is taken from a link's target, so a link cannot show a missing bit
        // without changing the shared program. A plain file without the bit takes its place for
        // this fault.
        ASSERT_TRUE(tools.setFault(QStringLiteral("ideviceinfo"), sim::ToolFault::noexec));
        onDisk.follow(tools);
        EXPECT_TRUE(QFileInfo::exists(info));
        EXPECT_FALSE(QFileInfo(info).isSymLink());
        EXPECT_FALSE(QFileInfo(info).isExecutable()) << "noexec: the name is there, the execute bit is not";

        ASSERT_TRUE(tools.setFault(QStringLiteral("ideviceinfo"), sim::ToolFault::hang));
        onDisk.follow(tools);
        EXPECT_TRUE(QFileInfo(info).isSymLink() && QFileInfo(info).isExecutable())
            << "a fault the run carries out needs the program in place";

        tools.setInstalled(false);
        onDisk.follow(tools);
        // QDir::System is included because broken links are listed only with it; without it a
        // dangling link would go unnoticed.
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
        // Puts the links back, so that the destructor has something to clean up.
        tools.setInstalled(true);
        onDisk.follow(tools);
        EXPECT_TRUE(QFileInfo(info).isSymLink());
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty())
        << "the simulator takes its tools with it";
    EXPECT_TRUE(QFileInfo::exists(program)) << "and never the program they point at";

    // Without AMBREL_HOME there is no folder, and following it touches nothing.
    sim::DeviceToolFolder nowhere(QString(), program, {});
    // Qt takes an empty directory path for the current directory. The relative name checked next
    // shows that no link was put there.
    nowhere.follow(tools);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("idevice_id")));
}

} // namespace
