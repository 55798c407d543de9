/*
 * Lays out, paints and animates the toast for another device's battery. Free functions settle the
 * text, symbol, font and geometry in a fixed frame; the view maps that frame onto the panel with
 * one transform, which painting and hit testing must share. The first Show starts the entry,
 * pointer moves drive the hover state, and a click on the close control goes to the ToastManager,
 * whose signal comes back to start the exit. A scheduled task then reports the dismissal. Once
 * isExiting_ is set, hover changes, close requests and further entries are ignored.
 */
#include "ui/overlays/DeviceToast.h"

#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/overlays/BatteryGradientBorder.h"
#include "ui/overlays/NotificationScale.h"
#include "ui/overlays/OverlayContext.h"
#include "ui/overlays/ToastCloseButton.h"
#include "ui/overlays/ToastManager.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <chrono>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace overlays {

namespace {

constexpr qreal kBorderInset = 8;
constexpr qreal kRowPaddingX = 28;
constexpr qreal kRowPaddingY = 20;
constexpr qreal kRowSpacing = 20;
constexpr qreal kIconSide = 48;
constexpr double kIconPointSize = 36;
constexpr qreal kColumnSpacing = 4;
constexpr double kNamePointSize = 20;
constexpr double kNameMinimumScale = 0.75;
constexpr double kPercentPointSize = 14;
constexpr qreal kCloseDiameter = 42;
constexpr qreal kCloseTrailingInset = 24;
constexpr double kCloseSymbolOpacity = 0.46;

// Negative is upwards, so a toast that is not centred enters from 150 above its place and leaves
// the same way.
constexpr double kTopStartOffset = -150;
constexpr double kTopStartScale = 0.85;
constexpr double kCentredStartScale = 0.7;
constexpr double kCentredOvershoot = 1.08;

const ShadowStyle kShadow{QColor(0, 0, 0, 51), 15, QPointF(0, 5)};

QFont percentFont()
{
    return systemFont(kPercentPointSize);
}

} // namespace

QString deviceToastPercentText(AlertType type, std::int64_t percent)
{
    // Only the charged type gets the first wording; any other type reads as remaining, so 20 gives
    // "20% Remaining".
    const QString format = type == AlertType::charged
                               ? localized(QStringLiteral("%lld%% Charged"), "device toast: percent charged")
                               : localized(QStringLiteral("%lld%% Remaining"), "device toast: percent remaining");
    return formatLocalized(format, {static_cast<long long>(percent)});
}

std::vector<SymbolName> deviceSymbolCandidates(const BluetoothDevice& device)
{
    std::vector<SymbolName> candidates;
    for (const QString& name : device.kind.symbolCandidates())
        candidates.push_back(SymbolName::fromString(name));
    return candidates;
}

SymbolName resolveDeviceSymbol(const std::vector<SymbolName>& candidates)
{
    // The kind's resolver works on plain strings, so the names are converted both ways. Their
    // order must be kept, because it is the order of preference.
    QStringList names;
    for (const SymbolName& name : candidates)
        names.append(name.toString());
    const auto available = [](const QString& name) {
        return SymbolProvider::shared().isAvailable(SymbolName::fromString(name));
    };
    return SymbolName::fromString(DeviceKind::resolveSymbolName(names, available));
}

DeviceToastNameLine fitDeviceName(const QString& name, qreal width)
{
    QFont font = systemFont(kNamePointSize, FontWeight::bold);
    // For a width of zero or more, a name that gets past the next line has a natural width above
    // zero, so the division below is defined.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(name);
    if (natural <= width) return {font, name};
    // Glyph advances do not scale exactly with the size, so step down from the proportional guess until it fits.
    const qreal full = font.pointSizeF();
    const qreal smallest = full * kNameMinimumScale;
    // At a full size of 20, a name 245 wide in a width of 196 starts at 16. One 300 wide would
    // need about 13 and is held at the floor of 15.
    qreal size = std::max(smallest, full * width / natural);
    font.setPointSizeF(size);
    // Each step takes off an eightieth of the full size, 0.25 at 20 points, and the floor ends the
    // loop even when the name never fits.
    while (size > smallest && QFontMetricsF(font).horizontalAdvance(name) > width) {
        size = std::max(smallest, size - full / 80);
        font.setPointSizeF(size);
    }
    // elidedText returns the name unchanged when it fits, so this line serves both outcomes of the
    // loop.
    return {font, QFontMetricsF(font).elidedText(name, Qt::ElideRight, width)};
}

// The padded row runs from x 28 to 312. The icon takes 28 to 76, the text column 96 to 292, which
// leaves 196 for the name, and the close control 274 to 316. The control therefore lies over the
// last 18 of the text column, so it has to be painted after the text.
DeviceToastGeometry deviceToastGeometry()
{
    DeviceToastGeometry g;
    g.capsule = QRectF(QPointF(0, 0), QSizeF(DeviceToast::kToastSize));
    g.border = g.capsule.adjusted(kBorderInset, kBorderInset, -kBorderInset, -kBorderInset);
    const QRectF row = g.capsule.adjusted(kRowPaddingX, kRowPaddingY, -kRowPaddingX, -kRowPaddingY);
    g.icon = QRectF(row.left(), row.center().y() - kIconSide / 2, kIconSide, kIconSide);
    // Icon, spacing, text, spacing, spacer: the spacer keeps no length, so the text may take the rest.
    const qreal textLeft = g.icon.right() + kRowSpacing;
    g.textColumn = QRectF(textLeft, row.top(), row.right() - kRowSpacing - textLeft, row.height());
    // The control overlays the padded row, which spans the whole toast.
    const qreal closeRight = g.capsule.right() - kCloseTrailingInset;
    g.closeButton = QRectF(closeRight - kCloseDiameter, g.capsule.center().y() - kCloseDiameter / 2, kCloseDiameter,
                           kCloseDiameter);
    return g;
}

DeviceToast::DeviceToast(const OverlayContext& context, const DeviceToastContent& content, ToastManager& manager,
                         std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), context_(context), content_(content), manager_(&manager), onDismiss_(std::move(onDismiss)),
      symbol_(resolveDeviceSymbol(deviceSymbolCandidates(content.device)))
{
    setObjectName(QStringLiteral("DeviceToast"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(kToastSize);

    scaleFactor_ = storedNotificationScaleFactor(context_.defaults);
    scaleObserver_ =
        context_.defaults.observe(kNotificationScale.key(), [this](const QString&, const platform::Value&) {
            scaleFactor_ = storedNotificationScaleFactor(context_.defaults);
            update();
        });

    // Only changes count: a manager that already asked before the view came on screen is not replayed.
    connect(&manager, &ToastManager::shouldExitChanged, this, [this](bool exit) {
        // The signal also fires when the flag returns to false, which must not start an exit.
        if (exit && !isExiting_) animateOut();
    });
}

DeviceToast::~DeviceToast() = default;

QString DeviceToast::percentText() const
{
    return deviceToastPercentText(content_.alertType, content_.displayPercent);
}

// The remembered frame is in the parent's coordinates and painting needs the widget's own, hence
// the shift by -pos(). A frame at (40, 30) stays there once the view sits at the parent's origin.
// With no parent or no remembered frame, the toast is centred in the widget.
QRectF DeviceToast::toastFrame() const
{
    if (!layoutFrame_.isEmpty() && parentWidget()) return layoutFrame_.translated(-pos());
    const QSizeF size(kToastSize);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void DeviceToast::animateIn()
{
    if (isExiting_) return;
    if (!content_.isCentered) {
        // The start values are set without animation first, so that the springs run from them
        // whatever the members held before.
        slideOffset.set(kTopStartOffset);
        animationScale.set(kTopStartScale);
        animationOpacity.set(0);
        const AnimationCurve spring = AnimationCurve::spring(0.5, 0.75);
        animate(slideOffset, 0.0, spring);
        animate(animationScale, 1.0, spring);
        animate(animationOpacity, 1.0, spring);
        return;
    }
    // The offset member starts at -150, so a centred toast has to clear it or it would appear too
    // high.
    slideOffset.set(0);
    animationScale.set(kCentredStartScale);
    animationOpacity.set(0);
    const AnimationCurve spring = AnimationCurve::spring(0.6, 0.75);
    animate(animationScale, kCentredOvershoot, spring);
    animate(animationOpacity, 1.0, spring);
    // The scale heads for 1.08 first; after 300 ms this second spring brings it to its resting
    // size.
    settleTask_ = context_.scheduler.schedule(std::chrono::milliseconds(kCentredSettleDelayMs), [this] {
        animate(animationScale, 1.0, AnimationCurve::spring(0.4, 0.8));
    });
}

void DeviceToast::setHovering(bool hovering)
{
    // Each mouse move ends up here, so an unchanged state must return early or the ease would
    // restart with every move.
    if (isExiting_ || hovering == isHovering_) return;
    isHovering_ = hovering;
    animate(hoverAmount, hovering ? 1.0 : 0.0, AnimationCurve::easeInOut(0.2));
    // The hover step fades the control in over 0.2 s; the control's own spring takes that over.
    closeControl.setShown(hovering);
}

void DeviceToast::requestClose()
{
    // manager_ is a QPointer and reads null once the manager is destroyed; the request is then
    // dropped.
    if (isExiting_ || !manager_ || manager_->hasTriggeredExit) return;
    // Set before the signal goes out, so a second request made while it is being delivered already
    // stops at the check above.
    manager_->hasTriggeredExit = true;
    manager_->setShouldExit(true);
}

void DeviceToast::animateOut()
{
    if (isExiting_) return;
    // Set before anything moves, so a repeated call cannot schedule a second dismissal.
    isExiting_ = true;
    const AnimationCurve curve = AnimationCurve::easeIn(0.25);
    // A centred toast only shrinks and fades in place. The curve takes 250 ms and the dismissal
    // comes at 280 ms, after the motion has had time to end.
    animate(slideOffset, content_.isCentered ? 0.0 : kTopStartOffset, curve);
    animate(animationScale, kTopStartScale, curve);
    animate(animationOpacity, 0.0, curve);

    // The lambda runs a copy of onDismiss_, so the function object survives even if the callback
    // destroys the view that holds the original. An empty callback is skipped.
    auto dismiss = [this] {
        if (dismissed_) return;
        dismissed_ = true;
        // The callback may close the panel and with it this view, so it comes last.
        if (const auto callback = onDismiss_) callback();
    };
    dismissTask_ = context_.scheduler.schedule(std::chrono::milliseconds(kDismissDelayMs), dismiss);
}

void DeviceToast::animate(AnimatedValue& value, double to, const AnimationCurve& curve)
{
    moveWhileShown(*this, value, to, curve);
}

bool DeviceToast::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // Nothing is left ticking once the toast is off screen.
        finishMotions({&slideOffset, &animationScale, &animationOpacity, &hoverAmount, &closeControl.opacity,
                       &closeControl.scale});
        break;
    case QEvent::Show:
        // Show can come again after a Hide; the flag keeps the entry from replaying.
        if (!appeared_) {
            appeared_ = true;
            animateIn();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A layout places the view through its geometry, so these two events are where its choice
        // becomes known.
        spreadOverParent();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DeviceToast::spreadOverParent()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        layoutFrame_ = {};
        return;
    }
    const QRect whole = parent->rect();
    // The setGeometry call below raises Move and Resize again; this check ends that second round
    // and keeps the whole parent from being recorded as the toast's frame.
    if (geometry() == whole) return;
    // Anything else is the place the parent's layout chose for the toast's frame: remember it, then take the
    // whole parent so the motion and the shadow are not cut at the frame.
    layoutFrame_ = QRectF(geometry());
    setGeometry(whole);
}

// The inverse of the transform in paintEvent; change both together or clicks will miss what is
// drawn. At a total scale of 1.25, a point 50 right of the toast's centre becomes 40 right of it,
// which is (210, 45) in the toast's frame. A scale of zero or less counts as 1, which avoids a
// division by zero.
QPointF DeviceToast::toToast(const QPointF& point) const
{
    const QRectF frame = toastFrame();
    const double scale = animationScale * scaleFactor_;
    const QPointF centre = frame.center() + QPointF(0, slideOffset.value());
    const QPointF local = (point - centre) / (scale > 0 ? scale : 1.0);
    return local + QPointF(kToastSize.width() / 2.0, kToastSize.height() / 2.0);
}

void DeviceToast::paintEvent(QPaintEvent*)
{
    const DeviceToastGeometry g = deviceToastGeometry();
    const QRectF frame = toastFrame();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(animationOpacity);
    const double scale = animationScale * scaleFactor_;
    // Moving to the centre, scaling, then moving back by half the capsule makes the toast grow and
    // shrink about its middle. Everything below is drawn in the toast's own coordinates.
    painter.translate(frame.center() + QPointF(0, slideOffset.value()));
    painter.scale(scale, scale);
    painter.translate(-g.capsule.center());

    const QPainterPath capsule = capsulePath(g.capsule);
    paintShadow(painter, capsule, kShadow);
    // Base, then the HUD material blended within the window, then the white hover wash.
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, static_cast<float>(0.5 - 0.1 * hoverAmount)));
    paintMaterial(painter, capsule, VisualEffectMaterial::hudWindow, VisualEffectBlendingMode::withinWindow,
                  ColorScheme::dark);
    if (hoverAmount > 0) painter.fillPath(capsule, QColor::fromRgbF(1, 1, 1, static_cast<float>(0.05 * hoverAmount)));

    BatteryGradientBorderModel border;
    border.percentage = content_.displayPercent;
    border.alertColor = content_.alertColor;
    paintBatteryGradientBorder(painter, g.border, border);

    SymbolProvider::shared().paint(painter, g.icon, symbol_,
                                   SymbolStyle{kIconPointSize, FontWeight::regular, content_.alertColor});

    const DeviceToastNameLine name = fitDeviceName(content_.device.name, g.textColumn.width());
    const QFont percent = percentFont();
    const QFontMetricsF nameMetrics(name.font);
    const QFontMetricsF percentMetrics(percent);
    const qreal columnHeight = nameMetrics.height() + kColumnSpacing + percentMetrics.height();
    // The two lines are centred as one block, so a shrunken name keeps the pair in the middle.
    // drawText takes a baseline, which is why each ascent is added.
    const qreal top = g.textColumn.center().y() - columnHeight / 2;
    painter.setFont(name.font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(g.textColumn.left(), top + nameMetrics.ascent()), name.text);
    painter.setFont(percent);
    painter.setPen(withOpacity(Qt::white, 0.75));
    painter.drawText(
        QPointF(g.textColumn.left(), top + nameMetrics.height() + kColumnSpacing + percentMetrics.ascent()),
        percentText());

    if (closeControl.opacity > 0) {
        painter.save();
        // setOpacity replaces the painter's value, so the product is needed for the control to
        // fade with the toast: 0.5 and 0.5 give 0.25.
        painter.setOpacity(painter.opacity() * closeControl.opacity);
        const QPointF c = g.closeButton.center();
        painter.translate(c);
        painter.scale(closeControl.scale, closeControl.scale);
        painter.translate(-c);
        toastCloseButtonLabel(kCloseDiameter, kCloseSymbolOpacity).paint(painter, c);
        painter.restore();
    }
}

void DeviceToast::mouseMoveEvent(QMouseEvent* event)
{
    // Inside a panel the widget is larger than the toast, so being over the widget is not enough.
    // The test uses the capsule's rectangle, so the corners outside its round ends count as well.
    setHovering(deviceToastGeometry().capsule.contains(toToast(event->position())));
    QWidget::mouseMoveEvent(event);
}

void DeviceToast::mouseReleaseEvent(QMouseEvent* event)
{
    // The opacity test keeps a control that is not drawn from taking clicks. The hit area is the
    // square around the circle.
    if (event->button() == Qt::LeftButton && closeControl.opacity > 0 &&
        deviceToastGeometry().closeButton.contains(toToast(event->position())))
        requestClose();
    QWidget::mouseReleaseEvent(event);
}

void DeviceToast::leaveEvent(QEvent* event)
{
    // A pointer that leaves the widget directly from the toast sends no further move, so the hover
    // state must be ended here.
    setHovering(false);
    QWidget::leaveEvent(event);
}

} // namespace overlays
