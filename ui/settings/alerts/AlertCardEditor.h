#pragma once

#include "battery/BatteryAlert.h"
#include "ui/kit/ModernSlider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <map>

class QHBoxLayout;
class QVBoxLayout;
namespace kit {
class SettingsSwitch;
} // namespace kit

namespace alertspage {

class CompactSoundDropdown;
class ModernAlertCard;
struct AlertsPageServices;

// One colour swatch of the editor: a 24 pt circle in the colour's gradient; while selected, ringed 2 pt in the
// colour and drawn at 110 %.
class AlertColorSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    AlertColorSwatch(battery::AlertColor color, QWidget* parent = nullptr);

    battery::AlertColor color() const { return color_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    battery::AlertColor color_;
    bool selected_ = false;
};

// One position button of the editor: the position's symbol on a 28 × 20 pt rounded tile, white on the accent colour
// while selected, secondary on a faint tile otherwise.
class AlertPositionButton final : public QAbstractButton {
    Q_OBJECT

public:
    AlertPositionButton(battery::AlertPosition position, QWidget* parent = nullptr);

    battery::AlertPosition position() const { return position_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    battery::AlertPosition position_;
    bool selected_ = false;
};

// The controls of an expanded alert card: the percentage row (title and a 1…100 slider in the copy's colour) and the
// control row (Color, Position, Sound, Border Glow, Persistent). Each control shows the card's editing copy and
// writes through the card's edit… functions; call refresh() after the copy changed. The swatches offered follow the
// type of the card's stored alert.
class AlertCardEditor final : public QWidget {
    Q_OBJECT

public:
    AlertCardEditor(ModernAlertCard& card, const AlertsPageServices& services, QWidget* parent = nullptr);

    void refresh();

    kit::ModernSlider* slider() const { return slider_; }
    // Null for a colour the type does not offer.
    AlertColorSwatch* swatch(battery::AlertColor color) const;
    AlertPositionButton* positionButton(battery::AlertPosition position) const;
    CompactSoundDropdown* soundPicker() const { return soundPicker_; }
    kit::SettingsSwitch* glowSwitch() const { return glowSwitch_; }
    kit::SettingsSwitch* persistentSwitch() const { return persistentSwitch_; }

private:
    void placeSlider();

    ModernAlertCard& card_;
    QVBoxLayout* percentageRow_ = nullptr;
    // The slider's colour is fixed when it is made, so a colour change replaces it.
    QPointer<kit::ModernSlider> slider_;
    std::map<battery::AlertColor, AlertColorSwatch*> swatches_;
    std::map<battery::AlertPosition, AlertPositionButton*> positions_;
    CompactSoundDropdown* soundPicker_ = nullptr;
    kit::SettingsSwitch* glowSwitch_ = nullptr;
    kit::SettingsSwitch* persistentSwitch_ = nullptr;
};

} // namespace alertspage
