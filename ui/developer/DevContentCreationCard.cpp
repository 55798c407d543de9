/*
 * Wires a set of developer tools to the battery service, the charging service and the tests
 * object. Controls write into the services, and the services' change signals run one lambda that
 * redraws the card from their current values, so the services hold the truth and the widgets
 * merely show it. The chosen "What's New" version is the exception: it lives in the tests object
 * and the picker's handler updates the title itself. The redraw lambda is built last because it
 * captures the widgets made before it.
 */
#include "ui/developer/DevContentCreationCard.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/developer/DevCardLayout.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/CapsuleBadge.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace charging;
using namespace dropdown;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace developer {

using devcardlayout::hbox;
using devcardlayout::miniSlider;
using devcardlayout::SwitchRow;
using devcardlayout::switchRow;

DevContentCreationCard::DevContentCreationCard(DeveloperTests& tests, QWidget* parent)
    : DevSectionCard("film.fill"_sym, QStringLiteral("Content Creation Mode"), SystemColor::purple,
                     QStringLiteral("Fake menu bar icon state for screenshots/videos"), parent)
{
    setObjectName(QStringLiteral("contentCreationCard"));
    BatteryService& battery = tests.env().dropdown.battery;
    ChargingService& charging = tests.env().dropdown.charging;
    auto* badge = new CapsuleBadge(localized(QStringLiteral("ACTIVE"), "Developer badge: a fake battery state is on"),
                                   SystemColor::pink, this);
    badge->setObjectName(QStringLiteral("activeBadge"));
    setTrailing(badge);
    QVBoxLayout* rows = contentLayout();

    const SwitchRow fake = switchRow(
        localized(QStringLiteral("Enable Fake Battery Display"), "Developer switch: the fake battery display"),
        SystemColor::pink, this, "fakeBatteryDisplay");
    // Writes to the service alone; the badge and the editor below react when the service signals
    // the change, not from this handler.
    QObject::connect(fake.toggle, &QAbstractButton::toggled, this,
                     [&battery](bool on) { battery.setFakeBatteryEnabled(on); });
    rows->addWidget(fake.row);
    const SwitchRow desktop = switchRow(
        localized(QStringLiteral("Simulate Desktop Mac (no battery)"), "Developer switch: treat this Mac as a desktop"),
        SystemColor::teal, this, "simulateDesktop");
    desktop.row->setToolTip(localized(
        QStringLiteral("Pretends this Mac has no internal battery: shows the 'No built-in battery' ribbon header, "
                       "hides the Battery Info section and Battery Settings row, and switches the menu bar icon to "
                       "the static logo."),
        "Tooltip of the developer section's desktop-Mac simulation"));
    QObject::connect(desktop.toggle, &QAbstractButton::toggled, this,
                     [&battery](bool on) { battery.setSimulateNoBattery(on); });
    rows->addWidget(desktop.row);

    // What's New as a user of an older version would get it.
    auto* versions = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, this);
    versions->setObjectName(QStringLiteral("whatsNewFrom"));
    versions->setFixedWidth(80);
    // The version list comes from a callback that may be unset; calling an empty one would throw,
    // so an empty list stands in.
    QStringList all = tests.env().actions.whatsNewVersions ? tests.env().actions.whatsNewVersions() : QStringList();
    // Adds the current choice when the list lacks it, so the lookup below finds an entry. With an
    // empty list the picker still offers that one version.
    if (!all.contains(tests.whatsNewPreviewFrom)) all << tests.whatsNewPreviewFrom;
    // The version serves as both the shown text and the item data; the data is what the lookup and
    // the handler read back.
    for (const QString& version : all)
        versions->addItem(version, version);
    versions->setCurrentIndex(versions->findData(tests.whatsNewPreviewFrom));
    // The label is created without a parent because hbox reparents what it is given; the trailing
    // true keeps the pair at the leading end.
    rows->addWidget(hbox(this, 6,
                         {new DevLabel(localized(QStringLiteral("What's New as if upgrading from"),
                                                 "Developer What's New preview: the version picker's label"),
                                       systemFont(10), SystemColor::secondaryLabel),
                          versions},
                         true));
    // Made with an empty title, which titlePreview fills in just below and again after a new pick.
    auto* preview = new DevActionButton(
        "sparkles.rectangle.stack"_sym, QString(), SystemColor::purple, false, [&tests] { tests.previewWhatsNew(); },
        this);
    preview->setObjectName(QStringLiteral("previewWhatsNew"));
    preview->setToolTip(localized(
        QStringLiteral("Opens the exact What's New sheet a user last on the selected version gets after updating: "
                       "several unseen versions are merged into one sheet, the newest first. Picking the current "
                       "version shows nothing, like a real up-to-date user. Never marks anything as seen."),
        "Tooltip of the developer section's What's New preview"));
    const auto titlePreview = [preview, &tests] {
        preview->setText(QStringLiteral("Preview What's New popup (from %1)").arg(tests.whatsNewPreviewFrom));
    };
    titlePreview();
    // The choice is stored before the title is redrawn, since the title is composed from the
    // stored version.
    QObject::connect(versions, &PopUpButton::activated, this, [versions, &tests, titlePreview](int) {
        tests.whatsNewPreviewFrom = versions->currentData().toString();
        titlePreview();
    });
    rows->addWidget(preview);

    // The title stays empty until the first run of follow, because it contains the charge limit,
    // which can change while the card is open.
    auto* atLimit = new DevActionButton(
        "leaf.fill"_sym, QString(), SystemColor::green, true, [&tests] { tests.simulateAtChargeLimit(); }, this);
    atLimit->setObjectName(QStringLiteral("simulateAtChargeLimit"));
    atLimit->setToolTip(localized(
        QStringLiteral("Sets the fake battery to your charge limit while 'charging' so the protected battery-limit UI "
                       "shows in the header. Turn on charge management to also show the footer row."),
        "Tooltip of the developer section's charge-limit simulation"));
    rows->addWidget(atLimit);
    struct Tool {
        const char* symbol;
        const char* title;
        SystemColor tint;
        const char* name;
        // A pointer to a member function lets the table name a different test method per row while
        // a single loop builds the buttons; the methods must take no arguments and return nothing.
        void (DeveloperTests::*action)();
        QString tooltip;
    };
    const Tool tools[] = {
        {"key.fill", "Reset Low Power helper nudge", SystemColor::yellow, "resetNudge",
         &DeveloperTests::resetLowPowerHelperNudge,
         localized(QStringLiteral("Forgets that the 'Want to save some time with Ambrel?' popup was shown, so it "
                                  "appears again after the next password-based Low Power Mode toggle."),
                   "Tooltip of a developer content tool")},
        {"lock.rotation", "Forget cached admin password (LPM)", SystemColor::yellow, "forgetAdminPassword",
         &DeveloperTests::forgetCachedAdminPassword,
         localized(QStringLiteral("Drops the admin credential macOS caches for 5 minutes after a password prompt, so "
                                  "the next Low Power Mode toggle without the helper prompts again immediately."),
                   "Tooltip of a developer content tool")},
        {"trash.fill", "Uninstall helper (test LPM nudge)", SystemColor::orange, "uninstallHelper",
         &DeveloperTests::uninstallHelperForNudgeTest,
         localized(QStringLiteral("Unregisters the charging helper daemon and clears the Low Power Mode opt-in, so the "
                                  "helper reads as 'not installed' and the popup flow can be tested end to end."),
                   "Tooltip of a developer content tool")},
        {"applewatch", "Apple Watch probe (writes to log)", SystemColor::cyan, "probeWatch",
         &DeveloperTests::probeAppleWatch,
         localized(
             QStringLiteral("Asks every reachable iPhone for its paired Apple Watch and tries every known "
                            "registry key, logging each result with timings ('Watch relay probe:' lines). Works "
                            "with the Show Apple Watch toggle off. Takes up to a minute; export logs afterwards."),
             "Tooltip of a developer content tool")},
    };
    for (const Tool& tool : tools) {
        auto* button = new DevActionButton(
            SymbolName::fromString(QString::fromLatin1(tool.symbol)), QString::fromLatin1(tool.title), tool.tint, false,
            [&tests, action = tool.action] { (tests.*action)(); }, this);
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setToolTip(tool.tooltip);
        rows->addWidget(button);
    }

    // The fake battery's editor, while the display is on.
    auto* editor = new QWidget(this);
    editor->setObjectName(QStringLiteral("fakeBatteryEditor"));
    auto* stack = new QVBoxLayout(editor);
    stack->setContentsMargins(8, 0, 0, 0);
    stack->setSpacing(6);
    auto* level = new DevLabel(QString(), systemFont(10), SystemColor::label, editor);
    level->setObjectName(QStringLiteral("fakeLevelLabel"));
    // The slider works in doubles and the service in whole percent, so the getter widens and the
    // setter cuts the fraction: 37.0 is stored as 37.
    auto* levelSlider =
        miniSlider(100, SystemColor::pink, editor, "fakeLevelSlider",
                   {[&battery] { return static_cast<double>(battery.fakeBatteryPercent()); },
                    [&battery](double value) { battery.setFakeBatteryPercent(static_cast<std::int64_t>(value)); }});
    auto* levelRow = hbox(editor, 4, {level, levelSlider});
    // Index 1 is the slider, which takes the spare width so that the level text keeps to its own
    // size.
    static_cast<QHBoxLayout*>(levelRow->layout())->setStretch(1, 1);
    stack->addWidget(levelRow);
    const SwitchRow fakeCharging =
        switchRow(localized(QStringLiteral("Charging"), "Developer switch: the fake battery charges"),
                  SystemColor::green, editor, "fakeCharging");
    // The editor is the context object here, so the connection lasts as long as the editor that
    // holds the switch.
    QObject::connect(fakeCharging.toggle, &QAbstractButton::toggled, editor,
                     [&battery](bool on) { battery.setFakeIsCharging(on); });
    stack->addWidget(fakeCharging.row);
    const SwitchRow fakeLowPower =
        switchRow(localized(QStringLiteral("Low Power Mode"), "Developer switch: the fake battery's Low Power Mode"),
                  SystemColor::yellow, editor, "fakeLowPower");
    QObject::connect(fakeLowPower.toggle, &QAbstractButton::toggled, editor,
                     [&battery](bool on) { battery.setFakeIsLowPowerMode(on); });
    stack->addWidget(fakeLowPower.row);
    auto* reset = new DevActionButton(
        "arrow.clockwise.circle.fill"_sym, QStringLiteral("Reset to Real Battery"), SystemColor::gray, true,
        [&battery] { battery.resetFakeBatteryState(); }, editor);
    reset->setObjectName(QStringLiteral("resetToRealBattery"));
    stack->addWidget(reset);
    rows->addWidget(editor);

    // Everything above follows the battery model and the charge limit.
    const auto follow = [=, &battery, &charging] {
        // Switches are set silently here and below: a plain setChecked that changes the state
        // would emit toggled, and the handler would write back to the service that has just
        // reported the change.
        fake.toggle->setCheckedSilently(battery.fakeBatteryEnabled());
        desktop.toggle->setCheckedSilently(battery.simulateNoBattery());
        // Either simulation lights the badge, but the editor follows the fake display alone: with
        // just the desktop simulation on, the badge shows and the editor stays hidden.
        badge->setVisible(battery.fakeBatteryEnabled() || battery.simulateNoBattery());
        // The limit is read at each run, so a limit of 80 gives "Simulate at charge limit (80%)".
        atLimit->setText(QStringLiteral("Simulate at charge limit (%1%)").arg(charging.limitPercent()));
        editor->setVisible(battery.fakeBatteryEnabled());
        level->setText(formatLocalized(localized(QStringLiteral("Battery: %lld%"), "Developer fake battery level"),
                                       {static_cast<long long>(battery.fakeBatteryPercent())}));
        // No value is passed: the slider has its getter, which reads the percentage from the
        // service, so asking it to update is enough.
        levelSlider->update();
        fakeCharging.toggle->setCheckedSilently(battery.fakeIsCharging());
        fakeLowPower.toggle->setCheckedSilently(battery.fakeIsLowPowerMode());
    };
    // The first run sets the titles, switches and visibility from the services' present state; the
    // signals below cover later changes.
    follow();
    // The braced list lets one loop connect four signals, which works as long as the four pointers
    // have exactly the same type; a signal with a different signature needs its own connect.
    for (auto signal : {&BatteryService::fakeBatteryEnabledChanged, &BatteryService::simulateNoBatteryChanged,
                        &BatteryService::fakeIsChargingChanged, &BatteryService::fakeIsLowPowerModeChanged})
        QObject::connect(&battery, signal, this, follow);
    QObject::connect(&battery, &BatteryService::fakeBatteryPercentChanged, this, follow);
    // The charge limit comes from the charging service, not the battery service, so the button's
    // title would go stale without this connection.
    QObject::connect(&charging, &ChargingService::changed, this, follow);
}

} // namespace developer
