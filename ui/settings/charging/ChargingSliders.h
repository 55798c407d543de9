#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QLabel;
namespace battery {
class BatteryService;
} // namespace battery
namespace charging {
class ChargingService;
} // namespace charging
namespace kit {
class ModernSlider;
} // namespace kit

namespace chargingpage {

// One slider block of the charging page: its value row (label, value badge, and in the heat block the battery
// temperature), the charge limit's hint, the slider and its scale. Each value the slider delivers is written to the
// charging service at once (see the three builders); the block re-reads the service after each write and after each
// change the service publishes, so the badge and the thumb follow the drag and a write from elsewhere (an alert, a
// defaults write) alike. The service's own 0.25 s debounce still holds the hardware writes back until the drag
// pauses.
//
// The badge shows the stored setting, not the slider's position. Main thread only; the service (and the battery
// service of the heat block) must outlive the block.
class ChargingSliderSection final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { limit, sailingThreshold, heatThreshold };

    Kind kind() const { return kind_; }
    kit::ModernSlider* slider() const { return slider_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* badge() const { return badge_; }
    // Only the charge limit has a hint, and only the heat threshold a temperature; null otherwise.
    QLabel* hintLabel() const { return hint_; }
    QLabel* temperatureLabel() const { return temperature_; }
    const QList<QLabel*>& scaleLabels() const { return scale_; }

    // Re-reads the setting (and the temperature) into the badge and the thumb.
    void refresh();

private:
    friend ChargingSliderSection* limitSliderSection(charging::ChargingService&, bool, std::int64_t, std::int64_t,
                                                     QWidget*);
    friend ChargingSliderSection* sailingThresholdSection(charging::ChargingService&, QWidget*);
    friend ChargingSliderSection* heatThresholdSection(charging::ChargingService&, const battery::BatteryService&,
                                                       QWidget*);

    ChargingSliderSection(Kind kind, charging::ChargingService& service, const battery::BatteryService* battery,
                          bool nativeLimit, double lower, double upper, QWidget* parent);
    std::int64_t storedValue() const;
    void write(double value);

    Kind kind_;
    charging::ChargingService& service_;
    const battery::BatteryService* battery_;
    QString badgeFormat_;
    kit::ModernSlider* slider_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* temperature_ = nullptr;
    QList<QLabel*> scale_;
};

// The charge limit over lower…upper (80…100 step 5 with `nativeLimit`, else 50…100 step 1). A write stores
// limitPercent; the service's change handling then runs with the old value (nothing when unchanged, else the
// debounced pass and the config notification). The card insets it; the block has no margins of its own.
ChargingSliderSection* limitSliderSection(charging::ChargingService& service, bool nativeLimit, std::int64_t lower,
                                          std::int64_t upper, QWidget* parent = nullptr);
// Null while Sailing Mode is off. A divider then the block; a write goes through setSailingThresholdPercent.
ChargingSliderSection* sailingThresholdSection(charging::ChargingService& service, QWidget* parent = nullptr);
// Null while Heat Protection is off. A divider then the block with the battery temperature; a write stores the
// threshold and, when it changed, schedules the service's debounced pass.
ChargingSliderSection* heatThresholdSection(charging::ChargingService& service, const battery::BatteryService& battery,
                                            QWidget* parent = nullptr);

} // namespace chargingpage
