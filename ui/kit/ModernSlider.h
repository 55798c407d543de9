#pragma once

#include "ui/kit/SystemColor.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace kit {

// The value a slider of width `width` writes for a pointer at `x` (both in the slider's own points): x / width as a
// fraction (0 when below 0 or not a number, 1 above 1), spread over lower…upper, brought to the nearest whole
// multiple of `step` (halves away from zero), then held inside lower…upper. So range 80…100 step 5 at 30 % gives
// 86 → 85, and range 1…100 step 5 at the left end gives 0 → 1.
double modernSliderValue(double x, double width, double lower, double upper, double step);

// How far along the track `value` lies: (value − lower) / (upper − lower), taken as it comes (a value outside the
// range draws outside the track); 0 for an empty range.
double modernSliderFraction(double value, double lower, double upper);

// The settings pages' own slider: a filled track with a round thumb, 20 pt high, as wide as it is given. It keeps no
// value of its own: it draws `binding.get()` and, on a press and on every movement of a drag, calls `binding.set`
// with the stepped value, also when that equals the current one. What a write does (store, tell a service) is the
// binding's business; call update() after the bound value changed elsewhere. No keyboard control.
class ModernSlider final : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    ModernSlider(Binding binding, double lower, double upper, double step, SystemColor color,
                 QWidget* parent = nullptr);

    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double step() const { return step_; }
    SystemColor color() const { return color_; }
    double value() const;

    // Delivers the value for a pointer at `x` as a press or drag there does.
    void deliverAt(double x);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Binding binding_;
    double lower_;
    double upper_;
    double step_;
    SystemColor color_;
    bool dragging_ = false;
};

} // namespace kit
