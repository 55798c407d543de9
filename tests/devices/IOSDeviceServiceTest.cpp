/*
 * Checks how iOS devices are listed, read, summarised and polled, first through static functions
 * and then through a whole service. The static tests feed text straight to the parsers or run
 * shell scripts that stand in for the command-line tools, so real processes, time limits and
 * output decoding are covered. The service tests share one fixture: a poll advances a manual
 * clock, the scripts run, and results are handed back until the refresh ends, after which devices,
 * log lines and recorded script calls are compared. Changing an answer file between polls is how a
 * plug, unplug or link change is played. In the Apple variant a simulated shim is bound for the
 * length of each test and is used ahead of the scripts.
 */
#include "devices/mobile/IOSDeviceService.h"

#include "foundation/LogManager.h"
#include "platform/BuildInfo.h"
#include "platform/ManualScheduler.h"
#include "support/HandBackScheduler.h"
#include "support/LogLines.h"
#include "support/TestLogEnvironment.h"

#if AMBREL_VARIANT_APPLE
#include "platform/sim/SimLockdownBinding.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#endif

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace devices;
using namespace foundation;

using Connection = IOSDevice::Connection;
using Listing = IOSDeviceService::Listing;
using Kind = IOSPairingState::Kind;

namespace {

using namespace std::chrono_literals;

// --- listings from text -----------------------------------------------------------------------------------------

TEST(IOSDeviceListing, ShimLinesGiveUdidAndLinkWithBadUdidsSkipped)
{
    struct Case {
        const char* name;
        QString text;
        Listing expected;
    };
    // Lines split at newlines and fields at tabs, with empty fields dropped before positions are
    // counted. So the U4 line yields the fields U4 and WiFi, while "U3 USB WiFi" has USB in the
    // second place and stays on USB. Blanks are not trimmed here: " U6" is skipped rather than
    // read as U6.
    const Case cases[] = {
        {"WiFi, USB and a bare UDID",
         QStringLiteral("U1\tWiFi\nU2\tUSB\nU3"),
         {{"U1", Connection::wifi}, {"U2", Connection::usb}, {"U3", Connection::usb}}},
        {"only the exact word WiFi is the network",
         QStringLiteral("U1\twifi\nU2\tWi-Fi\nU3\tUSB\tWiFi"),
         {{"U1", Connection::usb}, {"U2", Connection::usb}, {"U3", Connection::usb}}},
        {"empty lines and fields drop out", QStringLiteral("\n\n\tU4\t\tWiFi\n\t\t\n"), {{"U4", Connection::wifi}}},
        {"a UDID listed twice stays twice",
         QStringLiteral("U5\nU5"),
         {{"U5", Connection::usb}, {"U5", Connection::usb}}},
        {"option-like, blank-padded or foreign UDIDs are skipped",
         QStringLiteral("-rf\tUSB\n U6\nU7;ls\nU\u00e98\n00008101-000A\tWiFi"),
         {{"00008101-000A", Connection::wifi}}},
        {"nothing", QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOSDeviceService::parseShimDeviceList(c.text), c.expected) << c.name;
}

TEST(IOSDeviceListing, NetworkDevicesFollowUsbOnesAndAUsbDeviceIsListedOnce)
{
    // The second argument is the network list. "def" is in both lists, so its network entry is
    // dropped, but "ghi" repeated within the network list alone is kept twice: duplicates are
    // removed across the lists, not inside one.
    EXPECT_EQ(
        IOSDeviceService::mergeToolListing({"abc", "def"}, {"def", "ghi", "ghi"}),
        (Listing{
            {"abc", Connection::usb}, {"def", Connection::usb}, {"ghi", Connection::wifi}, {"ghi", Connection::wifi}}));
    EXPECT_EQ(IOSDeviceService::mergeToolListing({"--help", "a/b"}, {"-x", "ok-1"}),
              (Listing{{"ok-1", Connection::wifi}}))
        << "nothing that a tool could read as an option or a path reaches an argument list";
}

// --- texts ------------------------------------------------------------------------------------------------------

IOSBattery batteryOf(std::int64_t full, std::int64_t design, std::int64_t cycles = 500)
{
    // The temperature is set so that only capacity decides whether a battery counts as readable;
    // tests about an unreadable temperature reset it themselves.
    IOSBattery battery;
    battery.fullChargeCapacity = full;
    battery.designCapacity = design;
    battery.cycleCount = cycles;
    battery.temperatureC = 29.5;
    return battery;
}

// Pairing and link keep their defaults, which later tests rely on as ready and USB. A missing
// detail and a missing battery are separate arguments because the summary words each combination
// differently.
IOSDevice phone(std::optional<IOSBattery> battery, std::optional<QString> detail = std::nullopt)
{
    IOSDevice device;
    device.udid = QStringLiteral("abcdef123456");
    device.name = QStringLiteral("Ana's iPhone");
    device.productType = QStringLiteral("iPhone17,1");
    device.marketingName = QStringLiteral("iPhone 16 Pro");
    device.osName = QStringLiteral("iOS");
    device.osVersion = QStringLiteral("18.2");
    device.batteryReadDetail = std::move(detail);
    device.battery = std::move(battery);
    return device;
}

// Has no name, product type or battery, as for a device whose values could not be read. The
// generic marketing name fits many devices at once, so the summary uses the start of the UDID
// instead.
IOSDevice placeholder(IOSPairingState pairing)
{
    IOSDevice device;
    device.udid = QStringLiteral("abcdef123456");
    device.marketingName = QStringLiteral("iPhone or iPad");
    device.osName = QStringLiteral("iOS");
    device.pairing = pairing;
    return device;
}

TEST(IOSDeviceSummary, NamesHealthCyclesPairingOrWhyThereIsNoBattery)
{
    IOSDevice noReader = phone(std::nullopt, QStringLiteral("no reader available"));
    IOSDevice percentName = phone(batteryOf(2400, 3000));
    // Text holding %1 and %2 would be filled in by a later QString::arg call if the summary were
    // built by chained replacement; it has to come out unchanged.
    percentName.productType = percentName.marketingName = QStringLiteral("Phone%2,%1");
    IOSDevice passcode = phone(std::nullopt, QStringLiteral("locked"));
    passcode.pairing = IOSPairingState(Kind::awaitingPasscode);
    struct Case {
        const char* name;
        IOSDevice device;
        QString expected;
    };
    // Health is full charge over design capacity in whole percent, rounded down: 2400 / 3000 gives
    // 80, and 2999 / 3000 is 99.97 and gives 99. With a design capacity of 0 there is no ratio, so
    // both raw numbers are printed instead.
    const Case cases[] = {
        {"usable health", phone(batteryOf(2400, 3000)), "iPhone 16 Pro 80% health, 500 cyc"},
        {"no design capacity", phone(batteryOf(2400, 0)),
         "iPhone 16 Pro health UNREADABLE (full 2400 / design 0 mAh), 500 cyc"},
        {"the ordinary detail adds nothing",
         phone(batteryOf(2400, 3000), QStringLiteral("read via name=AppleSmartBattery (pack node)")),
         "iPhone 16 Pro 80% health, 500 cyc"},
        {"any other detail goes in brackets", phone(batteryOf(2400, 0), QStringLiteral("read via fallback")),
         "iPhone 16 Pro health UNREADABLE (full 2400 / design 0 mAh), 500 cyc [read via fallback]"},
        {"health is truncated", phone(batteryOf(2999, 3000, 7)), "iPhone 16 Pro 99% health, 7 cyc"},
        {"a device's own text is never a format", percentName, "Phone%2,%1 80% health, 500 cyc"},
        {"ready without battery or detail", phone(std::nullopt), "iPhone 16 Pro no battery (no detail)"},
        {"ready without a reader", noReader, "iPhone 16 Pro no battery (no reader available)"},
        {"a pairing state wins over the detail", passcode, "iPhone 16 Pro awaiting passcode"},
        {"a placeholder is named by six UDID characters", placeholder(IOSPairingState(Kind::awaitingTrust)),
         "abcdef awaiting Trust tap"},
        {"a failed code", placeholder(IOSPairingState::failed(-5)), "abcdef lockdown error -5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOSDeviceService::deviceSummary(c.device), c.expected) << c.name;
}

TEST(IOSDeviceSummary, HealthIsUsableFromThirtyToOneHundredThirtyInclusive)
{
    struct Case {
        std::int64_t full;
        std::int64_t design;
        bool usable;
    };
    // The limits apply to the exact ratio, not to the truncated percentage: 13001 / 10000 is
    // 130.01 % and is refused, although it would truncate to 130. The last pair has a ratio of 80
    // % but is refused because its capacities are negative.
    const Case cases[] = {{300, 1000, true},     {2999, 10000, false}, {1300, 1000, true},
                          {13001, 10000, false}, {0, 3000, false},     {-2400, -3000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IOSDeviceService::usableHealth(batteryOf(c.full, c.design)).has_value(), c.usable)
            << c.full << " / " << c.design;
}

// --- fake tools -------------------------------------------------------------------------------------------------

const char* const kBatteryPlist =
    R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>IORegistry</key><dict>)"
    R"(<key>DesignCapacity</key><integer>3000</integer><key>AppleRawMaxCapacity</key><integer>2400</integer>)"
    R"(<key>CycleCount</key><integer>500</integer><key>Temperature</key><integer>2950</integer>)"
    R"(</dict></dict></plist>)";

// The disk capacity is larger than 32 bits can hold, so a reader that narrows the integer fails
// the storage check.
const char* const kValuesPlist =
    R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
    R"(<key>DeviceName</key><string>Ana's iPhone</string><key>ProductType</key><string>iPhone17,1</string>)"
    R"(<key>ProductVersion</key><string>18.2</string><key>DeviceClass</key><string>iPhone</string>)"
    R"(<key>TotalDiskCapacity</key><integer>256000000000</integer><key>SerialNumber</key><string>F2LX</string>)"
    R"(</dict></plist>)";

// Two tool folders in a temporary folder, searched in order, and shell scripts in them that stand in for the tools.
// Each script appends its arguments to "<its path>.calls", and its answers are files beside it it reads afresh.
class ToolFolders {
public:
    // The tools search folders that exist but are empty at first, so a test decides which tools
    // are installed by writing them.
    ToolFolders()
    {
        QDir(dir_.path()).mkpath(QStringLiteral("homebrew"));
        QDir(dir_.path()).mkpath(QStringLiteral("local"));
    }
    QStringList folders() const { return {folder(0), folder(1)}; }
    // The path ends in a slash because callers append the tool name directly. Index 0 is searched
    // first.
    QString folder(int index) const
    {
        return dir_.path() + (index == 0 ? QStringLiteral("/homebrew/") : QStringLiteral("/local/"));
    }

    // Written beside and renamed into place, so a run of the old script is never a run of a half-written file.
    void write(int index, const QString& name, const QByteArray& body, bool executable = true) const
    {
        // The ASSERT macros below return from this helper only; the calling test goes on after a
        // failure here.
        const QString path = folder(index) + name;
        const QString fresh = path + QStringLiteral(".new");
        QFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The shell sets $0 to the path the script was started by, so each tool gets its own log
        // beside it. printf is used because echo could take an argument such as -n as its own
        // option and log nothing. One run appends one line, and replacing the script leaves the
        // log in place, so counts go on across a rewrite.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$0.calls\"\n" + body);
        // Closing flushes the script and ends write access before it can be run; a system may
        // refuse to execute a file that is still open for writing.
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        // QFile::rename does not overwrite an existing file, so the old script has to go first. A
        // folder of the same name is not removed by this call and must be cleared by the test.
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(fresh, path));
    }
    // A text file the scripts print; paths of answers are passed to the scripts by their folder.
    void answer(const QString& name, const QByteArray& text) const
    {
        // The file is emptied and rewritten in place, so change an answer only while no script is
        // running, that is before the service is created or after a refresh has settled.
        QFile file(dir_.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The scripts put this path between single quotes, so a folder with blanks works but one with
    // a single quote would break the script.
    QByteArray answerPath(const QString& name) const { return (dir_.path() + u'/' + name).toUtf8(); }

    // The argument lines the tool was run with.
    QStringList calls(int index, const QString& name) const
    {
        // A missing log means the tool never ran and gives an empty list. A run without arguments
        // writes an empty line, which is dropped below, so such runs are not counted.
        QFile file(folder(index) + name + QStringLiteral(".calls"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // idevice_id answering -l and -n from the answer files "usb" and "network".
    void idevice_id(int index = 0) const
    {
        // An argument other than -l or -n prints nothing and still ends normally.
        write(index, QStringLiteral("idevice_id"),
              "case \"$1\" in -l) cat '" + answerPath("usb") + "' ;; -n) cat '" + answerPath("network") +
                  "' ;; esac\n");
    }
    // ideviceinfo answering the file "values", idevicediagnostics the file "battery".
    void ideviceinfo() const { write(0, QStringLiteral("ideviceinfo"), "cat '" + answerPath("values") + "'\n"); }
    void idevicediagnostics() const
    {
        write(0, QStringLiteral("idevicediagnostics"), "cat '" + answerPath("battery") + "'\n");
    }
    // The three tools with one phone on USB.
    void onePhone() const
    {
        // Tests call this for a working set and then overwrite a single answer or tool to bring
        // about the condition they are about.
        answer(QStringLiteral("usb"), "U1\n");
        answer(QStringLiteral("network"), "");
        answer(QStringLiteral("values"), kValuesPlist);
        answer(QStringLiteral("battery"), kBatteryPlist);
        idevice_id();
        ideviceinfo();
        idevicediagnostics();
    }

private:
    // The folder and everything in it is deleted with this object, so it has to outlive each tool
    // run that uses its paths.
    QTemporaryDir dir_;
};

// The result is a value that collects faults as tools run, so a test keeps it in a variable,
// passes the same one to each call and reads the faults at the end. Five seconds leaves room for a
// slow machine where the limit is not the subject.
IOSDeviceService::Tools toolsIn(const ToolFolders& folders, platform::Duration limit = 5s)
{
    return IOSDeviceService::Tools{folders.folders(), limit, {}};
}

const QString kIdeviceId = QStringLiteral("idevice_id");
const QDateTime kNow = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

TEST(IOSDeviceTools, FindsTheFirstExecutableRegularFileInFolderOrderWithoutCaching)
{
    // The steps build on one another: folder 1 holds a good tool from the second step on, and
    // folder 0 is then given a plain file, a directory and at last a real tool. Only the last may
    // win.
    ToolFolders tools;
    EXPECT_EQ(IOSDeviceService::findTool(tools.folders(), kIdeviceId), std::nullopt);

    tools.write(1, kIdeviceId, "");
    EXPECT_EQ(IOSDeviceService::findTool(tools.folders(), kIdeviceId), tools.folder(1) + kIdeviceId)
        << "a tool installed while running is found on the next call";

    tools.write(0, kIdeviceId, "", false);
    EXPECT_EQ(IOSDeviceService::findTool(tools.folders(), kIdeviceId), tools.folder(1) + kIdeviceId)
        << "a file without the execute bit is passed over";

    QFile::remove(tools.folder(0) + kIdeviceId);
    QDir().mkdir(tools.folder(0) + kIdeviceId);
    // On a directory the execute bit means it may be entered, so a check of that bit alone would
    // accept this entry. The lookup also has to ask for a regular file.
    QFile::setPermissions(tools.folder(0) + kIdeviceId, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(IOSDeviceService::findTool(tools.folders(), kIdeviceId), tools.folder(1) + kIdeviceId)
        << "a searchable folder of that name is no tool";

    // The directory must be gone before the script is written, since the rename into place cannot
    // replace it.
    QDir().rmdir(tools.folder(0) + kIdeviceId);
    tools.write(0, kIdeviceId, "");
    EXPECT_EQ(IOSDeviceService::findTool(tools.folders(), kIdeviceId), tools.folder(0) + kIdeviceId);
}

TEST(IOSDeviceTools, ListsUsbThenNetworkDevicesFromIdeviceId)
{
    ToolFolders tools;
    // Lines from the tool are trimmed, unlike those from the shim, so the padded "def" is
    // accepted. The option-like "-evil" is still refused, and "def" in both answers is listed
    // once, on USB.
    tools.answer(QStringLiteral("usb"), "abc\n\n  def\t \n-evil\n");
    tools.answer(QStringLiteral("network"), "def\nghi\n");
    tools.idevice_id(1);
    // This file comes first in folder order but cannot be executed, so the listing must come from
    // folder 1; if it were run, "decoy" would show up as a device.
    tools.write(0, kIdeviceId, "echo decoy\n", false);

    auto run = toolsIn(tools);
    EXPECT_EQ(IOSDeviceService::listDevices(run),
              (Listing{{"abc", Connection::usb}, {"def", Connection::usb}, {"ghi", Connection::wifi}}));
    EXPECT_EQ(tools.calls(1, kIdeviceId), (QStringList{"-l", "-n"}));
    EXPECT_TRUE(run.faults.isEmpty());

    ToolFolders none;
    auto nothing = toolsIn(none);
    EXPECT_TRUE(IOSDeviceService::listDevices(nothing).empty());
}

TEST(IOSDeviceTools, OutputThatIsNotUtf8IsNothing)
{
    ToolFolders tools;
    // The doubled backslashes reach the shell as octal escapes for bytes 0xFF and 0xFE, which
    // never occur in UTF-8. The first line is valid on its own, yet the whole output is discarded
    // rather than cut at the bad bytes.
    tools.write(0, kIdeviceId, "printf 'U1\\n\\377\\376U2\\n'\n");
    auto run = toolsIn(tools);
    const QString path = tools.folder(0) + kIdeviceId;
    EXPECT_EQ(IOSDeviceService::runTool(run, path, {}), std::nullopt);
    EXPECT_TRUE(IOSDeviceService::runToolLines(run, path, {}).isEmpty());
    EXPECT_TRUE(run.faults.isEmpty()) << "the tool ran; its output was unusable";
}

TEST(IOSDeviceTools, AToolThatHangsOrCannotStartIsNamedAndAFloodOnStandardErrorIsHarmless)
{
    ToolFolders tools;
    // With exec the sleep takes over the shell's process, so stopping the tool stops the sleep
    // too. As a child it could live on and hold the output pipe open.
    tools.write(0, kIdeviceId, "exec sleep 30\n");
    // Four million bytes are far more than a pipe buffers. If standard error were not drained, the
    // script would block there and never reach its echo.
    tools.write(0, QStringLiteral("ideviceinfo"), "head -c 4000000 /dev/zero >&2\necho U1\n");
    // Written by hand because the write helper puts a working shell line on top. The file is
    // executable but its interpreter does not exist, so the failure comes at start and not at
    // lookup.
    QFile broken(tools.folder(0) + QStringLiteral("idevicediagnostics"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("#!/nonexistent/interpreter\n");
    broken.close();
    broken.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto run = toolsIn(tools, 300ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(IOSDeviceService::runTool(run, tools.folder(0) + kIdeviceId, {QStringLiteral("-l")}), std::nullopt);
    // The bound is loose on purpose of timing noise but far below the 30 seconds of sleep, so
    // passing it shows the tool was cut off.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(IOSDeviceService::runTool(run, tools.folder(0) + QStringLiteral("ideviceinfo"), {}),
              QStringLiteral("U1\n"));
    EXPECT_EQ(IOSDeviceService::runTool(run, tools.folder(0) + QStringLiteral("idevicediagnostics"), {}), std::nullopt);
    // Faults keep the order of the calls, and the limit of 300 ms is worded as 0.3 s. The tool
    // that flooded standard error adds none.
    EXPECT_EQ(run.faults, (QStringList{"idevice_id did not answer within 0.3 s and was stopped",
                                       "idevicediagnostics could not be started"}));
}

// --- one device through the tools -------------------------------------------------------------------------------

TEST(IOSDeviceRead, ReadsValuesAndBatteryWithTheToolsArguments)
{
    ToolFolders tools;
    tools.onePhone();
    auto run = toolsIn(tools);
    // The link is passed in as WiFi and must come back as WiFi: it is taken from the caller's
    // listing, not from the values the tool prints.
    const IOSDevice device = IOSDeviceService::readDevice(run, QStringLiteral("U1"), Connection::wifi, kNow);

    EXPECT_EQ(tools.calls(0, QStringLiteral("ideviceinfo")), QStringList{"-u U1 -x"});
    EXPECT_EQ(tools.calls(0, QStringLiteral("idevicediagnostics")), QStringList{"-u U1 ioregentry AppleSmartBattery"});
    EXPECT_EQ(device.udid, QStringLiteral("U1"));
    EXPECT_EQ(device.connection, Connection::wifi);
    EXPECT_EQ(device.name, QStringLiteral("Ana's iPhone"));
    EXPECT_EQ(device.productType, QStringLiteral("iPhone17,1"));
    EXPECT_EQ(device.marketingName, QStringLiteral("iPhone 16 Pro"));
    EXPECT_EQ(device.osName, QStringLiteral("iOS"));
    EXPECT_EQ(device.osVersion, QStringLiteral("18.2"));
    EXPECT_EQ(device.storageBytes, 256000000000);
    EXPECT_EQ(device.serialNumber, QStringLiteral("F2LX"));
    EXPECT_EQ(device.pairing, IOSPairingState());
    // A successful read through the tools leaves no detail, whereas a missing battery reader or
    // the shim does leave one.
    EXPECT_EQ(device.batteryReadDetail, std::nullopt);
    ASSERT_TRUE(device.battery);
    EXPECT_EQ(device.battery->designCapacity, 3000);
    EXPECT_EQ(device.battery->fullChargeCapacity, 2400);
    EXPECT_EQ(IOSDeviceService::deviceSummary(device), QStringLiteral("iPhone 16 Pro 80% health, 500 cyc"));
}

// The entries are inserted as raw XML without escaping. An empty argument gives a valid property
// list with an empty dictionary.
QByteArray valuesWith(const QByteArray& entries)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries + "</dict></plist>";
}

TEST(IOSDeviceRead, MissingOrMistypedValuesTakeTheirDefaults)
{
    struct Case {
        const char* name;
        QByteArray values;
        std::function<void(const IOSDevice&)> check;
    };
    // The first case needs one unrelated key: a completely empty dictionary counts as unreadable
    // and would give an unreachable placeholder instead of defaults.
    const Case cases[] = {
        {"no known key", valuesWith("<key>Other</key><true/>"),
         [](const IOSDevice& d) {
             EXPECT_EQ(d.name, QStringLiteral("iPhone"));
             EXPECT_EQ(d.productType, QStringLiteral("Unknown"));
             EXPECT_EQ(d.marketingName, QStringLiteral("Unknown"));
             EXPECT_EQ(d.osVersion, QStringLiteral("n/a"));
             EXPECT_EQ(d.osName, QStringLiteral("iOS"));
             EXPECT_EQ(d.storageBytes, std::nullopt);
             EXPECT_EQ(d.serialNumber, std::nullopt);
         }},
        {"an iPad", valuesWith("<key>DeviceClass</key><string>iPad</string>"),
         [](const IOSDevice& d) { EXPECT_EQ(d.osName, QStringLiteral("iPadOS")); }},
        {"the class matches exactly", valuesWith("<key>DeviceClass</key><string>ipad</string>"),
         [](const IOSDevice& d) { EXPECT_EQ(d.osName, QStringLiteral("iOS")); }},
        {"storage as text is absent", valuesWith("<key>TotalDiskCapacity</key><string>64</string>"),
         [](const IOSDevice& d) { EXPECT_EQ(d.storageBytes, std::nullopt); }},
        {"a name that is no text", valuesWith("<key>DeviceName</key><integer>7</integer>"),
         [](const IOSDevice& d) { EXPECT_EQ(d.name, QStringLiteral("iPhone")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh folders for each case, with only the values tool installed. The missing battery
        // tool leaves the device ready and is reported in the detail, not as a pairing state.
        ToolFolders tools;
        tools.answer(QStringLiteral("values"), c.values);
        tools.ideviceinfo();
        auto run = toolsIn(tools);
        const IOSDevice device = IOSDeviceService::readDevice(run, QStringLiteral("U1"), Connection::usb, kNow);
        EXPECT_EQ(device.pairing, IOSPairingState());
        EXPECT_EQ(device.battery, std::nullopt);
        EXPECT_EQ(device.batteryReadDetail, QStringLiteral("no reader available"));
        c.check(device);
    }
}

TEST(IOSDeviceRead, UnreadableValuesGiveAnUnreachablePlaceholderWithoutABatteryRead)
{
    // Four ways to have no values: no output, text that is no property list, a list whose root is
    // an array, and an empty dictionary. They all end in the same placeholder.
    const QByteArray outputs[] = {
        "",
        "not a property list",
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>x</string></array></plist>)",
        valuesWith(""),
    };
    for (const QByteArray& output : outputs) {
        SCOPED_TRACE(output.toStdString());
        ToolFolders tools;
        // The battery tool is installed and would answer, so its empty call log below shows that
        // the read was skipped, not that it failed.
        tools.onePhone();
        tools.answer(QStringLiteral("values"), output);
        auto run = toolsIn(tools);
        const IOSDevice device = IOSDeviceService::readDevice(run, QStringLiteral("U1"), Connection::usb, kNow);
        EXPECT_EQ(device.pairing, IOSPairingState(Kind::unreachable));
        EXPECT_TRUE(device.name.isEmpty());
        EXPECT_TRUE(device.productType.isEmpty());
        EXPECT_EQ(device.marketingName, QStringLiteral("iPhone or iPad"));
        EXPECT_EQ(device.osName, QStringLiteral("iOS"));
        EXPECT_EQ(device.battery, std::nullopt);
        EXPECT_TRUE(tools.calls(0, QStringLiteral("idevicediagnostics")).isEmpty());
    }

    ToolFolders none;
    auto run = toolsIn(none);
    EXPECT_EQ(IOSDeviceService::readDevice(run, QStringLiteral("U1"), Connection::usb, kNow).pairing,
              IOSPairingState(Kind::unreachable))
        << "no ideviceinfo at all";
}

// --- the service on the manual scheduler ------------------------------------------------------------------------

class IOSDeviceServiceTest : public ::testing::Test {
protected:
    // Construction already starts the first refresh, so tools and answers must be in place before
    // this call. A failed assertion here does not stop the calling test.
    void create(platform::Duration limit = 5s)
    {
        service =
            std::make_unique<IOSDeviceService>(IOSDeviceService::Environment{handBack, log, tools.folders(), limit});
        // Connected before anything is handed back, so the changes of the first refresh are
        // recorded too. Each entry is the connecting state at the moment of one signal, which
        // catches a state that has passed again by the time the refresh ends.
        QObject::connect(service.get(), &IOSDeviceService::changed,
                         [this] { connectingSeen.push_back(service->connecting()); });
        ASSERT_TRUE(settle());
    }
    // Runs what the service's queue hands back until the refresh has ended; false when it stops handing back.
    bool settle()
    {
        return handBack.runUntil([this] { return !service->isRefreshing(); });
    }
    // One poll later, settled.
    bool poll()
    {
        // The clock is moved by hand and the scripts run in real time, so the age of details
        // depends only on the number of polls.
        scheduler.advance(IOSDeviceService::kPollInterval);
        return settle();
    }
    // One run of this tool stands for one read of a device's details, so with a single phone this
    // counts detail reads.
    qsizetype valueReads() const { return tools.calls(0, QStringLiteral("ideviceinfo")).size(); }
    QStringList lines() { return testing_support::loggedMessages(log); }

    ToolFolders tools;
    platform::ManualScheduler scheduler;
    testing_support::HandBackScheduler handBack{scheduler};
    LogManager log{testing_support::memoryLogEnvironment()};
    // Declared after the folders, schedulers and log it is built from, so it is destroyed before
    // them.
    std::unique_ptr<IOSDeviceService> service;
    std::vector<bool> connectingSeen;
};

TEST_F(IOSDeviceServiceTest, CreationReadsOnceAndLogsTheSummary)
{
    tools.onePhone();
    create();
    EXPECT_TRUE(service->toolsAvailable());
    ASSERT_EQ(service->devices().size(), 1u);
    EXPECT_EQ(service->devices()[0].name, QStringLiteral("Ana's iPhone"));
    EXPECT_FALSE(service->connecting());
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_EQ(lines(), QStringList{"iOS devices: iPhone 16 Pro 80% health, 500 cyc"});
    EXPECT_NE(std::find(connectingSeen.begin(), connectingSeen.end(), true), connectingSeen.end())
        << "a new device is shown as connecting while its details are read";
}

TEST_F(IOSDeviceServiceTest, WithoutAnyReaderNothingIsListedOrLogged)
{
    create();
    EXPECT_FALSE(service->toolsAvailable());
    ASSERT_TRUE(poll());
    EXPECT_TRUE(service->devices().empty());
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(IOSDeviceServiceTest, DetailsAreReadAgainOnlyWhenOverThirtySecondsOld)
{
    tools.onePhone();
    create();
    ASSERT_EQ(valueReads(), 1);
    // A poll is 3 seconds, so ten of them bring the details to exactly 30 seconds old. The
    // eleventh, below, makes it 33 and causes the second read.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(poll());
    EXPECT_EQ(valueReads(), 1) << "30 s exactly is not stale";
    // The listing at creation and ten polls make 11 listings of two runs each, -l and -n, hence
    // 22.
    EXPECT_EQ(tools.calls(0, kIdeviceId).size(), 22) << "yet every poll lists";
    ASSERT_TRUE(poll());
    EXPECT_EQ(valueReads(), 2);
    EXPECT_EQ(lines().size(), 1) << "the same details are neither published nor logged again";
}

TEST_F(IOSDeviceServiceTest, ADeviceWithoutBatteryIsReadOnEveryPoll)
{
    tools.onePhone();
    // Without a battery the 30 second rule does not apply: creation and two polls give three
    // reads. The details are equal each time, so only the first is logged.
    QFile::remove(tools.folder(0) + QStringLiteral("idevicediagnostics"));
    create();
    ASSERT_TRUE(poll());
    ASSERT_TRUE(poll());
    EXPECT_EQ(valueReads(), 3);
    EXPECT_EQ(lines(), QStringList{"iOS devices: iPhone 16 Pro no battery (no reader available)"});
}

TEST_F(IOSDeviceServiceTest, PlugsUnplugsAndLinkChangesFollowTheListing)
{
    tools.onePhone();
    tools.answer(QStringLiteral("usb"), "");
    tools.answer(QStringLiteral("network"), "U1\n");
    create();
    ASSERT_EQ(service->devices().size(), 1u);
    EXPECT_EQ(service->devices()[0].connection, Connection::wifi);

    // The phone is now in both answers, as when a cable is plugged in while WiFi stays up. The USB
    // entry wins, so the link changes although the network answer does not.
    tools.answer(QStringLiteral("usb"), "U1\n");
    connectingSeen.clear();
    ASSERT_TRUE(poll());
    EXPECT_EQ(valueReads(), 2) << "the same UDID on another link is another device key";
    EXPECT_EQ(service->devices()[0].connection, Connection::usb);
    EXPECT_NE(std::find(connectingSeen.begin(), connectingSeen.end(), true), connectingSeen.end());
    EXPECT_FALSE(service->connecting());

    tools.answer(QStringLiteral("usb"), "");
    tools.answer(QStringLiteral("network"), "");
    ASSERT_TRUE(poll());
    EXPECT_TRUE(service->devices().empty());
    EXPECT_FALSE(service->connecting());
    // One line is from creation and one from the link change. The summary text is the same in
    // both, so what decides about logging is the device's details and not the wording.
    EXPECT_EQ(lines().size(), 2) << "unplugging logs nothing";

    tools.answer(QStringLiteral("usb"), "U1\n");
    ASSERT_TRUE(poll());
    EXPECT_EQ(service->devices().size(), 1u) << "read at once, though the last read is recent";
    EXPECT_EQ(lines().size(), 3);
}

TEST_F(IOSDeviceServiceTest, ARefreshAskedForWhileOneRunsDoesNothing)
{
    tools.onePhone();
    create();
    // The first call starts a refresh and the second finds it running and is dropped, not queued.
    // Two runs from creation and two from here make 4.
    service->refresh();
    service->refresh();
    ASSERT_TRUE(settle());
    EXPECT_EQ(tools.calls(0, kIdeviceId).size(), 4) << "one listing (-l, -n) per refresh";
}

TEST_F(IOSDeviceServiceTest, AHangingToolEndsTheRefreshWithinTheLimitAndTheNextPollReadsAgain)
{
    tools.onePhone();
    // Only the listing tool hangs. The limit applies to each run, so -l and -n time out one after
    // the other and the same message appears twice in the error, joined by a semicolon.
    tools.write(0, kIdeviceId, "exec sleep 30\n");
    const auto started = std::chrono::steady_clock::now();
    create(200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(service->devices().empty());
    EXPECT_EQ(service->lastError(), QStringLiteral("idevice_id did not answer within 0.2 s and was stopped; "
                                                   "idevice_id did not answer within 0.2 s and was stopped"));

    tools.idevice_id();
    ASSERT_TRUE(poll());
    EXPECT_EQ(service->devices().size(), 1u);
    // The error describes the latest refresh only, so one that succeeds clears it.
    EXPECT_EQ(service->lastError(), std::nullopt);
}

TEST_F(IOSDeviceServiceTest, AFloodOnStandardErrorDoesNotStopTheListing)
{
    tools.onePhone();
    // Both runs flood standard error, but only -l prints a device. Output on standard error is no
    // fault as long as the tool ends in time.
    tools.write(0, kIdeviceId,
                "head -c 3000000 /dev/zero >&2\ncase \"$1\" in -l) cat '" + tools.answerPath("usb") + "' ;; esac\n");
    create(2s);
    EXPECT_EQ(service->devices().size(), 1u);
    EXPECT_EQ(service->lastError(), std::nullopt);
}

// --- the raw battery-key dump -----------------------------------------------------------------------------------

TEST_F(IOSDeviceServiceTest, UnusableBatteriesAreDumpedOncePerDeviceAndRun)
{
    // No tools are installed, so the log is empty and holds just what the direct calls below add.
    create();
    IOSBattery noTemperature = batteryOf(2400, 3000);
    noTemperature.temperatureC.reset();
    // The dump has one "key = value" entry per line. Capacity, cycle, voltage and temperature keys
    // are kept, while the serial, the charging flag and the empty line are left out.
    noTemperature.rawDump = QStringLiteral("DesignCapacity = 3000\nSerial = X\n\nCycleCount = 500\nTemperature = 0");
    IOSBattery both = batteryOf(2400, 0);
    both.temperatureC.reset();
    both.rawDump = QStringLiteral("Serial = X\nVoltage = 3870\nBatteryData.MaxCapacity = 2400");
    // 100 / 3000 is about 3 %, below the usable 30, so health is unreadable. None of its dump
    // lines is kept, and the log then says "none" rather than dropping the message.
    IOSBattery nothingKept = batteryOf(100, 3000);
    nothingKept.rawDump = QStringLiteral("Serial = X\nIsCharging = 1");

    IOSDevice first = phone(noTemperature);
    first.udid = QStringLiteral("AAA111");
    IOSDevice second = phone(both);
    second.udid = QStringLiteral("BBB222");
    IOSDevice third = phone(nothingKept);
    third.udid = QStringLiteral("CCC333");
    third.osName = QStringLiteral("iPadOS");
    IOSDevice fine = phone(batteryOf(2400, 3000));
    fine.udid = QStringLiteral("DDD444");

    // The battery with usable health and temperature and the placeholder without a battery give no
    // line. The second call adds nothing because a dump is remembered by device.
    service->logCapacityDumps({first, second, third, fine, placeholder(IOSPairingState(Kind::awaitingTrust))});
    service->logCapacityDumps({first, second, third});
    EXPECT_EQ(lines(), (QStringList{
                           "iOS devices: iPhone 16 Pro iOS 18.2 unreadable temperature, battery keys: DesignCapacity = "
                           "3000, CycleCount = 500, Temperature = 0",
                           "iOS devices: iPhone 16 Pro iOS 18.2 unreadable health + temperature, battery keys: "
                           "Voltage = 3870, BatteryData.MaxCapacity = 2400",
                           "iOS devices: iPhone 16 Pro iPadOS 18.2 unreadable health, battery keys: none",
                       }));
}

TEST_F(IOSDeviceServiceTest, AppliedDetailsArePublishedAndLoggedOnlyWhenTheyChange)
{
    create();
    const IOSDevice device = phone(batteryOf(2400, 3000));
    service->applyDetails({device});
    service->applyDetails({device});
    IOSDevice older = device;
    // One more cycle is enough to make the details different; applying the identical device twice
    // before this logs only once.
    older.battery->cycleCount = 501;
    service->applyDetails({older});
    EXPECT_EQ(lines(), (QStringList{"iOS devices: iPhone 16 Pro 80% health, 500 cyc",
                                    "iOS devices: iPhone 16 Pro 80% health, 501 cyc"}));
    // The order of these checks matters, because asking also updates the service. The applied
    // device is fresh on USB and needs no read. The same UDID on WiFi is a new key, which needs
    // one and turns connecting on. An empty listing then removes the device and turns it off.
    EXPECT_FALSE(service->needsDetailRead({{device.udid, Connection::usb}}));
    EXPECT_TRUE(service->needsDetailRead({{device.udid, Connection::wifi}}));
    EXPECT_TRUE(service->connecting());
    EXPECT_FALSE(service->needsDetailRead({}));
    EXPECT_TRUE(service->devices().empty());
    EXPECT_FALSE(service->connecting());
}

#if AMBREL_VARIANT_APPLE

// --- through the simulated lockdown shim ------------------------------------------------------------------------

namespace ld = platform::simproto::lockdown;

class IOSDeviceShimTest : public ::testing::Test {
protected:
    IOSDeviceShimTest()
    {
        // The binding is shared by the whole process, not held by a service. Members are
        // initialised before this body runs, so the channel exists by now. The callback returns at
        // once, so a wait requested through it takes no real time.
        platform::bindSimLockdownShim(channel, [](std::chrono::milliseconds) {});
    }
    // Unbinding lets later tests in the same process reach the script tools again.
    ~IOSDeviceShimTest() override { platform::bindSimLockdownShim(nullptr); }

    void call(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel->call(QString::fromLatin1(op), arguments);
        ASSERT_TRUE(reply) << op << ": " << reply.error().toStdString();
    }
    // Name and product type are the same for each device added, so tests tell them apart by UDID,
    // class and link.
    void addPhone(const char* udid, const char* deviceClass, bool usb, bool wifi)
    {
        call(ld::kAdd, {{ld::kUdid, udid},
                        {ld::kName, "Ana's iPad"},
                        {ld::kType, "iPad16,3"},
                        {ld::kClass, deviceClass},
                        {ld::kUsb, usb},
                        {ld::kWifi, wifi}});
    }

    std::shared_ptr<sim::InProcessChannel> channel =
        std::make_shared<sim::InProcessChannel>(std::make_unique<sim::Machine>());
    ToolFolders folders;
    // Built from the folders member, which therefore has to stay declared above it.
    IOSDeviceService::Tools tools = toolsIn(folders);
};

TEST_F(IOSDeviceShimTest, TheShimListsTheDevicesAndTheToolsAreNotRun)
{
    addPhone("SHIMWIFI01", "iPad", false, true);
    // On both links at once, this device is reported once, as USB. The shim's own order is kept,
    // so the WiFi device stays first, unlike in the merged tool listing where USB comes first.
    addPhone("SHIMUSB002", "iPhone", true, true);
    // Working tools with a different phone are installed, so using them would both change the
    // listing and leave a call log.
    folders.onePhone();
    EXPECT_EQ(IOSDeviceService::listDevices(tools),
              (Listing{{"SHIMWIFI01", Connection::wifi}, {"SHIMUSB002", Connection::usb}}));
    EXPECT_TRUE(folders.calls(0, kIdeviceId).isEmpty());
}

TEST_F(IOSDeviceShimTest, APairingStateFromTheShimGivesItsPlaceholder)
{
    addPhone("SHIMPEND01", "iPad", true, false);
    // The state "pending" comes out as waiting for the Trust tap. The values stay unread, so the
    // summary falls back to the first six characters of the UDID.
    call(ld::kPairing, {{ld::kUdid, "SHIMPEND01"}, {"state", "pending"}});
    const IOSDevice device = IOSDeviceService::readDevice(tools, QStringLiteral("SHIMPEND01"), Connection::usb, kNow);
    EXPECT_EQ(device.pairing, IOSPairingState(Kind::awaitingTrust));
    EXPECT_TRUE(device.name.isEmpty());
    EXPECT_EQ(device.battery, std::nullopt);
    EXPECT_EQ(IOSDeviceService::deviceSummary(device), QStringLiteral("SHIMPE awaiting Trust tap"));
}

TEST_F(IOSDeviceShimTest, AReadyDeviceIsReadWithItsValuesAndTheShimsDetail)
{
    addPhone("SHIMIPAD01", "iPad", true, false);
    const IOSDevice device = IOSDeviceService::readDevice(tools, QStringLiteral("SHIMIPAD01"), Connection::usb, kNow);
    EXPECT_EQ(device.name, QStringLiteral("Ana's iPad"));
    EXPECT_EQ(device.marketingName, QStringLiteral("iPad Pro 11\" (M4)"));
    EXPECT_EQ(device.osName, QStringLiteral("iPadOS"));
    ASSERT_TRUE(device.batteryReadDetail);
    // Only the start of the detail is compared, since the rest names the node that answered. The
    // summary treats a text of this kind as ordinary and does not print it.
    EXPECT_TRUE(device.batteryReadDetail->startsWith(QStringLiteral("read via name=AppleSmartBattery")));
    EXPECT_EQ(device.pairing, IOSPairingState());
    EXPECT_TRUE(device.battery) << "the simulated phone's default battery entry";
}

#endif

} // namespace
