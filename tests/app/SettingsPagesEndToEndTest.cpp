/*
 * Runs the Shortcuts and About pages on real services whose hot keys and sounds end in a simulated
 * Mac inside this process. A test acts as the user through the pages and as the Mac through the
 * channel: press() sends a key combination and tells whether a registration received it, and the
 * list of played sounds is asked for the same way. Registrations and sounds travel over serial
 * queues and come back through the scheduler, so settle() has to run before their results are
 * read.
 */
#include "app/ShortcutManager.h"

#include "fakes/FakeSavePanel.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/BundleInfo.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimHotKeys.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SimSystemSounds.h"
#include "sim/InProcessChannel.h"
#include "sim/Machine.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/settings/AboutSettingsRules.h"
#include "ui/settings/AboutSettingsView.h"
#include "ui/settings/ShortcutRecorderField.h"
#include "ui/settings/ShortcutsSettingsView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace foundation;
using namespace settings;
using namespace kit;

namespace {

namespace hk = platform::simproto::hotkeys;
using platform::MacKeyCombo;

// The Shortcuts and About pages on the application's own services over a simulated Mac in this process: its hot
// keys and its system sounds are the simulator's.
struct SettingsPagesEndToEndTest : ::testing::Test {
    // The built-in shortcut is registered before each test, and settle() carries the registration
    // through to the simulated Mac.
    SettingsPagesEndToEndTest()
    {
        manager.registerHotKey();
        settle();
    }
    // Ends a capture that a failed test may have left on, and lets the queued work finish while
    // the services it uses still exist.
    ~SettingsPagesEndToEndTest() override
    {
        manager.setCapturing(false);
        settle();
    }

    // An empty task run with sync() returns once everything queued before it is done, and
    // runPending() then runs what that work posted back. This may queue more in turn, so the
    // exchange is repeated for four rounds.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            queue->sync([] {});
            soundQueue->sync([] {});
            scheduler.runPending();
        }
    }
    // `ambrel-sim key COMBO`: whether the press reached a registration.
    bool press(const MacKeyCombo& combo)
    {
        const auto reply = channel.call(QString::fromLatin1(hk::kPress),
                                        {{QLatin1String(hk::kKeyCode), combo.keyCode},
                                         {QLatin1String(hk::kModifiers), static_cast<qint64>(combo.carbonModifiers)}});
        settle();
        return reply && reply.value().toObject().value(QLatin1String(hk::kDelivered)).toBool();
    }
    // Sends the press to a plain widget outside the page, and the listening recorder is still
    // expected to take it.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&sink, &event);
    }

    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    sim::InProcessChannel channel{std::make_unique<sim::Machine>()};
    // Created here and passed to the hot keys, so that settle() can wait on the very queue they
    // work on; the sounds have their own.
    std::shared_ptr<platform::SerialQueue> queue = std::make_shared<platform::SerialQueue>(QStringLiteral("e2e.keys"));
    std::shared_ptr<platform::SerialQueue> soundQueue =
        std::make_shared<platform::SerialQueue>(QStringLiteral("e2e.sounds"));
    platform::SimHotKeys hotKeys{channel, scheduler, nullptr, queue};
    platform::SimSystemSounds sounds{channel, nullptr, soundQueue};
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    int clicks = 0;
    // Declared after the defaults, hot keys, scheduler and log it is given, and so destroyed
    // before them.
    ShortcutManager manager{{defaults, hotKeys, scheduler, log, [this] { ++clicks; }}};
    QWidget sink;
};

// Key code 0 is the A key on a Mac, not an empty value.
constexpr MacKeyCombo kControlOptionA{0, platform::kCarbonControl | platform::kCarbonOption};
constexpr MacKeyCombo kShiftCommandK{40, platform::kCarbonShift | platform::kCarbonCommand};

TEST_F(SettingsPagesEndToEndTest, ARecordedGlobalShortcutOpensTheDropdownAndTheResetBringsTheDefaultBack)
{
    ASSERT_TRUE(press(kControlOptionA));
    EXPECT_EQ(clicks, 1) << "the built-in ⌃⌥A";

    ShortcutsSettingsView page(manager, &sounds);
    // The click puts the recorder into listening. The old registration stays in place meanwhile,
    // so the next press is still delivered but does not count as a click.
    page.recorder(ShortcutAction::openDropdown)->field()->click();
    EXPECT_TRUE(press(kControlOptionA));
    EXPECT_EQ(clicks, 1) << "the hot key does nothing while the recorder listens";
    // Qt's Control is the Mac's command key.
    type(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("K"));
    // The new combination replaces the old one through the queue, so neither press below would be
    // answered rightly before this.
    settle();
    EXPECT_FALSE(manager.isCapturing());
    EXPECT_TRUE(press(kShiftCommandK));
    EXPECT_EQ(clicks, 2) << "⇧⌘K opens the dropdown now";
    EXPECT_FALSE(press(kControlOptionA)) << "⌃⌥A is let go";

    // Restores the default in both directions: ⌃⌥A is registered again, ⇧⌘K is released, and the
    // recorder shows the old text.
    page.resetButton()->click();
    settle();
    EXPECT_TRUE(press(kControlOptionA));
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(press(kShiftCommandK));
    EXPECT_EQ(page.recorder(ShortcutAction::openDropdown)->look().text, QStringLiteral("⌃⌥A"));
}

TEST_F(SettingsPagesEndToEndTest, TheCorrectCodeShowsDeveloperModeWithGlassOnTheMac)
{
    platform::BackgroundWork work{scheduler};
    FakeSavePanel savePanel{scheduler};
    const platform::BundleInfo bundle{{}, QString()};
    AboutSettingsView::Dependencies deps{defaults, scheduler, work, savePanel, sounds, log, bundle};
    // Answers the prompt in place of a modal dialog, which would block the test. The code comes
    // from the page's own rules, so the test stays right if it changes.
    deps.runAlert = [](const ModalAlert&) { return ModalAlertAnswer{0, settings::developerAccessCode()}; };
    AboutSettingsView about(std::move(deps));
    // Three taps on the icon bring up the prompt, which the callback above answers at once.
    for (int tap = 0; tap < 3; ++tap)
        about.handleIconTap();
    settle();

    EXPECT_TRUE(developersettings::kDeveloperModeVisible.readFrom(defaults));
    // What `ambrel-sim sounds` shows.
    const auto played = channel.call(QString::fromLatin1(platform::simproto::sounds::kList), {});
    ASSERT_TRUE(played);
    const QJsonArray list = played.value().toArray();
    // Exactly one sound, so neither the taps nor the prompt may play one of their own; the
    // assertion also guards the index below.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value(QLatin1String(platform::simproto::sounds::kSound)).toString(),
              QStringLiteral("Glass"));
}

} // namespace
