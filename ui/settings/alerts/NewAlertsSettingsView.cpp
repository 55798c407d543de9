/*
 * Builds one column of settings cards over the alert store and keeps them in step with it.
 * Controls write to the store, and the store's signals come back through the connections made in
 * the constructor, whose handlers re-read the store and pass the result to the sections, rows and
 * master switch. The charging state takes a similar path from the battery service to the alert
 * cards. The sounds section is the exception: it is not refreshed in place but swapped for a new
 * one on a later scheduler pass. Everything visible hangs under body_, so that the destructor can
 * remove it while services_ is still alive.
 */
#include "ui/settings/alerts/NewAlertsSettingsView.h"

#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/SettingsPlateButton.h"
#include "ui/settings/alerts/AlertsPageRules.h"
#include "ui/settings/alerts/CleanAlertSection.h"
#include "ui/settings/alerts/CustomSoundsSection.h"
#include "ui/settings/alerts/ModernAlertCard.h"
#include "ui/settings/alerts/PowerSourceSettingsRow.h"

#include "ui/kit/PushButton.h"
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace settings;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

constexpr int kPageInset = 30;
constexpr int kBottomInset = 50;
constexpr int kHeaderSpacing = 16;
constexpr int kBlockSpacing = 24;
// Added to the block spacing, so the reset button sits 24 + 8 = 32 below the custom sounds
// section.
constexpr int kResetRowTopSpace = 8;

// Resolves the colour once, for the application's scheme at the moment of the call. The result is
// a plain QColor, so a symbol or switch given it does not follow a later scheme change through
// this value.
QColor sys(SystemColor color)
{
    return systemColor(color, applicationColorScheme());
}

} // namespace

// Takes the services by value and moves them into services_; the parts are then built from that
// member, not from the parameter. The store's signals are connected last, when the sections, rows
// and switch their handlers dereference without a null check already exist.
NewAlertsSettingsView::NewAlertsSettingsView(AlertsPageServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("newAlertsSettingsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The single parent of all page content, kept as a member because the destructor deletes it
    // explicitly.
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kHeaderSpacing);

    auto* header = new QLabel(localized(QStringLiteral("Configure battery notifications and visual effects"),
                                        "Alerts settings page subtitle"),
                              body_);
    header->setObjectName(QStringLiteral("pageSubtitle"));
    header->setFont(textStyleFont(TextStyle::subheadline));
    header->setWordWrap(true);
    header->setContentsMargins(kPageInset, 0, kPageInset, 0);
    setTextSystemColor(header, SystemColor::secondaryLabel);
    column->addWidget(header);

    auto* blocksHolder = new QWidget(body_);
    auto* blocks = new QVBoxLayout(blocksHolder);
    blocks->setContentsMargins(kPageInset, 0, kPageInset, kBottomInset);
    blocks->setSpacing(kBlockSpacing);

    blocks->addWidget(buildGeneralCard(blocksHolder));

    // Both sections filter this one list, each taking the Mac alerts of its own type;
    // followBatteryAlerts repeats the same split after a change.
    const std::vector<BatteryAlert>& stored = services_.alertManager.batteryAlerts();
    lowBattery_ = new CleanAlertSection(
        {localized(QStringLiteral("Low Battery Alerts"), "Alerts page section title"),
         localized(QStringLiteral("Notify when battery goes below percentage"), "Low battery alerts section subtitle"),
         "battery.25"_sym, sys(SystemColor::red), AlertType::lowBattery},
        macAlertsOfSection(stored, AlertType::lowBattery), services_, blocksHolder);
    lowBattery_->setObjectName(QStringLiteral("lowBatterySection"));
    blocks->addWidget(lowBattery_);
    charged_ = new CleanAlertSection(
        {localized(QStringLiteral("Charged Alerts"), "Alerts page section title"),
         localized(QStringLiteral("Notify when battery reaches percentage"), "Charged alerts section subtitle"),
         "battery.100.bolt"_sym, sys(SystemColor::green), AlertType::charged},
        macAlertsOfSection(stored, AlertType::charged), services_, blocksHolder);
    charged_->setObjectName(QStringLiteral("chargedSection"));
    blocks->addWidget(charged_);

    blocks->addWidget(buildPowerSourceCard(blocksHolder));
    customSounds_ = makeCustomSoundsSection(blocksHolder);
    blocks->addWidget(customSounds_);
    blocks->addWidget(buildResetRow(blocksHolder));

    column->addWidget(blocksHolder);
    // Takes up spare height, so the blocks stay at the top when the window is taller than they
    // are.
    column->addStretch(1);
    outer->addWidget(body_);

    // The page follows the store and the battery; a change it did not make only moves its controls.
    AlertManager& manager = services_.alertManager;
    connect(&manager, &AlertManager::batteryAlertsChanged, this, [this] { followBatteryAlerts(); });
    connect(&manager, &AlertManager::powerSourceAlertChanged, this, [this] {
        // Both rows are refreshed because one store record holds the fields of both. A row whose
        // enabled flag did not change repaints its picker and stops there.
        pluggedIn_->refresh();
        unplugged_->refresh();
    });
    connect(&manager, &AlertManager::notificationsEnabledChanged, this,
            [this](bool enabled) { masterSwitch_->setCheckedSilently(enabled); });
    // The battery service is optional. Without it no charging updates arrive, and the rest of the
    // page works as usual.
    if (services_.battery)
        connect(services_.battery, &BatteryService::isChargingChanged, this, [this] { followCharging(); });
}

// Disconnects before deleting body_, since the handlers use raw pointers to parts that are about
// to go. Deleting body_ here rather than leaving it to QWidget matters because members are
// destroyed before the base class deletes its children.
NewAlertsSettingsView::~NewAlertsSettingsView()
{
    // The parts hold a reference to services_, which goes before QWidget deletes the children.
    disconnect(&services_.alertManager, nullptr, this, nullptr);
    if (services_.battery) disconnect(services_.battery, nullptr, this, nullptr);
    delete body_;
}

// Only the switch is kept as a member, as the store's notificationsEnabledChanged handler must
// reach it later; the row and card around it are not needed again.
QWidget* NewAlertsSettingsView::buildGeneralCard(QWidget* parent)
{
    masterSwitch_ = new SettingsSwitch(sys(SystemColor::green));
    masterSwitch_->setObjectName(QStringLiteral("notificationsSwitch"));
    masterSwitch_->setCheckedSilently(services_.alertManager.notificationsEnabled());
    // The change hook: the flag goes into the store, then the whole alert state is written. First show writes nothing.
    connect(masterSwitch_, &SettingsSwitch::toggled, this, [this](bool enabled) {
        services_.alertManager.setNotificationsEnabled(enabled);
        services_.alertManager.saveAlerts();
    });
    auto* row = new ModernSettingsRow(
        "bell.fill"_sym, sys(SystemColor::blue),
        localized(QStringLiteral("Enable Notifications"), "Alerts master switch title"),
        localized(QStringLiteral("Show battery alerts and notifications"), "Alerts master switch subtitle"),
        masterSwitch_);
    auto* card = new SettingsCardSection(localized(QStringLiteral("General"), "Settings card title"), "gear"_sym,
                                         sys(SystemColor::gray), row, parent);
    card->setObjectName(QStringLiteral("alertsGeneralCard"));
    return card;
}

// Each row gets two bindings, one for its enabled flag and one for its sound file, aimed at its
// own fields of the shared PowerSourceAlert. The rows read and write the store through these, so
// the page passes no values along and only calls refresh on them.
QWidget* NewAlertsSettingsView::buildPowerSourceCard(QWidget* parent)
{
    AlertManager& manager = services_.alertManager;
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pluggedIn_ = new PowerSourceSettingsRow(
        {"bolt.fill"_sym, sys(SystemColor::yellow),
         localized(QStringLiteral("Plugged In"), "Power source alert row title"),
         localized(QStringLiteral("Notify when power adapter is connected"), "Plugged in alert row subtitle"),
         PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::pluggedInEnabled),
         PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::pluggedInSoundFilename)},
        services_, rows);
    pluggedIn_->setObjectName(QStringLiteral("pluggedInRow"));
    unplugged_ = new PowerSourceSettingsRow(
        {"bolt.slash.fill"_sym, sys(SystemColor::orange),
         localized(QStringLiteral("Unplugged"), "Power source alert row title"),
         localized(QStringLiteral("Notify when power adapter is disconnected"), "Unplugged alert row subtitle"),
         PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::unpluggedEnabled),
         PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::unpluggedSoundFilename)},
        services_, rows);
    unplugged_->setObjectName(QStringLiteral("unpluggedRow"));
    layout->addWidget(pluggedIn_);
    layout->addWidget(unplugged_);

    auto* card = new SettingsCardSection(localized(QStringLiteral("Power Source Alerts"), "Alerts page card title"),
                                         "powerplug.fill"_sym, sys(SystemColor::orange), rows, parent);
    card->setObjectName(QStringLiteral("powerSourceCard"));
    return card;
}

// The equal stretches on either side keep the button centred at any page width.
QWidget* NewAlertsSettingsView::buildResetRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, kResetRowTopSpace, 0, 0);
    resetButton_ =
        new SettingsPlateButton(localized(QStringLiteral("Reset All Alerts"), "Button to reset all alerts to defaults"),
                                {"arrow.counterclockwise"_sym}, row);
    resetButton_->setObjectName(QStringLiteral("resetAllAlertsButton"));
    connect(resetButton_, &QAbstractButton::clicked, this, [this] { confirmReset(); });
    layout->addStretch(1);
    layout->addWidget(resetButton_);
    layout->addStretch(1);
    return row;
}

// Used for the first section and for every replacement, so both get the same callback and object
// name. The callback only schedules work, which lets the section call it from its own handlers.
CustomSoundsSection* NewAlertsSettingsView::makeCustomSoundsSection(QWidget* parent)
{
    auto* section = new CustomSoundsSection(
        services_, [this] { scheduleCustomSoundsRebuild(); }, parent);
    section->setObjectName(QStringLiteral("customSoundsSection"));
    return section;
}

void NewAlertsSettingsView::scheduleCustomSoundsRebuild()
{
    // Called from inside the section's own handler: the section may not be destroyed before it returns.
    if (soundsRebuildPending_) return;
    // Collapses repeated requests: two changes before the posted task runs lead to one rebuild,
    // which is enough because the new section is built from the state at that time.
    soundsRebuildPending_ = true;
    // The page may be closed before the task runs. The QPointer is then null and the task does
    // nothing, where a captured this would dangle.
    services_.scheduler.post([page = QPointer<NewAlertsSettingsView>(this)] {
        if (page) page->rebuildCustomSounds();
    });
}

// Runs from the scheduler, with no handler of the old section on the stack, so that section can be
// deleted directly. The new one takes its place in the same layout, which keeps the order of the
// blocks.
void NewAlertsSettingsView::rebuildCustomSounds()
{
    // Cleared first, so a change reported from here on can schedule another rebuild.
    soundsRebuildPending_ = false;
    CustomSoundsSection* old = customSounds_;
    QWidget* holder = old->parentWidget();
    customSounds_ = makeCustomSoundsSection(holder);
    // replaceWidget hands back the layout item of the old widget, which the caller owns; the
    // widget itself is not deleted by this and goes at the end.
    delete holder->layout()->replaceWidget(old, customSounds_);
    // A child added to a shown page would appear only on a later pass; the section reads its list when shown.
    if (old->isVisible()) customSounds_->show();
    delete old;
}

// Hands each section its complete new list rather than a difference, so additions, removals and
// edits all arrive by the same route.
void NewAlertsSettingsView::followBatteryAlerts()
{
    const std::vector<BatteryAlert>& stored = services_.alertManager.batteryAlerts();
    lowBattery_->setAlerts(macAlertsOfSection(stored, AlertType::lowBattery));
    charged_->setAlerts(macAlertsOfSection(stored, AlertType::charged));
}

void NewAlertsSettingsView::followCharging()
{
    // A missing battery service counts as not charging.
    const bool charging = services_.battery && services_.battery->isCharging();
    for (CleanAlertSection* section : {lowBattery_, charged_})
        for (ModernAlertCard* card : section->cards())
            card->setCharging(charging);
}

// Blocks on the modal and resets only on confirmation. Nothing is redrawn here: the sections and
// rows follow when the store publishes its new state.
void NewAlertsSettingsView::confirmReset()
{
    ModalAlert alert;
    alert.title = localized(QStringLiteral("Reset to Default Alerts"), "Reset alerts confirmation title");
    // The message is given the number of alerts for other devices, which this page does not
    // display, counted before the question is asked.
    alert.message = resetConfirmationMessage(deviceAlertCount(services_.alertManager.batteryAlerts()));
    alert.buttons = {localized(QStringLiteral("Reset"), "Confirm button to reset alerts"),
                     localized(QStringLiteral("Cancel"), "Cancel button")};
    alert.style = ModalAlert::Style::warning;
    // The result is the index into alert.buttons: 0 is "Reset", 1 is "Cancel". Reordering the
    // buttons means changing this test too.
    if (services_.modal(alert) == 0) services_.alertManager.resetToDefaults();
}

} // namespace alertspage
