/*
 * Checks which sound a developer's test alert plays at a given level, and how the chosen delay
 * postpones it. The first test sends a table of alert lists through resolved, which turns sound
 * names into registry file names, then compares the logged line and the number of sounds played.
 * The second moves a manual scheduler by hand, so its delays pass without real waiting.
 */
#include "DeveloperFixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace battery;
using namespace developer;

namespace {

using namespace std::chrono_literals;

// An alert whose sound is the registry's sound of that name ("gone" names no sound).
struct AlertSpec {
    BatteryAlert alert;
    const char* sound;
    bool enabled = true;
};

// The file name comes from the registry passed in, so it has to be the one of the fixture under
// test. If several sounds share the name, the last one listed wins.
BatteryAlert resolved(const SoundRegistry& registry, const AlertSpec& spec)
{
    BatteryAlert alert = spec.alert;
    alert.isEnabled = spec.enabled;
    // Stays in place when no sound has the wanted name, which is how "gone" ends up as a file that
    // plays nothing.
    alert.soundFilename = QStringLiteral("gone.wav");
    for (const AlertSound& sound : registry.availableSounds())
        if (sound.name == QString::fromLatin1(spec.sound)) alert.soundFilename = sound.filename;
    return alert;
}

TEST(DeveloperTestsTest, TheTestSoundIsTheFirstEnabledMatchingAlertsOrTheDefault)
{
    struct Case {
        const char* name;
        std::vector<AlertSpec> alerts;
        std::int64_t level;
        bool isCharging;
        QString sound;
    };
    // Without alerts the level alone decides: 3 gives the critical sound, 5 the warning and 15
    // none, while 85 is silent unless charging. With alerts, a battery that is not charging needs
    // an enabled one at exactly its level, so low(16) is passed over at 15.
    const Case cases[] = {
        {"no alerts, critical", {}, 3, false, QStringLiteral("Ambrel Critical")},
        {"no alerts, warning", {}, 5, false, QStringLiteral("Ambrel Warning")},
        {"no alerts, other levels", {}, 15, false, QStringLiteral("No Sound")},
        {"no alerts, 85", {}, 85, false, QStringLiteral("No Sound")},
        {"no alerts, charging", {}, 85, true, QStringLiteral("Ambrel Success")},
        {"the enabled alert at exactly the level",
         {{low(16), "Ambrel Ping"}, {low(15), "Ambrel Warning"}},
         15,
         false,
         QStringLiteral("Ambrel Warning")},
        {"a disabled one is skipped", {{low(15), "Ambrel Critical", false}}, 15, false, QStringLiteral("No Sound")},
        {"the earlier of two at one level",
         {{low(15), "Ambrel Critical"}, {low(15), "Ambrel Warning"}},
         15,
         false,
         QStringLiteral("Ambrel Critical")},
        {"a device's alert takes part too",
         {{alertOf(AlertType::lowBattery, 15, QStringLiteral("dev")), "Ambrel Critical"}},
         15,
         false,
         QStringLiteral("Ambrel Critical")},
        {"charging: any charged alert, whatever its level",
         {{charged(100), "Ambrel Warning"}},
         40,
         true,
         QStringLiteral("Ambrel Warning")},
        {"an unknown file is silence", {{low(15), "gone"}}, 15, false, QStringLiteral("No Sound")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the log lines and played sounds of earlier cases out
        // of the counts below.
        DeveloperFixture f;
        std::vector<BatteryAlert> alerts;
        for (const AlertSpec& spec : c.alerts)
            alerts.push_back(resolved(*f.alertHarness.registry, spec));
        f.setAlerts(alerts);
        f.tests().playTestAlertSound(c.level, c.isCharging);
        EXPECT_EQ(f.linesWith(QStringLiteral("Playing test alert sound")),
                  QStringList{QStringLiteral("🔊 Playing test alert sound: %1 for %2%").arg(c.sound).arg(c.level)});
        // Silence is still logged, as "No Sound", but no sound may be played for it.
        EXPECT_EQ(f.played().size(), c.sound == QStringLiteral("No Sound") ? 0 : 1);
    }
}

TEST(DeveloperTestsTest, ADelayReadAtTheTapPostponesSoundAndActionAndIsNeverCancelled)
{
    DeveloperFixture f;
    QStringList fired;
    // Delay 0: at once, sound first.
    f.tests().runAfterTestDelay(3, false, [&] { fired << QStringLiteral("now"); });
    EXPECT_EQ(fired, QStringList{QStringLiteral("now")});
    EXPECT_EQ(f.linesWith(QStringLiteral("Playing test alert sound")).size(), 1);

    f.tests().setTestAlertDelay(3);
    f.tests().runAfterTestDelay(3, false, [&] { fired << QStringLiteral("first"); });
    // Changed after the tap: the first test keeps its 3 s.
    f.tests().setTestAlertDelay(1);
    f.tests().runAfterTestDelay(3, false, [&] { fired << QStringLiteral("second"); });
    // Closing the dropdown cancels nothing.
    f.closeSection();
    // Both delays start at the same moment: the second test is due at 1 s and the first at 3 s, so
    // they fire in the reverse of tap order. Stopping 1 ms short of each shows that neither runs
    // early.
    f.h.mac.scheduler.advance(999ms);
    EXPECT_EQ(fired.size(), 1);
    f.h.mac.scheduler.advance(1ms);
    EXPECT_EQ(fired.last(), QStringLiteral("second"));
    f.h.mac.scheduler.advance(1999ms);
    EXPECT_EQ(fired.size(), 2);
    f.h.mac.scheduler.advance(1ms);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("now"), QStringLiteral("second"), QStringLiteral("first")}));
    // One line for each of the three tests, so the delayed ones ran their sound as well as their
    // action.
    EXPECT_EQ(f.linesWith(QStringLiteral("Playing test alert sound")).size(), 3);
}

} // namespace
