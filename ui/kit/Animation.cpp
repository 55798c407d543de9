#include "ui/kit/Animation.h"

#include "ui/kit/AnimationClock.h"

#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

double easeInCubic(double t)
{
    return t * t * t;
}

double easeOutCubic(double t)
{
    return 1 - std::pow(1 - t, 3);
}

// The system's ease-in-out: a cubic Bézier with control points (0.42, 0) and (0.58, 1), solved for x.
double easeInOutBezier(double x)
{
    const auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0;
    double hi = 1;
    double t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bezier(t, 0.42, 0.58) < x) {
            lo = t;
        } else {
            hi = t;
        }
    }
    return bezier(t, 0.0, 1.0);
}

// Seconds of one loop of `curve`: its delay, then one run, or a run there and back when it autoreverses.
double loopSeconds(const AnimationCurve& curve)
{
    return curve.delay() + std::max(curve.duration(), 0.0) * (curve.repeats() && curve.autoreverses() ? 2 : 1);
}

// The curve's share of the change at `seconds` into the loop `loop`: the delay holds only the first loop.
double shareAt(const AnimationCurve& curve, double seconds, int loop)
{
    const double intoRun = seconds - (loop == 0 ? curve.delay() : 0);
    const double run = std::max(curve.duration(), 1e-6);
    double share = std::clamp(intoRun / run, 0.0, curve.repeats() && curve.autoreverses() ? 2.0 : 1.0);
    if (share > 1) share = 2 - share;
    return curve.value(share);
}

// Runs its loop in the share of the curve's time the clock gives (at least a millisecond: Qt stops an animation of
// no length before it is seen) and eases every frame by the curve.
template <typename Base> class CurveAnimation final : public Base {
public:
    template <typename... Args>
    explicit CurveAnimation(const AnimationCurve& curve, double factor, Args&&... args)
        : Base(std::forward<Args>(args)...), curve_(curve)
    {
        this->setDuration(std::max(1, static_cast<int>(std::lround(loopSeconds(curve) * factor * 1000))));
        this->setLoopCount(curve.repeats() ? -1 : 1);
        this->setEasingCurve(QEasingCurve::Linear);
    }

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override
    {
        const int loop = this->loopCount() == 1 ? 0 : this->currentLoop();
        return Base::interpolated(from, to, shareAt(curve_, progress * loopSeconds(curve_), loop));
    }

private:
    AnimationCurve curve_;
};

QString animationName(const QByteArray& property)
{
    return QStringLiteral("ambrel.animation.") + QString::fromLatin1(property);
}

} // namespace

AnimationCurve AnimationCurve::linear(double duration)
{
    return {Kind::linear, duration};
}

AnimationCurve AnimationCurve::easeIn(double duration)
{
    return {Kind::easeIn, duration};
}

AnimationCurve AnimationCurve::easeOut(double duration)
{
    return {Kind::easeOut, duration};
}

AnimationCurve AnimationCurve::easeInOut(double duration)
{
    return {Kind::easeInOut, duration};
}

AnimationCurve AnimationCurve::spring(double response, double dampingFraction)
{
    AnimationCurve curve(Kind::spring, 0);
    curve.response_ = std::max(response, 0.01);
    curve.damping_ = std::max(dampingFraction, 0.01);
    // Settling time: the last moment, in steps of 1 ms up to 10 s, the spring is more than 0.1 % away from its
    // target. Past the moment its decay envelope falls below that (with a margin for rounding) it never is again,
    // so the steps stop there: a few hundred evaluations where ten thousand were made, at every spring made.
    const double envelopeEnd = curve.springEnvelopeEnd(0.0009);
    double settled = 0;
    for (double t = 0; t < 10 && t < envelopeEnd; t += 0.001) {
        if (std::abs(1 - curve.springValue(t)) > 0.001) {
            settled = t + 0.001;
        }
    }
    curve.duration_ = settled;
    return curve;
}

AnimationCurve AnimationCurve::delayed(double seconds) const
{
    AnimationCurve curve = *this;
    curve.delay_ = std::max(seconds, 0.0);
    return curve;
}

AnimationCurve AnimationCurve::repeatForever(bool autoreverses) const
{
    AnimationCurve curve = *this;
    curve.repeats_ = true;
    curve.autoreverses_ = autoreverses;
    return curve;
}

double AnimationCurve::springEnvelopeEnd(double bound) const
{
    // From this moment on |1 - springValue(t)| stays below the bound: each case's distance from the target is at
    // most a constant times a decaying exponential, solved for the bound.
    const double omega = 2 * std::numbers::pi / response_;
    const double zeta = damping_;
    if (zeta < 1) {
        // e^(-ζωt) |cos ωd t + ζω/ωd sin ωd t| <= e^(-ζωt) / sqrt(1 - ζ²)
        return std::log(1 / (bound * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
    }
    if (zeta == 1) {
        // e^(-ωt) (1 + ωt) <= (2 / sqrt(e)) e^(-ωt / 2)
        return 2 * std::log(2 / (std::sqrt(std::numbers::e) * bound)) / omega;
    }
    // (|r2| e^(r1 t) - |r1| e^(r2 t)) / (|r2| - |r1|) <= |r2| / (|r2| - |r1|) e^(r1 t)
    const double root = std::sqrt(zeta * zeta - 1);
    const double slow = omega * (zeta - root);
    const double fast = omega * (zeta + root);
    return std::log(fast / ((fast - slow) * bound)) / slow;
}

double AnimationCurve::springValue(double t) const
{
    const double omega = 2 * std::numbers::pi / response_;
    const double zeta = damping_;
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
    }
    if (zeta == 1) {
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - root);
    const double r2 = -omega * (zeta + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double AnimationCurve::value(double progress) const
{
    const double p = std::clamp(progress, 0.0, 1.0);
    switch (kind_) {
    case Kind::linear:
        return p;
    case Kind::easeIn:
        return easeInCubic(p);
    case Kind::easeOut:
        return easeOutCubic(p);
    case Kind::easeInOut:
        return easeInOutBezier(p);
    case Kind::spring:
        return p >= 1 ? 1.0 : springValue(p * duration_);
    }
    return p;
}

void stopAnimatingProperty(QObject* target, const QByteArray& property)
{
    if (target == nullptr) return;
    if (auto* running = target->findChild<QPropertyAnimation*>(animationName(property), Qt::FindDirectChildrenOnly)) {
        running->stop();
        running->setObjectName(QString());
        running->deleteLater();
    }
}

QVariantAnimation* animateProperty(QObject* target, const QByteArray& property, const QVariant& to,
                                   const AnimationCurve& curve, std::function<void()> finished)
{
    if (target == nullptr) return nullptr;
    stopAnimatingProperty(target, property);
    const double factor = animationDurationFactor();
    if (factor <= 0) {
        target->setProperty(property.constData(), to);
        if (finished) finished();
        return nullptr;
    }
    auto* animation = new CurveAnimation<QPropertyAnimation>(curve, factor, target, property, target);
    animation->setObjectName(animationName(property));
    animation->setEndValue(to);
    if (finished) {
        // Only a run that reaches its end counts: one replaced by a newer animation is stopped, not finished.
        QObject::connect(animation, &QAbstractAnimation::finished, target, std::move(finished));
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

AnimatedValue::AnimatedValue(QWidget* owner, double initial) : owner_(owner), value_(initial), target_(initial) {}

AnimatedValue::~AnimatedValue()
{
    stop();
}

void AnimatedValue::animateTo(double target, const AnimationCurve& curve, std::function<void()> finished)
{
    stop();
    target_ = target;
    const double factor = animationDurationFactor();
    if (factor <= 0 || owner_ == nullptr) {
        show(target);
        if (finished) finished();
        return;
    }
    auto* animation = new CurveAnimation<QVariantAnimation>(curve, factor, owner_);
    animation->setStartValue(value_);
    animation->setEndValue(target);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner_,
                     [this](const QVariant& value) { show(value.toDouble()); });
    if (finished) QObject::connect(animation, &QAbstractAnimation::finished, owner_, std::move(finished));
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AnimatedValue::set(double value)
{
    stop();
    target_ = value;
    show(value);
}

bool AnimatedValue::isMoving() const
{
    return animation_ != nullptr && animation_->state() == QAbstractAnimation::Running;
}

void AnimatedValue::stop()
{
    if (animation_ == nullptr) return;
    QVariantAnimation* animation = animation_;
    animation_ = nullptr;
    // Disconnect first: stopping emits nothing we want, and the owner may be half destroyed.
    QObject::disconnect(animation, nullptr, owner_, nullptr);
    animation->stop();
}

void AnimatedValue::show(double value)
{
    if (value == value_) return;
    value_ = value;
    if (onChange_) onChange_(value);
    if (owner_ != nullptr) owner_->update();
}

double secondsSinceReferenceDate(const QDateTime& time)
{
    static const qint64 referenceMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return static_cast<double>(time.toMSecsSinceEpoch() - referenceMs) / 1000.0;
}

} // namespace kit
