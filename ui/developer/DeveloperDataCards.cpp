/*
 * Builds the developer cards that act on charging, energy data, analytics, notifications, updates
 * and settings. Each factory function creates a card under the given parent and fills it with
 * buttons whose lambdas refer to the tests and their environment, so both must outlive the card.
 * The functions in the environment's data actions are looked up when a tool runs, not when the
 * card is built, and wired() logs and refuses if one is empty. The energy wipe, the dismissal of
 * all notifications and the settings reset take two steps: their button only reveals a hidden
 * DevConfirmation, and that prompt's confirm button runs the tool.
 */
#include "ui/developer/DeveloperDataCards.h"

#include "charging/ChargingService.h"
#include "energy/EnergySamplerService.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/developer/ChargingDebugRules.h"
#include "ui/developer/ChargingDebugTestSection.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/developer/DeveloperDataRules.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTests.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemFont.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace charging;
using namespace dropdown;
using namespace kit;
using namespace whatsnew;
using namespace foundation;
using namespace energy;

namespace developer {

namespace {

// Gives the button handlers the dropdown's log by reference, so a handler needs to capture only
// the tests.
LogManager& logOf(DeveloperTests& tests)
{
    return tests.env().dropdown.log;
}

// A tool whose service the shell did not hand in stands down with a line.
bool wired(DeveloperTests& tests, bool present, const char* what)
{
    // Logs at every refused attempt and returns the flag unchanged, so a caller can test and
    // report in one condition. The name is read as Latin-1 and should stay plain ASCII.
    if (!present) logOf(tests).log(QStringLiteral("⚠️ Developer tools: %1 is not wired").arg(QLatin1String(what)));
    return present;
}

// Creates a prominent button and appends it to the layout, so the order of the calls is the order
// on the card. The title is a fixed UTF-8 string that is not localized, whereas the help text
// arrives already localized. Bordered buttons, and those placed in a row of their own, are
// constructed directly instead.
DevActionButton* addButton(QVBoxLayout* layout, const char* name, const SymbolName& icon, const char* title,
                           SystemColor tint, const QString& help, std::function<void()> action, QWidget* parent)
{
    auto* button = new DevActionButton(icon, QString::fromUtf8(title), tint, true, std::move(action), parent);
    button->setObjectName(QString::fromLatin1(name));
    // An empty help text means no tooltip.
    if (!help.isEmpty()) button->setToolTip(help);
    layout->addWidget(button);
    return button;
}

// A thin separator between two parts of a card. The widget is 3 points high and paints a 1-point
// line at y = 1, which leaves one blank point above and one below in addition to the layout's
// spacing.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The separator colour is resolved at each paint, so the line matches the appearance the
        // window has at that moment.
        painter.fillRect(QRectF(0, 1, width(), 1), systemColor(SystemColor::separator, colorSchemeOf(this)));
    }
};

} // namespace

// A prompt that sits inside the card, below the button it belongs to, rather than a modal dialog;
// the rest of the card stays usable while it is open. The callback is stored once and kept for the
// life of the prompt, so the same prompt can be asked again and again.
DevConfirmation::DevConfirmation(const QString& message, const QString& confirmTitle, std::function<void()> confirmed,
                                 QWidget* parent)
    : DevCardFrame(SystemColor::red, parent), confirmed_(std::move(confirmed))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(6);
    auto* text = new DevLabel(message, systemFont(10), SystemColor::label, this);
    // The messages are full sentences, so they must wrap to the card's width instead of widening
    // it.
    text->setWordWrap(true);
    stack->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    auto* cancel = new PushButton(localized(QStringLiteral("Cancel"), "Developer tools: cancels a destructive tool"),
                                  PushButton::Style::bordered, ControlSize::small, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancelling only hides the prompt; the stored callback remains for the next ask().
    connect(cancel, &QAbstractButton::clicked, this, &QWidget::hide);
    buttons->addWidget(cancel);
    auto* confirm = new PushButton(confirmTitle, PushButton::Style::borderedProminent, ControlSize::small, this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setTint(SystemColor::red);
    connect(confirm, &QAbstractButton::clicked, this, &DevConfirmation::confirm);
    buttons->addWidget(confirm);
    stack->addLayout(buttons);
    // An explicit hide is needed: a child that was never hidden would appear together with its
    // parent. While hidden, the prompt takes no room in the card's layout.
    hide();
}

// Returns at once, without waiting for an answer; the result arrives through confirm(). Calling it
// while the prompt is already open changes nothing.
void DevConfirmation::ask()
{
    show();
}

// The prompt is hidden before the callback runs, so it is gone even if the tool takes long or
// quits the application, and another run needs another ask(). With an empty callback the prompt
// merely closes.
void DevConfirmation::confirm()
{
    hide();
    if (confirmed_) confirmed_();
}

// Uses the bare frame instead of DevSectionCard, so there is no header or content layout here; the
// margins and spacing of 8 repeat those of a section card to keep the two kinds aligned. The
// charging test section comes first, then the separator and the Intel layout switch.
DevCardFrame* makeChargingCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevCardFrame(SystemColor::green, parent);
    card->setObjectName(QStringLiteral("chargingDataCard"));
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(8);
    stack->addWidget(new ChargingDebugTestSection(tests.env(), card));
    stack->addWidget(new Divider(card));

    ChargingService& service = tests.env().dropdown.charging;
    // The action is left empty because the handler needs the button's own pointer to change its
    // title and tint, and that pointer exists only after construction. The first title and tint
    // come from the tests' member, not from the service.
    auto* intel = new DevActionButton("cpu"_sym, chargingdebug::intelSwitchTitle(tests.devEmulateIntelUI),
                                      chargingdebug::intelSwitchTint(tests.devEmulateIntelUI), false, {}, card);
    intel->setObjectName(QStringLiteral("intelEmulationButton"));
    intel->setToolTip(localized(QStringLiteral("Preview the Intel (firmware-limit) charging settings layout. UI only, "
                                               "resets on relaunch."),
                                "Developer tools: tooltip of the Intel layout emulation switch"));
    // The title follows the section's own member, written after each press, as the tools always did.
    QObject::connect(intel, &QAbstractButton::clicked, card, [&tests, &service, intel] {
        // The whole emulation is read, one field flipped and the whole written back, so any other
        // emulated values stay as they are.
        ChargingService::DebugEmulation emulation = service.debugEmulation();
        emulation.intelUI = !emulation.intelUI;
        service.setDebugEmulation(emulation);
        // Read back from the service instead of reusing the local copy, so the title shows what
        // the service holds. Starting from false, the press sends true; if the service still
        // reports false afterwards, the title and tint stay at off.
        tests.devEmulateIntelUI = service.debugEmulation().intelUI;
        intel->setText(chargingdebug::intelSwitchTitle(tests.devEmulateIntelUI));
        intel->setTint(chargingdebug::intelSwitchTint(tests.devEmulateIntelUI));
    });
    stack->addWidget(intel);
    return card;
}

namespace {

// A switch of the energy card: its label row (a tinted 9-point symbol, a 10-point text) and the mini switch, bound
// to a stored developer key read at every refresh.
QWidget* energySwitchRow(DeveloperTests& tests, const char* name, const platform::SettingKey<bool>& key,
                         const SymbolName& symbol, SystemColor tint, const char* text, const QString& help,
                         QWidget* parent)
{
    // The tooltip belongs to the holder, so hovering over the switch, the symbol or the text
    // brings up the same help.
    auto* holder = new QWidget(parent);
    holder->setToolTip(help);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The green is resolved for the light scheme once, when the row is built, so the switch has
    // the same colour in either appearance.
    auto* toggle =
        new SettingsSwitch(systemColor(SystemColor::green, ColorScheme::light), SettingsSwitch::Size::mini, holder);
    toggle->setObjectName(QString::fromLatin1(name));
    // The visible text is the separate label further down. Setting it on the switch as well gives
    // it a name for assistive tools, since Qt takes a button's accessible name from its text.
    toggle->setText(QString::fromUtf8(text));
    platform::UserDefaults& defaults = tests.env().dropdown.defaults;
    // The stored value is put in place before the handler is connected, so building the row cannot
    // write the setting.
    toggle->setCheckedSilently(key.readFrom(defaults));
    // The key is captured by reference and must live as long as the row. The callers pass static
    // members of EnergySamplerService, which do; a temporary key would leave the handler with a
    // dangling reference.
    QObject::connect(toggle, &QAbstractButton::toggled, holder,
                     [&defaults, &key](bool on) { key.writeTo(defaults, on); });
    layout->addWidget(toggle);
    auto* label = new QHBoxLayout;
    label->setSpacing(3);
    // The symbol gets its natural frame here, not the 14-point column of the buttons, so the text
    // starts right after it and the two rows need not line up with each other.
    label->addWidget(new DevSymbolView(symbol, 9, FontWeight::regular, tint,
                                       DevSymbolView::naturalFrame(symbol, 9, FontWeight::regular), holder));
    label->addWidget(new DevLabel(QString::fromUtf8(text), systemFont(10), SystemColor::label, holder));
    layout->addLayout(label);
    layout->addStretch(1);
    return holder;
}

} // namespace

DevSectionCard* makeEnergyAndWrappedCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card =
        new DevSectionCard("bolt.fill"_sym, QStringLiteral("Energy & Wrapped"), SystemColor::indigo, {}, parent);
    card->setObjectName(QStringLiteral("energyDataCard"));
    DeveloperEnvironment& env = tests.env();
    QVBoxLayout* content = card->contentLayout();

    // Created before the wipe button, whose lambda captures it, but added to the layout after that
    // button so that it opens directly beneath it.
    auto* confirmation = new DevConfirmation(
        localized(QStringLiteral("Wipe every collected energy sample, daily summary and app entry? This cannot be "
                                 "undone."),
                  "Developer tools: confirmation of the energy database wipe"),
        localized(QStringLiteral("Wipe"), "Developer tools: the energy database wipe's destructive button"),
        [&tests, &env] {
            // Checked only once the user has confirmed, so the prompt opens even when the wipe is
            // not wired; the press then ends with a log line.
            if (!wired(tests, static_cast<bool>(env.data.wipeEnergyHistory), "the energy history wipe")) return;
            // The completion arrives later, perhaps after the card has been closed. It therefore
            // captures only these two services and none of the card's widgets.
            EnergySamplerService* sampler = &env.dropdown.energy;
            LogManager* log = &logOf(tests);
            // Reported once the store's queue has finished; then a fresh sample starts at once.
            env.data.wipeEnergyHistory([sampler, log](bool wiped) {
                log->log(wiped ? QStringLiteral("✅ Developer tools: energy database wiped")
                               : QStringLiteral("⚠️ Developer tools: energy database not wiped (not open, or a "
                                                "statement failed)"));
                // Runs after a failed wipe too. It has to wait for the completion, because a
                // sample taken earlier could be erased by the wipe still in progress.
                sampler->sampleNow();
            });
        },
        card);
    confirmation->setObjectName(QStringLiteral("wipeConfirmation"));
    // Pressing this deletes nothing; it only opens the prompt.
    addButton(
        content, "wipeEnergyDatabaseButton", "trash.circle.fill"_sym, "Wipe Energy Database", SystemColor::red,
        localized(QStringLiteral("Clears all collected per-app energy samples and cached app metadata. Sampler "
                                 "will start filling fresh data on the next tick."),
                  "Developer tools: help of the energy database wipe"),
        [confirmation] { confirmation->ask(); }, card);
    content->addWidget(confirmation);

    // Shared by both report buttons. The key window is closed before the report is shown, since
    // afterwards the key window could be the report itself. Closing is optional and skipped
    // silently when it is not provided, whereas a missing report function is logged; in that case
    // the window has already been closed.
    const auto showReport = [&tests, &env](const std::function<void()>& show, const char* what) {
        if (env.dropdown.actions.closeKeyWindow) env.dropdown.actions.closeKeyWindow();
        if (wired(tests, static_cast<bool>(show), what)) show();
    };
    // The lambda copies showReport, which is local to this function and would be gone by the time
    // of the press. What it copies are references to the tests and the environment, which live on.
    addButton(
        content, "showMockReportButton", "gift.circle.fill"_sym, "Show Ambrel Wrapped (Mock)", SystemColor::purple,
        localized(QStringLiteral("Opens the year-end Wrapped story with hardcoded mock data. Real version will "
                                 "read from daily rollups once that data layer lands."),
                  "Developer tools: help of the sample yearly report"),
        [showReport, &env] { showReport(env.data.showSampleReport, "the sample report"); }, card);
    // Takes the same path as the sample report and differs only in the function it hands over,
    // which is read from the environment at the moment of the press.
    addButton(
        content, "showRealReportButton", "gift.fill"_sym, "Show Ambrel Wrapped (Real Data)", SystemColor::indigo,
        localized(QStringLiteral("Builds the Wrapped story from your real collected data (daily rollups + raw "
                                 "samples) for the current year-to-date. Total energy is an estimate from "
                                 "state-of-charge drop; use it to sanity-check the numbers as data "
                                 "accumulates."),
                  "Developer tools: help of the real yearly report"),
        [showReport, &env] { showReport(env.data.showCurrentYearReport, "the real report"); }, card);
    // The switch writes a stored setting, so unlike the Intel layout switch its state is kept in
    // the defaults and is still there when the card is built again.
    content->addWidget(energySwitchRow(
        tests, "fakeEnergyDataSwitch", EnergySamplerService::kUseFakeEnergyData, "theatermasks.fill"_sym,
        SystemColor::indigo, "Show fake energy data",
        localized(QStringLiteral("Swap real EnergyStore queries for hardcoded multi-week mock data. Disable to return "
                                 "to your actual data."),
                  "Developer tools: help of the fake energy data switch"),
        card));
    // The two switches are independent here: turning one on does not turn the other off, so both
    // keys can be true at once. Which of them wins is decided where the data is read.
    content->addWidget(energySwitchRow(
        tests, "emptyEnergyDataSwitch", EnergySamplerService::kForceEmptyEnergyData, "tray"_sym, SystemColor::orange,
        "Preview empty (no history)",
        localized(QStringLiteral("Force Energy/Battery reads to return nothing, so you can preview the placeholder "
                                 "state a brand-new user sees. Overrides the fake-data toggle."),
                  "Developer tools: help of the empty energy data switch"),
        card));

    // Checked while the card is built, unlike the data actions: without the function there is no
    // button at all, and nothing is logged.
    if (env.dropdown.actions.openEnergyDataPanel) {
        // Until the About page presents it as its sheet, the panel opens in a window of its own.
        auto* panel = new DevActionButton(
            "bolt.fill"_sym, QStringLiteral("Open Energy Data Panel"), SystemColor::indigo, false,
            [&env] {
                // Closed first for the same reason as with the reports: once the panel is open, it
                // could be the key window. The call after it needs no check because the button
                // exists only if the function was set, so the function must stay set while the
                // card lives.
                if (env.dropdown.actions.closeKeyWindow) env.dropdown.actions.closeKeyWindow();
                env.dropdown.actions.openEnergyDataPanel();
            },
            card);
        panel->setObjectName(QStringLiteral("openEnergyDataPanel"));
        content->addWidget(panel);
    }
    return card;
}

// Both buttons log before they check for their service, so each press leaves a trace even if
// nothing can be sent. Neither asks for confirmation.
DevSectionCard* makeAnalyticsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("chart.bar.xaxis"_sym, QStringLiteral("Analytics"), SystemColor::cyan, {}, parent);
    card->setObjectName(QStringLiteral("analyticsDataCard"));
    DeveloperEnvironment& env = tests.env();
    addButton(
        card->contentLayout(), "attributionEventButton", "chart.bar.fill"_sym, "Test Attribution Event (LogSnag)",
        SystemColor::cyan,
        localized(QStringLiteral("Sends a test attribution event to LogSnag (channel: onboarding)"),
                  "Developer tools: help of the test attribution event"),
        [&tests, &env] {
            logOf(tests).log(QStringLiteral("🧪 Testing LogSnag attribution event..."));
            if (!wired(tests, static_cast<bool>(env.data.sendUserDiscovery), "the event service")) return;
            // Sends two fixed strings that name the developer menu, so the event can be told apart
            // from a real answer.
            env.data.sendUserDiscovery(QStringLiteral("Test Source (Developer)"),
                                       QStringLiteral("Testing from developer menu"));
        },
        card);
    addButton(
        card->contentLayout(), "analyticsSignalButton", "antenna.radiowaves.left.and.right"_sym,
        "Send Test Signal (Ambrel Analytics)", SystemColor::indigo,
        localized(QStringLiteral("Sends a test signal to Ambrel Analytics; it shows in the test mode of the "
                                 "service's dashboard. Skipped while usage data is off."),
                  "Developer tools: help of the analytics test signal"),
        [&tests, &env] {
            logOf(tests).log(QStringLiteral("🧪 Sending the Ambrel Analytics test signal..."));
            // A press has three possible outcomes in the log: the client is not wired, the signal
            // was skipped because usage data is off, or it was handed over. The return value of
            // the call separates the last two.
            if (!wired(tests, static_cast<bool>(env.data.sendAnalyticsTestSignal), "the analytics client")) return;
            // The user's opt-out holds for test signals too.
            if (!env.data.sendAnalyticsTestSignal()) {
                logOf(tests).log(QStringLiteral("⚠️ Ambrel Analytics test signal skipped: usage data is off"));
                return;
            }
            // Says "handed to the client" and no more, because the returned true does not tell
            // whether the signal has arrived.
            logOf(tests).log(QStringLiteral("✅ Ambrel Analytics test signal handed to the client"));
        },
        card);
    return card;
}

// Of the three tools here only the dismissal of all notifications goes through a prompt, as it
// reaches the notifications of every app and cannot be undone. The other two run at the first
// press.
DevSectionCard* makeSystemToolsCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("wrench.and.screwdriver.fill"_sym, QStringLiteral("System Tools"),
                                    SystemColor::gray, {}, parent);
    card->setObjectName(QStringLiteral("systemToolsDataCard"));
    DeveloperEnvironment& env = tests.env();
    QVBoxLayout* content = card->contentLayout();
    auto* confirmation = new DevConfirmation(
        localized(QStringLiteral("Close every notification in Notification Center, of every app? They cannot be "
                                 "brought back."),
                  "Developer tools: confirmation of dismissing all notifications"),
        localized(QStringLiteral("Dismiss All"), "Developer tools: the dismiss-all confirmation's destructive button"),
        [&tests, &env] {
            // The argument is the reason passed along with the request; it marks a dismissal that
            // was started from this button.
            if (wired(tests, static_cast<bool>(env.data.dismissAllNotifications), "the notification dismissal"))
                env.data.dismissAllNotifications(QStringLiteral("debugButton"));
        },
        card);
    confirmation->setObjectName(QStringLiteral("dismissAllConfirmation"));
    addButton(
        content, "dismissAllNotificationsButton", "bell.slash.fill"_sym, "Dismiss All Notifications", SystemColor::red,
        localized(QStringLiteral("Dismisses all macOS Notification Center notifications via Accessibility API"),
                  "Developer tools: help of dismissing all notifications"),
        [confirmation] { confirmation->ask(); }, card);
    content->addWidget(confirmation);
    addButton(
        content, "dismissBatteryNotificationButton", "battery.25"_sym, "Dismiss Battery Notification",
        SystemColor::orange,
        localized(QStringLiteral("Scans all system processes for battery alert windows and attempts to dismiss "
                                 "them. Logs full AX tree diagnostics."),
                  "Developer tools: help of dismissing the battery notification"),
        [&tests, &env] {
            // Called directly, without a prompt and without a result: this handler logs only when
            // the function is missing.
            if (wired(tests, static_cast<bool>(env.data.debugDismissBatteryNotification),
                      "the battery notification scan"))
                env.data.debugDismissBatteryNotification();
        },
        card);
    addButton(
        content, "resetTranslationFeedbackButton", "globe.badge.chevron.backward"_sym, "Reset Translation Feedback",
        SystemColor::blue,
        localized(QStringLiteral("Clears the 'feedback already submitted' flags so the translation feedback "
                                 "nudge above Quit reappears (non-English languages only)"),
                  "Developer tools: help of the translation feedback reset"),
        [&env] {
            // The running manager is emptied first and the stored key removed second. In this
            // order the key ends up absent even if the setter stores its empty list, and the
            // manager does not go on with the old languages until the next launch.
            env.dropdown.translationFeedback.setSubmittedLanguages({});
            TranslationFeedbackManager::kSubmittedLanguages.removeFrom(env.dropdown.defaults);
        },
        card);
    return card;
}

DevSectionCard* makeUpdatesCard(DeveloperTests& tests, QWidget* parent)
{
    // Named after the update framework the application ships with.
    auto* card = new DevSectionCard("arrow.triangle.2.circlepath"_sym, QStringLiteral("Ambrel Updater Updates"),
                                    SystemColor::blue, {}, parent);
    card->setObjectName(QStringLiteral("updatesDataCard"));
    DeveloperEnvironment& env = tests.env();
    // Taken once for all the lines. A change of language shows only when the card is built again.
    const QLocale locale = env.dropdown.localization.locale();
    // Read when the card is built, as the panel is evaluated; neither button redraws them.
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    int index = 0;
    // One label per line, however many the helper returns; none leaves the layout empty. The names
    // count from zero, so the first label is updateStateLine0 and the second updateStateLine1.
    for (const QString& line : updateStateLines(env.dropdown.defaults, locale)) {
        auto* label = new DevLabel(line, systemFont(9), SystemColor::secondaryLabel, card);
        label->setObjectName(QStringLiteral("updateStateLine%1").arg(index++));
        lines->addWidget(label);
    }
    card->contentLayout()->addLayout(lines);
    // The two buttons share one row. Both have an expanding width, so they divide the card between
    // them, and their titles elide if it becomes too narrow.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* check = new DevActionButton(
        "arrow.triangle.2.circlepath"_sym, QStringLiteral("Check Now"), SystemColor::blue, true,
        [&tests, &env] {
            // The check function belongs to the dropdown's actions, not to the data actions, but
            // it gets the same test and log line at the time of the press.
            if (wired(tests, static_cast<bool>(env.dropdown.actions.checkForUpdates), "the update check"))
                env.dropdown.actions.checkForUpdates();
        },
        card);
    check->setObjectName(QStringLiteral("checkForUpdatesButton"));
    buttons->addWidget(check);
    // Runs at the first press, without a prompt. It receives the defaults to work on and the log,
    // and the state lines above keep the text they were built with.
    auto* reset = new DevActionButton(
        "arrow.counterclockwise"_sym, QStringLiteral("Reset Ambrel Updater"), SystemColor::orange, true,
        [&tests, &env] { resetUpdateFrameworkState(env.dropdown.defaults, logOf(tests)); }, card);
    reset->setObjectName(QStringLiteral("resetUpdaterButton"));
    buttons->addWidget(reset);
    card->contentLayout()->addLayout(buttons);
    return card;
}

// Holds a single tool, arranged like the energy wipe: the prompt is built first, the button that
// opens it is added, and the prompt follows below it in the layout.
DevSectionCard* makeDangerZoneCard(DeveloperTests& tests, QWidget* parent)
{
    auto* card = new DevSectionCard("exclamationmark.octagon.fill"_sym, QStringLiteral("Danger Zone"), SystemColor::red,
                                    {}, parent);
    card->setObjectName(QStringLiteral("dangerZoneDataCard"));
    DeveloperEnvironment& env = tests.env();
    auto* confirmation = new DevConfirmation(
        localized(QStringLiteral("Reset every setting of Ambrel to its default and relaunch? The energy history, the "
                                 "logs, the widgets' data and the helper stay."),
                  "Developer tools: confirmation of resetting all settings"),
        localized(QStringLiteral("Reset and Relaunch"), "Developer tools: the reset confirmation's destructive button"),
        [&tests, &env] {
            // Nothing follows the call, because the reset relaunches and quits the application;
            // any work added after it might not get to run.
            if (wired(tests, static_cast<bool>(env.data.resetAllSettings), "the settings reset"))
                env.data.resetAllSettings();
        },
        card);
    confirmation->setObjectName(QStringLiteral("resetAllConfirmation"));
    // The button captures only the prompt. The environment is reached from the prompt's own
    // callback, so there is no way from this press to the reset without the confirm button.
    addButton(
        card->contentLayout(), "resetAllSettingsButton", "arrow.counterclockwise.circle.fill"_sym, "Reset All Settings",
        SystemColor::red,
        localized(QStringLiteral("Resets ALL app settings to defaults (like a fresh install)"),
                  "Developer tools: help of resetting all settings"),
        [confirmation] { confirmation->ask(); }, card);
    card->contentLayout()->addWidget(confirmation);
    return card;
}

} // namespace developer
