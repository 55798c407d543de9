#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QVariantAnimation>

#include <functional>

class QObject;
class QWidget;

namespace kit {

// Seconds since the platform's reference date, 1 January 2001 00:00:00 UTC, of a wall-clock time: the instant that
// timeline-driven drawings take their phase at.
double secondsSinceReferenceDate(const QDateTime& time);

// The timing of an animated change: a curve over a duration, or a damped spring, optionally delayed and
// repeated. Times are in seconds.
class AnimationCurve {
public:
    enum class Kind { linear, easeIn, easeOut, easeInOut, spring };

    static AnimationCurve linear(double duration);
    static AnimationCurve easeIn(double duration);
    static AnimationCurve easeOut(double duration);
    static AnimationCurve easeInOut(double duration = 0.35);
    // A spring that takes `response` seconds per oscillation (stiffness) and loses the share
    // `dampingFraction` of it each cycle: 1 settles without overshoot, below 1 overshoots and rings.
    static AnimationCurve spring(double response = 0.55, double dampingFraction = 0.825);
    // The system's default animation.
    static AnimationCurve standard() { return easeInOut(0.35); }

    AnimationCurve delayed(double seconds) const;
    // Runs again and again; with `autoreverses`, every second run goes back to the start.
    AnimationCurve repeatForever(bool autoreverses = true) const;

    Kind kind() const { return kind_; }
    // Seconds of one run. For a spring, the time it takes to come within 0.1 % of the target for good.
    double duration() const { return duration_; }
    double delay() const { return delay_; }
    bool repeats() const { return repeats_; }
    bool autoreverses() const { return autoreverses_; }
    double response() const { return response_; }
    double dampingFraction() const { return damping_; }

    // The animated share of the change at `progress` (0…1) of one run: 0 at the start, 1 at the end. A
    // spring may pass 1 on the way.
    double value(double progress) const;

    bool operator==(const AnimationCurve&) const = default;

private:
    AnimationCurve(Kind kind, double duration) : kind_(kind), duration_(duration) {}
    double springValue(double seconds) const;
    // The moment from which the spring stays within bound of its target.
    double springEnvelopeEnd(double bound) const;

    Kind kind_;
    double duration_;
    double delay_ = 0;
    bool repeats_ = false;
    bool autoreverses_ = false;
    double response_ = 0;
    double damping_ = 0;
};

// Curves the views share.
struct Motion {
    static AnimationCurve hover() { return AnimationCurve::easeInOut(0.2); }
    // The quick fade of a control's hover fill.
    static AnimationCurve hoverFade() { return AnimationCurve::easeInOut(0.1); }
    static AnimationCurve sectionExpand() { return AnimationCurve::spring(0.28, 0.9); }
    static AnimationCurve toggleSwitch() { return AnimationCurve::spring(0.3, 0.7); }
    static AnimationCurve levelBar() { return AnimationCurve::easeInOut(0.4); }
    static AnimationCurve batteryFillSlide() { return AnimationCurve::linear(0.35); }
};

// Animates the Qt property `property` of `target` from its current value to `to` along `curve`, replacing
// a kit animation of the same property still running (the new one starts where that one stood), and calls
// `finished` once the value has reached `to`. The animation runs on the AnimationClock, is owned by `target` and
// deletes itself when done. When motion is off (the clock's duration factor is 0) the value is set at once,
// `finished` runs before the call returns and the result is null. Widgets only: services take their time from
// platform::Scheduler.
QVariantAnimation* animateProperty(QObject* target, const QByteArray& property, const QVariant& to,
                                   const AnimationCurve& curve, std::function<void()> finished = {});
// Stops the kit animation of `property` on `target`, if one runs, leaving the value where it stood.
void stopAnimatingProperty(QObject* target, const QByteArray& property);

// A number a widget draws that moves to each new target along a kit curve, repainting its owner at every frame: the
// member that takes the place of a Qt property with a setter written only for an animation. Starting a new motion
// takes over from where the running one stood.
class AnimatedValue {
public:
    explicit AnimatedValue(QWidget* owner, double initial = 0);
    ~AnimatedValue();
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    // The value to draw now.
    double value() const { return value_; }
    operator double() const { return value_; }
    // Where the value is going (or stands).
    double target() const { return target_; }
    bool isMoving() const;

    // Moves to `target` along `curve`; `finished` runs once it is there (at once when motion is off).
    void animateTo(double target, const AnimationCurve& curve, std::function<void()> finished = {});
    // Jumps to `value`, stopping any motion.
    void set(double value);
    // Called with each new value, before the owner repaints (for owners that lay out by it).
    void onChange(std::function<void(double)> callback) { onChange_ = std::move(callback); }

private:
    void stop();
    void show(double value);

    QWidget* owner_;
    double value_;
    double target_;
    QPointer<QVariantAnimation> animation_;
    std::function<void(double)> onChange_;
};

} // namespace kit
