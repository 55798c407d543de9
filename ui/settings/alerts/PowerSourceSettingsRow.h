#pragma once

#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

namespace battery {
class AlertManager;
struct PowerSourceAlert;
} // namespace battery
namespace kit {
class FoldingBox;
class ModernSettingsRow;
class SettingsSwitch;
} // namespace kit

namespace alertspage {

class CompactSoundDropdown;
struct AlertsPageServices;

// One of the two rows of the "Power Source Alerts" card: a settings row with an on/off switch and, while the alert is
// on, a "Sound" line with the sound picker folding open under it over 0.2 s. Both values live in the alert store's
// power-source alert, reached through the two bindings; every change of either (a switch flip, a sound choice, or a
// change of the bound on/off value from elsewhere, seen on refresh()) is followed by one saveAlerts. Keeps no state of
// its own.
class PowerSourceSettingsRow final : public QWidget {
    Q_OBJECT

public:
    struct BoolBinding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    struct StringBinding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    struct Fields {
        kit::SymbolName icon;
        QColor iconColor;
        QString title; // localization keys
        QString subtitle;
        BoolBinding isEnabled;
        StringBinding soundFilename;
    };

    PowerSourceSettingsRow(Fields fields, const AlertsPageServices& services, QWidget* parent = nullptr);

    // A binding into one field of the store's power-source alert: a write publishes the changed copy at once.
    static BoolBinding bindingTo(battery::AlertManager& store, bool battery::PowerSourceAlert::*field);
    static StringBinding bindingTo(battery::AlertManager& store, QString battery::PowerSourceAlert::*field);

    // Re-reads both bindings (the page calls it after the store published); a changed on/off value saves the store.
    void refresh();

    // Whether the sound line is shown or on its way in.
    bool isSoundLineShown() const;
    kit::SettingsSwitch* enabledSwitch() const { return switch_; }
    CompactSoundDropdown* soundPicker() const { return picker_; }
    kit::ModernSettingsRow* settingsRow() const { return row_; }

private:
    Fields fields_;
    const AlertsPageServices& services_;
    bool lastEnabled_ = false;
    kit::ModernSettingsRow* row_ = nullptr;
    kit::SettingsSwitch* switch_ = nullptr;
    kit::FoldingBox* soundFold_ = nullptr;
    QWidget* soundLine_ = nullptr;
    CompactSoundDropdown* picker_ = nullptr;
};

} // namespace alertspage
