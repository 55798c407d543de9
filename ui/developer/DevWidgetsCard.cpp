/*
 * Builds the developer card that opens the widget playground and controls the sample feed, its
 * scenario, the refresh and the background style. Every control hands its change to
 * DeveloperTests, and the card stores no setting of its own. State comes back through one lambda,
 * which rereads the feed and the scenario and updates the switch, the badge and the scenario row.
 * It runs once at the end of the constructor and then whenever the observed defaults key changes.
 * The background picker stands outside that loop: its selection is read once, while the card is
 * built.
 */
#include "ui/developer/DevWidgetsCard.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/developer/DevCardLayout.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/CapsuleBadge.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/SettingsSwitch.h"

#include <QtWidgets/QVBoxLayout>

using namespace dropdown;
using namespace kit;
using namespace foundation;

namespace developer {

using devcardlayout::hbox;
using devcardlayout::SwitchRow;
using devcardlayout::switchRow;

namespace {

// The sample feed's key; its declaration lives in the widget bridge, which this library does not link, so the card
// watches it by name, as DeveloperTests reads it.
const QString kSampleScenarioOverrideKey = QStringLiteral("widgetSampleScenarioOverride");

// Turns a stored scenario value into the title shown in the picker. The comparison is exact and
// case-sensitive, and an unknown value is returned as it is, so a scenario added to the list
// without a title here still appears, under its raw name.
QString scenarioTitle(const QString& value)
{
    const char* comment = "Developer widget sample scenario";
    if (value == QLatin1String("household")) return localized(QStringLiteral("Household"), comment);
    if (value == QLatin1String("manyDevices")) return localized(QStringLiteral("Many devices"), comment);
    if (value == QLatin1String("lowBatteries")) return localized(QStringLiteral("Low batteries"), comment);
    if (value == QLatin1String("allAway")) return localized(QStringLiteral("All away"), comment);
    if (value == QLatin1String("empty")) return localized(QStringLiteral("Empty"), comment);
    if (value == QLatin1String("bluetoothOff")) return localized(QStringLiteral("Bluetooth off"), comment);
    if (value == QLatin1String("stale")) return localized(QStringLiteral("Stale"), comment);
    if (value == QLatin1String("appQuit")) return localized(QStringLiteral("App quit"), comment);
    if (value == QLatin1String("desktopMac")) return localized(QStringLiteral("Desktop Mac"), comment);
    return value;
}

// Works like scenarioTitle, for the background styles. Only the title is localized; the value that
// gets stored stays the same in every language, so "ultraThin" may be shown under any translation
// and still be found again.
QString backgroundStyleTitle(const QString& value)
{
    const char* comment = "Developer widget background style";
    if (value == QLatin1String("regular")) return localized(QStringLiteral("Regular material (default)"), comment);
    if (value == QLatin1String("frosted")) return localized(QStringLiteral("Frosted glass"), comment);
    if (value == QLatin1String("ultraThin")) return localized(QStringLiteral("Ultra thin material"), comment);
    if (value == QLatin1String("thin")) return localized(QStringLiteral("Thin material"), comment);
    if (value == QLatin1String("thick")) return localized(QStringLiteral("Thick material"), comment);
    if (value == QLatin1String("clear")) return localized(QStringLiteral("Clear (no background)"), comment);
    if (value == QLatin1String("solid")) return localized(QStringLiteral("Solid (pre-26 look)"), comment);
    return value;
}

// A plain-style tile: a tinted rounded rectangle (radius 4) behind lines of centred content, 4 points inset above

} // namespace

DevWidgetsCard::DevWidgetsCard(DeveloperTests& tests, QWidget* parent)
    : DevSectionCard("square.grid.2x2.fill"_sym, QStringLiteral("Widgets"), SystemColor::teal,
                     QStringLiteral("Design playground, sample scenarios, reload diagnostics"), parent)
{
    setObjectName(QStringLiteral("widgetsCard"));
    // setTrailing shows the badge whatever the feed's state; the follow() call at the end of the
    // constructor then hides it if the feed is off.
    auto* badge = new CapsuleBadge(localized(QStringLiteral("SAMPLE DATA"), "Developer badge: widgets show samples"),
                                   SystemColor::orange, this);
    badge->setObjectName(QStringLiteral("sampleBadge"));
    setTrailing(badge);
    QVBoxLayout* rows = contentLayout();

    // The lambda holds the tests by reference, which is valid because they outlive the card. This
    // is the card's one prominent button; the refresh below is bordered.
    auto* playground = new DevActionButton(
        "macwindow.badge.plus"_sym, QStringLiteral("Open Widget Playground"), SystemColor::teal, true,
        [&tests] { tests.openWidgetPlayground(); }, this);
    playground->setObjectName(QStringLiteral("openWidgetPlayground"));
    playground->setToolTip(localized(
        QStringLiteral("Opens a large resizable window with every widget at real desktop size, the sample scenarios, "
                       "the rendering modes and the widget diagnostics."),
        "Tooltip of the developer section's widget playground button"));
    rows->addWidget(playground);
    const SwitchRow feed = switchRow(localized(QStringLiteral("Feed sample data to placed widgets"),
                                               "Developer switch: the widgets show a sample household"),
                                     SystemColor::orange, this, "sampleFeed");
    // Set on the whole row, so it also appears over the label: Qt passes a tooltip request from a
    // child without a tooltip up to its parent.
    feed.row->setToolTip(localized(
        QStringLiteral("The real widgets on this Mac show a sample household instead of live readings: for VMs "
                       "without devices and for screenshots. Pick the scenario below."),
        "Tooltip of the developer section's sample feed switch"));
    // Only the setting is changed here. The badge and the scenario row are updated by the observer
    // of the key, along the same path as a change made in the playground.
    QObject::connect(feed.toggle, &QAbstractButton::toggled, this,
                     [&tests](bool on) { tests.setWidgetSampleFeed(on); });
    rows->addWidget(feed.row);

    auto* scenario = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, this);
    scenario->setObjectName(QStringLiteral("widgetScenario"));
    // Each item carries the raw value as its data beside the localized title: the entry titled
    // "Many devices" holds "manyDevices". Reading and selecting both go through that data, so
    // neither the language nor the order of the list matters.
    for (const DeveloperTests::Choice& choice : DeveloperTests::widgetScenarios())
        scenario->addItem(scenarioTitle(QString::fromLatin1(choice.value)), QString::fromLatin1(choice.value));
    QObject::connect(scenario, &PopUpButton::activated, this,
                     [scenario, &tests](int) { tests.setWidgetScenario(scenario->currentData().toString()); });
    auto* scenarioRow = hbox(this, 6,
                             {new DevLabel(localized(QStringLiteral("Scenario"), "Developer widget scenario picker"),
                                           systemFont(10), SystemColor::label),
                              scenario},
                             true);
    rows->addWidget(scenarioRow);

    auto* refresh = new DevActionButton(
        "arrow.clockwise"_sym, QStringLiteral("Refresh Placed Widgets Now"), SystemColor::teal, false,
        [&tests] { tests.refreshPlacedWidgets(); }, this);
    refresh->setObjectName(QStringLiteral("refreshWidgets"));
    rows->addWidget(refresh);

    auto* background = new PopUpButton(PopUpButton::Style::bordered, ControlSize::small, this);
    background->setObjectName(QStringLiteral("widgetBackground"));
    for (const DeveloperTests::Choice& choice : DeveloperTests::widgetBackgroundStyles())
        background->addItem(backgroundStyleTitle(QString::fromLatin1(choice.value)), QString::fromLatin1(choice.value));
    // A style that is not in the list gives a negative index, which the clamp turns into 0, so the
    // picker shows its first entry instead of nothing. This only selects; the stored value is not
    // rewritten.
    background->setCurrentIndex(std::max(0, background->findData(tests.widgetBackgroundStyleValue())));
    QObject::connect(background, &PopUpButton::activated, this, [background, &tests](int) {
        tests.setWidgetBackgroundStyle(background->currentData().toString());
    });
    // The label over the picker: side by side the longest style would not fit the card.
    auto* backgroundRow = new QWidget(this);
    auto* backgroundStack = new QVBoxLayout(backgroundRow);
    backgroundStack->setContentsMargins(0, 0, 0, 0);
    backgroundStack->setSpacing(3);
    backgroundStack->addWidget(
        new DevLabel(localized(QStringLiteral("Widget background (macOS 26)"), "Developer widget background picker"),
                     systemFont(10), SystemColor::label, backgroundRow));
    // The picker was created as a child of the card and moves under the row here, so that it is
    // shown, hidden and deleted with it. The left alignment keeps it at its own width instead of
    // stretching it across the card.
    background->setParent(backgroundRow);
    backgroundStack->addWidget(background, 0, Qt::AlignLeft);
    backgroundRow->setToolTip(
        localized(QStringLiteral("Only affects macOS 26+; older systems always use the solid adaptive background."),
                  "Tooltip of the developer section's widget background picker"));
    rows->addWidget(backgroundRow);

    // The widget pointers and the switch row are captured by value because the lambda outlives
    // this constructor inside the observer. The tests are captured by reference, as they outlive
    // the card.
    const auto follow = [=, &tests] {
        const bool on = tests.isWidgetSampleFeedOn();
        // A plain setChecked would emit toggled and send the value just read back to the setting.
        feed.toggle->setCheckedSilently(on);
        badge->setVisible(on);
        // The scenario has no use while the feed is off, so its whole row, label included,
        // disappears along with the badge.
        scenarioRow->setVisible(on);
        scenario->setCurrentIndex(scenario->findData(tests.selectedWidgetScenario()));
    };
    // Must run once by hand, since the observer reports later changes and the badge would
    // otherwise stay visible with the feed off.
    follow();
    // The key follows the playground's changes too.
    observer_ = tests.env().dropdown.defaults.observe(kSampleScenarioOverrideKey,
                                                      [follow](const QString&, const platform::Value&) { follow(); });
}

} // namespace developer
