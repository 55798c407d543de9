#pragma once

#include "battery/BatteryAlert.h"
#include "devices/BluetoothDevice.h"
#include "ui/kit/ModernSlider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QVBoxLayout;
namespace alertspage {
class AlertColorSwatch;
class AlertPositionButton;
class CompactSoundDropdown;
} // namespace alertspage
namespace battery {
class SoundPlayer;
class SoundRegistry;
} // namespace battery
namespace kit {
class PushButton;
class SettingsSwitch;
} // namespace kit

namespace devicespage {

class DeviceAlertPreviewPanel;
class RoundSymbolButton;
class SymbolGlyphView;

// What the device alert views reach besides the alert store: the sound catalogue and player, and the real device
// toast that "Test" shows. Everything named outlives the views.
struct DeviceAlertServices {
    battery::SoundRegistry& soundRegistry;
    battery::SoundPlayer& soundPlayer;
    // The toasts' showDeviceToast: the alert, its device and the level to show. Empty shows nothing.
    std::function<void(const battery::BatteryAlert&, const devices::BluetoothDevice&, std::optional<std::int64_t>)>
        showDeviceToast;
};

// One low-battery or charged alert of an external device inside the device alert editor. Collapsed, a header: the
// type icon, the threshold badge, the summary line, the action slot (the draft's "Save Alert", "Save" with unsaved
// changes, else the expand button) and the delete button. Expanded, the editor panel below it: the threshold slider
// over the type's range, colour swatches, sound, position, glow and persistence, and the toast preview with "Test".
//
// Every control writes the card's working copy and marks it unsaved; only Save hands the copy to the editor, and the
// card never stores, deletes or expands itself: it asks through its three actions. A new alert value from the editor
// replaces the working copy only while nothing is unsaved. Main thread only.
class DeviceAlertCard final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(bool)> onExpand;
        std::function<void(const battery::BatteryAlert&)> onSave;
        std::function<void()> onDelete;
    };

    DeviceAlertCard(devices::BluetoothDevice device, battery::BatteryAlert alert, bool isExpanded, bool isDraft,
                    DeviceAlertServices services, Actions actions, QWidget* parent = nullptr);

    // The editor's redraw with the alert as it holds it now, and whether it shows this card expanded.
    void setAlert(const battery::BatteryAlert& alert);
    void setExpanded(bool expanded);

    const battery::BatteryAlert& alert() const { return alert_; }
    const battery::BatteryAlert& editingAlert() const { return editing_; }
    bool isExpanded() const { return isExpanded_; }
    bool isDraft() const { return isDraft_; }
    bool hasUnsavedChanges() const { return unsaved_; }
    bool isTrashHovered() const { return trashHovered_; }

    // The controls' writes: each sets the copy's field and marks it unsaved, also when the value is unchanged.
    void editPercentage(double value);
    void editColor(battery::AlertColor color);
    void editSound(const QString& filename);
    void editPosition(battery::AlertPosition position);
    void editShowGlow(bool on);
    void editKeepUntilDismissed(bool on);

    // The header's Save: hands the copy over, clears the flag and, for a stored alert, asks to collapse.
    void save();
    // The preview's Test: the real device toast with the edited alert at its threshold, then its sound.
    void testAlert();
    QString summaryText() const;

    // The parts, for tests; null while not shown.
    QLabel* badge() const { return badge_; }
    QLabel* summaryLabel() const { return summary_; }
    kit::PushButton* saveButton() const;
    RoundSymbolButton* expandButton() const;
    RoundSymbolButton* deleteButton() const { return delete_; }
    QWidget* panel() const { return panel_; }
    kit::ModernSlider* slider() const { return slider_; }
    alertspage::AlertColorSwatch* swatch(battery::AlertColor color) const;
    alertspage::AlertPositionButton* positionButton(battery::AlertPosition position) const;
    alertspage::CompactSoundDropdown* soundPicker() const { return soundPicker_; }
    kit::SettingsSwitch* glowSwitch() const { return glow_; }
    kit::SettingsSwitch* persistentSwitch() const { return persistent_; }
    DeviceAlertPreviewPanel* previewPanel() const { return preview_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Change> void edit(Change&& change);
    void buildHeader();
    void buildPanel();
    void placeSlider();
    void refresh();

    devices::BluetoothDevice device_;
    battery::BatteryAlert alert_;
    battery::BatteryAlert editing_;
    bool isExpanded_;
    bool isDraft_;
    bool unsaved_ = false;
    bool trashHovered_ = false;
    DeviceAlertServices services_;
    Actions actions_;

    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    SymbolGlyphView* typeIcon_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* summary_ = nullptr;
    kit::PushButton* draftSave_ = nullptr;
    kit::PushButton* save_ = nullptr;
    RoundSymbolButton* expand_ = nullptr;
    RoundSymbolButton* delete_ = nullptr;

    QWidget* panel_ = nullptr;
    QLabel* panelBadge_ = nullptr;
    QVBoxLayout* sliderHolder_ = nullptr;
    QPointer<kit::ModernSlider> slider_;
    std::map<battery::AlertColor, alertspage::AlertColorSwatch*> swatches_;
    std::map<battery::AlertPosition, alertspage::AlertPositionButton*> positions_;
    alertspage::CompactSoundDropdown* soundPicker_ = nullptr;
    kit::SettingsSwitch* glow_ = nullptr;
    kit::SettingsSwitch* persistent_ = nullptr;
    DeviceAlertPreviewPanel* preview_ = nullptr;
};

} // namespace devicespage
