/*
 * Edits the level and charging flag that the tests object owns, so the card holds no copy of
 * either. The slider reads and writes the level through a pair of lambdas, the switch is set from
 * the flag once and then writes to it, and the button asks the tests to fire with no arguments.
 * Nothing here listens for changes made to that state elsewhere.
 */
#include "ui/developer/DevBatteryLevelCard.h"

#include "foundation/Localized.h"
#include "ui/developer/DevCardLayout.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QHBoxLayout>

using namespace kit;
using namespace foundation;

namespace developer {

using devcardlayout::hbox;
using devcardlayout::miniSlider;
using devcardlayout::SwitchRow;
using devcardlayout::switchRow;

DevBatteryLevelCard::DevBatteryLevelCard(DeveloperTests& tests, QWidget* parent)
    : DevSectionCard("battery.50"_sym, QStringLiteral("Battery Level & State"), SystemColor::purple,
                     QStringLiteral("Preview a notification for any level and charging state"), parent)
{
    setObjectName(QStringLiteral("batteryLevelCard"));
    DeveloperTests::LevelTest& state = tests.levelTest();
    auto* label = new DevLabel(QString(), systemFont(10), SystemColor::label, this);
    label->setObjectName(QStringLiteral("levelLabel"));
    // Shared by the slider's setter and the first fill; the level is a double and is cut to a
    // whole number for display, so 42.0 reads as 42.
    const auto showLevel = [label, &state] {
        label->setText(formatLocalized(localized(QStringLiteral("Level: %lld%"), "Developer level test: its level"),
                                       {static_cast<long long>(state.level)}));
    };
    auto* slider = miniSlider(100, SystemColor::purple, this, "levelSlider",
                              {[&state] { return state.level; },
                               [&state, showLevel](double value) {
                                   // The state is stored before the label is redrawn, since the
                                   // label reads its number from the state.
                                   state.level = value;
                                   showLevel();
                               }});
    showLevel();
    auto* row = hbox(this, 4, {label, slider});
    // The cast holds because hbox gives its row a QHBoxLayout; index 1 is the slider, which takes
    // the width the label leaves.
    static_cast<QHBoxLayout*>(row->layout())->setStretch(1, 1);
    contentLayout()->addWidget(row);
    const SwitchRow charging =
        switchRow(localized(QStringLiteral("Simulate Charging"), "Developer level test: whether the preview charges"),
                  SystemColor::yellow, this, "simulateCharging");
    // Set before the handler is connected, and silently, so showing the stored flag doesn't count
    // as a user's toggle.
    charging.toggle->setCheckedSilently(state.isCharging);
    QObject::connect(charging.toggle, &QAbstractButton::toggled, this, [&state](bool on) { state.isCharging = on; });
    contentLayout()->addWidget(charging.row);
    auto* fire = new DevActionButton(
        "play.circle.fill"_sym, QStringLiteral("Test Custom Notification"), SystemColor::purple, true,
        [&tests] { tests.fireCustomLevelTest(); }, this);
    fire->setObjectName(QStringLiteral("testCustomNotification"));
    contentLayout()->addWidget(fire);
}

} // namespace developer
