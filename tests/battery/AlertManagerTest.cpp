/*
 * Checks AlertManager from the outside: what it loads, repairs and stores at start, how its edits
 * reach the stored list and the charge limit, and which signals it sends. A typical test fills the
 * settings, makes the manager, acts on it, and compares the list in memory with the one decoded
 * from the settings. Changes to the charge limit are deferred, so tests call
 * scheduler.runPending() before they look at it. Log lines are compared as whole texts, which
 * makes their wording part of what is tested.
 */
#include "AlertHarness.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace battery;

namespace {

// Gives an empty list when nothing is stored. Stored data has to be a readable list, because the
// result is unwrapped without a look at ok(); the tests with unreadable data call this only after
// a save.
std::vector<BatteryAlert> decodedStoredAlerts(AlertHarness& h)
{
    const auto data = h.storedData(AlertManager::alertsKey);
    if (!data) return {};
    return decodeAlertList(*data).value().alerts;
}

// One flag per alert in list order, so a single comparison covers both the linked alert and the
// unlinked ones: {false, true, false} means the second alone is linked.
std::vector<bool> links(const AlertManager& m)
{
    std::vector<bool> out;
    for (const BatteryAlert& a : m.batteryAlerts())
        out.push_back(a.useAsChargeLimit);
    return out;
}

// Counts lines equal to the whole text, not lines containing it. The cast brings Qt's size type
// down to the int the expectations use.
int count(const QStringList& lines, const QString& line)
{
    return static_cast<int>(lines.count(line));
}

TEST(AlertManagerTest, FirstRunStoresTheDefaultAlertsInOrder)
{
    AlertHarness h;
    AlertManager& m = h.makeManager();

    struct Expected {
        AlertType type;
        std::int64_t percentage;
        AlertColor color;
        AlertPosition position;
        bool showGlow;
        const char* sound;
    };
    // The table is in the order the list must have: low-battery alerts from the highest percentage
    // down, then the charged one. An empty sound stands for a silent alert.
    const Expected expected[] = {
        {AlertType::lowBattery, 15, AlertColor::yellow, AlertPosition::top, false, ""},
        {AlertType::lowBattery, 5, AlertColor::red, AlertPosition::center, false, "ambrel-warning.wav"},
        {AlertType::lowBattery, 3, AlertColor::red, AlertPosition::center, true, "ambrel-critical.wav"},
        {AlertType::charged, 80, AlertColor::green, AlertPosition::top, true, "ambrel-success.wav"},
    };
    // A copy: the manager and its list go before the next launch's manager is compared with them.
    const std::vector<BatteryAlert> alerts = m.batteryAlerts();
    // An assertion rather than an expectation, since the loop indexes expected with the size of
    // alerts and would run past its end on a longer list.
    ASSERT_EQ(alerts.size(), std::size(expected));
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(alerts[i].type, expected[i].type);
        EXPECT_EQ(alerts[i].percentage, expected[i].percentage);
        EXPECT_EQ(alerts[i].color, expected[i].color);
        EXPECT_EQ(alerts[i].position, expected[i].position);
        EXPECT_EQ(alerts[i].showGlow, expected[i].showGlow);
        EXPECT_EQ(alerts[i].soundFilename, QString::fromUtf8(expected[i].sound));
        EXPECT_TRUE(alerts[i].isEnabled && alerts[i].isMacAlert() && !alerts[i].keepUntilDismissed &&
                    !alerts[i].useAsChargeLimit);
    }
    // Edits and links find their alert by id, so two defaults must not share one.
    EXPECT_NE(alerts[0].id, alerts[1].id);

    EXPECT_EQ(decodedStoredAlerts(h), alerts);
    // The power-source alert is stored under its own key on the first run too. Dereferencing is
    // fine only because a missing value would already mean the first run stored nothing.
    const auto power = PowerSourceAlert::fromJson(*h.storedData(AlertManager::powerSourceKey));
    ASSERT_TRUE(power.ok());
    EXPECT_EQ(power.value(), (PowerSourceAlert{true, true, QStringLiteral("ambrel-charging.wav"), QString()}));
    EXPECT_EQ(h.defaults->object(QString::fromLatin1(AlertManager::notificationsKey)), platform::Value(true));
    EXPECT_TRUE(h.logLines().contains(QStringLiteral("--- AlertManager State (after init) ---")));

    // The next launch loads what was stored, in stored order, and writes nothing new.
    const QByteArray stored = *h.storedData(AlertManager::alertsKey);
    // Ends the first manager before the second is built, as a real relaunch would; makeManager()
    // alone would have both alive for a moment.
    h.manager.reset();
    EXPECT_EQ(h.makeManager().batteryAlerts(), alerts);
    // Compares the raw bytes, which is stricter than comparing decoded alerts: a rewrite with
    // another key order or spacing would show.
    EXPECT_EQ(*h.storedData(AlertManager::alertsKey), stored);
}

TEST(AlertManagerTest, OneCorruptStoredAlertKeepsTheOthersAndTheStoredValue)
{
    AlertHarness h;
    const BatteryAlert a = charged(90);
    const BatteryAlert c = low(10);
    // Cuts one required key out of the middle element. The replacement matches only because low()
    // leaves the sound empty; with a sound set, the text would not be found and the element would
    // decode after all. Being second in the array, the element is reported as [1].
    const QByteArray stored = '[' + a.toJson() + ',' +
                              BatteryAlert(low(20)).toJson().replace(R"("soundFilename":"",)", "") + ',' + c.toJson() +
                              ']';
    h.store(AlertManager::alertsKey, stored);

    AlertManager& m = h.makeManager();
    // Loaded in stored order, without the bad element.
    EXPECT_EQ(m.batteryAlerts(), (std::vector<BatteryAlert>{a, c}));
    EXPECT_TRUE(h.logLines().contains(QStringLiteral("⚠️ Skipped undecodable alert [1].soundFilename: "
                                                     "required key is missing")));
    EXPECT_TRUE(h.logLines().contains(QStringLiteral("Loaded 2 alerts from UserDefaults.")));
    // The bytes still hold the element that was skipped, so loading alone does not lose it.
    EXPECT_EQ(*h.storedData(AlertManager::alertsKey), stored);
    // The other values are still written.
    EXPECT_TRUE(h.storedData(AlertManager::powerSourceKey).has_value());

    // The first change writes the list as it now is, sorted.
    m.addAlert(AlertType::lowBattery);
    const auto after = decodedStoredAlerts(h);
    ASSERT_EQ(after.size(), 3u);
    // The new alert starts at 15%, so the order is low 15, low 10, charged 90. The loaded order
    // was 90, 10, which shows that the change sorted the list and the load did not.
    EXPECT_EQ(after[0].percentage, 15);
    EXPECT_EQ(after[1], c);
    EXPECT_EQ(after[2], a);
}

TEST(AlertManagerTest, UnreadableStoredListShowsDefaultsWithoutOverwritingIt)
{
    // Three ways to be unreadable: no JSON at all, an array in which no element decodes, and a
    // value of the wrong type. The second differs from the corrupt-element case above in that
    // nothing survives, and then the defaults are used.
    const platform::Value unreadable[] = {QByteArray("not json"), QByteArray(R"([{"id":1}])"),
                                          QStringLiteral("a text, not data")};
    for (const platform::Value& stored : unreadable) {
        SCOPED_TRACE(stored.debugString().toStdString());
        // A new harness for each value, so that the save at the end of one round cannot reach the
        // next.
        AlertHarness h;
        h.store(AlertManager::alertsKey, stored);
        AlertManager& m = h.makeManager();
        EXPECT_EQ(m.batteryAlerts().size(), 4u);
        EXPECT_TRUE(
            h.logLines().contains(QStringLiteral("No saved alerts found or failed to decode. Using defaults.")));
        EXPECT_EQ(h.defaults->object(QString::fromLatin1(AlertManager::alertsKey)), stored);

        // An explicit save does replace the unreadable value; only the load has to leave it alone.
        m.saveAlerts();
        EXPECT_EQ(decodedStoredAlerts(h), m.batteryAlerts());
    }
}

TEST(AlertManagerTest, MigratesTheGlobalKeepUntilDismissedOnce)
{
    AlertHarness h;
    h.store(AlertManager::alertsKey, encodeAlertList({low(20), low(10), charged(90)}));
    // The old setting was one switch for the whole list. It has to be stored before makeManager(),
    // because the migration runs while the manager is constructed.
    h.store(AlertManager::legacyKeepUntilDismissedKey, true);

    AlertManager& m = h.makeManager();
    EXPECT_TRUE(std::all_of(m.batteryAlerts().begin(), m.batteryAlerts().end(),
                            [](const BatteryAlert& a) { return a.keepUntilDismissed; }));
    EXPECT_EQ(decodedStoredAlerts(h), m.batteryAlerts());
    EXPECT_TRUE(h.logLines().contains(
        QStringLiteral("Migration: set keepUntilDismissed=true on all 3 alerts (global was ON)")));
    // The old key is removed and a separate marker is set. The marker is what the second half of
    // this test depends on.
    EXPECT_FALSE(h.defaults->contains(QString::fromLatin1(AlertManager::legacyKeepUntilDismissedKey)));
    EXPECT_TRUE(h.defaults->boolForKey(QString::fromLatin1(AlertManager::didMigrateKeepUntilDismissedKey)));

    // Turned off by hand afterwards, it stays off at the next launch.
    std::vector<BatteryAlert> edited = m.batteryAlerts();
    edited[0].keepUntilDismissed = false;
    m.setBatteryAlerts(edited);
    m.saveAlerts();
    // Puts the old switch back on purpose. With the key present again, the marker alone keeps the
    // migration from running twice and turning the edited alert back on.
    h.store(AlertManager::legacyKeepUntilDismissedKey, true);
    h.manager.reset();
    EXPECT_FALSE(h.makeManager().batteryAlerts()[0].keepUntilDismissed);
}

TEST(AlertManagerTest, ReconcilesChargeLimitLinksAtStart)
{
    // One stored state and the links expected after start. An empty manage or limit leaves its key
    // unwritten, which is not the same as storing false or 0.
    struct Case {
        const char* name;
        std::optional<bool> manage;
        std::optional<int> limit;
        std::vector<BatteryAlert> alerts;
        std::vector<bool> linksAfter;
        // Lines that must be logged, as often as they are listed here. An empty list checks
        // nothing about the log; it does not say that nothing is logged.
        QStringList expectedLines;
    };
    // Made outside the table because its random id is part of the expected log line.
    const BatteryAlert staleAt90 = linked(charged(90));
    const QString staleLine = QStringLiteral("Cleared stale useAsChargeLimit flag on alert ") +
                              canonicalUuidText(staleAt90.id) + QStringLiteral(" (percentage 90% ≠ limit 80%)");
    // A link survives when management is on and the alert is a charged Mac alert exactly at the
    // limit. In the first case the limit is 80, so the link at 80 stays and the one at 90 goes. In
    // the second nothing is linked yet, both alerts sit at 85, and just the first gets the link.
    const Case cases[] = {
        {"a link at the limit stays, a link elsewhere is cleared",
         true,
         80,
         {linked(charged(80)), staleAt90},
         {true, false},
         {staleLine}},
        {"only the first charged Mac alert at the limit is linked",
         true,
         85,
         {charged(85), charged(85)},
         {true, false},
         {"Auto-linked charged alert at 85% to existing charge limit"}},
        // The charge control's limit: 0 is outside its range, so both read its default 80 and the link at 70 is stale.
        {"a limit of 0 reads as 80", true, 0, {linked(charged(70))}, {false}, {}},
        {"an unwritten limit reads as 80", true, std::nullopt, {linked(charged(70))}, {false}, {}},
        {"management off clears every link",
         false,
         80,
         {linked(charged(80)), linked(charged(90))},
         {false, false},
         {"Cleared useAsChargeLimit flag (Manage Charging is off)",
          "Cleared useAsChargeLimit flag (Manage Charging is off)"}},
        {"a linked low-battery alert is stale", true, 80, {linked(low(80))}, {false}, {}},
        {"a linked device alert is stale",
         true,
         80,
         {linked(alertOf(AlertType::charged, 80, QStringLiteral("d")))},
         {false},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertHarness h;
        // The settings must be in place before makeManager(), since the links are reconciled
        // during construction.
        if (c.manage) h.store("chargingManageEnabled", *c.manage);
        if (c.limit) h.store("chargingLimitPercent", *c.limit);
        h.store(AlertManager::alertsKey, encodeAlertList(c.alerts));
        AlertManager& m = h.makeManager();
        EXPECT_EQ(links(m), c.linksAfter);
        for (const QString& line : c.expectedLines) {
            // Compares counts instead of asking contains(): with management off the same line is
            // expected twice, once for each cleared alert, and contains() would be content with
            // one.
            EXPECT_EQ(count(h.logLines(), line), count(c.expectedLines, line)) << line.toStdString();
        }
        // The repaired flags are written back, so the stored list agrees with the one in memory.
        EXPECT_EQ(decodedStoredAlerts(h), m.batteryAlerts());
        // Nothing moved the charge control.
        EXPECT_EQ(h.defaults->object(QStringLiteral("chargingLimitPercent")),
                  c.limit ? std::optional(platform::Value(*c.limit)) : std::nullopt);
    }
}

TEST(AlertManagerTest, LinkingWhileManagementIsOffMovesTheLimitAndEndsLinked)
{
    AlertHarness h;
    // Management is left unwritten, which counts as off here; the link made below has to switch it
    // on.
    h.store("chargingLimitPercent", 80);
    AlertManager& m = h.makeManager();
    m.setBatteryAlerts({low(15), charged(75), charged(90)});
    const QUuid id = m.batteryAlerts()[1].id;
    int posts = 0;
    auto token = h.notifications.addObserver(QString::fromLatin1(kChargeConfigDidChangeNotification), nullptr,
                                             [&](const platform::Notification&) { ++posts; });

    // Leaves out what was logged during construction, so the order checked further down belongs to
    // this operation.
    h.markLog();
    m.toggleUseAsChargeLimit(id, true);
    // The charge control moves only after the operation has logged its state.
    EXPECT_EQ(h.charge->limitPercent.get(), 80);
    EXPECT_TRUE(
        h.newLogLines().contains(QStringLiteral("--- AlertManager State (after toggling charge-limit flag) ---")));

    // Runs the deferred move. Until then the limit is still 80 although the toggle has returned.
    h.scheduler.runPending();
    EXPECT_EQ(h.charge->limitPercent.get(), 75);
    EXPECT_TRUE(h.charge->manageEnabled.get());
    // Two settings change, the limit from 80 to 75 and management from off to on, and two posts
    // are expected.
    EXPECT_EQ(posts, 2);
    // helperRunning is false, so switching management on registers the helper once.
    EXPECT_EQ(h.helperRegistrations, 1);
    EXPECT_EQ(links(m), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(decodedStoredAlerts(h), m.batteryAlerts());
    const QStringList lines = h.newLogLines();
    // While the move is under way the link is first cleared, as management still reads off, and
    // then set again once the limit matches at 75. The end state alone would not show this detour.
    const auto cleared = lines.indexOf(QStringLiteral("Cleared useAsChargeLimit flag (Manage Charging is off)"));
    const auto relinked = lines.indexOf(QStringLiteral("Auto-linked charged alert at 75% to existing charge limit"));
    // indexOf() gives -1 for a missing line, so this check is needed: the comparison below would
    // also hold with cleared missing and relinked found.
    EXPECT_GE(cleared, 0);
    EXPECT_GT(relinked, cleared);

    // Linking another alert unlinks this one; with the helper running nothing is registered again.
    h.helperRunning = true;
    m.toggleUseAsChargeLimit(m.batteryAlerts()[2].id, true);
    h.scheduler.runPending();
    EXPECT_EQ(h.charge->limitPercent.get(), 90);
    EXPECT_EQ(links(m), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(h.helperRegistrations, 1);
}

TEST(AlertManagerTest, EditingALinkedAlertMovesTheLimitOnlyWithinItsRange)
{
    AlertHarness h;
    h.store("chargingManageEnabled", true);
    h.store("chargingLimitPercent", 80);
    AlertManager& m = h.makeManager();
    // The default charged alert sits at the stored limit of 80 and management is on, so it was
    // linked at start. The rest of the test builds on that link, hence the assertion.
    ASSERT_TRUE(m.batteryAlerts()[3].useAsChargeLimit); // the default charged alert at 80

    BatteryAlert edited = m.batteryAlerts()[3];
    edited.percentage = 85;
    // The alert is found by its id, which the edited copy keeps. Its link flag is set as well, so
    // the new percentage of 85 becomes the limit.
    m.updateAlert(edited);
    h.scheduler.runPending();
    EXPECT_EQ(h.charge->limitPercent.get(), 85);
    EXPECT_TRUE(m.batteryAlerts()[3].useAsChargeLimit);

    // Out of range: the edit is kept, the link is dropped, the limit stays.
    edited.percentage = 150;
    h.markLog();
    // The copy still has its link flag set, so this edit asks for a limit of 150. The range is 50
    // to 100, so the percentage is kept and the link is not.
    m.updateAlert(edited);
    h.scheduler.runPending();
    EXPECT_EQ(h.charge->limitPercent.get(), 85);
    EXPECT_EQ(m.batteryAlerts()[3].percentage, 150);
    EXPECT_FALSE(m.batteryAlerts()[3].useAsChargeLimit);
    EXPECT_TRUE(h.newLogLines().contains(QStringLiteral("⚠️ Charge limit link refused: alert ") +
                                         canonicalUuidText(edited.id) +
                                         QStringLiteral(" at 150% is outside the charge limit range 50-100%")));

    // A link to a low alert is refused outright; the existing links stay as they were.
    const QUuid lowId = m.batteryAlerts()[0].id;
    m.toggleUseAsChargeLimit(m.batteryAlerts()[3].id, false);
    // A fresh copy, because the older one still has the link flag set. The update to 90 therefore
    // goes in unlinked, and the toggle after it makes the link.
    edited = m.batteryAlerts()[3];
    edited.percentage = 90;
    m.updateAlert(edited);
    m.toggleUseAsChargeLimit(edited.id, true);
    h.scheduler.runPending();
    // Fixes the starting point for the refusal below; without a limit of 90 here, an unchanged
    // limit would prove nothing.
    ASSERT_EQ(h.charge->limitPercent.get(), 90);
    m.toggleUseAsChargeLimit(lowId, true);
    h.scheduler.runPending();
    EXPECT_EQ(h.charge->limitPercent.get(), 90);
    EXPECT_EQ(links(m), (std::vector<bool>{false, false, false, true}));

    // A linked device alert never moves the limit.
    BatteryAlert device = linked(alertOf(AlertType::charged, 70, QStringLiteral("d")));
    // The device alert enters the list with its flag already set, and the update then presents it
    // as a linked edit.
    m.setBatteryAlerts({m.batteryAlerts()[3], device});
    m.updateAlert(device);
    h.scheduler.runPending();
    // 70 lies within 50 to 100, so it is the device identifier and not the range that keeps the
    // limit at 90.
    EXPECT_EQ(h.charge->limitPercent.get(), 90);
}

TEST(AlertManagerTest, AddsNewAlertsWithTheirDefaultsInOrder)
{
    AlertHarness h;
    h.store("chargingManageEnabled", true);
    h.store("chargingLimitPercent", 80);
    AlertManager& m = h.makeManager();
    // Replaces the four defaults with one alert at 5%, so that the new one at 15% has to be sorted
    // in front of it.
    m.setBatteryAlerts({low(5)});

    const QUuid lowId = m.addAlert(AlertType::lowBattery);
    const QUuid chargedId = m.addAlert(AlertType::charged);
    // The additions went in as low, then charged, around an existing low alert; the list must read
    // 15, 5, 80.
    const auto& alerts = m.batteryAlerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].id, lowId);
    EXPECT_EQ(alerts[2].id, chargedId);
    EXPECT_EQ(alerts[0].percentage, 15);
    // An alert added by hand is not a copy of the first-run default: at 15% it is red where the
    // default is yellow, and the charged one below has no glow.
    EXPECT_EQ(alerts[0].color, AlertColor::red);
    EXPECT_EQ(alerts[0].soundFilename, QString());
    EXPECT_EQ(alerts[2].percentage, 80);
    EXPECT_EQ(alerts[2].color, AlertColor::green);
    EXPECT_FALSE(alerts[2].showGlow);
    EXPECT_EQ(alerts[2].soundFilename, QStringLiteral("ambrel-success.wav"));
    // Linked at once: management is on and the limit is 80.
    EXPECT_TRUE(alerts[2].useAsChargeLimit);
    EXPECT_EQ(decodedStoredAlerts(h), alerts);
}

TEST(AlertManagerTest, PublishesOnlyRealChanges)
{
    AlertHarness h;
    AlertManager& m = h.makeManager();
    QSignalSpy enabled(&m, &AlertManager::notificationsEnabledChanged);
    QSignalSpy alerts(&m, &AlertManager::batteryAlertsChanged);
    // changed() accompanies the specific signals, so its count is the sum of the other two.
    QSignalSpy any(&m, &AlertManager::changed);

    m.setNotificationsEnabled(true);
    // Setting an equal list is no change and must not send anything.
    m.setBatteryAlerts(m.batteryAlerts());
    EXPECT_EQ(any.count(), 0);

    m.setNotificationsEnabled(false);
    m.resetToDefaults();
    // One switch change and one list change, each with its own signal plus changed(): 1 + 1 makes
    // the 2 expected of any.
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(any.count(), 2);
    // Reset keeps the master switch as the user left it.
    EXPECT_FALSE(m.notificationsEnabled());
    EXPECT_EQ(h.defaults->object(QString::fromLatin1(AlertManager::notificationsKey)), platform::Value(false));

    // An unknown id is no edit at all.
    h.markLog();
    // Has a fresh id that the manager has never seen, so the update finds nothing to replace and
    // logs nothing.
    BatteryAlert stranger = low(40);
    m.updateAlert(stranger);
    EXPECT_TRUE(h.newLogLines().isEmpty());
    // The defaults are Mac alerts throughout; the answer turns true once an enabled alert with a
    // device identifier is in the list.
    EXPECT_FALSE(m.hasEnabledDeviceAlerts());
    m.setBatteryAlerts({alertOf(AlertType::lowBattery, 20, QStringLiteral("d"))});
    EXPECT_TRUE(m.hasEnabledDeviceAlerts());
}

TEST(AlertManagerTest, TheMasterSwitchFollowsAWriteFromAnotherProcess)
{
    AlertHarness h;
    AlertManager& m = h.makeManager();
    m.setBatteryAlerts({low(5)});
    QSignalSpy enabled(&m, &AlertManager::notificationsEnabledChanged);
    // A second settings object over the same domain and file plays the other process.
    platform::UserDefaults theirs(h.defaults->domain(), h.defaults->filePath());
    // Writes through the other object and then reloads ours. The manager itself is not called, so
    // it has to learn of the change from its settings.
    const auto outside = [&](const std::function<void()>& write) {
        write();
        h.defaults->reload();
    };

    outside([&] { theirs.set(QStringLiteral("notificationsEnabled"), false); });
    EXPECT_FALSE(m.notificationsEnabled());
    // The same call returns true further down with the switch on, so the switch is what holds the
    // alert at 5% back here.
    EXPECT_FALSE(m.checkAlerts(5, 6, false, false, false)) << "a switched-off master switch fires nothing";

    // Removing the key is a change too: the switch goes from a stored false to its default, on.
    outside([&] { theirs.removeObject(QStringLiteral("notificationsEnabled")); });
    EXPECT_TRUE(m.notificationsEnabled()) << "an absent switch is on";
    EXPECT_TRUE(m.checkAlerts(5, 6, false, false, false));
    // Off and on again, one signal for each outside write.
    EXPECT_EQ(enabled.count(), 2);
}

} // namespace
