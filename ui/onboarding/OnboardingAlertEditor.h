#pragma once

#include "battery/BatteryAlert.h"
#include "ui/kit/Animation.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
namespace alertspage {
class CompactSoundDropdown;
} // namespace alertspage
namespace battery {
class SoundPlayer;
class SoundRegistry;
} // namespace battery
namespace kit {
class FoldingBox;
class ModernSlider;
class SettingsSwitch;
} // namespace kit

namespace onboarding {

// One row of the onboarding's alert list: a card naming the alert ("15% Battery Alert") beside a dot in its colour;
// while selected it opens to the threshold slider (1 to 100, whole percents), the colour swatches of its type, the
// glow switch and the sound picker. Every change goes at once through the binding; the row changes only the
// alert's percentage, colour, glow and sound, and stores nothing itself. Call refresh() after the bound alert changed
// elsewhere. Main thread only; the sounds must outlive the row.
class OnboardingAlertEditor final : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<battery::BatteryAlert()> get;
        std::function<void(const battery::BatteryAlert&)> set;
    };

    OnboardingAlertEditor(Binding alert, bool isSelected, battery::SoundRegistry& sounds, battery::SoundPlayer& player,
                          QWidget* parent = nullptr);

    battery::BatteryAlert alert() const { return binding_.get(); }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // Redraws the title, dot, swatches and controls from the bound alert.
    void refresh();

    // The title as shown, e.g. "15% Battery Alert".
    QString titleText() const;
    // The swatches shown, in order, and whether each carries the ring; empty while collapsed.
    struct Swatch {
        battery::AlertColor color;
        bool ringed;
    };
    std::vector<Swatch> swatches() const;
    // What a click on the swatch of `color` does.
    void pickColor(battery::AlertColor color);
    kit::ModernSlider* slider() const { return slider_; }
    kit::SettingsSwitch* glowSwitch() const { return glow_; }
    alertspage::CompactSoundDropdown* soundPicker() const { return sound_; }
    // The chevron's turn, in degrees (90 while selected).
    double chevronAngle() const;

Q_SIGNALS:
    // A click anywhere on the card outside its controls.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* buildExpanded();
    void rebuildSwatches();
    void rebuildSlider();
    void edit(const std::function<void(battery::BatteryAlert&)>& change);

    Binding binding_;
    battery::SoundRegistry& sounds_;
    battery::SoundPlayer& player_;
    bool selected_;
    kit::AnimatedValue selection_;
    QWidget* dot_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* chevron_ = nullptr;
    kit::FoldingBox* expanded_ = nullptr;
    QWidget* sliderHost_ = nullptr;
    kit::ModernSlider* slider_ = nullptr;
    QWidget* swatchRow_ = nullptr;
    std::vector<QAbstractButton*> swatchButtons_;
    kit::SettingsSwitch* glow_ = nullptr;
    alertspage::CompactSoundDropdown* sound_ = nullptr;
    battery::AlertColor sliderColor_ = battery::AlertColor::red;
};

} // namespace onboarding
