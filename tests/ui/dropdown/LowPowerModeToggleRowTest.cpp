/*
 * Checks the toggle row at two levels: the look computed from plain state values, and a live row
 * whose clicks and shortcut notifications end as requests to a scripted helper. settle() carries a
 * request and its reply through the queues, while the dimming after a success ends only when the
 * test advances the manual scheduler. The live tests therefore act, settle, answer or advance as
 * needed, and then read back the helper's requests and the logged lines.
 */
#include "ui/dropdown/LowPowerModeToggleRow.h"

#include "DropdownTestEnvironment.h"
#include "foundation/KeyboardShortcut.h"
#include "ui/kit/SystemColor.h"

#include <gtest/gtest.h>

using namespace foundation;
using namespace kit;
using namespace dropdown;

namespace {

using helperproto::Method;
using Authorization = platform::PrivilegedRunOutcome::Authorization;

// The expected values are the symbol, leaf colour, track colour, knob offset and opacity. The
// first and last cases differ only in toggling, which shows that a running request changes the
// opacity alone and leaves the knob where it was.
TEST(LowPowerModeToggleLookTest, LeafTrackAndKnobFollowTheStateAndTheAppearance)
{
    const QColor lightOff = systemColor(SystemColor::secondaryLabel, ColorScheme::light);
    const QColor lightTrackOff = withOpacity(systemColor(SystemColor::label, ColorScheme::light), 0.15);
    const QColor yellow = systemColor(SystemColor::yellow, ColorScheme::dark);
    struct Case {
        const char* name;
        bool on;
        bool toggling;
        ColorScheme scheme;
        LowPowerModeToggleLook expected;
    };
    const Case cases[] = {
        {"off, light", false, false, ColorScheme::light, {"leaf"_sym, lightOff, lightTrackOff, -7, 1}},
        {"on, light",
         true,
         false,
         ColorScheme::light,
         {"leaf.fill"_sym, colorFromHex(u"EBB800"), colorFromHex(u"EBB800"), 7, 1}},
        {"on, dark", true, false, ColorScheme::dark, {"leaf.fill"_sym, yellow, yellow, 7, 1}},
        {"off while toggling", false, true, ColorScheme::light, {"leaf"_sym, lightOff, lightTrackOff, -7, 0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowPowerModeToggleLook(c.on, c.toggling, c.scheme), c.expected);
    }
}

class LowPowerModeToggleRowTest : public testing::Test {
protected:
    void SetUp() override
    {
        row = std::make_unique<LowPowerModeToggleRow>(e.env);
        // On screen, as in an open dropdown: only then does the row follow the battery.
        row->show();
        // Reading the log here discards the lines from starting up, so rowLines() begins with what
        // the test itself causes.
        e.h.mac.newLogLines();
    }
    // The states asked of the helper so far.
    std::vector<bool> requests()
    {
        // Nothing is consumed here: the list grows over a test unless the helper's record is
        // cleared.
        std::vector<bool> out;
        for (const platform::Value::Array& args : e.h.helper.argumentsOf(Method::setLowPowerMode))
            out.push_back(args.at(0).asBool().value_or(false));
        return out;
    }
    // The lines the row logged since the last call.
    QStringList rowLines()
    {
        // Reading consumes the log, including the lines filtered out, so a second call sees only
        // what was logged in between.
        QStringList out;
        for (const QString& line : e.h.mac.newLogLines())
            if (line.startsWith(QStringLiteral("Low Power Mode set to")) ||
                line.contains(QStringLiteral("toggle failed")))
                out << line;
        return out;
    }
    void setSystemLowPowerMode(bool on)
    {
        // Setting the flag is not enough by itself; the battery update after it makes the service
        // publish the new value before this method returns, with no settle() needed.
        e.h.mac.systemInfo.setLowPowerMode(on);
        e.h.setBattery({});
    }

    // The row is built from the environment and must go first. Members are destroyed in reverse
    // order, so it stays declared after the environment.
    DropdownTestEnvironment e;
    std::unique_ptr<LowPowerModeToggleRow> row;
};

// The request is derived from the value on show, not from the system setting. With the real
// setting off and the fake on, the row shows on and so must ask for off (false).
TEST_F(LowPowerModeToggleRowTest, AsksForTheOppositeOfTheStateShownIncludingTheFakeBattery)
{
    struct Case {
        const char* name;
        bool system;
        std::optional<bool> fake;
        bool requested;
    };
    const Case cases[] = {
        {"off asks for on", false, std::nullopt, true},
        {"on asks for off", true, std::nullopt, false},
        {"fake on over a real off asks for off", false, true, false},
        {"fake off over a real on asks for on", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSystemLowPowerMode(c.system);
        if (c.fake) {
            e.h.battery->setFakeBatteryState(50, false, *c.fake);
        } else {
            // All cases share one battery service, so a fake state left by an earlier case has to
            // be cleared.
            e.h.battery->resetFakeBatteryState();
        }
        ASSERT_EQ(row->isOn(), c.fake.value_or(c.system));
        // Drops the requests of earlier cases, so that exactly one is expected below.
        e.h.helper.sent.clear();

        row->click();
        e.settle();
        // Lets the dimming run out; otherwise the row would still be toggling and drop the next
        // case's click.
        e.h.mac.scheduler.advance(LowPowerModeToggleRow::kUndimDelay);

        EXPECT_EQ(requests(), std::vector<bool>{c.requested});
    }
    // Whatever the real setting does meanwhile, the row keeps showing the fake value.
    setSystemLowPowerMode(false);
    setSystemLowPowerMode(true);
    EXPECT_FALSE(row->isOn());
    e.h.battery->resetFakeBatteryState();
    EXPECT_TRUE(row->isOn());
}

TEST_F(LowPowerModeToggleRowTest, ClicksAndShortcutsWhileARequestIsOutstandingAreDropped)
{
    // A silent helper leaves the request open until answer() is called, which gives the test time
    // to click again.
    e.h.helper.set(Method::setLowPowerMode, ScriptedHelper::Answer::silent);
    const QString shortcut = QString::fromLatin1(ambrelShortcutToggleLowPower);

    e.h.notifications.post(shortcut);
    e.settle();
    ASSERT_TRUE(row->isToggling()) << "the shortcut starts a request as a click does";
    EXPECT_DOUBLE_EQ(row->look().opacity, 0.6);
    row->click();
    e.h.notifications.post(shortcut);
    e.settle();
    // One shortcut, one click and another shortcut were sent, yet only the first reached the
    // helper.
    EXPECT_EQ(requests(), std::vector<bool>{true});

    // Success: the row stays dimmed for half a second, even once the new state is published.
    ASSERT_TRUE(e.h.answer(Method::setLowPowerMode, helperproto::statusReply(true, std::nullopt)));
    e.settle();
    setSystemLowPowerMode(true);
    EXPECT_TRUE(row->isOn());
    EXPECT_EQ(rowLines(), QStringList{QStringLiteral("Low Power Mode set to ON")});
    // One tick short of the delay the row is still dimmed, and the next tick frees it, which pins
    // the delay exactly.
    e.h.mac.scheduler.advance(LowPowerModeToggleRow::kUndimDelay - platform::Duration(1));
    EXPECT_TRUE(row->isToggling());
    e.h.mac.scheduler.advance(platform::Duration(1));
    EXPECT_FALSE(row->isToggling());
    EXPECT_DOUBLE_EQ(row->look().opacity, 1);

    // Idle again, the shortcut asks for the opposite of what is shown now.
    e.h.notifications.post(shortcut);
    e.settle();
    // The first entry is the earlier request; the second is false because the row now shows on.
    EXPECT_EQ(requests(), (std::vector<bool>{true, false}));
}

TEST_F(LowPowerModeToggleRowTest, FailedOrCancelledSwitchUndimsAtOnceAndKeepsTheOldState)
{
    // The helper refuses, and the user cancels the password prompt of the fallback.
    e.h.helper.set(Method::setLowPowerMode, ScriptedHelper::Answer::refuse, QStringLiteral("pmset exited"));
    e.runner.answer(Authorization::cancelled);

    // The scheduler is not advanced in this test: a failure frees the row without waiting for
    // kUndimDelay, unlike a success.
    row->click();
    e.settle();

    EXPECT_FALSE(row->isToggling());
    EXPECT_FALSE(row->isOn());
    EXPECT_EQ(rowLines(), QStringList{QStringLiteral("❌ Low Power Mode toggle failed or was cancelled")});
    row->click();
    e.settle();
    // Both entries are true because the failed switch left the row showing off.
    EXPECT_EQ(requests(), (std::vector<bool>{true, true})) << "the next click may ask again at once";
}

TEST_F(LowPowerModeToggleRowTest, ShortcutIsObservedOnlyWhileTheRowExists)
{
    e.h.helper.set(Method::setLowPowerMode, ScriptedHelper::Answer::silent);
    row->click();
    e.settle();
    // A late answer after the row is gone is still logged, and touches nothing.
    row.reset();
    // The request outlives the row that made it, so its completion may log but must not reach into
    // the deleted widget.
    ASSERT_TRUE(e.h.answer(Method::setLowPowerMode, helperproto::statusReply(true, std::nullopt)));
    e.settle();
    EXPECT_EQ(rowLines(), QStringList{QStringLiteral("Low Power Mode set to ON")});

    e.h.notifications.post(QString::fromLatin1(ambrelShortcutToggleLowPower));
    e.settle();
    // Only the click from before the deletion is there; the shortcut found no observer.
    EXPECT_EQ(requests(), std::vector<bool>{true});
}

} // namespace
