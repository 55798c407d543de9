#include "ui/kit/Animation.h"

#include <QtCore/QPropertyAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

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

class CurvePropertyAnimation final : public QPropertyAnimation {
public:
    CurvePropertyAnimation(QObject* target, const QByteArray& property, const AnimationCurve& curve)
        : QPropertyAnimation(target, property, target), curve_(curve)
    {
        const double run = std::max(curve.duration(), 0.0);
        const double total = curve.delay() + run * (curve.repeats() && curve.autoreverses() ? 2 : 1);
        setDuration(std::max(1, static_cast<int>(std::lround(total * 1000))));
        setLoopCount(curve.repeats() ? -1 : 1);
        setEasingCurve(QEasingCurve::Linear);
    }

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override
    {
        const double total = duration() / 1000.0;
        double seconds = progress * total - (loopCount() == 1 || currentLoop() == 0 ? curve_.delay() : 0);
        const double run = std::max(curve_.duration(), 1e-6);
        double share = std::clamp(seconds / run, 0.0, curve_.repeats() && curve_.autoreverses() ? 2.0 : 1.0);
        if (share > 1) {
            share = 2 - share;
        }
        return QPropertyAnimation::interpolated(from, to, curve_.value(share));
    }

private:
    AnimationCurve curve_;
};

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
    // Settling time: the last moment the spring is more than 0.1 % away from its target.
    double settled = 0;
    for (double t = 0; t < 10; t += 0.001) {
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

QVariantAnimation* animateProperty(QObject* target, const QByteArray& property, const QVariant& to,
                                   const AnimationCurve& curve)
{
    if (target == nullptr) {
        return nullptr;
    }
    const QString name = QStringLiteral("ambrel.animation.") + QString::fromLatin1(property);
    if (auto* running = target->findChild<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly)) {
        running->stop();
        running->setObjectName(QString());
        running->deleteLater();
    }
    auto* animation = new CurvePropertyAnimation(target, property, curve);
    animation->setObjectName(name);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

double secondsSinceReferenceDate(const QDateTime& time)
{
    static const qint64 referenceMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return static_cast<double>(time.toMSecsSinceEpoch() - referenceMs) / 1000.0;
}
