// The simulated Mac's device tools as separate processes: ambrel-sim serve puts them in the tool folder of its home,
// each run answers from the phones the simulator holds, and they go when the simulator stops.

#include "integration/SystemProcesses.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace {

using testing_support::SystemHome;

const QString kPhone = QStringLiteral("00008110-001A2B3C4D5E6F01");

// The status stays -1 when a tool does not start or is killed after ten seconds, so a hung tool
// cannot pass for one that exited with 0 or 1.
struct ToolRun {
    QByteArray out;
    QByteArray err;
    int status = -1;
};

TEST(DeviceToolsEndToEndTest, InstalledToolsAnswerFromTheSimulatorAndGoWithIt)
{
    SystemHome home;
    ASSERT_TRUE(home.isValid());
    QProcess sim;
    ASSERT_TRUE(home.startSimulator(sim, QStringLiteral("phone-with-watch")));
    const QString folder = home.file(QStringLiteral("sim-root/opt/homebrew/bin"));
    // Each call starts a new process in the simulated home's environment and reads its output only
    // after it has ended, so both channels are complete.
    const auto run = [&](const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(home.environment());
        process.start(QDir(folder).filePath(tool), arguments);
        ToolRun result;
        if (!process.waitForFinished(10000)) {
            process.kill();
            // Waiting again after the kill reaps the tool before the process object is destroyed.
            process.waitForFinished();
            return result;
        }
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        result.status = process.exitCode();
        return result;
    };

    // The whole output is compared, so a second phone or an extra line would fail as well.
    const ToolRun listed = run(QStringLiteral("idevice_id"), {QStringLiteral("-l")});
    EXPECT_EQ(listed.out, kPhone.toUtf8() + '\n') << listed.err.constData();
    const ToolRun values = run(QStringLiteral("ideviceinfo"), {QStringLiteral("-u"), kPhone, QStringLiteral("-x")});
    EXPECT_EQ(values.status, 0);
    EXPECT_TRUE(values.out.contains("<string>Office iPhone</string>")) << values.out.constData();

    // The arguments of the next ideviceinfo run are the same as before; only the pairing state
    // differs, which shows that each run asks the simulator afresh.
    ASSERT_EQ(home.simulator({QStringLiteral("phone"), QStringLiteral("pairing"), kPhone, QStringLiteral("pending")}),
              0);
    const ToolRun refused = run(QStringLiteral("ideviceinfo"), {QStringLiteral("-u"), kPhone, QStringLiteral("-x")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains("-19")) << refused.err.constData();

    ASSERT_EQ(home.simulator({QStringLiteral("tools"), QStringLiteral("noexec"), QStringLiteral("idevice_id")}), 0);
    EXPECT_FALSE(QFileInfo(QDir(folder).filePath(QStringLiteral("idevice_id"))).isExecutable());

    testing_support::stop(sim);
    // QDir::System also lists broken links and special files, so a dangling tool link would be
    // noticed. A folder that is gone altogether gives an empty list too.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
}

} // namespace
