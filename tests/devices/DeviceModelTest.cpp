/*
 * Pins the behaviour of the device model from the outside: device kinds, slot batteries with their
 * JSON, whole devices, and the reading handed to the alerts. Most tests are tables run through one
 * loop, which prints the row's name or input when a row fails, so a new case is usually a new row.
 * The later tests build on the earlier rules: the lowest level of a device depends on whether its
 * kind counts as earbuds, and the alert reading depends on that lowest level. Devices come from
 * one small builder and are then adjusted field by field.
 */
#include "devices/BluetoothDevice.h"
#include "devices/DeviceKind.h"

#include "foundation/LocalizationManager.h"
#include "foundation/LogManager.h"
#include "foundation/ProcessWide.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

using namespace devices;
using namespace foundation;
using namespace battery;

namespace {

using Slot = BluetoothBattery::Slot;
using Source = BluetoothDevice::Source;

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows up in the decoding tests as a missing key.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The kinds

TEST(DeviceKind, RawValuesAreTheCaseNamesInDeclarationOrderAndReadBackExactly)
{
    // The position in this table is the number of the kind: "airpods" is 0 and "other" is 23. A
    // kind added in the middle of the enumeration needs its name at the same place here.
    const char* const expected[] = {
        "airpods",    "airpodsGen2", "airpodsGen3",     "airpodsGen4",   "airpodsPro",     "airpodsPro2",
        "airpodsMax", "beats",       "beatsStudioBuds", "powerbeats",    "powerbeatsPro",  "beatsSolo",
        "beatsFit",   "magicMouse",  "magicKeyboard",   "magicTrackpad", "appleWatch",     "iPhone",
        "iPad",       "headphones",  "mouse",           "keyboard",      "gameController", "other"};
    const auto all = DeviceKind::all();
    // Stops the test on a size mismatch, because the loop uses the index of one list to read the
    // other.
    ASSERT_EQ(std::size(expected), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DeviceKind kind = all[i];
        EXPECT_EQ(kind.value(), static_cast<DeviceKind::Value>(i)) << expected[i];
        EXPECT_EQ(kind.rawValue(), QString::fromLatin1(expected[i]));
        EXPECT_EQ(DeviceKind::fromRawValue(kind.rawValue()), kind) << expected[i];
    }
    // Near misses in case, a trailing space, a space inside and the empty string: reading back
    // neither trims nor folds case.
    for (const char* stranger : {"AirPods", "airpodsgen2", "AIRPODSGEN2", "other ", "", "magic mouse"})
        EXPECT_EQ(DeviceKind::fromRawValue(QString::fromLatin1(stranger)), std::nullopt) << stranger;
}

// No LocalizationManager is installed in this test, so the name falls back to its key. With the
// German one of the next test in place, the first expectation would get "Bluetooth-Gerät" instead.
TEST(DeviceKind, DisplayNamesAreTheEnglishKeysWithoutATranslation)
{
    EXPECT_EQ(DeviceKind(DeviceKind::other).displayName(), QStringLiteral("Bluetooth Device"));
    EXPECT_EQ(DeviceKind(DeviceKind::airpodsPro2).displayName(), QStringLiteral("AirPods Pro (2nd gen)"));
    EXPECT_EQ(DeviceKind(DeviceKind::gameController).displayName(), QStringLiteral("Game Controller"));
    for (const DeviceKind kind : DeviceKind::all())
        EXPECT_EQ(kind.displayName(), kind.displayKey()) << kind.rawValue().toStdString();
}

TEST(DeviceKind, DisplayNamesFollowTheChosenLanguage)
{
    // Declared first and so destroyed last: the defaults file lives in this folder, and the
    // localization manager is built on the defaults and the log, so each must outlive what comes
    // after it.
    testing_support::TempHome home;
    LogManager::Environment environment;
    environment.applicationSupportFolder = [] { return std::optional<QString>(); };
    LogManager log(std::move(environment));
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json")));
    // The language is stored before the manager is built, so the manager cannot see the defaults
    // without it.
    defaults.set(QString::fromLatin1(LocalizationManager::kLanguage.name), platform::Value(QStringLiteral("de")));
    LocalizationManager localization(defaults, log);
    // The result is kept in a named variable so that it lives through the expectations below; an
    // unnamed one would be destroyed at the end of this statement.
    const auto installed = ProcessWide<LocalizationManager>::install(localization);

    EXPECT_EQ(DeviceKind(DeviceKind::mouse).displayName(), QStringLiteral("Maus"));
    EXPECT_EQ(DeviceKind(DeviceKind::other).displayName(), QStringLiteral("Bluetooth-Gerät"));
    EXPECT_EQ(DeviceKind(DeviceKind::magicMouse).displayName(), QStringLiteral("Magic Mouse"));
}

TEST(DeviceKind, EarbudKindsAreExactlyTheNineWithBudsAndACase)
{
    // The loop compares membership for every kind, so both a missing and an extra earbud kind
    // fail. Kinds such as airpodsMax, powerbeats and beatsSolo are expected to be outside the set.
    const std::set<DeviceKind::Value> earbuds{
        DeviceKind::airpods,         DeviceKind::airpodsGen2,   DeviceKind::airpodsGen3,
        DeviceKind::airpodsGen4,     DeviceKind::airpodsPro,    DeviceKind::airpodsPro2,
        DeviceKind::beatsStudioBuds, DeviceKind::powerbeatsPro, DeviceKind::beatsFit};
    for (const DeviceKind kind : DeviceKind::all())
        EXPECT_EQ(kind.isEarbud(), earbuds.count(kind.value()) == 1) << kind.rawValue().toStdString();
}

TEST(DeviceKind, ClassifyMatchesWholeWordTokensOnlyAsWordsAndOtherTokensAnywhere)
{
    // "rato" and "maus" count only as whole words: a hyphen ends a word, a digit does not, so
    // "Logitech-Maus" matches and "Maus2" does not. Other tokens match anywhere, as "mouse" does
    // in "Supermouse 3000". The name is compared without regard to case but the token is taken as
    // written, so tokens have to be lower case: "Keyboard" does not even find "My Keyboard". An
    // empty token matches nothing, although every string contains it.
    const struct {
        const char* name;
        QStringList tokens;
        bool expected;
    } cases[] = {
        {"Souris sans fil", {"mouse", "souris"}, true},
        {"Rato USB", {"rato"}, true},
        {"Pirato Pad", {"rato"}, false},
        {"Mausoleum", {"maus"}, false},
        {"Logitech-Maus", {"maus"}, true},
        {"Maus2", {"maus"}, false},
        {"MX Keys Mini", {"mx keys"}, true},
        {"MXKeys", {"mx keys"}, false},
        {"Supermouse 3000", {"mouse"}, true},
        {"TRACKPAD", {"trackpad"}, true},
        {"My Keyboard", {"Keyboard"}, false},
        {"", {"mouse"}, false},
        {"Mouse", {}, false},
        {"Mouse", {""}, false},
        {"Мышь Logitech", {"мышь"}, true},
        {"ワイヤレスマウス", {"マウス"}, true},
        {"Pavé Tactile", {"pavé tactile"}, true},
        {"Ratón óptico", {"rato"}, false},
    };
    // The names hold Cyrillic, Japanese and accented letters, so they are read as UTF-8; the
    // Latin-1 reading used for the ASCII tables would garble them.
    for (const auto& c : cases)
        EXPECT_EQ(DeviceKind::classify(QString::fromUtf8(c.name), c.tokens), c.expected)
            << c.name << " / " << c.tokens.join(u'|').toStdString();
}

TEST(DeviceKind, TheReadersWordListsFindNamesInTheirLanguages)
{
    // Runs the real word lists through the same matching. "Funkmaus" stays unmatched because
    // "maus" needs a word of its own, while "Maus von Ines" has one.
    const struct {
        const char* name;
        const QStringList& words;
        bool expected;
    } cases[] = {
        {"Magic Trackpad 2", trackpadNameWords(), true},
        {"Pave tactile de Ines", trackpadNameWords(), true},
        {"触控板", trackpadNameWords(), true},
        {"Ratón inalámbrico", mouseNameWords(), true},
        {"Rato sem fios", mouseNameWords(), true},
        {"Pirato", mouseNameWords(), false},
        {"Funkmaus", mouseNameWords(), false},
        {"Maus von Ines", mouseNameWords(), true},
        {"마우스", mouseNameWords(), true},
        {"Apple Tastatur", keyboardNameWords(), true},
        {"Clavier sans fil", keyboardNameWords(), true},
        {"无线键盘", keyboardNameWords(), true},
        {"Garden Speaker", keyboardNameWords(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceKind::classify(QString::fromUtf8(c.name), c.words), c.expected) << c.name;
}

TEST(DeviceKind, SymbolResolutionTakesTheFirstExistingCandidateElseAFullBattery)
{
    // The set is captured by value, since the parameter is gone by the time the returned predicate
    // is called.
    const auto existing = [](QSet<QString> names) {
        return [names](const QString& name) { return names.contains(name); };
    };
    const QStringList trackpad = DeviceKind(DeviceKind::magicTrackpad).symbolCandidates();
    // The order of the candidates decides, not the catalogue: with both "trackpad.fill" and
    // "trackpad" present, the earlier candidate "trackpad" wins. When nothing matches,
    // "battery.100" comes back even if the catalogue lacks it, as in the "none exists" row.
    const struct {
        const char* name;
        QStringList candidates;
        QSet<QString> catalogue;
        QString expected;
    } cases[] = {
        {"empty list", {}, {"battery.100", "rectangle"}, "battery.100"},
        {"none exists", trackpad, {"airpods"}, "battery.100"},
        {"only the last trackpad fallback", trackpad, {"rectangle", "airpods"}, "rectangle"},
        {"the best wins over later ones", trackpad, {"trackpad.fill", "trackpad"}, "trackpad"},
        {"pro 2 falls back in order",
         DeviceKind(DeviceKind::airpodsPro2).symbolCandidates(),
         {"earbuds", "airpodspro"},
         "airpodspro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceKind::resolveSymbolName(c.candidates, existing(c.catalogue)), c.expected) << c.name;

    // Each call asks about two names, one refused and then "earbuds", and stops there; two calls
    // make 4. A remembered result would leave the count at 2.
    int asked = 0;
    const auto counting = [&asked](const QString& name) { return ++asked, name == QLatin1String("earbuds"); };
    const QStringList airpods = DeviceKind(DeviceKind::airpods).symbolCandidates();
    EXPECT_EQ(DeviceKind::resolveSymbolName(airpods, counting), QStringLiteral("earbuds"));
    EXPECT_EQ(DeviceKind::resolveSymbolName(airpods, counting), QStringLiteral("earbuds"));
    EXPECT_EQ(asked, 4) << "each call asks the catalogue again";
}

TEST(DeviceKind, EveryKindHasCandidatesAndTheUnknownKindEndsOnAFullBattery)
{
    for (const DeviceKind kind : DeviceKind::all())
        EXPECT_FALSE(kind.symbolCandidates().isEmpty()) << kind.rawValue().toStdString();
    // The last candidate is the same name the resolver falls back to, so an unknown device ends on
    // the full battery either way.
    EXPECT_EQ(DeviceKind(DeviceKind::other).symbolCandidates(),
              (QStringList{"dot.radiowaves.left.and.right", "antenna.radiowaves.left.and.right", "battery.100"}));
    // Runs from the most specific symbol to the most general, which is why a catalogue of
    // "earbuds" and "airpodspro" gives "airpodspro" in the test above.
    EXPECT_EQ(DeviceKind(DeviceKind::airpodsPro2).symbolCandidates(),
              (QStringList{"airpods.pro.2", "airpods.pro", "airpodspro", "airpods", "earbuds"}));
}

// The batteries

TEST(BluetoothBattery, SlotsAndSourcesReadBackOnlyFromTheirExactRawValues)
{
    for (const Slot slot : {Slot::single, Slot::left, Slot::right, Slot::caseCompartment})
        EXPECT_EQ(BluetoothBattery::slotFromRawValue(BluetoothBattery::rawValue(slot)), slot);
    // The raw value is the full case name, so the shorter "case" is refused below and again when
    // decoding JSON.
    EXPECT_EQ(BluetoothBattery::rawValue(Slot::caseCompartment), QStringLiteral("caseCompartment"));
    for (const char* stranger : {"case", "Left", "", "single "})
        EXPECT_EQ(BluetoothBattery::slotFromRawValue(QString::fromLatin1(stranger)), std::nullopt) << stranger;

    // Listed by the numeric value of each source, because the loop casts the index to the
    // enumeration. A new source needs an entry here and a higher loop limit.
    const char* const sources[] = {"ioregHID",    "bleContinuity", "iobluetoothKVC",
                                   "gattBattery", "logitechHIDPP", "companionProxy"};
    for (int i = 0; i < 6; ++i) {
        const Source source = static_cast<Source>(i);
        EXPECT_EQ(BluetoothDevice::rawValue(source), QString::fromLatin1(sources[i]));
        EXPECT_EQ(BluetoothDevice::sourceFromRawValue(QString::fromLatin1(sources[i])), source);
    }
    for (const char* stranger : {"logitech", "companion", "IOREGHID", "bleContinuity\n"})
        EXPECT_EQ(BluetoothDevice::sourceFromRawValue(QString::fromLatin1(stranger)), std::nullopt) << stranger;
}

TEST(BluetoothBattery, EncodesItsFourKeysInOrderAndLeavesAnAbsentLevelOut)
{
    // Comparing bytes fixes the key order and the compact form. Building the text from a
    // QJsonObject would not pass, since that sorts its keys and would put isApproximate first.
    EXPECT_EQ(BluetoothBattery({Slot::caseCompartment, 35, true, false}).toJson(),
              QByteArray(R"({"slot":"caseCompartment","percent":35,"isCharging":true,"isApproximate":false})"));
    // An unknown level drops the key altogether; it is written neither as null nor as 0.
    EXPECT_EQ(BluetoothBattery({Slot::left, std::nullopt, false, true}).toJson(),
              QByteArray(R"({"slot":"left","isCharging":false,"isApproximate":true})"));
}

TEST(BluetoothBattery, RoundTripsThroughJson)
{
    // Covers both ends of the usual range, an absent level, which must not come back as 0, and a
    // level above 100.
    const BluetoothBattery batteries[] = {
        {Slot::single, 0, false, false},
        {Slot::left, 100, true, true},
        {Slot::right, std::nullopt, true, false},
        {Slot::caseCompartment, 250, false, true}, // the model does not clamp
    };
    for (const BluetoothBattery& battery : batteries) {
        const auto decoded = BluetoothBattery::fromJson(QJsonDocument::fromJson(battery.toJson()).object());
        ASSERT_TRUE(decoded.ok()) << battery.toJson().toStdString();
        EXPECT_TRUE(decoded.value() == battery) << battery.toJson().toStdString();
    }
}

TEST(BluetoothBattery, DecodingNeedsTheSlotAndBothFlagsButNotTheLevel)
{
    // A missing or null percent means no level, but one of the wrong type fails the decoding
    // instead of being treated as absent. 40.5 is not a whole number and 1e12 does not fit a
    // 32-bit int, so both are refused. On failure the error names the key at fault.
    const struct {
        const char* json;
        std::optional<BluetoothBattery> expected; // none: the decoding fails
        const char* failingKey;
    } cases[] = {
        {R"({"slot":"right","isCharging":false,"isApproximate":false})",
         BluetoothBattery{Slot::right, std::nullopt, false, false}, ""},
        {R"({"slot":"right","percent":null,"isCharging":false,"isApproximate":false})",
         BluetoothBattery{Slot::right, std::nullopt, false, false}, ""},
        {R"({"slot":"case","percent":40,"isCharging":false,"isApproximate":false})", std::nullopt, "slot"},
        {R"({"percent":40,"isCharging":false,"isApproximate":false})", std::nullopt, "slot"},
        {R"({"slot":7,"isCharging":false,"isApproximate":false})", std::nullopt, "slot"},
        {R"({"slot":"left","percent":40,"isApproximate":false})", std::nullopt, "isCharging"},
        {R"({"slot":"left","percent":40,"isCharging":false})", std::nullopt, "isApproximate"},
        {R"({"slot":"left","percent":"40","isCharging":false,"isApproximate":false})", std::nullopt, "percent"},
        {R"({"slot":"left","percent":40.5,"isCharging":false,"isApproximate":false})", std::nullopt, "percent"},
        {R"({"slot":"left","percent":1e12,"isCharging":false,"isApproximate":false})", std::nullopt, "percent"},
        {R"({"slot":"left","percent":40,"isCharging":"yes","isApproximate":false})", std::nullopt, "isCharging"},
    };
    for (const auto& c : cases) {
        const auto decoded = BluetoothBattery::fromJson(object(c.json));
        // Must stop the test on a mismatch, because the lines below read either the value or the
        // error depending on which one the row expects.
        ASSERT_EQ(decoded.ok(), c.expected.has_value()) << c.json;
        if (c.expected)
            EXPECT_TRUE(decoded.value() == *c.expected) << c.json;
        else
            EXPECT_EQ(decoded.error().key, QString::fromLatin1(c.failingKey)) << c.json;
    }
}

// The device

struct Level {
    Slot slot;
    // Empty means the slot is reported but its level is unknown, which differs from leaving the
    // slot out.
    std::optional<int> percent;
};

// The device lists its own id among its aliases, and its batteries keep the order given. Tests
// that need a name, connection state, time or source set them afterwards.
BluetoothDevice deviceWith(DeviceKind kind, std::vector<Level> levels)
{
    BluetoothDevice device;
    device.id = QStringLiteral("ble:p:1");
    device.aliasIDs = {device.id};
    device.kind = kind;
    for (const Level& level : levels)
        device.batteries.push_back({level.slot, level.percent, false, false});
    return device;
}

TEST(BluetoothDevice, LowestPercentLetsTheBudsOfEarbudsOutrankTheirCase)
{
    // For earbuds, a bud with a known level hides the case: 80 on the left and 20 in the case
    // gives 80. The case counts only when neither bud has a level. For other kinds the minimum
    // runs over every slot, so 50 and 10 gives 10. The kind decides, not the slots present:
    // airpodsMax with a left slot at 70 and a case at 15 gives 15.
    const struct {
        const char* name;
        DeviceKind kind;
        std::vector<Level> levels;
        std::optional<int> expected;
    } cases[] = {
        {"no batteries", DeviceKind::magicMouse, {}, std::nullopt},
        {"no levels", DeviceKind::airpods, {{Slot::left, {}}, {Slot::caseCompartment, {}}}, std::nullopt},
        {"one bud is enough to ignore the case",
         DeviceKind::airpodsPro2,
         {{Slot::left, 80}, {Slot::right, {}}, {Slot::caseCompartment, 20}},
         80},
        {"the lower bud", DeviceKind::beatsFit, {{Slot::left, 60}, {Slot::right, 45}, {Slot::caseCompartment, 5}}, 45},
        {"the case when no bud has a level",
         DeviceKind::airpods,
         {{Slot::left, {}}, {Slot::right, {}}, {Slot::caseCompartment, 35}},
         35},
        {"a single battery of earbuds counts when no bud has a level",
         DeviceKind::powerbeatsPro,
         {{Slot::single, 30}, {Slot::caseCompartment, 70}},
         30},
        {"not earbuds: every slot counts",
         DeviceKind::magicMouse,
         {{Slot::single, 50}, {Slot::caseCompartment, 10}},
         10},
        {"headphones with a case are not earbuds",
         DeviceKind::airpodsMax,
         {{Slot::left, 70}, {Slot::caseCompartment, 15}},
         15},
        {"beats solo", DeviceKind::beatsSolo, {{Slot::right, 90}, {Slot::caseCompartment, 40}}, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceWith(c.kind, c.levels).lowestPercent(), c.expected) << c.name;
}

TEST(BluetoothDevice, EqualityAndHashCoverEveryFieldWithAliasesAsASet)
{
    BluetoothDevice base = deviceWith(DeviceKind::airpodsPro, {{Slot::left, 80}, {Slot::right, 75}});
    base.aliasIDs = {QStringLiteral("ble:p:1"), QStringLiteral("kvc:001122334455"), QStringLiteral("hid:001122334455")};
    base.name = QStringLiteral("Ines's AirPods Pro");
    base.isConnected = true;
    base.isReadingLive = true;
    // A fixed UTC time keeps the test independent of the clock and the local time zone.
    base.lastSeen = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
    base.source = Source::bleContinuity;

    BluetoothDevice reordered = base;
    // The same three aliases go back in a different order, and neither equality nor the hash may
    // notice.
    reordered.aliasIDs.clear();
    for (const char* alias : {"hid:001122334455", "ble:p:1", "kvc:001122334455"})
        reordered.aliasIDs.insert(QString::fromLatin1(alias));
    EXPECT_TRUE(reordered == base);
    EXPECT_EQ(qHash(reordered), qHash(base));

    // Each row alters one field to a value that differs from the base. Unlike the aliases, the
    // batteries are an ordered list, so swapping left and right makes a different device.
    const struct {
        const char* field;
        void (*change)(BluetoothDevice&);
    } changes[] = {
        {"id", [](BluetoothDevice& d) { d.id = QStringLiteral("ble:p:2"); }},
        {"aliasIDs", [](BluetoothDevice& d) { d.aliasIDs.insert(QStringLiteral("gatt:x")); }},
        {"name", [](BluetoothDevice& d) { d.name = QStringLiteral("AirPods"); }},
        {"kind", [](BluetoothDevice& d) { d.kind = DeviceKind::airpodsPro2; }},
        {"battery order", [](BluetoothDevice& d) { std::swap(d.batteries[0], d.batteries[1]); }},
        {"battery level", [](BluetoothDevice& d) { d.batteries[1].percent.reset(); }},
        {"battery count", [](BluetoothDevice& d) { d.batteries.pop_back(); }},
        {"isConnected", [](BluetoothDevice& d) { d.isConnected = false; }},
        {"isReadingLive", [](BluetoothDevice& d) { d.isReadingLive = false; }},
        {"lastSeen by a second", [](BluetoothDevice& d) { d.lastSeen = d.lastSeen.addSecs(1); }},
        {"source", [](BluetoothDevice& d) { d.source = Source::gattBattery; }},
    };
    for (const auto& c : changes) {
        // Starts from a fresh copy each time, so a failure points to the one field named in the
        // row.
        BluetoothDevice changed = base;
        c.change(changed);
        EXPECT_FALSE(changed == base) << c.field;
        // Stricter than a hash has to be, since unequal values may collide; it is here to catch a
        // field that equality compares but the hash leaves out.
        EXPECT_NE(qHash(changed), qHash(base)) << c.field;
    }
}

TEST(BluetoothDevice, TheAlertReadingCarriesIdentityStateAndTheLowestLevel)
{
    BluetoothDevice pods =
        deviceWith(DeviceKind::airpods, {{Slot::left, 40}, {Slot::right, 55}, {Slot::caseCompartment, 9}});
    pods.aliasIDs.insert(QStringLiteral("kvc:001122334455"));
    pods.name = QStringLiteral("Pods");
    // The two flags get opposite values so that mixing them up in the conversion would fail.
    pods.isConnected = true;
    pods.isReadingLive = false;

    const DeviceBatteryReading reading = toDeviceBatteryReading(pods);
    EXPECT_EQ(reading.id, pods.id);
    EXPECT_EQ(reading.aliasIDs, pods.aliasIDs);
    EXPECT_EQ(reading.name, QStringLiteral("Pods"));
    EXPECT_TRUE(reading.isConnected);
    EXPECT_FALSE(reading.isReadingLive);
    // The case at 9 is lower, but these are earbuds with known bud levels, so the lower bud at 40
    // is reported.
    EXPECT_EQ(reading.lowestPercent, 40);

    // A device without a known level passes on an empty reading, not 0, which would look like a
    // flat battery.
    EXPECT_EQ(toDeviceBatteryReading(deviceWith(DeviceKind::mouse, {{Slot::single, {}}})).lowestPercent, std::nullopt);
}

} // namespace
