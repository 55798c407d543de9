/*
 * Paints a switch row and sends its requests, keeping what was asked for apart from what is shown.
 * A click or the shortcut notification enters toggleLowPowerMode, which dims the row and calls the
 * controller; the answer comes back through handleToggleResult and touches only the dimming and
 * the log. The switch itself moves on the other path, where a battery change reaches
 * followBattery, or where the row is shown again. isOn_ holds the mode last taken from the
 * service, while switchPosition_ holds the drawn position and trails isOn_ during an animation.
 */
#include "ui/dropdown/LowPowerModeToggleRow.h"

#include "battery/BatteryService.h"
#include "charging/LowPowerModeController.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/Animation.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SymbolReplacement.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/WhileShown.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace dropdown {

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 8;
constexpr int kSpacing = 12;
constexpr int kLeafFrame = 18;
constexpr double kLeafPointSize = 14;
constexpr double kTitlePointSize = 13;
// Set on the painter before anything is drawn, so leaf, title and switch are dimmed together.
constexpr qreal kTogglingOpacity = 0.6;

QFont titleFont()
{
    return systemFont(kTitlePointSize, FontWeight::medium);
}

QString titleText()
{
    return localized(QStringLiteral("Low Power Mode"), "");
}

// Blends channel by channel, alpha included: 0.2 and 0.8 at share 0.5 give 0.5. The share is
// clamped because a spring may run past its end; at 1.05 the result is exactly `to`, where an
// unclamped alpha could leave the 0…1 range and make the colour invalid.
QColor mix(const QColor& from, const QColor& to, qreal share)
{
    const qreal t = std::clamp<qreal>(share, 0, 1);
    const auto channel = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
                            channel(a.alphaF(), b.alphaF()));
}

} // namespace

QColor lowPowerModeOnColor(ColorScheme scheme)
{
    return scheme == ColorScheme::light ? colorFromHex(u"EBB800") : systemColor(SystemColor::yellow, scheme);
}

// Depends on its three arguments alone, so paintEvent can ask for the off and on looks as the two
// ends of a blend, whatever state the row is in.
LowPowerModeToggleLook lowPowerModeToggleLook(bool isOn, bool isToggling, ColorScheme scheme)
{
    LowPowerModeToggleLook look;
    look.leaf = isOn ? "leaf.fill"_sym : "leaf"_sym;
    look.leafColor = isOn ? lowPowerModeOnColor(scheme) : systemColor(SystemColor::secondaryLabel, scheme);
    look.trackColor = isOn ? lowPowerModeOnColor(scheme) : withOpacity(systemColor(SystemColor::label, scheme), 0.15);
    // Measured from the track's centre. In the 34-point track the centre is at 17, so the on knob
    // is centred at 24 and its 16-point circle ends at 32, leaving the same 2 points there as
    // above and below.
    look.knobOffset = isOn ? LowPowerModeToggleRow::kKnobTravel : -LowPowerModeToggleRow::kKnobTravel;
    look.opacity = isToggling ? kTogglingOpacity : 1.0;
    return look;
}

LowPowerModeToggleRow::LowPowerModeToggleRow(DropdownEnvironment& env, QWidget* parent)
    : QAbstractButton(parent), env_(env)
{
    setObjectName(QStringLiteral("LowPowerModeToggleRow"));
    setText(titleText());
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The first state is stored directly, not animated, so the row opens with the switch already
    // in place. It must come before showLeaf, which derives the symbol and colour from isOn_ and
    // also needs leaf_ to exist.
    isOn_ = env_.battery.effectiveIsLowPowerMode();
    switchPosition_ = isOn_ ? 1 : 0;
    leaf_ = new SymbolReplacement(this);
    showLeaf(false);
    // The button is not made checkable, so a click changes no state by itself and only starts a
    // request.
    connect(this, &QAbstractButton::clicked, this, &LowPowerModeToggleRow::toggleLowPowerMode);
    // Shown again, the switch stands where the battery is now, without moving there.
    auto* whileShown = new WhileShown(this, [this] {
        if (env_.battery.effectiveIsLowPowerMode() == isOn_) return;
        // Both values are bools and known to differ here, so flipping gives the battery's value.
        isOn_ = !isOn_;
        // A running animation has to stop first, or its next step would overwrite the position set
        // below.
        stopAnimatingProperty(this, "switchPosition");
        setSwitchPosition(isOn_ ? 1.0 : 0.0);
        showLeaf(false);
        update();
    });
    // Changes that are not followed while the row is hidden are made up for by the callback above.
    whileShown->connect(&env_.battery, &BatteryService::changed, [this] { followBattery(); });
    // paintEvent draws the stored text() while sizeHint measures titleText() afresh; storing the
    // new title here keeps the two the same after a language change.
    connect(&env_.localization, &LocalizationManager::languageChanged, this, [this] {
        setText(titleText());
        updateGeometry();
    });
    // The notification's object and user info carry nothing for the row.
    shortcutObserver_ = env_.notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleLowPower), nullptr,
                                                       [this](const platform::Notification&) { toggleLowPowerMode(); });
}

LowPowerModeToggleLook LowPowerModeToggleRow::look() const
{
    return lowPowerModeToggleLook(isOn_, isToggling_, colorSchemeOf(this));
}

void LowPowerModeToggleRow::toggleLowPowerMode()
{
    if (isToggling_) return;
    // Set before the controller is called, so that an answer arriving inside the call can clear
    // the flag. Set afterwards, it would stay on after an immediate failure and the row would
    // ignore further requests.
    setToggling(true);
    // Asks the service rather than isOn_, which can be out of date when the shortcut arrives while
    // the row is hidden.
    const bool requested = !env_.battery.effectiveIsLowPowerMode();
    // The controller may answer after the row is gone; the log line is still due, the row's state is not.
    QPointer<LowPowerModeToggleRow> self(this);
    // Taken out beforehand because env_ cannot be reached through a row that has been destroyed.
    LogManager* log = &env_.log;
    env_.lowPowerMode.setLowPowerMode(requested, env_.battery, [self, log, requested](bool failed) {
        // A living row writes the log line itself in handleToggleResult, so either branch logs the
        // outcome once.
        if (self) {
            self->handleToggleResult(failed, requested);
        } else {
            log->log(failed ? QStringLiteral("❌ Low Power Mode toggle failed or was cancelled")
                            : QStringLiteral("Low Power Mode set to ") +
                                  (requested ? QStringLiteral("ON") : QStringLiteral("OFF")));
        }
    });
}

// Leaves isOn_ and the switch alone in both cases. After a failure there is nothing to move back,
// since the request never moved the switch.
void LowPowerModeToggleRow::handleToggleResult(bool failed, bool requested)
{
    if (failed) {
        env_.log.log(QStringLiteral("❌ Low Power Mode toggle failed or was cancelled"));
        setToggling(false);
        return;
    }
    // The row stays dimmed past this point: isToggling_ is cleared by the timer below, and until
    // then further requests are dropped.
    env_.log.log(QStringLiteral("Low Power Mode set to ") + (requested ? QStringLiteral("ON") : QStringLiteral("OFF")));
    // Cancelled with the row, so a late tick never reaches a destroyed widget.
    undim_ = env_.scheduler.schedule(kUndimDelay, [this] { setToggling(false); });
}

void LowPowerModeToggleRow::setToggling(bool toggling)
{
    if (isToggling_ == toggling) return;
    isToggling_ = toggling;
    update();
}

// The signal does not say what changed, so the mode is read again and compared; an update that
// leaves it as it was neither animates nor repaints.
void LowPowerModeToggleRow::followBattery()
{
    const bool on = env_.battery.effectiveIsLowPowerMode();
    if (on == isOn_) return;
    // Stored before showLeaf, which reads it through look() and would otherwise show the old leaf.
    isOn_ = on;
    // Drives the Q_PROPERTY by its name, so this string must match the declaration. The steps
    // arrive in setSwitchPosition.
    animateProperty(this, "switchPosition", on ? 1.0 : 0.0, Motion::toggleSwitch());
    showLeaf(true);
    update();
}

void LowPowerModeToggleRow::showLeaf(bool animated)
{
    const LowPowerModeToggleLook shown = look();
    leaf_->show(shown.leaf, {kLeafPointSize, FontWeight::medium, shown.leafColor}, animated);
}

// Accepts values outside 0…1, since a spring may pass its end. The clamp is left to mix, so the
// colour stops at its end while the knob really overshoots.
void LowPowerModeToggleRow::setSwitchPosition(qreal position)
{
    if (switchPosition_ == position) return;
    switchPosition_ = position;
    update();
}

QRectF LowPowerModeToggleRow::leafFrame() const
{
    return {static_cast<qreal>(kHorizontalPadding), (height() - kLeafFrame) / 2.0, static_cast<qreal>(kLeafFrame),
            static_cast<qreal>(kLeafFrame)};
}

// Anchored to the right edge: in a row 300 wide the track starts at 300 - 12 - 34 = 254 and ends
// at 288.
QRectF LowPowerModeToggleRow::switchFrame() const
{
    return {static_cast<qreal>(width() - kHorizontalPadding - kSwitchSize.width()),
            (height() - kSwitchSize.height()) / 2.0, static_cast<qreal>(kSwitchSize.width()),
            static_cast<qreal>(kSwitchSize.height())};
}

// Adds up the same gaps that paintEvent lays out, so the title is not cut at this width. A title
// 100 wide gives 12 + 18 + 12 + 100 + 24 + 34 + 12 = 212.
QSize LowPowerModeToggleRow::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const qreal width = kHorizontalPadding + kLeafFrame + kSpacing + metrics.horizontalAdvance(titleText()) +
                        2 * kSpacing + kSwitchSize.width() + kHorizontalPadding;
    const qreal content = std::max<qreal>({kLeafFrame, metrics.height(), kSwitchSize.height()});
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(content + 2 * kVerticalPadding))};
}

// Leaves room for the leaf, one gap and the switch, 88 points in all; the title gets no width
// there.
QSize LowPowerModeToggleRow::minimumSizeHint() const
{
    return {2 * kHorizontalPadding + kLeafFrame + kSpacing + kSwitchSize.width(), sizeHint().height()};
}

void LowPowerModeToggleRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const LowPowerModeToggleLook shown = lowPowerModeToggleLook(isOn_, isToggling_, scheme);
    painter.setOpacity(shown.opacity);

    // The same leaf takes the appearance's colour; a new one is already on its way in.
    leaf_->show(shown.leaf, {kLeafPointSize, FontWeight::medium, shown.leafColor});
    leaf_->paint(painter, leafFrame());

    const QRectF track = switchFrame();
    const qreal titleLeft = leafFrame().right() + kSpacing;
    // In a narrow row the difference turns negative, for example 42 - 24 - 42 = -24 at the minimum
    // width, so it is held at zero.
    const QRectF title(titleLeft, 0, std::max<qreal>(0, track.left() - 2 * kSpacing - titleLeft), height());
    painter.setFont(titleFont());
    painter.setPen(systemColor(SystemColor::label, scheme));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, title.width()));

    // The track's colour and the knob follow the spring's position, so both move together.
    const LowPowerModeToggleLook off = lowPowerModeToggleLook(false, false, scheme);
    // Only the track colours and knob offsets of these two looks are used; the dimming has already
    // been applied through the painter's opacity.
    const LowPowerModeToggleLook on = lowPowerModeToggleLook(true, false, scheme);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(off.trackColor, on.trackColor, switchPosition_));
    painter.drawPath(capsulePath(track));

    // Runs from -7 to 7: position 0.5 gives 0, the centre, and an overshoot to 1.05 gives 7.7.
    const qreal offset = off.knobOffset + (on.knobOffset - off.knobOffset) * switchPosition_;
    const QPointF centre = track.center() + QPointF(offset, 0);
    const QRectF knob(centre.x() - kKnobDiameter / 2.0, centre.y() - kKnobDiameter / 2.0, kKnobDiameter, kKnobDiameter);
    QPainterPath circle;
    circle.addEllipse(knob);
    // Painted before the knob, which then covers the part of the shadow beneath it.
    paintShadow(painter, circle, {withOpacity(QColor(Qt::black), 0.15), 1, QPointF(0, 0.5)});
    painter.setBrush(Qt::white);
    painter.drawPath(circle);
}

// A repaint is enough, because paintEvent works out the colour scheme anew and hands the leaf its
// new colour.
void LowPowerModeToggleRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) update();
    QAbstractButton::changeEvent(event);
}

} // namespace dropdown
