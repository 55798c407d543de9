/*
 * Exercises the registry that gives Bluetooth devices lasting widget keys, from first sighting
 * through merging, pruning, decoding and lookup. The tests feed sightings to update, which changes
 * the entries in memory, then call save, which writes them to a settings suite when something
 * needs writing. Results are read back either through the suite or from its file, since a write
 * may reach the file later than the suite. Time comes from fixed dates and a manual clock, so no
 * test waits.
 */
#include "widgets/bridge/WidgetDeviceRegistry.h"

#include "fakes/SampleDevices.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace devices;

using namespace widgetbridge;

namespace {

// In the stored form this moment is 789296400: 9135 days after 2001-01-01 make 789264000 seconds,
// and nine hours add 32400.
const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
const QString kKey = QString::fromLatin1(WidgetDeviceRegistry::kDefaultsKey);

// Calls that differ in level or kind still mean the same device to the registry as long as the
// alias set holds kvc:mouse.
BluetoothDevice mouse(std::optional<int> percent = 40, QSet<QString> aliases = {QStringLiteral("kvc:mouse")},
                      DeviceKind kind = DeviceKind::magicMouse)
{
    BluetoothDevice device = singleBatteryDevice("kvc:mouse", "Magic Mouse", percent);
    device.aliasIDs = std::move(aliases);
    device.kind = kind;
    return device;
}

class WidgetDeviceRegistryTest : public ::testing::Test {
protected:
    // Each call builds a new registry from what the suite holds, so a second call stands for
    // another launch. The callbacks capture the fixture, so the registry must not outlive it.
    WidgetDeviceRegistry load()
    {
        return WidgetDeviceRegistry::load({&suite,
                                           {},
                                           {},
                                           [this](const QByteArray& data) -> std::optional<QString> {
                                               // Recording the bytes lets a test see both whether
                                               // and with what this was called; the path returned
                                               // below should then turn up in the log line.
                                               keptAside = data;
                                               return QStringLiteral("/aside.json");
                                           },
                                           [this](const QString& line) { logLines << line; }});
    }
    // The stored array, re-read.
    std::vector<WidgetDeviceRegistry::Entry> stored() const
    {
        // Reads through the suite, so it also sees a value that has not reached the file yet. An
        // absent key gives an empty list.
        const auto data = suite.dataForKey(kKey);
        if (!data) return {};
        return WidgetDeviceRegistry::decode(*data).value();
    }

    // The registry's data as the file holds it now.
    std::optional<QByteArray> onDisk() const
    {
        // Opens the file by its path instead of asking the suite, which would answer with writes
        // still pending.
        const auto value = platform::UserDefaults::ReadOnly(suite.filePath()).object(kKey);
        return value && value->asData() ? std::optional<QByteArray>(*value->asData()) : std::nullopt;
    }

    // Declaration order matters: the suite below takes a path from home and a pointer to clock, so
    // both must be built before it and destroyed after it.
    testing_support::TempHome home;
    platform::ManualScheduler clock;
    // Written at once, with later writes put off on the clock, as the app group's suite is.
    platform::UserDefaults suite{
        QStringLiteral("group"), home.file(QStringLiteral("group.json")), {}, &clock, nullptr, &clock};
    std::optional<QByteArray> keptAside;
    QStringList logLines;
};

TEST_F(WidgetDeviceRegistryTest, FirstSightingMakesADevKeyAndTheFirstSaveWritesIt)
{
    WidgetDeviceRegistry registry = load();
    EXPECT_TRUE(registry.entries().empty());
    const QString key = registry.update(mouse(), kNow, true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^dev:[0-9a-f]{8}$")).match(key).hasMatch()) << key.toStdString();
    registry.save(kNow);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().key, key);
    EXPECT_EQ(stored().front().kindRaw, QStringLiteral("magicMouse"));
    EXPECT_EQ(stored().front().lastKnownPercent, 40);
    EXPECT_EQ(load().update(mouse(), kNow, true), key) << "the key outlives the launch";
}

// Every row starts from a mouse at 40 % saved at kNow and then reports a second sighting. The
// last-seen time moves only when the gap is over 60 seconds in either direction: 60000 ms leaves
// it, while 61000 and -61000 both move it. A changed level is written even after 30 seconds.
TEST_F(WidgetDeviceRegistryTest, SightingsMergeAliasesKeepKnownKindsAndMoveLastSeenAfterAMinute)
{
    struct Case {
        const char* name;
        BluetoothDevice device;
        // Offset from kNow for both the second update and its save; negative when the clock was
        // set back.
        qint64 afterMsecs;
        bool refresh;
        bool written;
        std::function<void(const WidgetDeviceRegistry::Entry&)> check;
        // A change of more than the sighting reaches the file at once; a new sighting only with a later write.
        bool fileAtOnce = false;
    };
    const Case cases[] = {
        {"30 s later, same level", mouse(), 30000, true, false, [](const auto& e) { EXPECT_EQ(e.lastSeen, kNow); }},
        {"60 s exactly", mouse(), 60000, true, false, [](const auto& e) { EXPECT_EQ(e.lastSeen, kNow); }},
        {"61 s later", mouse(), 61000, true, true, [](const auto& e) { EXPECT_EQ(e.lastSeen, kNow.addSecs(61)); }},
        {"clock set back 61 s", mouse(), -61000, true, true,
         [](const auto& e) { EXPECT_EQ(e.lastSeen, kNow.addSecs(-61)); }},
        {"no reading keeps the last level", mouse(std::nullopt), 120000, true, true,
         [](const auto& e) { EXPECT_EQ(e.lastKnownPercent, 40); }},
        {"a new level alone", mouse(35), 30000, true, true, [](const auto& e) { EXPECT_EQ(e.lastKnownPercent, 35); }},
        {"a new identifier beside an old one", mouse(40, {QStringLiteral("kvc:mouse"), QStringLiteral("ble:p:9")}), 0,
         true, true,
         [](const auto& e) {
             // The sighting's aliases come as an unordered set but the entry keeps a list, so this
             // checks the sorted order as well as the merge.
             EXPECT_EQ(e.aliasIDs, (QStringList{"ble:p:9", "kvc:mouse"}));
         },
         true},
        {"kind other keeps mouse", mouse(40, {QStringLiteral("kvc:mouse")}, DeviceKind::other), 0, true, false,
         [](const auto& e) { EXPECT_EQ(e.kindRaw, QStringLiteral("magicMouse")); }},
        {"keyboard replaces it", mouse(40, {QStringLiteral("kvc:mouse")}, DeviceKind::magicKeyboard), 0, true, true,
         [](const auto& e) { EXPECT_EQ(e.kindRaw, QStringLiteral("magicKeyboard")); }, true},
        {"no refresh: level and sighting stay", mouse(5), 3600000, false, false,
         [](const auto& e) {
             // An hour has passed and the level reads 5, yet without refresh neither value may
             // move, which leaves nothing to write.
             EXPECT_EQ(e.lastSeen, kNow);
             EXPECT_EQ(e.lastKnownPercent, 40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The suite is shared by all rows; without this the load would pick up the entry left by
        // the previous row.
        suite.removeObject(kKey);
        WidgetDeviceRegistry registry = load();
        const QString key = registry.update(mouse(), kNow, true);
        registry.save(kNow);
        const QByteArray before = *suite.dataForKey(kKey);

        EXPECT_EQ(registry.update(c.device, kNow.addMSecs(c.afterMsecs), c.refresh), key);
        registry.save(kNow.addMSecs(c.afterMsecs));
        const QByteArray after = *suite.dataForKey(kKey);
        EXPECT_EQ(after != before, c.written);
        if (c.written) {
            // The clock has not moved since the save, so the file matches only if the write was
            // immediate. Otherwise it still holds older bytes until the delay below has run out.
            EXPECT_EQ(onDisk() == after, c.fileAtOnce);
            clock.advance(platform::UserDefaults::kLaterWriteDelay);
            EXPECT_EQ(onDisk(), after) << "a later write still comes";
        }
        // A count of one shows that the sighting was merged and not added, and it guards the
        // front() call.
        ASSERT_EQ(registry.entries().size(), 1u);
        c.check(registry.entries().front());
    }
}

TEST_F(WidgetDeviceRegistryTest, SavePrunesPastSixtyDaysAndWritesForTheRemovalAlone)
{
    // One second past the retention limit, while the copy below sits exactly on it. The copy gets
    // its own key and alias so that the two count as separate devices.
    WidgetDeviceRegistry::Entry old{QStringLiteral("dev:00000001"),
                                    {QStringLiteral("a")},
                                    QStringLiteral("Old"),
                                    QStringLiteral("mouse"),
                                    QStringLiteral("computermouse"),
                                    kNow.addSecs(-WidgetDeviceRegistry::kRetentionSeconds - 1),
                                    std::nullopt};
    WidgetDeviceRegistry::Entry bound = old;
    bound.key = QStringLiteral("dev:00000002");
    bound.aliasIDs = {QStringLiteral("b")};
    bound.lastSeen = kNow.addSecs(-WidgetDeviceRegistry::kRetentionSeconds);
    suite.set(kKey, platform::Value(WidgetDeviceRegistry::encode({old, bound})));

    WidgetDeviceRegistry registry = load();
    // Loading does not prune: both entries are still there until save runs. No update comes in
    // between, so the removal is the only reason to write.
    ASSERT_EQ(registry.entries().size(), 2u);
    registry.save(kNow);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front(), bound) << "exactly 60 days stays";
}

TEST_F(WidgetDeviceRegistryTest, StoredFormUsesReferenceDateSecondsAndAMissingKeyEmptiesTheLoad)
{
    const QByteArray good =
        R"([{"key":"dev:0a0b0c0d","aliasIDs":["kvc:1"],"name":"Keys","kindRaw":"keyboard","symbolName":"keyboard",)"
        R"("lastSeen":789296400}])";
    const auto decoded = WidgetDeviceRegistry::decode(good);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().front().lastSeen, kNow) << "seconds since 2001-01-01";
    // The level is the one field left out of this sample, and its absence is accepted as no known
    // level; a missing symbolName, tried below, rejects the whole array.
    EXPECT_FALSE(decoded.value().front().lastKnownPercent);
    EXPECT_TRUE(WidgetDeviceRegistry::encode(decoded.value()).contains(R"("lastSeen":789296400)"));

    QByteArray noSymbol = good;
    noSymbol.replace(R"("symbolName":"keyboard",)", "");
    // In order: a required key missing, an object in place of the array, an element that is not an
    // object, JSON cut short, and a date given as text in place of a number.
    for (const QByteArray& bad : {noSymbol, QByteArray("{}"), QByteArray("[1]"), QByteArray("[{"),
                                  QByteArray(good).replace("789296400", "\"2026-01-05\"")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(WidgetDeviceRegistry::decode(bad));
    }

    // Data that does not decode starts an empty registry, and is kept aside (logged once) before it is replaced.
    suite.set(kKey, platform::Value(noSymbol));
    WidgetDeviceRegistry registry = load();
    EXPECT_TRUE(registry.entries().empty());
    // The registry is empty and unchanged, so this save writes nothing and the unreadable bytes
    // stay where they are.
    registry.save(kNow);
    EXPECT_FALSE(keptAside) << "nothing replaced it yet";
    registry.update(mouse(), kNow, true);
    registry.save(kNow);
    EXPECT_EQ(keptAside, noSymbol);
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines.front().contains(QStringLiteral("/aside.json")));
    // 120 seconds is past the one-minute limit, so the next save has a reason to write again; the
    // log must still hold a single line.
    registry.update(mouse(), kNow.addSecs(120), true);
    registry.save(kNow.addSecs(120));
    EXPECT_EQ(logLines.size(), 1);
}

TEST_F(WidgetDeviceRegistryTest, ADrawnKeyEqualToAnExistingOneIsDrawnAgain)
{
    // The first device takes the first draw. The second device draws the same key, must reject it
    // and takes the third. The list is declared before the registry because the generator refers
    // to it.
    QStringList draws{QStringLiteral("dev:11111111"), QStringLiteral("dev:11111111"), QStringLiteral("dev:22222222")};
    WidgetDeviceRegistry registry = WidgetDeviceRegistry::load({&suite, [&] { return draws.takeFirst(); }, {}, {}, {}});
    EXPECT_EQ(registry.update(mouse(), kNow, true), QStringLiteral("dev:11111111"));
    BluetoothDevice keyboard = singleBatteryDevice("kvc:keys", "Keys", 80);
    EXPECT_EQ(registry.update(keyboard, kNow, true), QStringLiteral("dev:22222222"));
}

TEST_F(WidgetDeviceRegistryTest, KeyForAliasesTakesTheFirstEntryHoldingAnyOfThem)
{
    WidgetDeviceRegistry registry = load();
    const QString first = registry.update(mouse(), kNow, true);
    const QString second = registry.update(singleBatteryDevice("kvc:keys", "Keys", 80), kNow, true);
    EXPECT_EQ(registry.keyForAliases({QStringLiteral("x"), QStringLiteral("kvc:keys")}), second);
    // The order of the entries decides, not that of the arguments: kvc:keys is named first, but
    // the mouse was registered earlier and wins. Aliases that match no entry, like x above, are
    // passed over.
    EXPECT_EQ(registry.keyForAliases({QStringLiteral("kvc:keys"), QStringLiteral("kvc:mouse")}), first);
    EXPECT_FALSE(registry.keyForAliases({}));
    EXPECT_FALSE(registry.keyForAliases({QStringLiteral("unknown")}));
}

} // namespace
