#pragma once

#include "ui/settings/alerts/AlertsPageServices.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace settings {
class SettingsPlateButton;
}
namespace kit {
class SettingsSwitch;
} // namespace kit

namespace alertspage {

class CleanAlertSection;
class CustomSoundsSection;
class PowerSourceSettingsRow;

// The Alerts page of the settings window: the master switch, the Mac's low-battery and charged alerts, the plug and
// unplug alerts, the imported sounds and "Reset All Alerts". It keeps no alert data: every control reads and writes
// the alert store, and the page redraws its parts whenever the store publishes. Alerts of other devices are edited on
// the Devices page and never shown here.
//
// Made anew each time the window shows the page. Main thread only; the services must outlive the page.
class NewAlertsSettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit NewAlertsSettingsView(AlertsPageServices services, QWidget* parent = nullptr);
    ~NewAlertsSettingsView() override;

    static QString subtitleKey() { return QStringLiteral("Configure battery notifications and visual effects"); }

    // The reset button's action: the confirmation, and on "Reset" the store's reset.
    void confirmReset();

    const AlertsPageServices& services() const { return services_; }
    kit::SettingsSwitch* masterSwitch() const { return masterSwitch_; }
    CleanAlertSection* lowBatterySection() const { return lowBattery_; }
    CleanAlertSection* chargedSection() const { return charged_; }
    PowerSourceSettingsRow* pluggedInRow() const { return pluggedIn_; }
    PowerSourceSettingsRow* unpluggedRow() const { return unplugged_; }
    CustomSoundsSection* customSoundsSection() const { return customSounds_; }
    settings::SettingsPlateButton* resetButton() const { return resetButton_; }

private:
    QWidget* buildGeneralCard(QWidget* parent);
    QWidget* buildPowerSourceCard(QWidget* parent);
    QWidget* buildResetRow(QWidget* parent);
    CustomSoundsSection* makeCustomSoundsSection(QWidget* parent);
    // An import or a deletion happened inside the sounds section: it is replaced by a fresh one on a later pass.
    void scheduleCustomSoundsRebuild();
    void rebuildCustomSounds();
    void followBatteryAlerts();
    void followCharging();

    AlertsPageServices services_;
    QWidget* body_ = nullptr;
    bool soundsRebuildPending_ = false;
    kit::SettingsSwitch* masterSwitch_ = nullptr;
    CleanAlertSection* lowBattery_ = nullptr;
    CleanAlertSection* charged_ = nullptr;
    PowerSourceSettingsRow* pluggedIn_ = nullptr;
    PowerSourceSettingsRow* unplugged_ = nullptr;
    CustomSoundsSection* customSounds_ = nullptr;
    settings::SettingsPlateButton* resetButton_ = nullptr;
};

} // namespace alertspage
