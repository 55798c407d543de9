/*
 * Checks how a relay gets Apple Watch battery levels through paired iPhones: first the parsing and
 * formatting helpers, through tables of cases, then a CompanionWatchSource working against a
 * simulated shim. In the fixture tests two kinds of time meet: the relay's clock and timers stand
 * still until a test advances them, while the shim and the relay's queue work on real threads. A
 * test therefore advances the clock to make something due, then settles, running main-thread tasks
 * until the answer is in. Other tests start a relay and hand it built results or events directly,
 * which leaves the threads out of the rule being checked. Outcomes are read from the relay's
 * getters, the recording service, the stored defaults and the exact log lines, so changing a log
 * text breaks tests here.
 */
#include "devices/mobile/CompanionWatchSource.h"
#include "devices/mobile/WatchRelayText.h"
#include "fakes/RecordingDeviceService.h"

#include "platform/MainThreadWaits.h"
#include "platform/ManualScheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimLockdownBinding.h"
#include "platform/sim/SimProtocol.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

using namespace devices;
using namespace foundation;

using platform::Value;
using watchrelay::PhoneEntry;
using watchrelay::PhoneResult;
using watchrelay::WatchResult;

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// --- the device list ------------------------------------------------------------------------------------------

TEST(WatchRelayPhoneList, SplitsLinesAndFieldsDroppingEmptyPieces)
{
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<PhoneEntry> expected;
    };
    // In the worked list, "U2" has no second field and gets USB as its transport, the line of tabs
    // has no non-empty piece and gives no entry, and the "x" after "U3 USB" is ignored. Order and
    // duplicates are kept, so the result is a list and not a set.
    const Case cases[] = {
        {"nothing listed", "", {}},
        {"the worked list: a network word, a bare UDID, a line of tabs, extra fields",
         "U1\tWiFi\nU2\n\t\t\nU3\tUSB\tx",
         {{"U1", "WiFi"}, {"U2", "USB"}, {"U3", "USB"}}},
        {"a leading tab is an empty piece, so the UDID still comes first", "\tU4", {{"U4", "USB"}}},
        {"empty lines and a trailing line break add nothing", "\n\nU5\tWiFi\n", {{"U5", "WiFi"}}},
        {"a UDID listed twice gives two phones", "U6\tUSB\nU6\tWiFi", {{"U6", "USB"}, {"U6", "WiFi"}}},
        {"any transport word is kept as it is", "U7\tBonjour", {{"U7", "Bonjour"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(watchrelay::parsePhoneList(c.text), c.expected) << c.name;
}

// --- one watch of an answer -----------------------------------------------------------------------------------

Value::Dictionary watchWith(const char* key, Value value)
{
    // The UDID has to be there because parseWatch returns nothing without one. With it fixed,
    // whatever a case finds comes from the single key it sets.
    return {{QStringLiteral("UDID"), QStringLiteral("W-000001")}, {QString::fromLatin1(key), std::move(value)}};
}

TEST(WatchRelayParseWatch, KeepsOnlyLevelsFromZeroToHundred)
{
    struct Case {
        const char* name;
        Value capacity;
        std::optional<int> expected;
    };
    // The range applies to the truncated number: -0.5 becomes 0 and is kept, while the integer -1
    // is refused. The huge real and the not-a-number value must be caught before any conversion to
    // an integer, because C++ leaves converting them undefined.
    const Case cases[] = {
        {"0 is a level", 0, 0},
        {"100 is a level", 100, 100},
        {"101 is none", 101, std::nullopt},
        {"-1 is none", -1, std::nullopt},
        {"a real is truncated", 55.9, 55},
        {"a real just under 0 truncates to 0", -0.5, 0},
        {"a Boolean counts as a number", true, 1},
        {"a text is no number", "80", std::nullopt},
        {"a real past any integer is none, not undefined", 1e300, std::nullopt},
        {"not a number is none", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"the largest unsigned integer is none", std::numeric_limits<unsigned long long>::max(), std::nullopt},
        {"missing is none", Value(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto watch = watchrelay::parseWatch(watchWith("BatteryCurrentCapacity", c.capacity));
        // A level out of range costs the watch its percent, not its place in the answer: parsing
        // still succeeds in every case. The assertion also guards the dereference that follows.
        ASSERT_TRUE(watch) << c.name;
        EXPECT_EQ(watch->percent, c.expected) << c.name;
    }
}

TEST(WatchRelayParseWatch, NeedsANonEmptyStringUDID)
{
    // Nothing else makes up for a missing UDID: a valid level of 50 beside an empty or numeric one
    // still gives no watch. The UDID is what identities and pushed devices are keyed by later on.
    const Value::Dictionary cases[] = {
        {},
        {{QStringLiteral("BatteryCurrentCapacity"), 50}},
        {{QStringLiteral("UDID"), QString()}, {QStringLiteral("BatteryCurrentCapacity"), 50}},
        {{QStringLiteral("UDID"), 42}, {QStringLiteral("BatteryCurrentCapacity"), 50}},
    };
    for (const auto& dictionary : cases)
        EXPECT_FALSE(watchrelay::parseWatch(dictionary)) << Value(dictionary).debugString().toStdString();
}

TEST(WatchRelayParseWatch, ReadsChargingNamesErrorsAndTimingsByType)
{
    // The charging flag is the integer 1 here and is expected to read as true, so numbers and
    // Booleans are both accepted for it. The cases further down show that text is not.
    const Value::Dictionary full{
        {QStringLiteral("UDID"), QStringLiteral("W-000001")},
        {QStringLiteral("BatteryCurrentCapacity"), 64},
        {QStringLiteral("BatteryIsCharging"), 1},
        {QStringLiteral("DeviceName"), QStringLiteral("Ana's Watch")},
        {QStringLiteral("ProductType"), QStringLiteral("Watch6,1")},
        {QStringLiteral("Errors"), Value::dictionary({{QStringLiteral("DeviceName"), QStringLiteral("timeout")}})},
        {QStringLiteral("ElapsedMs"),
         Value::dictionary({{QStringLiteral("BatteryCurrentCapacity"), 12.9}, {QStringLiteral("DeviceName"), 1e300}})},
    };
    const auto watch = watchrelay::parseWatch(full);
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->isCharging, true);
    EXPECT_EQ(watch->name, QStringLiteral("Ana's Watch"));
    EXPECT_EQ(watch->productType, QStringLiteral("Watch6,1"));
    EXPECT_EQ(watch->errors, (std::map<QString, QString>{{QStringLiteral("DeviceName"), QStringLiteral("timeout")}}));
    // Only the entry that fits no integer is dropped: 12.9 is kept as 12 and 1e300 disappears. An
    // entry that is no number at all is treated more harshly and empties the whole map, as the
    // "slow" case below shows.
    EXPECT_EQ(watch->elapsedMs, (std::map<QString, std::int64_t>{{QStringLiteral("BatteryCurrentCapacity"), 12}}))
        << "fractions become their integer part; a number no integer holds is left out";

    struct Case {
        const char* name;
        const char* key;
        Value value;
        // A predicate per case, because the checked fields have different types and "absent" looks
        // different for an optional than for a map.
        std::function<bool(const WatchResult&)> holds;
    };
    // Errors and timings are read as a whole: with one value of the wrong type the valid entry "a"
    // is lost too. A field of the wrong type is left absent or empty and does not make the watch
    // itself fail to parse.
    const Case cases[] = {
        {"charging 0 is false", "BatteryIsCharging", 0, [](const WatchResult& w) { return w.isCharging == false; }},
        {"charging as a Boolean", "BatteryIsCharging", true, [](const WatchResult& w) { return w.isCharging == true; }},
        {"charging as text is absent", "BatteryIsCharging", "yes", [](const WatchResult& w) { return !w.isCharging; }},
        {"a name that is no text is absent", "DeviceName", 7, [](const WatchResult& w) { return !w.name; }},
        {"one error that is no text empties the errors", "Errors",
         Value::dictionary({{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), 3}}),
         [](const WatchResult& w) { return w.errors.empty(); }},
        {"one timing that is no number empties the timings", "ElapsedMs",
         Value::dictionary({{QStringLiteral("a"), 3}, {QStringLiteral("b"), QStringLiteral("slow")}}),
         [](const WatchResult& w) { return w.elapsedMs.empty(); }},
        {"timings that are no dictionary are empty", "ElapsedMs", Value::array({1, 2}),
         [](const WatchResult& w) { return w.elapsedMs.empty(); }},
    };
    for (const Case& c : cases) {
        const auto parsed = watchrelay::parseWatch(watchWith(c.key, c.value));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_TRUE(c.holds(*parsed)) << c.name;
    }
}

// --- one phone's answer ---------------------------------------------------------------------------------------

QByteArray plist(const char* body)
{
    // Starting from a QByteArray makes the plus signs join text; two plain C strings could not be
    // added.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + body + "</plist>";
}

TEST(WatchRelayPhoneAnswer, ReadsWatchesAndRegistryErrorOrCountsAsUnanswered)
{
    const PhoneEntry phone{QStringLiteral("P-AAAAAA"), QStringLiteral("USB")};
    struct Case {
        const char* name;
        // No value means the call gave no text at all, which is a different input from text that
        // cannot be parsed. Both count as unanswered.
        std::optional<QByteArray> answer;
        bool answered;
        std::vector<QString> watchUDIDs;
        std::optional<QString> registryError;
    };
    // The line between answered and unanswered is whether the text parses to a dictionary; what
    // the dictionary holds does not matter. The difference has consequences in finishRead: an
    // answer without watches puts the phone into a no-watch cooldown, while an unanswered phone
    // counts towards a failed read. Within a list, an integer among the entries discards W1 as
    // well, but a dictionary without a usable UDID discards just itself.
    const Case cases[] = {
        {"no text", std::nullopt, false, {}, {}},
        {"text that is no property list", QByteArray("Watches: none"), false, {}, {}},
        {"a property list that is no dictionary", plist("<array><string>x</string></array>"), false, {}, {}},
        {"an empty dictionary: an answer without watches", plist("<dict/>"), true, {}, {}},
        {"watches of another type", plist("<dict><key>Watches</key><string>two</string></dict>"), true, {}, {}},
        {"one entry that is no dictionary spoils the list",
         plist("<dict><key>Watches</key><array><dict><key>UDID</key><string>W1</string></dict><integer>3</integer>"
               "</array></dict>"),
         true,
         {},
         {}},
        {"watches without a usable UDID are dropped, order kept",
         plist("<dict><key>Watches</key><array><dict><key>UDID</key><string>W2</string></dict>"
               "<dict><key>UDID</key><string></string></dict><dict><key>UDID</key><string>W1</string></dict>"
               "</array></dict>"),
         true,
         {QStringLiteral("W2"), QStringLiteral("W1")},
         {}},
        {"the registry error as text",
         plist("<dict><key>RegistryError</key><string>no paired watch</string></dict>"),
         true,
         {},
         QStringLiteral("no paired watch")},
        {"a registry error that is no text is absent",
         plist("<dict><key>RegistryError</key><true/></dict>"),
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // The status -5 and the detail "d" are passed in to see that they come out unchanged, also
        // when the answer cannot be used.
        const PhoneResult result = watchrelay::phoneResultFromAnswer(phone, c.answer, -5, QStringLiteral("d"));
        EXPECT_EQ(result.answered, c.answered) << c.name;
        std::vector<QString> udids;
        // Just the UDIDs are compared, in order; the fields of a watch have their own tests above.
        for (const WatchResult& watch : result.watches)
            udids.push_back(watch.udid);
        EXPECT_EQ(udids, c.watchUDIDs) << c.name;
        EXPECT_EQ(result.registryError, c.registryError) << c.name;
        // The call's status and detail go on either way; Wi-Fi sync is never part of the answer.
        EXPECT_EQ(result.lockdownStatus, -5) << c.name;
        EXPECT_EQ(result.detail, QStringLiteral("d")) << c.name;
        EXPECT_EQ(result.transport, QStringLiteral("USB")) << c.name;
        EXPECT_FALSE(result.wifiSync) << c.name;
    }
}

// --- texts ----------------------------------------------------------------------------------------------------

PhoneResult phoneResult(const char* udid, const char* transport, std::int32_t status, bool answered)
{
    // Status and answered are set independently, so a test can build a phone that failed although
    // its status is 0, as the "failed" case of the status table does.
    PhoneResult result;
    result.udid = QString::fromLatin1(udid);
    result.transport = QString::fromLatin1(transport);
    result.lockdownStatus = status;
    result.answered = answered;
    return result;
}

WatchResult watch(const char* udid, std::optional<int> percent, std::optional<bool> charging)
{
    // UTF-8 rather than Latin-1, since one caller passes the character U+202E. Read as Latin-1,
    // its three bytes would become three separate characters and the expected escape would not
    // match.
    WatchResult w;
    w.udid = QString::fromUtf8(udid);
    w.percent = percent;
    w.isCharging = charging;
    return w;
}

TEST(WatchRelayText, WatchLines)
{
    WatchResult detailed = watch("00008-ABCDEF123456", 81, true);
    detailed.productType = QStringLiteral("Watch7,3");
    // The keys of the timings and of the errors below are written out of order on purpose of the
    // check: the line has to print them sorted, as a:5,b:20 and M:gone,Z:late.
    detailed.elapsedMs = {{QStringLiteral("b"), 20}, {QStringLiteral("a"), 5}};
    detailed.errors = {{QStringLiteral("Z"), QStringLiteral("late")}, {QStringLiteral("M"), QStringLiteral("gone")}};
    WatchResult bare = watch("W1", std::nullopt, std::nullopt);
    // A line break and a right-to-left override, as a device could report them. Unescaped, the
    // first would split one log line into two and the second would change the order in which the
    // rest is displayed.
    WatchResult hostile = watch("X\nY\u202E", 5, false);
    hostile.errors = {{QStringLiteral("k"), QStringLiteral("line\nbreak")}};

    struct Case {
        const char* name;
        WatchResult watch;
        bool verbose;
        QString expected;
    };
    // From "00008-ABCDEF123456" the last six characters, 123456, are shown; "W1" is shorter than
    // six and appears whole. The shortening is done on the characters and the escaping lengthens
    // the text afterwards, so the four characters of the hostile UDID all survive. The model and
    // the "ms=" part belong to the verbose form alone.
    const Case cases[] = {
        {"short form: last six, level, charging, errors sorted", detailed, false,
         QStringLiteral("watch \u2026123456 81% charging errors=M:gone,Z:late")},
        {"verbose adds the model and the timings sorted", detailed, true,
         QStringLiteral("watch \u2026123456 81% charging Watch7,3 ms=a:5,b:20 errors=M:gone,Z:late")},
        {"a short UDID whole, no level, no charging flag", bare, false,
         QStringLiteral("watch \u2026W1 no battery value")},
        {"verbose without timings still says ms=", bare, true, QStringLiteral("watch \u2026W1 no battery value ms=")},
        {"outside text is escaped", hostile, false,
         QStringLiteral("watch \u2026X\\nY\\u{202E} 5% not charging errors=k:line\\nbreak")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(watchrelay::watchLine(c.watch, c.verbose), c.expected) << c.name;
}

TEST(WatchRelayText, PhoneLines)
{
    PhoneResult failed = phoneResult("PHONE-111111", "USB", -17, false);
    // The variants are copies, so each differs from its base in nothing but the fields set after
    // the copy.
    PhoneResult failedWithDetail = failed;
    failedWithDetail.detail = QStringLiteral("passcode\nlocked");
    PhoneResult noWatch = phoneResult("PHONE-222222", "WiFi", 0, true);
    PhoneResult registryError = noWatch;
    registryError.registryError = QStringLiteral("NRDeviceRegistry empty");
    registryError.detail = QStringLiteral("took 2 s");
    PhoneResult watches = phoneResult("PHONE-333333", "USB", 0, true);
    watches.watches = {watch("W-AAAAAA", 40, false), watch("W-BBBBBB", std::nullopt, std::nullopt)};
    watches.detail = QStringLiteral("ok");

    struct Case {
        const char* name;
        PhoneResult phone;
        QString expected;
    };
    // The two kinds of answer treat an empty detail differently. A failed phone prints "no detail"
    // in its place, while an answered phone without a watch prints the empty detail as it is,
    // which leaves "; " before the closing bracket. "empty registry" stands in when the phone
    // reported no registry error.
    const Case cases[] = {
        {"unanswered without detail", failed,
         QStringLiteral("USB phone \u2026111111: failed (no detail, lockdown -17)")},
        {"unanswered with an escaped detail", failedWithDetail,
         QStringLiteral("USB phone \u2026111111: failed (passcode\\nlocked, lockdown -17)")},
        {"answered, no watch, nothing said", noWatch,
         QStringLiteral("WiFi phone \u2026222222: no watch (empty registry; )")},
        {"answered, no watch, the registry's error and the detail", registryError,
         QStringLiteral("WiFi phone \u2026222222: no watch (NRDeviceRegistry empty; took 2 s)")},
        {"watches joined by a comma", watches,
         QStringLiteral(
             "USB phone \u2026333333: watch \u2026AAAAAA 40% not charging, watch \u2026BBBBBB no battery value (ok)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(watchrelay::phoneLine(c.phone, false), c.expected) << c.name;
}

TEST(WatchRelayText, OutcomeLines)
{
    PhoneResult failed = phoneResult("PHONE-111111", "USB", 1, false);
    PhoneResult noWatch = phoneResult("PHONE-222222", "WiFi", 0, true);
    struct Case {
        const char* name;
        int phones;
        int skipped;
        std::vector<PhoneResult> results;
        double seconds;
        QString expected;
    };
    // With no phone listed nothing else is looked at: the first case passes 3 skipped phones, a
    // failed result and 4.2 s, and none of them shows up. Otherwise the parts are joined first and
    // the duration is appended with a space before it, which is why a read without any part gives
    // " [0.1 s]". Seconds are printed with one decimal, so 12.34 becomes 12.3.
    const Case cases[] = {
        {"no phone listed: the fixed text alone",
         0,
         3,
         {failed},
         4.2,
         QStringLiteral("no iPhone reachable over USB or Wi-Fi")},
        {"every phone skipped: the count and the duration, no separator",
         2,
         2,
         {},
         0.1,
         QStringLiteral("2 phone(s) in no-watch cooldown [0.1 s]")},
        {"listed, none skipped, no result: the duration alone", 1, 0, {}, 0.1, QStringLiteral(" [0.1 s]")},
        {"phone lines, then the cooldown count, joined by semicolons",
         3,
         1,
         {failed, noWatch},
         12.34,
         QStringLiteral("USB phone \u2026111111: failed (no detail, lockdown 1); WiFi phone \u2026222222: no watch "
                        "(empty registry; ); 1 phone(s) in no-watch cooldown [12.3 s]")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(watchrelay::outcomeLine(c.phones, c.skipped, c.results, c.seconds), c.expected) << c.name;
}

// --- the push signature ---------------------------------------------------------------------------------------

BluetoothDevice watchDevice(const char* id, std::optional<int> percent, bool charging, bool connected,
                            QDateTime lastSeen)
{
    BluetoothDevice device;
    device.id = QString::fromLatin1(id);
    // The name follows from the last character of the id, so "watch:B" is called "Watch B" in the
    // expected signature.
    device.name = QStringLiteral("Watch ") + QString::fromLatin1(id).right(1);
    device.batteries = {BluetoothBattery{BluetoothBattery::Slot::single, percent, charging, false}};
    device.isConnected = connected;
    device.lastSeen = std::move(lastSeen);
    return device;
}

TEST(WatchRelaySignature, OrdersByIdAndStampsOnlyUnconnectedWatches)
{
    // The 59 seconds show that the stamp counts whole minutes: dividing the epoch seconds by 60
    // drops them, so 09:00:59 gives the same stamp as 09:00:00.
    const QDateTime seen(QDate(2026, 1, 5), QTime(9, 0, 59), Qt::UTC);
    const qint64 minute = seen.toSecsSinceEpoch() / 60;
    // B is passed before A to show the sorting. The connected watch gets 0 in place of its time,
    // so a newer lastSeen alone leaves the signature as it was. An unknown level is written as -1,
    // which no valid level can be.
    EXPECT_EQ(CompanionWatchSource::signature({watchDevice("watch:B", std::nullopt, false, false, seen),
                                               watchDevice("watch:A", 30, true, true, seen)}),
              QStringLiteral("watch:A|Watch A|30|true|true|0;watch:B|Watch B|-1|false|false|%1").arg(minute));
    // Without devices the signature is empty.
    EXPECT_EQ(CompanionWatchSource::signature({}), QString());
}

// --- the relay over the simulated shim ---------------------------------------------------------------------

namespace ld = platform::simproto::lockdown;
using Status = CompanionWatchSource::Status;
using namespace std::chrono_literals;

// Where the simulated shim spends a slow phone's time: held while the gate is closed, so a test decides when a
// read on the relay's queue comes back.
class Gate {
public:
    // Takes effect for calls that reach pass() from now on; a call that is already through is not
    // stopped.
    void close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        closed_ = false;
        // Wakes the held calls, which see closed_ cleared and leave.
        changed_.notify_all();
    }
    // Runs on the thread that makes the shim call. It counts the call before waiting, so passes()
    // includes calls still held, and it notifies first so that awaitHeld() learns of the arrival.
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++passes_;
        ++held_;
        changed_.notify_all();
        // Waiting releases the mutex, otherwise open() could not get in. There is no time limit,
        // so whoever closes the gate depends on a later open(), at the latest the one in the
        // fixture's destructor.
        changed_.wait(lock, [this] { return !closed_; });
        --held_;
    }
    // Whether a call is held, waiting at most a few real seconds for one.
    bool awaitHeld()
    {
        std::unique_lock lock(mutex_);
        // The predicate is checked before the first wait, so a call that was held before this one
        // began is noticed too. The result is the predicate's last value, which is false after the
        // time-out.
        return changed_.wait_for(lock, 10s, [this] { return held_ > 0; });
    }
    // Counts from the gate's creation and is not reset by open() or close(), so it tells how many
    // slow calls a test has caused in total.
    int passes()
    {
        std::lock_guard lock(mutex_);
        return passes_;
    }

private:
    // Guards all the fields below, since the test thread and the threads making shim calls both
    // use them.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Open at first: until a test closes the gate, pass() just counts and returns.
    bool closed_ = false;
    int held_ = 0;
    int passes_ = 0;
};

// The stored list of phones whose Wi-Fi sync is done. Tests preset it to make a phone count as
// handled, and read it to see what a read has recorded.
const QString kHandledKey = QString::fromLatin1(CompanionWatchSource::kWifiSyncHandledKey);

// Gives each test a simulated machine with the shim bound to it, a relay that is built but not
// started, and a clock that moves just through advance(). The test body is the main thread:
// whatever the relay's queue posts back waits until the scheduler runs, so a test can look at the
// state before and after an answer arrives.
class WatchRelayTest : public ::testing::Test {
protected:
    WatchRelayTest()
    {
        // The callback receives the time a slow call should take and ignores it; the gate decides
        // instead, so a 30 s hang costs no real time. It captures the fixture, so the binding must
        // not outlive it.
        platform::bindSimLockdownShim(channel, [this](std::chrono::milliseconds) { gate.pass(); });
    }
    ~WatchRelayTest() override
    {
        // The order matters. Destroying the relay waits for the work on its queue, which could not
        // end while the gate holds a call. The shim is unbound last, when the relay can no longer
        // call through it.
        gate.open();
        relay.reset();
        platform::bindSimLockdownShim(nullptr);
    }

    void call(const char* op, const QJsonObject& arguments)
    {
        const auto reply = channel->call(QString::fromLatin1(op), arguments);
        // A fatal assertion in a helper leaves the helper alone: the test is marked as failed but
        // goes on after the call.
        ASSERT_TRUE(reply) << op << ": " << reply.error().toStdString();
    }
    void addPhone(const char* udid, bool usb, bool wifi = false)
    {
        // The two flags are the links over which the phone can be reached; name and model are the
        // same for every phone added here.
        call(ld::kAdd,
             {{ld::kUdid, udid}, {ld::kName, "iPhone"}, {ld::kType, "iPhone15,2"}, {ld::kUsb, usb}, {ld::kWifi, wifi}});
    }
    void addWatch(const char* phone, const char* udid, int level, bool charging = false)
    {
        // Each simulated watch gets the same name, which is the one the tests expect in identities
        // and pushed devices.
        call(ld::kWatchAdd, {{ld::kPhone, phone},
                             {ld::kUdid, udid},
                             {ld::kLevel, level},
                             {ld::kCharging, charging},
                             {ld::kName, "Ana's Watch"}});
    }
    // Marks the phone as slow. The length is of no importance, because the bound callback turns
    // the wait into a pass through the gate.
    void hang(const char* udid) { call(ld::kHang, {{ld::kUdid, udid}, {ld::kSeconds, 30}}); }

    // Runs what the shim's thread and the relay's queue hand back until done holds; false after 10 real seconds.
    bool settle(const std::function<bool()>& done)
    {
        // Measured on the real clock, because the scheduler's clock stands still while this loop
        // waits for other threads.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            // Tasks run before the condition is checked, so done() sees their effects. It is also
            // checked before the deadline, so a condition met in the last round still counts.
            scheduler.runPending();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
    }
    // Starts the relay and runs the shim's answer back to the main thread, where the start completes.
    bool startRelay()
    {
        relay->start();
        // True means that the start has been answered, not that the relay is running: without a
        // shim this returns true and isStarted() stays false.
        return settle([this] { return !relay->isStarting(); });
    }
    bool settleRead()
    {
        // Returns true at once when no read is running, so the clock has to be advanced to the
        // read first. Otherwise a test would go on without having waited for anything.
        return settle([this] { return !relay->isReading(); });
    }
    // Each report gives the queue's last shim answer and has it asked anew: the report once that answer is `expected`,
    // or the last one after 10 real seconds.
    QStringList settledReport(const QStringList& expected)
    {
        QStringList last;
        // The result of settle is not needed: on a time-out the last report is returned, and the
        // caller's comparison shows how it differs.
        settle([&] {
            last = relay->statusReport();
            return last == expected;
        });
        return last;
    }
    bool settleLine(const QString& line)
    {
        // The whole line has to match; count() below compares beginnings instead.
        return settle([this, line] { return lines().contains(line); });
    }

    void advance(double seconds) { scheduler.advance(platform::durationFromSeconds(seconds)); }
    // A time on the simulated clock, in seconds from its start. It is converted to milliseconds so
    // that fractions survive.
    QDateTime at(double seconds) const { return kStart.addMSecs(static_cast<qint64>(seconds * 1000)); }
    QStringList lines() { return testing_support::loggedMessages(log); }
    // Compares beginnings, so that details and durations at the end of a line need not be known.
    qsizetype count(const QString& prefix)
    {
        const QStringList all = lines();
        return std::count_if(all.begin(), all.end(),
                             [&prefix](const QString& line) { return line.startsWith(prefix); });
    }

    // A relay of its own, started, with nothing stored.
    CompanionWatchSource& freshStartedRelay()
    {
        // The new relay is built before the assignment destroys the previous one. The clock, the
        // log, the service and the simulated phones are shared and carry over from case to case,
        // which is why callers note the number of log lines beforehand and compare times with
        // scheduler.now().
        relay = std::make_unique<CompanionWatchSource>(service, defaults, DeviceSourceContext{scheduler, log});
        // Cleared before the start, so that no handled phone is left from an earlier case. A test
        // that needs a handled phone has to store it after this function returns.
        defaults.set(kHandledKey, platform::Value());
        // Not a fatal assertion, because those can be used only in functions that return nothing.
        EXPECT_TRUE(startRelay());
        return *relay;
    }

    // Declared ahead of the scheduler, which is initialised from it; members are built in the
    // order of their declaration.
    const QDateTime kStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    testing_support::TempHome home;
    // Stored in a file under the temporary home, so each test begins with nothing saved.
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::ManualScheduler scheduler{kStart};
    LogManager log{testing_support::memoryLogEnvironment()};
    // Keeps each list of watches the relay hands over, so tests can check the latest one and also
    // that no further one came.
    RecordingDeviceService service{&BluetoothDeviceService::watchDevices};
    std::shared_ptr<sim::InProcessChannel> channel =
        std::make_shared<sim::InProcessChannel>(std::make_unique<sim::Machine>());
    Gate gate;
    // Comes after the service, defaults, scheduler and log because it is built from them.
    std::unique_ptr<CompanionWatchSource> relay =
        std::make_unique<CompanionWatchSource>(service, defaults, DeviceSourceContext{scheduler, log});
};

PhoneResult answered(const char* udid, std::vector<WatchResult> watches, const char* transport = "USB")
{
    // Status 0 and answered, over USB unless told otherwise; with an empty list it stands for a
    // phone without a watch.
    PhoneResult result = phoneResult(udid, transport, 0, true);
    result.watches = std::move(watches);
    return result;
}

PhoneResult unanswered(const char* udid, std::int32_t status)
{
    return phoneResult(udid, "USB", status, false);
}

TEST_F(WatchRelayTest, TheFirstReadRunsFiveSecondsAfterStartAndPushesTheWatch)
{
    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    ASSERT_TRUE(startRelay());
    EXPECT_EQ(service.watchRelayStatus(), Status::of(Status::Kind::searching));

    // The first read is due 5 s after the start: at 4.9 s nothing has begun, and another 0.1 s
    // sets it off.
    advance(4.9);
    EXPECT_FALSE(relay->isReading());
    EXPECT_EQ(relay->lastOutcomeLine(), QStringLiteral("no read attempted yet"));
    advance(0.1);
    ASSERT_TRUE(settleRead());

    // The last value says whether the cable may come out. It is true here because the reading came
    // over USB and this same read completed the Wi-Fi sync, which the stored list on the next line
    // confirms.
    EXPECT_EQ(service.watchRelayStatus(), Status::ok(80, at(5), true)) << "Wi-Fi sync done over the cable";
    EXPECT_EQ(defaults.arrayForKey(kHandledKey), platform::Value::Array{QStringLiteral("PHONE-0000A1")});
    EXPECT_EQ(relay->nextReadAt(), at(5 + 300));
    EXPECT_EQ(relay->identities().at(QStringLiteral("WATCH-0000B2")).name, QStringLiteral("Ana's Watch"));
    // The Wi-Fi sync is logged ahead of the read's outcome. The duration is 0.0 s because the
    // simulated clock does not move while the read is running.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Watch relay: started"),
                                    QStringLiteral("Watch relay: Wi-Fi sync for phone \u20260000A1: no detail"),
                                    QStringLiteral("Watch relay: USB phone \u20260000A1: watch \u20260000B2 80% not "
                                                   "charging () [0.0 s]")}));
    ASSERT_FALSE(service.handOvers.empty());
    // The last hand-over is the one to check; earlier ones may come from the start. Its entries
    // are keyed by device id, which is the watch's UDID with "watch:" in front.
    const auto& pushed = service.handOvers.back();
    ASSERT_EQ(pushed.size(), 1u);
    const BluetoothDevice& device = pushed.begin()->second;
    EXPECT_EQ(device.id, QStringLiteral("watch:WATCH-0000B2"));
    EXPECT_EQ(device.aliasIDs, QSet<QString>{device.id});
    EXPECT_EQ(device.name, QStringLiteral("Ana's Watch"));
    EXPECT_EQ(device.kind, DeviceKind::appleWatch);
    EXPECT_EQ(device.source, BluetoothDevice::Source::companionProxy);
    EXPECT_TRUE(device.isConnected);
    EXPECT_EQ(device.batteries, (std::vector<BluetoothBattery>{{BluetoothBattery::Slot::single, 80, false, false}}));
}

TEST_F(WatchRelayTest, AHungReadIsLoggedOnceAndNoSecondReadStartsBeforeItsResults)
{
    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    hang("PHONE-0000A1");
    // The start still completes with the gate closed. The first call to be held is the read that
    // begins at 5 s.
    gate.close();
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(gate.awaitHeld());

    advance(240); // ticks at 60, 120, 180 and 240 s: the read has run 55, 115, 175 and 235 s
    relay->readIfDue();
    // One line although the read is found running several times: the tick at 120 s (115 s into the
    // read) stays silent, the one at 180 s logs, and neither the tick at 240 s nor readIfDue()
    // repeats it.
    EXPECT_EQ(count(QStringLiteral("Watch relay: read still running")), 1);
    EXPECT_TRUE(lines().contains(QStringLiteral("Watch relay: read still running after 175 s, not starting another")));

    gate.open();
    ASSERT_TRUE(settleRead());
    EXPECT_EQ(count(QStringLiteral("Watch relay: USB phone")), 1);
    relay.reset(); // waits for anything else queued
    // Counted after the relay is gone, so a second read waiting on its queue would have shown up
    // as further passes.
    EXPECT_EQ(gate.passes(), 2) << "one read: the companion values and the Wi-Fi sync, nothing more";
}

TEST_F(WatchRelayTest, APlugInDuringAReadBringsTheFollowUpReadTwoSecondsAfterIt)
{
    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    hang("PHONE-0000A1");
    gate.close();
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(gate.awaitHeld());

    addPhone("PHONE-0000C3", true);
    ASSERT_TRUE(settleLine(QStringLiteral("Watch relay: phone \u20260000C3 plugged in")));
    EXPECT_EQ(relay->forceReadUDIDs(), std::set<QString>{QStringLiteral("PHONE-0000C3")});
    // The plug-in came at 5 s on the simulated clock, and the window for quick retries lasts 120 s
    // from there.
    EXPECT_EQ(relay->quickRetryUntil(), at(5 + 120));
    // Moves the end of the held read to 15 s, long after the 3 s a plug-in normally asks for, so
    // the follow-up has to be timed from the end of the read.
    advance(10);

    gate.open();
    ASSERT_TRUE(settleRead()); // finished at 15 s
    // Closed again so that the follow-up read cannot come back before it is looked at. The
    // fixture's destructor opens the gate.
    gate.close();
    // 17.1 s on the clock: not begun yet. The next 0.1 s brings the read.
    advance(2.1);
    EXPECT_FALSE(relay->isReading());
    advance(0.1);
    EXPECT_TRUE(relay->isReading()) << "the follow-up read starts 2.2 s after the first one finished";
}

TEST_F(WatchRelayTest, StoppingDuringAReadDropsItsResults)
{
    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    hang("PHONE-0000A1");
    gate.close();
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(gate.awaitHeld());

    // Taken before the stop, so that hand-overs made by the start do not disturb the count.
    const std::size_t handOvers = service.handOvers.size();
    relay->stop();
    // The stop takes effect at once, while the read is still held: the status goes to off and one
    // empty list removes the watch from view.
    EXPECT_EQ(service.watchRelayStatus(), Status::off());
    ASSERT_EQ(service.handOvers.size(), handOvers + 1);
    EXPECT_TRUE(service.handOvers.back().empty());

    gate.open();
    // Lets the held read come back to the stopped relay. From here on nothing may change: no
    // reading, no outcome line, no stored phone and no further hand-over.
    ASSERT_TRUE(settleRead());
    EXPECT_TRUE(relay->readings().empty());
    EXPECT_EQ(relay->lastOutcomeLine(), QStringLiteral("no read attempted yet"));
    EXPECT_FALSE(defaults.arrayForKey(kHandledKey)) << "the dropped read's Wi-Fi sync is not recorded";
    EXPECT_EQ(service.handOvers.size(), handOvers + 1);
    // Being the last line, it shows that the dropped read logged nothing after the stop.
    EXPECT_EQ(lines().back(), QStringLiteral("Watch relay: stopped"));
}

TEST_F(WatchRelayTest, AStartAnsweredAfterAStopOrTheRelaysEndLeavesNothingRunning)
{
    struct Case {
        const char* name;
        // What happens once the queue has subscribed, before its answer reaches the main thread.
        std::function<void(std::unique_ptr<CompanionWatchSource>&)> meanwhile;
        // Whether a relay should be running in the end, and so whether one subscription should
        // remain.
        bool startedAgain;
    };
    const Case cases[] = {
        {"stopped", [](auto& r) { r->stop(); }, false},
        {"stopped and started again: only the second start counts",
         [](auto& r) {
             r->stop();
             r->start();
         },
         true},
        {"destroyed", [](auto& r) { r.reset(); }, false},
    };
    addPhone("PHONE-0000A1", true);
    for (const Case& c : cases) {
        // A relay of its own for each case, as the previous case leaves it stopped or destroyed.
        relay = std::make_unique<CompanionWatchSource>(service, defaults, DeviceSourceContext{scheduler, log});
        // The count belongs to the shim and not to one relay, so the test compares it with this
        // starting value.
        const std::size_t subscriptions = platform::simLockdownShimSubscriptionCount();
        const qsizetype before = lines().size();
        relay->start();
        ASSERT_TRUE(relay->isStarting()) << c.name;
        EXPECT_FALSE(relay->isStarted()) << c.name << ": started only when the answer is back";
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Waits without running the scheduler. The queue's thread gets to subscribe, but its
        // answer stays among the pending tasks, which is exactly the moment at which the case
        // intervenes.
        while (platform::simLockdownShimSubscriptionCount() == subscriptions &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        c.meanwhile(relay);
        // Waits for the abandoned start to give its subscription back. After a second start one
        // subscription remains, because only the first was abandoned. The relay may be null here,
        // since one case destroys it.
        ASSERT_TRUE(settle([&] {
            return platform::simLockdownShimSubscriptionCount() == subscriptions + (c.startedAgain ? 1 : 0) &&
                   (!relay || !relay->isStarting());
        })) << c.name;
        // Long enough for the first read at 5 s and the tick at 60 s to fire, had any timer
        // survived.
        advance(60);
        EXPECT_EQ(platform::simLockdownShimSubscriptionCount(), subscriptions + (c.startedAgain ? 1 : 0)) << c.name;
        const QStringList added = lines().mid(before);
        if (c.startedAgain) {
            EXPECT_EQ(added.count(QStringLiteral("Watch relay: started")), 1) << c.name;
            EXPECT_TRUE(relay->isStarted()) << c.name;
            EXPECT_TRUE(relay->hasEventSubscription()) << c.name;
            // Stopped so that the check for pending timers at the end of the loop holds for this
            // case as well.
            relay->stop();
        } else {
            EXPECT_FALSE(added.contains(QStringLiteral("Watch relay: started"))) << c.name;
            EXPECT_EQ(service.watchRelayStatus(), Status::off()) << c.name;
            if (relay) {
                EXPECT_FALSE(relay->isStarted()) << c.name;
                EXPECT_FALSE(relay->isReading()) << c.name << ": no timer left to start a read";
                EXPECT_FALSE(relay->hasEventSubscription()) << c.name;
            }
        }
        EXPECT_EQ(scheduler.pendingTimers(), 0u) << c.name;
    }
}

// Turning the relay on, its report and the probe, all from a task the loop runs, never wait on the simulator.
TEST_F(WatchRelayTest, TurningTheRelayOnInsideTheLoopMakesNoWaitingCall)
{
    QStringList waits;
    // Collects a description of each waiting call on the main thread. The handler refers to the
    // local list, so the previous one has to be put back before the function ends.
    const auto previous = platform::mainthreadwaits::setHandler([&waits](const QString& what) { waits << what; });
    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    platform::SerialQueue probeQueue(QStringLiteral("probe"));
    // Posted instead of called, so that all three run inside a task of the loop, where a wait
    // would hold up the main thread.
    scheduler.post([&] {
        relay->start();
        (void)relay->statusReport();
        CompanionWatchSource::probe(log, probeQueue);
    });
    // The task, and whatever the new subscription posts back while the pass still runs.
    EXPECT_GE(scheduler.runPending(), 1u);
    ASSERT_TRUE(settle([this] { return relay->isStarted(); }));
    EXPECT_TRUE(relay->hasEventSubscription());
    advance(5);
    ASSERT_TRUE(settleRead());
    EXPECT_EQ(service.watchRelayStatus(), Status::ok(80, at(5), true));
    scheduler.post([&] {
        // The report repeats the last answer it had from the shim instead of asking and waiting
        // for a new one.
        EXPECT_EQ(relay->statusReport().value(0),
                  QStringLiteral("Apple Watch relay: on (shim available, status ok(percent: 80, at: 2026-01-05 "
                                 "09:00:05 +0000, canUnplug: true))"))
            << "the shim's last answer";
        relay->stop();
    });
    scheduler.runPending();
    // An empty task on a serial queue returns once everything queued before it is done, so the
    // probe has ended before the handler is replaced.
    probeQueue.sync([] {});
    platform::mainthreadwaits::setHandler(previous);
    EXPECT_EQ(waits, QStringList());
}

TEST_F(WatchRelayTest, StopRacingEventsRaisedOnTheShimThreadLeavesNoCallbackBehind)
{
    addPhone("PHONE-STRESS", false, true);
    for (int i = 0; i < 200; ++i) {
        freshStartedRelay();
        // Raises events from another thread by switching the cable on and off. Even numbers switch
        // it on, so the first call is a plug-in and the last, number 19, leaves the cable off for
        // the next round.
        std::thread raiser([this] {
            for (int n = 0; n < 20; ++n)
                (void)channel->call(QString::fromLatin1(ld::kLink),
                                    {{ld::kUdid, "PHONE-STRESS"}, {ld::kLinkKey, ld::kUsb}, {ld::kOn, n % 2 == 0}});
        });
        // The first event (a plug-in) reaches the running relay; the end then races the rest.
        const bool reached = settle([this] { return !relay->forceReadUDIDs().empty(); });
        // Half the rounds stop the relay and then destroy it, the others destroy it while it is
        // running, so both ways of ending meet the events.
        if (i % 2 == 0) relay->stop();
        relay.reset();
        // Runs what was posted before the subscription ended. Anything found after the join must
        // therefore have been posted later.
        scheduler.runPending();
        raiser.join();
        // Checked after the join, because returning from the test with a thread that can still be
        // joined would end the process.
        ASSERT_TRUE(reached) << "iteration " << i;
        ASSERT_EQ(scheduler.runPending(), 0u) << "a device event reached the main thread after the subscription ended";
    }
}

TEST_F(WatchRelayTest, ReadIfDueWaitsSixtySecondsFromTheLastStart)
{
    relay->readIfDue();
    EXPECT_FALSE(relay->isReading()) << "not started";
    addPhone("PHONE-0000A1", false, true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(settleRead());

    // Now at 35 s, 30 s after the read began at 5 s: an appearance on the network is ignored this
    // soon after a read.
    advance(30);
    relay->handleDeviceEvent(1, QStringLiteral("PHONE-0000A1"), false);
    // At 64 s the last start is 59 s back and both calls are still refused. One more second makes
    // it 60 and both are accepted, so the limit itself is included.
    advance(29);
    relay->readIfDue();
    EXPECT_FALSE(relay->isReading());
    EXPECT_EQ(count(QStringLiteral("Watch relay: phone \u20260000A1 appeared on Wi-Fi")), 0);
    advance(1);
    relay->handleDeviceEvent(1, QStringLiteral("PHONE-0000A1"), false);
    EXPECT_EQ(count(QStringLiteral("Watch relay: phone \u20260000A1 appeared on Wi-Fi")), 1);
    relay->readIfDue();
    EXPECT_TRUE(relay->isReading());
    ASSERT_TRUE(settleRead());
}

TEST_F(WatchRelayTest, DeviceEventsLogPullTheNextReadForwardAndForceTheirPhone)
{
    struct Case {
        const char* name;
        int event;
        bool usb;
        QString line; // empty: nothing happens
        int delay;
        bool forced;
    };
    // For the cases in which nothing is pulled forward, the delay of 5 is simply the time of the
    // first read. Forced phones are those that paired or were plugged in; an appearance on the
    // network brings the read forward without forcing the phone.
    const Case cases[] = {
        {"pairing, on any link", 2, false,
         QStringLiteral("Watch relay: phone \u2026CDEF01 completed pairing (Trust tapped)"), 1, true},
        {"plug-in", 1, true, QStringLiteral("Watch relay: phone \u2026CDEF01 plugged in"), 3, true},
        {"unplug: a later target never postpones the first read", 0, true,
         QStringLiteral("Watch relay: phone \u2026CDEF01 unplugged"), 5, false},
        {"appearing on the network before any read", 1, false,
         QStringLiteral("Watch relay: phone \u2026CDEF01 appeared on Wi-Fi"), 3, false},
        {"leaving the network", 0, false, QString(), 5, false},
        {"an unknown event", 7, true, QString(), 5, false},
    };
    for (const Case& c : cases) {
        CompanionWatchSource& r = freshStartedRelay();
        const qsizetype before = lines().size();
        r.handleDeviceEvent(c.event, QStringLiteral("PHONE-ABCDEF01"), c.usb);
        const QStringList added = lines().mid(before);
        EXPECT_EQ(added, c.line.isEmpty() ? QStringList() : QStringList{c.line}) << c.name;
        // A fresh relay has its first read due after 5 s, and an event can bring it forward but
        // not push it back: pairing gives 1 s, a plug-in 3 s, the rest stay at 5.
        EXPECT_EQ(r.nextReadAt(), scheduler.now().addSecs(std::min(5, c.delay))) << c.name;
        EXPECT_EQ(r.forceReadUDIDs().contains(QStringLiteral("PHONE-ABCDEF01")), c.forced) << c.name;
        // The quick-retry window opens for the same events that force a phone.
        EXPECT_EQ(r.quickRetryUntil() > scheduler.now(), c.forced) << c.name;
    }
}

TEST_F(WatchRelayTest, BackOffGrowsPerFailedReadUntilAReadingAndAPlugInRetriesQuickly)
{
    CompanionWatchSource& r = freshStartedRelay();
    const QDateTime now = scheduler.now();
    const std::vector<PhoneResult> failed{unanswered("PHONE-1", 1)};
    // Seconds until the next read after the first, second and further failures in a row; from the
    // fifth on the wait stays at 1800.
    const int steps[] = {180, 300, 600, 1200, 1800, 1800};
    for (int i = 0; i < 6; ++i) {
        // The arguments are the phones listed, the phones skipped, the results and the duration.
        // The clock does not move between the calls, so each time is measured from the same
        // moment.
        r.finishRead(1, 0, failed, 0.5);
        EXPECT_EQ(r.nextReadAt(), now.addSecs(steps[i])) << "failure " << i + 1;
        EXPECT_EQ(r.consecutiveFailures(), i + 1);
        EXPECT_EQ(r.status(), Status::of(Status::Kind::failing));
    }
    // One reading clears the count of failures and brings back the normal interval of 300 s.
    r.finishRead(1, 0, {answered("PHONE-1", {watch("W-1", 50, false)})}, 0.5);
    EXPECT_EQ(r.consecutiveFailures(), 0);
    EXPECT_EQ(r.nextReadAt(), now.addSecs(300));

    // Opens the quick-retry window. Within it a failed read is repeated after 10 s and is not
    // counted, so the back-off does not grow while a newly connected phone is settling.
    r.handleDeviceEvent(1, QStringLiteral("PHONE-2"), true);
    struct QuickCase {
        std::int32_t status;
        Status::Kind shown;
    };
    for (const QuickCase& c : {QuickCase{1, Status::Kind::searching}, QuickCase{-17, Status::Kind::phoneLocked}}) {
        // The watch's reading is gone from view once older than 900 s; only then does the failure show.
        r.finishRead(1, 0, {unanswered("PHONE-2", c.status)}, 0.5);
        EXPECT_EQ(r.nextReadAt(), now.addSecs(10)) << c.status;
        EXPECT_EQ(r.consecutiveFailures(), 0) << c.status;
    }
    EXPECT_EQ(r.status(), Status::ok(50, now, false)) << "a reading younger than 900 s still wins";
}

TEST_F(WatchRelayTest, TheStatusFollowsTheFirstMatchingRule)
{
    struct Case {
        const char* name;
        std::function<void(CompanionWatchSource&)> before;
        int phoneCount;
        std::vector<PhoneResult> results;
        Status expected;
    };
    const auto nothing = [](CompanionWatchSource&) {};
    const QDateTime now = scheduler.now();
    // The cases show the precedence. A recent reading beats everything that follows, even a failed
    // read. With no phone listed, a running no-watch cooldown beats "no phone", whose flag tells
    // whether any phone has been handled before. Among failures a locked phone beats a plain one,
    // and within the quick-retry window a plain failure shows as searching. A listed phone without
    // any result ends up as no watch.
    const Case cases[] = {
        {"a reading: ok with its level and time",
         nothing,
         1,
         {answered("P1", {watch("W1", 55, true)})},
         Status::ok(55, now, false)},
        {"a reading over the cable from a handled phone may unplug",
         [this](CompanionWatchSource&) { defaults.set(kHandledKey, platform::Value::array({QStringLiteral("P1")})); },
         1,
         {answered("P1", {watch("W1", 55, false)})},
         Status::ok(55, now, true)},
        {"the same over the network may not",
         [this](CompanionWatchSource&) { defaults.set(kHandledKey, platform::Value::array({QStringLiteral("P1")})); },
         1,
         {answered("P1", {watch("W1", 55, false)}, "WiFi")},
         Status::ok(55, now, false)},
        {"an earlier reading beats a failed read",
         [](CompanionWatchSource& r) { r.finishRead(1, 0, {answered("P1", {watch("W1", 40, false)})}, 0); },
         1,
         {unanswered("P1", 1)},
         Status::ok(40, now, false)},
        {"no phone, never set up", nothing, 0, {}, Status::noPhone(false)},
        {"no phone after a Wi-Fi sync somewhere",
         [this](CompanionWatchSource&) { defaults.set(kHandledKey, platform::Value::array({QStringLiteral("P9")})); },
         0,
         {},
         Status::noPhone(true)},
        {"no phone while a no-watch cooldown runs",
         [](CompanionWatchSource& r) { r.finishRead(1, 0, {answered("P1", {})}, 0); },
         0,
         {},
         Status::of(Status::Kind::noWatch)},
        {"passcode lock", nothing, 1, {unanswered("P1", -17)}, Status::of(Status::Kind::phoneLocked)},
        {"trust prompt waiting", nothing, 1, {unanswered("P1", -19)}, Status::of(Status::Kind::phoneLocked)},
        {"trust declined", nothing, 1, {unanswered("P1", -18)}, Status::of(Status::Kind::phoneLocked)},
        {"locked beats failed",
         nothing,
         2,
         {unanswered("P1", 1), unanswered("P2", -17)},
         Status::of(Status::Kind::phoneLocked)},
        {"failed", nothing, 1, {unanswered("P1", 0)}, Status::of(Status::Kind::failing)},
        {"failed within the quick-retry window",
         [](CompanionWatchSource& r) { r.handleDeviceEvent(1, QStringLiteral("P1"), true); },
         1,
         {unanswered("P1", 1)},
         Status::of(Status::Kind::searching)},
        {"a lone watch without a level fails the read",
         nothing,
         1,
         {answered("P1", {watch("W1", std::nullopt, true)})},
         Status::of(Status::Kind::failing)},
        {"only phones without a watch",
         nothing,
         2,
         {answered("P1", {}), answered("P2", {}, "WiFi")},
         Status::of(Status::Kind::noWatch)},
        {"every phone skipped", nothing, 2, {}, Status::of(Status::Kind::noWatch)},
    };
    for (const Case& c : cases) {
        CompanionWatchSource& r = freshStartedRelay();
        // Has to run after the relay is made, because freshStartedRelay() clears the stored list
        // that some of these steps fill.
        c.before(r);
        r.finishRead(c.phoneCount, 0, c.results, 0.1);
        EXPECT_EQ(r.status(), c.expected) << c.name << ": " << r.status().description().toStdString();
        EXPECT_EQ(service.watchRelayStatus(), c.expected) << c.name;
    }
}

TEST_F(WatchRelayTest, AnswersSetAndClearTheCooldowns)
{
    CompanionWatchSource& r = freshStartedRelay();
    const QDateTime now = scheduler.now();
    // An answer without a watch rests the phone for 3600 s, a declined trust prompt for 86400 s.
    // The two are kept in separate maps.
    r.finishRead(2, 0, {answered("P1", {}), unanswered("P2", -18)}, 0.1);
    EXPECT_EQ(r.noWatchUntil(), (std::map<QString, QDateTime>{{QStringLiteral("P1"), now.addSecs(3600)}}));
    EXPECT_EQ(r.declinedUntil(), (std::map<QString, QDateTime>{{QStringLiteral("P2"), now.addSecs(86400)}}));
    EXPECT_TRUE(lines().contains(
        QStringLiteral("Watch relay: phone \u2026P2 declined trust, leaving it alone until it's plugged in again")));
    EXPECT_EQ(r.consecutiveFailures(), 1) << "a declined phone counts as a failed read";

    // The phones change places. P1 now has a watch and leaves its cooldown; P2 has answered, so it
    // is no longer declined, but having no watch it enters the other map.
    r.finishRead(2, 0, {answered("P1", {watch("W1", 70, false)}), answered("P2", {})}, 0.1);
    EXPECT_TRUE(r.noWatchUntil().count(QStringLiteral("P2")));
    EXPECT_FALSE(r.noWatchUntil().count(QStringLiteral("P1")));
    EXPECT_TRUE(r.declinedUntil().empty());
}

TEST_F(WatchRelayTest, ADeclinedPhoneIsSkippedUntilItIsPluggedInAgain)
{
    addPhone("PHONE-DENIED", true);
    call(ld::kPairing, {{ld::kUdid, "PHONE-DENIED"}, {ld::kState, "denied"}});
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(settleRead());
    const QString declined =
        QStringLiteral("Watch relay: phone \u2026DENIED declined trust, leaving it alone until it's plugged in again");
    EXPECT_EQ(count(declined), 1);
    // The first failure's back-off of 180 s, counted from the read at 5 s.
    EXPECT_EQ(relay->nextReadAt(), at(5 + 180));

    // The read was due at 185 s, just after the tick at 180 s, so the tick at 240 s is the one
    // that starts it.
    advance(235); // the tick at 240 s
    ASSERT_TRUE(settleRead());
    // Declined phones are counted under the same text as those without a watch. With every phone
    // skipped the read is no failure, and the count of failures returns to 0.
    EXPECT_EQ(relay->lastOutcomeLine(), QStringLiteral("1 phone(s) in no-watch cooldown [0.0 s]"));
    EXPECT_EQ(relay->status(), Status::of(Status::Kind::noWatch));
    EXPECT_EQ(relay->consecutiveFailures(), 0);
    EXPECT_EQ(count(declined), 1);

    // The cable has to be taken off first: the phone was added with it, and the plug-in event
    // needs a change from off to on.
    call(ld::kLink, {{ld::kUdid, "PHONE-DENIED"}, {ld::kLinkKey, ld::kUsb}, {ld::kOn, false}});
    call(ld::kLink, {{ld::kUdid, "PHONE-DENIED"}, {ld::kLinkKey, ld::kUsb}, {ld::kOn, true}});
    ASSERT_TRUE(settleLine(QStringLiteral("Watch relay: phone \u2026DENIED plugged in")));
    // A plug-in asks for a read after 3 s.
    advance(3.2);
    ASSERT_TRUE(settleRead());
    EXPECT_EQ(count(declined), 2) << "the plug-in forces one query despite the cooldown";
}

TEST_F(WatchRelayTest, WifiSyncDoneOnOneOrTwoIsStoredSortedAndEveryAttemptIsLogged)
{
    CompanionWatchSource& r = freshStartedRelay();
    defaults.set(kHandledKey, platform::Value::array({QStringLiteral("Z-PHONE")}));
    PhoneResult b = answered("B-PHONE", {watch("W-B", 60, false)});
    // 1 and 2 both count as done. C-PHONE's 0 below does not, so that phone stays off the stored
    // list although its attempt is logged.
    b.wifiSync = 2;
    PhoneResult a = answered("A-PHONE", {watch("W-A", 61, false)});
    a.wifiSync = 1;
    a.wifiSyncDetail = QStringLiteral("switched on");
    PhoneResult c = answered("C-PHONE", {watch("W-C", 62, false)});
    c.wifiSync = 0;
    c.wifiSyncDetail = QStringLiteral("refused\nby the phone");
    // Passed as B, A, C while the list already holds Z: the done phones are merged into what is
    // stored and the whole is sorted.
    r.finishRead(3, 0, {b, a, c}, 0.1);

    EXPECT_EQ(
        defaults.arrayForKey(kHandledKey),
        (platform::Value::Array{QStringLiteral("A-PHONE"), QStringLiteral("B-PHONE"), QStringLiteral("Z-PHONE")}));
    const QStringList all = lines();
    // The last six characters of all three UDIDs are "-PHONE", so the lines differ in the detail
    // alone.
    EXPECT_TRUE(all.contains(QStringLiteral("Watch relay: Wi-Fi sync for phone \u2026-PHONE: no detail")));
    EXPECT_TRUE(all.contains(QStringLiteral("Watch relay: Wi-Fi sync for phone \u2026-PHONE: switched on")));
    EXPECT_TRUE(all.contains(QStringLiteral("Watch relay: Wi-Fi sync for phone \u2026-PHONE: refused\\nby the phone")));
    EXPECT_TRUE(r.lastReadingCanUnplug());
}

TEST_F(WatchRelayTest, WifiSyncIsAttemptedOnlyOnACabledPhoneWithAWatchNotYetHandled)
{
    addPhone("PHONE-USB", true);
    addWatch("PHONE-USB", "WATCH-1", 50);
    addPhone("PHONE-NET", false, true);
    addWatch("PHONE-NET", "WATCH-2", 50);
    addPhone("PHONE-BARE", true);
    // Sets what the simulated phone answers to a Wi-Fi sync, so a 2 in the result proves that the
    // attempt was made.
    call(ld::kWifiSyncSet, {{ld::kUdid, "PHONE-USB"}, {ld::kStatus, 2}, {ld::kDetail, "already on"}});
    struct Case {
        const char* name;
        PhoneEntry phone;
        std::set<QString> handled;
        // No value means that no attempt was made, which is not the same as an attempt that was
        // refused with 0.
        std::optional<std::int32_t> wifiSync;
    };
    // Every condition fails once on its own: handled before, reached over the network, no watch,
    // no answer. PHONE-GONE was not added to the simulated machine.
    const Case cases[] = {
        {"cabled, a watch, not handled", {"PHONE-USB", "USB"}, {}, 2},
        {"already handled", {"PHONE-USB", "USB"}, {QStringLiteral("PHONE-USB")}, std::nullopt},
        {"over the network", {"PHONE-NET", "WiFi"}, {}, std::nullopt},
        {"no watch", {"PHONE-BARE", "USB"}, {}, std::nullopt},
        {"not answering", {"PHONE-GONE", "USB"}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Called directly on the test's thread with its own set of handled phones, so neither a
        // running relay nor the stored list takes part.
        const PhoneResult result = CompanionWatchSource::readPhone(c.phone, watchrelay::kBatteryKeys, c.handled);
        EXPECT_EQ(result.wifiSync, c.wifiSync) << c.name;
        if (c.wifiSync) {
            EXPECT_EQ(result.wifiSyncDetail, QStringLiteral("already on")) << c.name;
        }
    }
}

TEST_F(WatchRelayTest, ReadIntervalFollowsTheScanModeAndTheWatchesLevels)
{
    struct Case {
        const char* name;
        DeviceScanMode mode;
        std::vector<WatchResult> watches;
        double expected;
    };
    // 20 % still counts as low and 21 % does not, and a single low or charging watch shortens the
    // interval for all. The minimal and paused modes come first: even a charging watch at 10 %
    // leaves them at 900 s.
    const Case cases[] = {
        {"no readings", DeviceScanMode::normal, {}, 300},
        {"21 % and not charging", DeviceScanMode::normal, {watch("W1", 21, false)}, 300},
        {"exactly 20 %", DeviceScanMode::normal, {watch("W1", 21, false), watch("W2", 20, false)}, 120},
        {"charging", DeviceScanMode::active, {watch("W1", 90, true)}, 120},
        {"minimal, even while charging", DeviceScanMode::minimal, {watch("W1", 10, true)}, 900},
        {"paused", DeviceScanMode::paused, {watch("W1", 80, false)}, 900},
    };
    for (const Case& c : cases) {
        CompanionWatchSource& r = freshStartedRelay();
        r.scanMode = c.mode;
        // Without results the relay has no readings, which is what the first case needs.
        if (!c.watches.empty()) r.finishRead(1, 0, {answered("P1", c.watches)}, 0.1);
        EXPECT_EQ(r.readInterval(), c.expected) << c.name;
    }
}

TEST_F(WatchRelayTest, PushedWatchesAgeOutOfTheList)
{
    CompanionWatchSource& r = freshStartedRelay();
    r.scanMode = DeviceScanMode::paused; // no read falls due while the clock moves
    WatchResult named = watch("WATCH-1", 40, false);
    // An empty name is set, not left out, and the pushed device must fall back to "Apple Watch"
    // all the same.
    named.name = QString();
    r.finishRead(1, 0, {answered("P1", {named})}, 0.1);
    ASSERT_FALSE(service.handOvers.empty());
    EXPECT_EQ(service.handOvers.back().begin()->second.name, QStringLiteral("Apple Watch")) << "an empty name";

    // At exactly 900 s the watch still counts as connected; one second more and it does not.
    advance(900);
    r.pushDevices();
    EXPECT_TRUE(service.handOvers.back().begin()->second.isConnected) << "900 s old";
    advance(1);
    r.pushDevices();
    EXPECT_FALSE(service.handOvers.back().begin()->second.isConnected) << "901 s old";
    const std::size_t pushes = service.handOvers.size();
    // The same second and the same state as in the push before, so no list is handed over again.
    r.pushDevices();
    EXPECT_EQ(service.handOvers.size(), pushes) << "nothing visible changed";

    r.finishRead(1, 0, {unanswered("P1", 1)}, 0.1); // keeps the reading, moves the next read out
    r.scanMode = DeviceScanMode::paused;
    // The clock has moved 901 s so far, so this brings the reading to exactly 5400 s, the last age
    // at which it is kept.
    advance(5400 - 901);
    r.pushDevices();
    EXPECT_EQ(r.readings().size(), 1u) << "5400 s old";
    advance(1);
    r.pushDevices();
    EXPECT_TRUE(r.readings().empty());
    // The expired reading is handed over as an empty list, which takes the watch out of the
    // service's view.
    EXPECT_TRUE(service.handOvers.back().empty()) << "the watch leaves the list once";
}

TEST_F(WatchRelayTest, AWatchFirstSeenWhileTheIdentitiesAreFreshIsAskedOnlyForItsBattery)
{
    addPhone("PHONE-0000A1", false, true);
    addWatch("PHONE-0000A1", "WATCH-1", 80);
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(settleRead());
    EXPECT_EQ(relay->identities().at(QStringLiteral("WATCH-1")).productType, QStringLiteral("Watch6,1"))
        << "the first read asks for names and models";

    addWatch("PHONE-0000A1", "WATCH-2", 70);
    // The clock goes from 5 s to 360 s. The next read was due at 305 s and starts with the tick at
    // 360 s.
    advance(355); // the next read at the tick after 305 s
    ASSERT_TRUE(settleRead());
    // This read did not ask for names, so the new watch has no identity entry and is pushed under
    // the fallback name, while WATCH-1 keeps the one learned first.
    EXPECT_FALSE(relay->identities().count(QStringLiteral("WATCH-2")));
    const auto& pushed = service.handOvers.back();
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed.at(QStringLiteral("watch:WATCH-1")).name, QStringLiteral("Ana's Watch"));
    EXPECT_EQ(pushed.at(QStringLiteral("watch:WATCH-2")).name, QStringLiteral("Apple Watch"));
}

TEST_F(WatchRelayTest, TheStatusReportDescribesTheRelay)
{
    // The report uses the last known answer and asks for a new one in the background, so the very
    // first report has to say unavailable even though the shim is there.
    EXPECT_EQ(relay->statusReport(),
              QStringList{QStringLiteral("Apple Watch relay: off (shim unavailable, status off)")})
        << "the shim not asked yet";
    const QStringList offAvailable{QStringLiteral("Apple Watch relay: off (shim available, status off)")};
    EXPECT_EQ(settledReport(offAvailable), offAvailable);
    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80, true);
    ASSERT_TRUE(startRelay());
    advance(5);
    ASSERT_TRUE(settleRead());
    // The reading is 59 s old, which the report shows as 0 whole minutes. The clock stands at 64
    // s, well before the next read at 305 s.
    advance(59);
    EXPECT_EQ(relay->statusReport(),
              (QStringList{QStringLiteral("Apple Watch relay: on (shim available, status ok(percent: 80, at: "
                                          "2026-01-05 09:00:05 +0000, canUnplug: true))"),
                           QStringLiteral("  plug/unplug events: subscribed"),
                           QStringLiteral("  last read: USB phone \u20260000A1: watch \u20260000B2 80% charging () "
                                          "[0.0 s]"),
                           QStringLiteral("  watch \u20260000B2: 80% charging, 0 min old, Watch6,1"),
                           QStringLiteral("  Wi-Fi sync handled for 1 phone(s)")}));

    relay->stop();
    call(ld::kShim, {{ld::kOn, false}});
    const QStringList offUnavailable{QStringLiteral("Apple Watch relay: off (shim unavailable, status off)")};
    EXPECT_EQ(settledReport(offUnavailable), offUnavailable);
    const qsizetype before = lines().size();
    // The start is answered, hence true, but the answer is that there is no shim. The following
    // checks show that the relay is left off.
    ASSERT_TRUE(startRelay());
    EXPECT_FALSE(relay->isStarted()) << "no shim, no start";
    EXPECT_FALSE(relay->hasEventSubscription());
    EXPECT_EQ(lines().size(), before) << "nothing logged";
}

TEST_F(WatchRelayTest, TheProbeLogsEveryPhoneVerbosely)
{
    platform::SerialQueue probeQueue(QStringLiteral("probe"));
    const auto probe = [&] {
        const qsizetype before = lines().size();
        CompanionWatchSource::probe(log, probeQueue);
        // The probe works on the queue, so the empty task waits for its end before the new lines
        // are picked out.
        probeQueue.sync([] {});
        return lines().mid(before);
    };
    EXPECT_EQ(probe(), (QStringList{QStringLiteral("Watch relay probe: starting"),
                                    QStringLiteral("Watch relay probe: no iPhone reachable over USB or Wi-Fi")}));

    addPhone("PHONE-0000A1", true);
    addWatch("PHONE-0000A1", "WATCH-0000B2", 80);
    addPhone("PHONE-0000C3", false, true);
    const QStringList probed = probe();
    // The starting line, one line per phone and the closing line.
    ASSERT_EQ(probed.size(), 4);
    EXPECT_EQ(probed.front(), QStringLiteral("Watch relay probe: starting"));
    // Compared by its beginning, because the remaining timings follow the first one. The model and
    // "ms=" show the verbose form.
    EXPECT_TRUE(probed.at(1).startsWith(
        QStringLiteral("Watch relay probe: USB phone \u20260000A1: watch \u20260000B2 80% not charging Watch6,1 "
                       "ms=BatteryCurrentCapacity:15,")))
        << probed.at(1).toStdString();
    EXPECT_EQ(probed.at(2), QStringLiteral("Watch relay probe: WiFi phone \u20260000C3: no watch (empty registry; )"));
    EXPECT_EQ(probed.back(), QStringLiteral("Watch relay probe: done"));
    EXPECT_TRUE(service.handOvers.empty()) << "the probe touches no relay";

    call(ld::kShim, {{ld::kOn, false}});
    // Without the shim this is the single line logged; not even the starting line comes before it.
    EXPECT_EQ(probe(),
              QStringList{QStringLiteral("Watch relay probe: shim unavailable (Intel Mac or library not linked)")});
}

} // namespace
