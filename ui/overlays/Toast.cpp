/*
 * Draws and animates one toast as a widget. The constructor wires up the children, the stored size
 * setting and the manager's signal; the first show plays the entrance, and shouldExit turning true
 * plays the exit, whose last step calls onDismiss. computeLayout() gives fixed places for the
 * content and contentTransform() turns the animated values into one transform over them;
 * paintEvent() and layoutChildren() use both, so painted parts and child widgets stay aligned.
 * isExiting_ is never cleared once set, and from then on hovering and further dismiss requests are
 * ignored.
 */
#include "ui/overlays/Toast.h"

#include "ui/kit/HoverTracker.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/overlays/CalculatingIndicator.h"
#include "ui/overlays/NotificationScale.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/ToastCloseButton.h"
#include "ui/overlays/ToastRules.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace overlays {

namespace {

using namespace std::chrono_literals;

constexpr qreal kCriticalRingOutset = 8;
constexpr qreal kBorderInset = 8;
// With these insets the row is 340 - 56 = 284 by 90 - 40 = 50 points, at x 88 to 372 and y 180 to
// 230 in the widget.
constexpr qreal kRowInsetX = 28;
constexpr qreal kRowInsetY = 20;
constexpr qreal kRowSpacing = 20;
constexpr qreal kTitleSpacing = 4;
constexpr qreal kCloseTrailingInset = 24;
constexpr double kSymbolPointSize = 28;
constexpr double kTitlePointSize = 20;
constexpr double kSubtitlePointSize = 14;

// Shared by the button and computeLayout(), which needs the diameter to find the control's centre;
// a separate number there could drift from the size drawn.
const ToastCloseButtonLabel kCloseLabel = toastCloseButtonLabel(42, 0.46);

QFont titleFont(bool custom)
{
    return systemFont(kTitlePointSize, custom ? FontWeight::semibold : FontWeight::bold);
}

QFont subtitleFont()
{
    return systemFont(kSubtitlePointSize);
}

// Inset of a border stroke drawn inside its bounds: the line's centre lies half its width further in.
QRectF insideStroke(const QRectF& bounds, qreal inset, qreal width)
{
    // A stroke lies half on each side of its path. For inset 4 and width 4, d is 6 and the line
    // covers 4 to 8 points inside the bounds; for 10 and 1.5, d is 10.75 and it covers 10 to 11.5.
    const qreal d = inset + width / 2;
    return bounds.adjusted(d, d, -d, -d);
}

} // namespace

// Where the content row's parts sit, in the capsule's untransformed coordinates.
struct Toast::Layout {
    ToastSymbol symbol;
    QRectF symbolRect;
    QString title;
    QColor titleColor;
    QFont titleFont;
    QRectF titleRect;
    ToastSubtitle subtitle;
    QRectF subtitleRect;
    QPointF closeCentre;
};

// The content is copied and stays the same for the toast's life, so choices made from it here,
// such as whether there is an indicator, need no later update.
Toast::Toast(const OverlayContext& context, const ToastContent& content, ToastManager& manager,
             std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), context_(context), content_(content), manager_(manager), onDismiss_(std::move(onDismiss))
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(sizeHint());

    sizeFactor_ = storedNotificationScaleFactor(context_.defaults);
    scaleObserver_ =
        context_.defaults.observe(kNotificationScale.key(), [this](const QString&, const platform::Value&) {
            // Reads the setting again through the function used at the start, not from the value
            // passed in, so that both paths convert it alike. The children depend on the factor
            // too, so a repaint alone would leave them misplaced.
            sizeFactor_ = storedNotificationScaleFactor(context_.defaults);
            layoutChildren();
            update();
        });

    closeButton_ = new ToastCloseButton(kCloseLabel, this);
    connect(closeButton_, &QAbstractButton::clicked, this, &Toast::requestDismiss);
    const ToastSubtitle subtitle = toastSubtitle(content_);
    if (subtitle.showsCalculatingIndicator)
        indicator_ = new CalculatingIndicator(context_.scheduler, subtitle.color, this);

    hover_ = new HoverTracker(this);
    connect(hover_, &HoverTracker::hoveredChanged, this, &Toast::setHovering);
    connect(&manager_, &ToastManager::shouldExitChanged, this, &Toast::onShouldExitChanged);
    // The close button and the indicator are child widgets: they move with every value that places or fades them.
    for (AnimatedValue* value :
         {&slideOffset, &animationScale, &animationOpacity, &closeControl.opacity, &closeControl.scale})
        value->onChange([this](double) { layoutChildren(); });
    // Places the children for the starting values, since the callbacks above wait for a change.
    // The hover amount, the pulses and the charging icon's opacity are not in that list because
    // they affect only what paintEvent() draws.
    layoutChildren();
}

Toast::~Toast() = default;

bool Toast::isCritical() const
{
    return isCriticalToast(content_.level, content_.isCharging);
}

QRectF Toast::capsuleRect() const
{
    return {QPointF(kPadding.left(), kPadding.top()), kSize};
}

// The call made last applies first: a point is taken relative to the capsule's centre, scaled,
// then moved back with the slide added, so the slide is in widget points whatever the scale. With
// scale 0.85, size factor 1 and offset -150, the centre (230, 205) lands at (230, 55) and the
// capsule's top edge at 55 - 38.25 = 16.75, still inside the widget.
QTransform Toast::contentTransform() const
{
    const QPointF centre = capsuleRect().center();
    const qreal scale = animationScale * sizeFactor_;
    QTransform transform;
    transform.translate(centre.x(), centre.y() + slideOffset);
    transform.scale(scale, scale);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

// 340 + 60 + 60 = 460 wide and 90 + 160 + 60 = 310 high. The constructor fixes the widget at this
// size, so a motion that goes beyond the padding is cut off.
QSize Toast::sizeHint() const
{
    return {static_cast<int>(kSize.width()) + kPadding.left() + kPadding.right(),
            static_cast<int>(kSize.height()) + kPadding.top() + kPadding.bottom()};
}

// --- Requests and reactions ------------------------------------------------------------------------------------

void Toast::requestDismiss()
{
    // hasTriggeredExit is raised before setShouldExit(), so a second request made in reaction to
    // the change ends here.
    if (isExiting_ || manager_.hasTriggeredExit) return;
    manager_.hasTriggeredExit = true;
    manager_.setShouldExit(true);
}

void Toast::onShouldExitChanged(bool value)
{
    if (value && !isExiting_) animateExit();
}

void Toast::setHovering(bool hovering)
{
    // animateExit() has already hidden the close control; a pointer crossing the toast on its way
    // out must not bring it back.
    if (isExiting_) return;
    isHovering_ = hovering;
    animate(hoverAmount, hovering ? 1.0 : 0.0, Motion::hover());
    // The hover step fades the control in over 0.2 s; the control's own spring takes that over.
    closeControl.setShown(hovering);
}

// Keeps the handle in steps_ for the rest of the toast's life. A centred critical toast collects
// the most, four: the settle step, the bump, the bump's return and the dismissal.
void Toast::after(platform::Duration delay, std::function<void()> step)
{
    steps_.push_back(context_.scheduler.schedule(delay, std::move(step)));
}

// Steps on the toast's own values go through here, so that they obey the rule for a hidden widget;
// direct set() calls are for start and rest values.
void Toast::animate(AnimatedValue& value, double to, const AnimationCurve& curve)
{
    moveWhileShown(*this, value, to, curve);
}

// --- Choreography ------------------------------------------------------------------------------------------------

void Toast::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Comes before the hasAppeared_ check because hideEvent() puts the pulses to rest and each
    // show must start them again, while the entrance plays once.
    startCriticalPulses();
    if (hasAppeared_) return;
    hasAppeared_ = true;
    animateEntrance();
    // The opacity rises from its initial 0.3; paintEvent() reads it only for a symbol of this
    // kind.
    if (toastSymbol(content_).opacity == ToastSymbolOpacity::chargingFadeIn)
        animate(chargingIconOpacity, 1.0, AnimationCurve::easeOut(0.8));
    // The sweep belongs to the level border, which a hollow toast does not draw. It takes a
    // fraction: level 75 gives 0.75.
    if (!content_.useHollowBorder && content_.isCharging)
        border_.startSweep(static_cast<double>(content_.level) / 100.0);
}

void Toast::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing is left ticking once the toast is off screen: the pulses, which repeat for ever, go back to rest (and
    // start again if it comes back); every other motion ends where it was going.
    criticalGlowOpacity.set(0.7);
    criticalPulse.set(1.0);
    finishMotions({&slideOffset, &animationScale, &animationOpacity, &chargingIconOpacity, &hoverAmount,
                   &closeControl.opacity, &closeControl.scale, &border_.chargingAnimation, &border_.trailAnimation});
}

void Toast::startCriticalPulses()
{
    if (!isCritical()) return;
    // The glow starts from 0.7 and the blur's scale from 1. Their durations differ, so the two
    // pulses do not stay in step.
    animate(criticalGlowOpacity, 0.2, AnimationCurve::easeInOut(1.2).repeatForever(true));
    animate(criticalPulse, 1.03, AnimationCurve::easeInOut(0.8).repeatForever(true));
}

void Toast::animateEntrance()
{
    if (content_.isCentered) {
        // The members start out with the values for sliding in (-150 and 0.85), so a centred toast
        // must first clear the offset and set its own scale.
        slideOffset.set(0);
        animationScale.set(0.7);
        animationOpacity.set(0);
        animate(animationScale, 1.08, AnimationCurve::spring(0.6, 0.75));
        animate(animationOpacity, 1.0, AnimationCurve::spring(0.6, 0.75));
        // Overshoot and settle: the first spring heads for 1.08, and after 300 ms this one takes
        // the scale from wherever it is to 1.
        after(300ms, [this] { animate(animationScale, 1.0, AnimationCurve::spring(0.4, 0.8)); });
        // The bump is scheduled only for centred toasts, 700 ms after the settle step so that the
        // two do not fight over animationScale.
        if (isCritical()) after(1000ms, [this] { animateCriticalBump(); });
        return;
    }
    slideOffset.set(-150);
    animationScale.set(0.85);
    animationOpacity.set(0);
    // All three values share one spring and so move together; the scale aims past 1 and is brought
    // back at 400 ms.
    animate(slideOffset, 0.0, AnimationCurve::spring(0.8, 0.6));
    animate(animationScale, 1.05, AnimationCurve::spring(0.8, 0.6));
    animate(animationOpacity, 1.0, AnimationCurve::spring(0.8, 0.6));
    after(400ms, [this] { animate(animationScale, 1.0, AnimationCurve::spring(0.4, 0.8)); });
}

void Toast::animateCriticalBump()
{
    animate(animationScale, 1.02, AnimationCurve::spring(0.3, 0.6));
    // Falls due about 1.2 s after the entrance began: 1000 ms to the bump and 200 ms more.
    after(200ms, [this] { animate(animationScale, 1.0, AnimationCurve::spring(0.3, 0.8)); });
}

void Toast::animateExit()
{
    // Lets the dismissal below be scheduled only once. The flag is set before anything moves, so
    // hover changes are ignored from the first step of the exit.
    if (isExiting_) return;
    isExiting_ = true;
    // The exit asks the control to go with a 0.1 s ease-out; it leaves on its own spring.
    closeControl.setShown(false);
    // A centred toast rests at offset 0 and leaves in place, so only its scale and opacity move.
    if (content_.isCentered) {
        animate(animationScale, 0.7, AnimationCurve::spring(0.5, 0.8));
        animate(animationOpacity, 0.0, AnimationCurve::spring(0.5, 0.8));
    } else {
        animate(slideOffset, -120.0, AnimationCurve::spring(0.6, 0.7));
        animate(animationScale, 0.9, AnimationCurve::spring(0.6, 0.7));
        animate(animationOpacity, 0.0, AnimationCurve::spring(0.6, 0.7));
    }
    // The scheduler times the callback, not the end of the springs, so it does not depend on how
    // far the motions have come. hasDismissed_ is raised before the call, so the callback cannot
    // run twice.
    after(kDismissDelay, [this] {
        if (!isExiting_ || hasDismissed_) return;
        hasDismissed_ = true;
        // The presenter usually closes and deletes the panel, and with it this view, inside the callback.
        const std::function<void()> dismiss = std::move(onDismiss_);
        // Called through a local because deleting the toast would otherwise destroy the function
        // while it runs. No member may be touched after this line.
        if (dismiss) dismiss();
    });
}

// --- Layout and drawing ------------------------------------------------------------------------------------------

Toast::Layout Toast::computeLayout() const
{
    // Nothing is cached: each paint and each child layout computes this afresh, in resting
    // coordinates, and the caller applies contentTransform().
    Layout layout;
    const QRectF capsule = capsuleRect();
    const QRectF row = capsule.adjusted(kRowInsetX, kRowInsetY, -kRowInsetX, -kRowInsetY);

    layout.symbol = toastSymbol(content_);
    const QSizeF symbolSize = SymbolProvider::shared().naturalSize(
        layout.symbol.name, {kSymbolPointSize, FontWeight::bold, layout.symbol.color});
    layout.symbolRect = QRectF(QPointF(row.left(), row.center().y() - symbolSize.height() / 2), symbolSize);

    layout.title = toastTitleText(content_);
    layout.titleColor = toastTitleColor(content_);
    layout.titleFont = titleFont(toastTitleIsCustom(content_));
    layout.subtitle = toastSubtitle(content_);
    const QFontMetricsF titleMetrics(layout.titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont());
    // Rounded up so that the rectangles are never narrower or lower than the measured text.
    const QSizeF titleSize(std::ceil(titleMetrics.horizontalAdvance(layout.title)), std::ceil(titleMetrics.height()));
    QSizeF subtitleSize(std::ceil(subtitleMetrics.horizontalAdvance(layout.subtitle.text)),
                        std::ceil(subtitleMetrics.height()));
    // The indicator stands in for the subtitle text, so the column is centred using its size
    // instead.
    if (indicator_) subtitleSize = indicator_->naturalSize();
    const qreal columnHeight = titleSize.height() + kTitleSpacing + subtitleSize.height();
    const qreal columnLeft = layout.symbolRect.right() + kRowSpacing;
    // With a title 24 high and a subtitle 17 high the column is 24 + 4 + 17 = 45, so it starts at
    // 205 - 22.5 = 182.5 and the subtitle at 210.5.
    const qreal columnTop = row.center().y() - columnHeight / 2;
    layout.titleRect = QRectF(QPointF(columnLeft, columnTop), titleSize);
    layout.subtitleRect = QRectF(QPointF(columnLeft, columnTop + titleSize.height() + kTitleSpacing), subtitleSize);

    // 372 - 24 - 21 = 327 across, at the row's mid-height of 205.
    layout.closeCentre = QPointF(row.right() - kCloseTrailingInset - kCloseLabel.diameter / 2, row.center().y());
    return layout;
}

void Toast::layoutChildren()
{
    // The size setting is observed before the button is created, and that observer calls this
    // method.
    if (!closeButton_) return;
    const Layout layout = computeLayout();
    const QTransform transform = contentTransform();
    const qreal scale = animationScale * sizeFactor_;

    // The painter's transform and opacity do not reach child widgets, so both are passed on. The
    // scale comes first because it resizes the button, whose size is read below to centre it. At
    // scale 1.05, with the control's own at 1, the centre maps to x 230 + 1.05 × 97 = 331.85, the
    // button is 45 wide and its left edge goes to 309.
    closeButton_->setContentScale(scale * closeControl.scale);
    closeButton_->setContentOpacity(animationOpacity * closeControl.opacity);
    const QPointF centre = transform.map(layout.closeCentre);
    const QSize buttonSize = closeButton_->size();
    closeButton_->move(static_cast<int>(std::lround(centre.x() - buttonSize.width() / 2.0)),
                       static_cast<int>(std::lround(centre.y() - buttonSize.height() / 2.0)));

    if (indicator_) {
        indicator_->setContentScale(scale);
        indicator_->setContentOpacity(animationOpacity);
        // Anchored by its top left corner, not its centre, to keep the left edge in line with the
        // title's.
        const QPointF topLeft = transform.map(layout.subtitleRect.topLeft());
        indicator_->move(static_cast<int>(std::lround(topLeft.x())), static_cast<int>(std::lround(topLeft.y())));
    }
}

void Toast::paintEvent(QPaintEvent*)
{
    if (animationOpacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The opacity moves on a spring, which can overshoot its target, while the painter expects 0
    // to 1.
    painter.setOpacity(std::clamp<qreal>(animationOpacity, 0, 1));
    painter.setTransform(contentTransform());

    const QRectF capsule = capsuleRect();
    const QPainterPath capsulePathShape = capsulePath(capsule);
    const bool critical = isCritical();
    const QColor red = systemColor(SystemColor::red, ColorScheme::dark);

    // The whole toast's shadow, 5 points down.
    paintShadow(painter, capsulePathShape,
                critical ? ShadowStyle{withOpacity(red, 0.3), 18, QPointF(0, 5)}
                         : ShadowStyle{QColor(0, 0, 0, 51), 15, QPointF(0, 5)});

    // 1. The base.
    painter.fillPath(capsulePathShape, withOpacity(Qt::black, 0.5 - 0.1 * hoverAmount));

    // 2. The critical glow ring, 8 points beyond the frame.
    if (critical) {
        const QPainterPath ring = capsulePath(
            capsule.adjusted(-kCriticalRingOutset, -kCriticalRingOutset, kCriticalRingOutset, kCriticalRingOutset));
        // boundingRect() leaves out the pen, half of which (1.5 points) lies outside the path, and
        // the blur spreads further still; the 12 points make room for both.
        const QRectF reach = ring.boundingRect().adjusted(-12, -12, 12, 12);
        paintBlurred(painter, reach, 4, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(withOpacity(red, criticalGlowOpacity), 3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(ring);
        });
    }

    // 3. The blur, breathing when critical, and the hover wash.
    {
        // The save and restore keep the pulse to the blur and the wash, so the border and the text
        // stay still.
        painter.save();
        const qreal pulse = critical ? criticalPulse.value() : 1.0;
        const QPointF centre = capsule.center();
        painter.translate(centre);
        painter.scale(pulse, pulse);
        painter.translate(-centre);
        paintMaterial(painter, capsulePathShape, VisualEffectMaterial::hudWindow,
                      VisualEffectBlendingMode::withinWindow, ColorScheme::dark);
        if (hoverAmount > 0) painter.fillPath(capsulePathShape, withOpacity(Qt::white, 0.05 * hoverAmount));
        painter.restore();
    }

    // 4. The border.
    if (!content_.useHollowBorder) {
        BatteryGradientBorderModel model;
        model.percentage = content_.level;
        model.isCharging = content_.isCharging;
        model.alertColor = toastAlertColor(content_);
        // The animations' current values are copied at each paint, so the border moves only as the
        // view repaints.
        model.chargingAnimation = border_.chargingAnimation;
        model.trailAnimation = border_.trailAnimation;
        paintBatteryGradientBorder(painter, capsule.adjusted(kBorderInset, kBorderInset, -kBorderInset, -kBorderInset),
                                   model);
    } else {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(Qt::white, 0.14), 4));
        painter.drawPath(capsulePath(insideStroke(capsule, 4, 4)));
        const QColor tint = content_.customIconTint.value_or(QColor(Qt::white));
        painter.setPen(QPen(withOpacity(tint, 0.47), 1.5));
        painter.drawPath(capsulePath(insideStroke(capsule, 10, 1.5)));
        painter.restore();
    }

    // 5. The content row.
    const Layout layout = computeLayout();
    QColor symbolColor = layout.symbol.color;
    switch (layout.symbol.opacity) {
    case ToastSymbolOpacity::full:
        break;
    case ToastSymbolOpacity::chargingFadeIn:
        symbolColor = withOpacity(symbolColor, chargingIconOpacity);
        break;
    case ToastSymbolOpacity::criticalGlow:
        // As the glow moves between 0.7 and 0.2 the symbol goes between 0.84 and 0.24, so the
        // factor does not push it past 1.
        symbolColor = withOpacity(symbolColor, criticalGlowOpacity * 1.2);
        break;
    }
    SymbolProvider::shared().paint(painter, layout.symbolRect, layout.symbol.name,
                                   {kSymbolPointSize, FontWeight::bold, symbolColor});

    painter.setFont(layout.titleFont);
    painter.setPen(layout.titleColor);
    painter.drawText(layout.titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.title);
    // While the indicator is shown it occupies this rectangle as a child widget, and text here
    // would appear beneath it.
    if (!layout.subtitle.showsCalculatingIndicator) {
        painter.setFont(subtitleFont());
        painter.setPen(layout.subtitle.color);
        painter.drawText(layout.subtitleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         layout.subtitle.text);
    }
}

} // namespace overlays
