#pragma once

#include "ui/kit/Animation.h"

#include <QtWidgets/QWidget>

namespace chargingpage {

// The purple dot of a discharge in progress: an 8-point core under a ring that grows to 2.4 times its size while
// fading out, once every 1.8 s with an ease-out curve, from the moment the dot is shown until it is hidden. The pulse
// runs on the animation clock only while the dot is on screen; a dot shown again starts from a still ring.
class DischargingPulseDot final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 22;
    static constexpr double kDotDiameter = 8;
    static constexpr double kRingMaxScale = 2.4;
    static constexpr double kRingRestOpacity = 0.8;
    static constexpr double kPeriodSeconds = 1.8;

    explicit DischargingPulseDot(QWidget* parent = nullptr);

    bool isPulsing() const { return pulsing_; }
    // The ring now: its scale about the centre and its opacity.
    double ringScale() const;
    double ringOpacity() const;

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pulsing_ = false;
    // Share (0…1) of the current run, eased; it starts again from 0 every period.
    kit::AnimatedValue progress_{this};
};

} // namespace chargingpage
