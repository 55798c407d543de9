/*
 * Checks the functions behind the devices settings page: which IDs a hide toggle writes, what a
 * new alert starts with, how rows and summaries are worded, how tall the list gets and how the
 * Watch status reads. Many tests loop over a local table whose `what` text is printed on failure,
 * so a new rule usually becomes a new table row. Small helpers build devices and alerts with just
 * the fields a case depends on. The tests about sounds share a fixture that owns an AlertHarness;
 * the others call the functions directly.
 */
#include "ui/settings/devices/DevicesSettingsRules.h"

#include "battery/AlertHarness.h"
#include "ui/devices/DeviceRowFixtures.h"

#include <gtest/gtest.h>

using namespace devices;
using namespace battery;
using namespace kit;

namespace {

using namespace devicespage;
using devicerow::batteryOf;
using devicerow::device;
using Slot = BluetoothBattery::Slot;
using Status = CompanionWatchSource::Status;

// The given set replaces the fixture's aliases instead of adding to them, so a case must list the
// main ID again if it is to be written or removed. No expectation in the hiding tests depends on
// the level of 50.
BluetoothDevice knownAs(const QString& id, QSet<QString> aliases)
{
    BluetoothDevice d = devicerow::single(id, 50);
    d.aliasIDs = std::move(aliases);
    return d;
}

// Alerts made here belong to a device through its identifier. Calling alertOf without a third
// argument gives an alert of the Mac itself, which the tests use as the one that must be filtered
// out.
BatteryAlert deviceAlert(AlertType type, std::int64_t percent, const char* device, bool enabled = true)
{
    BatteryAlert alert = alertOf(type, percent, QString::fromLatin1(device));
    alert.isEnabled = enabled;
    return alert;
}

// A device counts as hidden only when all its aliases are stored. With {"hid:m"} stored and the
// aliases kvc:m and hid:m, the toggle therefore hides and writes "hid:m,kvc:m"; a second toggle
// from there would remove both. IDs of other devices, such as gatt:x, pass through either way.
TEST(DevicesPageHiddenIDs, WritesAreSortedAndAddOrRemoveEveryAlias)
{
    const struct {
        const char* what;
        BluetoothDevice device;
        QSet<QString> stored;
        // The exact list text is compared. A QSet has no fixed order, so without the sort the same
        // IDs could be written differently from run to run.
        const char* raw;
    } cases[] = {
        {"a second device hidden sorts before the first", knownAs("hid:a", {"hid:a"}), {"kvc:b"}, "hid:a,kvc:b"},
        {"showing the first again leaves the second", knownAs("kvc:b", {"kvc:b"}), {"hid:a", "kvc:b"}, "hid:a"},
        {"hiding adds every alias", knownAs("kvc:m", {"kvc:m", "hid:m", "ble:n:m"}), {}, "ble:n:m,hid:m,kvc:m"},
        {"a device hidden under some aliases only is shown, so the rest is added",
         knownAs("kvc:m", {"kvc:m", "hid:m"}),
         {"hid:m"},
         "hid:m,kvc:m"},
        {"showing removes every alias and keeps the others",
         knownAs("kvc:m", {"kvc:m", "hid:m"}),
         {"hid:m", "kvc:m", "gatt:x"},
         "gatt:x"},
    };
    for (const auto& c : cases) {
        const HiddenIDsWrite write = toggledHiddenIDs(c.device, c.stored);
        EXPECT_EQ(write.raw, QString::fromLatin1(c.raw)) << c.what;
        // None of these IDs holds a comma, so nothing may be reported as skipped.
        EXPECT_TRUE(write.skipped.isEmpty()) << c.what;
    }
}

TEST(DevicesPageHiddenIDs, AnIdWithACommaIsSkippedAndNeverWrittenAsPieces)
{
    // Written into the list, "ble:n:Bob,hid:k" would read back as "hid:k" and hide the keyboard known under it.
    const BluetoothDevice phone = knownAs("ble:n:Bob,hid:k", {"ble:n:Bob,hid:k", "gatt:p"});
    // The device has two aliases and only one can be stored. The usable one, gatt:p, is still
    // written, and the other is handed back in `skipped` instead of being lost silently.
    const HiddenIDsWrite hide = toggledHiddenIDs(phone, {});
    EXPECT_EQ(hide.raw, QStringLiteral("gatt:p"));
    EXPECT_EQ(hide.skipped, QStringList{QStringLiteral("ble:n:Bob,hid:k")});
    // Splits the text at commas, as a reader of the list would, to prove that no piece of the
    // skipped ID turned into an entry of its own.
    EXPECT_FALSE(hide.raw.split(QLatin1Char(',')).contains(QStringLiteral("hid:k")));
}

// GoogleTest builds a new fixture object for each test, so sounds and files set up by one test do
// not reach the next.
class DevicesPageSounds : public testing::Test {
protected:
    AlertHarness harness;
};

TEST_F(DevicesPageSounds, DraftsStartAtTheirTypesDefaults)
{
    const BatteryAlert low = deviceAlertDraft(AlertType::lowBattery, QStringLiteral("mock:mouse"), *harness.registry);
    const BatteryAlert full = deviceAlertDraft(AlertType::charged, QStringLiteral("mock:mouse"), *harness.registry);
    const struct {
        const char* what;
        // A reference, so `low` and `full` have to be declared before the table and outlive the
        // loop.
        const BatteryAlert& draft;
        std::int64_t percent;
        AlertColor color;
        QString sound;
    } cases[] = {
        {"low battery: 10 %, red, no sound", low, 10, AlertColor::red, QString()},
        {"charged: 80 %, green, the built-in success sound", full, 80, AlertColor::green,
         harness.registry->defaultPositiveSound(AlertType::charged).filename},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.draft.percentage, c.percent) << c.what;
        EXPECT_EQ(c.draft.color, c.color) << c.what;
        EXPECT_EQ(c.draft.soundFilename, c.sound) << c.what;
        EXPECT_TRUE(c.draft.isEnabled) << c.what;
        EXPECT_EQ(c.draft.position, AlertPosition::top) << c.what;
        EXPECT_FALSE(c.draft.showGlow || c.draft.keepUntilDismissed || c.draft.useAsChargeLimit) << c.what;
        EXPECT_EQ(c.draft.deviceIdentifier, QStringLiteral("mock:mouse")) << c.what;
    }
    // The charged row compares against the registry's own answer. If the sound were missing, both
    // sides would be empty and the row would still pass, so this line makes sure there is a real
    // file name.
    EXPECT_FALSE(full.soundFilename.isEmpty()) << "the harness ships the success sound";
    // Two drafts for the same device need different IDs, since alerts are told apart by ID and not
    // by device.
    EXPECT_NE(low.id, full.id);
}

TEST_F(DevicesPageSounds, AChargedDraftWithoutTheSuccessSoundIsSilent)
{
    const QString empty = harness.home.file(QStringLiteral("NoSounds"));
    QDir().mkpath(empty);
    // Only the built-in sounds are taken away: the resources point at a folder just created with
    // nothing in it, while the custom sounds are still those of the harness.
    SoundRegistry bare(SoundResources(empty), *harness.customSounds, [](const QString&) {});
    EXPECT_EQ(deviceAlertDraft(AlertType::charged, QStringLiteral("x"), bare).soundFilename, QString());
}

TEST_F(DevicesPageSounds, TheSummaryNamesSoundPositionGlowAndPersistenceInThatOrder)
{
    // Has to be a file the registry knows. The summary looks the name up, which is why "gone.wav"
    // in the last row yields no "Sound" part even though the field is set.
    const QString sound = harness.registry->defaultPositiveSound(AlertType::charged).filename;
    const auto alert = [](QString file, AlertPosition position, bool glow, bool persistent) {
        BatteryAlert a = alertOf(AlertType::lowBattery, 20, QStringLiteral("d"));
        a.soundFilename = std::move(file);
        a.position = position;
        a.showGlow = glow;
        a.keepUntilDismissed = persistent;
        return a;
    };
    const struct {
        const char* what;
        BatteryAlert alert;
        const char* summary;
    } cases[] = {
        {"nothing on: the position alone", alert({}, AlertPosition::top, false, false), "Top of Screen"},
        {"everything on", alert(sound, AlertPosition::center, true, true),
         "Sound \u2022 Center of Screen \u2022 Glow \u2022 Persistent"},
        {"a file the registry lacks plays nothing", alert("gone.wav", AlertPosition::top, true, false),
         "Top of Screen \u2022 Glow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceAlertSummary(c.alert, *harness.registry), QString::fromUtf8(c.summary)) << c.what;
}

TEST(DevicesPageTexts, BadgesPreviewLinesAndSliderRangesFollowTheType)
{
    BatteryAlert low = alertOf(AlertType::lowBattery, 5);
    BatteryAlert full = alertOf(AlertType::charged, 100);
    EXPECT_EQ(devicePreviewStatusText(low), QStringLiteral("5% Remaining"));
    EXPECT_EQ(devicePreviewStatusText(full), QStringLiteral("100% Charged"));
    // The inner parentheses keep the commas of std::array<double, 2>{1, 50} from being read as
    // separators of the macro's arguments. The two ranges meet at 50, which is valid for both
    // types.
    EXPECT_EQ((deviceAlertSliderRange(AlertType::lowBattery)), (std::array<double, 2>{1, 50}));
    EXPECT_EQ((deviceAlertSliderRange(AlertType::charged)), (std::array<double, 2>{50, 100}));
    EXPECT_EQ(deviceAlertSliderLabel(AlertType::charged), QStringLiteral("Notify when at or above"));
}

// The expected heights follow 8 + 52 per row: 3 rows give 8 + 156 = 164, and 8 rows give 8 + 416 =
// 424. From the ninth row on the height stays at 424, and an empty list keeps the 8.
TEST(DevicesPageList, HeightGrowsPerRowUpToEightRows)
{
    const struct {
        int devices;
        int height;
    } cases[] = {{0, 8}, {1, 60}, {3, 164}, {7, 372}, {8, 424}, {9, 424}, {20, 424}};
    for (const auto& c : cases)
        EXPECT_EQ(detectedDevicesListHeight(c.devices), c.height) << c.devices << " devices";
}

TEST(DevicesPageDetailLine, LevelsThenTheEnabledAlertsOfTheDevice)
{
    // Both buds are marked approximate, yet only the left one gets the "~": a level of 100 is
    // printed without it. The case has no level at all and drops out of the line.
    const BluetoothDevice buds =
        device(QStringLiteral("kvc:buds"), DeviceKind::airpodsPro,
               {batteryOf(Slot::left, 80, false, true), batteryOf(Slot::right, 100, false, true),
                batteryOf(Slot::caseCompartment, std::nullopt)});
    const BluetoothDevice mouse = devicerow::single(QStringLiteral("kvc:mouse"), 45);
    const BluetoothDevice keyboard =
        device(QStringLiteral("hid:kb"), DeviceKind::magicKeyboard, {batteryOf(Slot::single, std::nullopt)});
    const BluetoothDevice cased =
        device(QStringLiteral("kvc:c"), DeviceKind::airpods,
               {batteryOf(Slot::single, 90, false, true), batteryOf(Slot::caseCompartment, 90)});
    // One list serves all rows, so each device has to pick out its own. For the mouse, 20, 80 and
    // 10 remain after the disabled 30 is dropped, and sorting by type and then threshold gives Low
    // 10%, Low 20%, Full 80%.
    const std::vector<BatteryAlert> alerts{deviceAlert(AlertType::lowBattery, 20, "kvc:mouse"),
                                           deviceAlert(AlertType::charged, 80, "kvc:mouse"),
                                           deviceAlert(AlertType::lowBattery, 10, "kvc:mouse"),
                                           deviceAlert(AlertType::lowBattery, 30, "kvc:mouse", false),
                                           deviceAlert(AlertType::charged, 90, "hid:kb"),
                                           deviceAlert(AlertType::lowBattery, 15, "kvc:other"),
                                           alertOf(AlertType::lowBattery, 12)};
    const struct {
        const char* what;
        const BluetoothDevice& device;
        // Passed in by the caller, not worked out from `alerts`. False suppresses the alerts part
        // even for the mouse, which has enabled ones; true adds it only if some alert survives the
        // filter.
        bool hasEnabledAlerts;
        const char* line;
    } cases[] = {
        {"approximate buds; a case without a level is left out", buds, false, "L ~80% \u00B7 R 100%"},
        {"alerts sorted low before full, by threshold; disabled and other devices' left out", mouse, true,
         "45% \u00B7 Alerts: Low 10%, Low 20%, Full 80%"},
        {"no alerts part without the flag", mouse, false, "45%"},
        {"no battery data", keyboard, true, "No battery data \u00B7 Alerts: Full 90%"},
        {"an exact case reading is prefixed", cased, false, "~90% \u00B7 Case 90%"},
        {"the flag alone adds nothing when every alert is filtered out", buds, true, "L ~80% \u00B7 R 100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceDetailLine(c.device, c.hasEnabledAlerts, alerts), QString::fromUtf8(c.line)) << c.what;
}

TEST(DevicesPageDetailLine, AlertsUnderAnyAliasBelongToTheDevice)
{
    BluetoothDevice merged = devicerow::single(QStringLiteral("kvc:m"), 60);
    merged.aliasIDs = {QStringLiteral("kvc:m"), QStringLiteral("hid:m")};
    const std::vector<BatteryAlert> alerts{deviceAlert(AlertType::lowBattery, 20, "hid:m"),
                                           deviceAlert(AlertType::charged, 90, "kvc:m", false)};
    // The list of a device's alerts includes disabled ones; only hasEnabledDeviceAlerts looks at
    // the switch. The main ID and the other alias each match one alert here.
    EXPECT_EQ(deviceAlerts(alerts, merged).size(), 2u);
    EXPECT_TRUE(hasEnabledDeviceAlerts(alerts, merged));
    EXPECT_FALSE(hasEnabledDeviceAlerts({alerts[1]}, merged)) << "a disabled alert enables nothing";
    EXPECT_TRUE(deviceAlerts({alertOf(AlertType::lowBattery, 20)}, merged).empty()) << "the Mac's own alerts";
}

// For pin and eye, the tooltip names what a click will do, not the present state: a hidden device
// shows the slashed eye but offers "Show in dropdown".
TEST(DevicesPageRowButtons, TheBellsOpenStateWinsOverEnabledAlerts)
{
    EXPECT_EQ(bellButtonLook(true, false).symbol, "bell.badge.fill"_sym);
    EXPECT_EQ(bellButtonLook(true, true).toolTip, QStringLiteral("Close alerts editor"));
    EXPECT_EQ(bellButtonLook(false, true).symbol, "bell.fill"_sym);
    EXPECT_EQ(bellButtonLook(false, false).toolTip, QStringLiteral("Edit alerts"));
    EXPECT_EQ(pinButtonLook(true).toolTip, QStringLiteral("Remove from menu bar"));
    EXPECT_EQ(eyeButtonLook(true).symbol, "eye.slash.fill"_sym);
    EXPECT_EQ(eyeButtonLook(true).toolTip, QStringLiteral("Show in dropdown"));
}

TEST(DevicesPageWatchRelay, EveryStatusReadsAsASentence)
{
    // A fixed time is passed to the function, so the ages in the table do not depend on when the
    // test runs.
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    // A negative age puts the reading after `now`, as when two clocks disagree; it must read as
    // "just now" and not as negative minutes. Minutes are cut off, not rounded: 899 s is 14.98 min
    // and reads as 14.
    const auto ok = [&now](qint64 secondsAgo, bool canUnplug = false) {
        return Status::ok(82, now.addSecs(-secondsAgo), canUnplug);
    };
    const struct {
        const char* what;
        Status status;
        const char* line;
    } cases[] = {
        {"read 30 s ago", ok(30), "Apple Watch at 82%. Updated just now."},
        {"read 59 s ago", ok(59), "Apple Watch at 82%. Updated just now."},
        {"read 61 s ago", ok(61), "Apple Watch at 82%. Updated 1 min ago."},
        {"read 14 min 59 s ago", ok(899), "Apple Watch at 82%. Updated 14 min ago."},
        {"stamped in the future", ok(-300), "Apple Watch at 82%. Updated just now."},
        {"the cable may go", ok(10, true),
         "Apple Watch at 82%. Updated just now. Wi-Fi is set up: you can unplug your iPhone."},
        {"off", Status::off(), "Looking for your iPhone…"},
        {"searching", Status::of(Status::Kind::searching), "Looking for your iPhone…"},
        {"no phone, set up before", Status::noPhone(true),
         "Your iPhone isn't reachable right now. Make sure it's on the same Wi-Fi network as your Mac, or plug it in."},
        {"no phone, never set up", Status::noPhone(false),
         "No iPhone found. Plug it in with a cable once and tap Trust. Ambrel sets up Wi-Fi from there, so you won't "
         "need the cable again."},
        {"locked", Status::of(Status::Kind::phoneLocked), "Unlock your iPhone, and tap Trust if it asks."},
        {"no watch", Status::of(Status::Kind::noWatch), "No Apple Watch is paired with your iPhone."},
        {"failing", Status::of(Status::Kind::failing),
         "Couldn't reach your Watch through the iPhone. Ambrel keeps trying in the background. If you chose Don't "
         "Allow when macOS asked about your local network, turn Ambrel on in System Settings → Privacy & Security → "
         "Local Network."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(watchRelayStatusLine(c.status, now), QString::fromUtf8(c.line)) << c.what;
}

} // namespace
