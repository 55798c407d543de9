/*
 * Draws the switch and keeps it in step with a stored Boolean in both directions. A flip emits
 * toggled, which writes the setting; a stored change returns through setCheckedSilently, which
 * emits nothing, so the two directions cannot feed each other in a loop.
 */
#include "ui/kit/SettingsSwitch.h"

#include "platform/Setting.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace kit {

namespace {

// A child of its switch, so the key's observer goes with the switch.
class SwitchSettingBinding final : public QObject {
public:
    SwitchSettingBinding(SettingsSwitch* toggle, platform::UserDefaults& defaults,
                         const platform::SettingKey<bool>& key)
        : QObject(toggle), setting_(defaults, key)
    {
        // Loaded before the observer is registered and without a signal, so showing the stored
        // value writes nothing back.
        toggle->setCheckedSilently(setting_.get());
        connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { setting_.set(on); });
        changes_ = setting_.onChange([toggle](bool, bool now) { toggle->setCheckedSilently(now); });
    }

private:
    platform::Setting<bool> setting_;
    // Declared after setting_ and therefore destroyed before it, so the token goes while the
    // setting still exists.
    platform::ObserverToken changes_;
};

} // namespace

SettingsSwitch::SettingsSwitch(QColor tint, Size size, QWidget* parent)
    : QAbstractButton(parent), tint_(std::move(tint)), size_(size)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the switch, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSwitch::setCheckedSilently(bool checked)
{
    const QSignalBlocker blocker(this);
    setChecked(checked);
    update();
}

QSize SettingsSwitch::sizeHint() const
{
    return size_ == Size::mini ? QSize(26, 15) : QSize(38, 22);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QSizeF track = sizeHint();
    // The track keeps its own size and is centred if the widget is given a larger one.
    const QRectF trackRect(QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track);
    const qreal radius = track.height() / 2;
    QPainterPath path;
    path.addRoundedRect(trackRect, radius, radius);
    QColor fill = isChecked() ? tint_ : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.25);
    if (!isEnabled()) fill = withOpacity(fill, 0.5);
    painter.fillPath(path, fill);
    const qreal inset = 1.5;
    const qreal knob = track.height() - 2 * inset;
    // For the regular size the knob is 22 - 3 = 19 wide, so its left edge moves from 1.5 when off
    // to 38 - 1.5 - 19 = 17.5 when on.
    const qreal x = isChecked() ? trackRect.right() - inset - knob : trackRect.left() + inset;
    painter.setPen(QPen(withOpacity(Qt::black, 0.12), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, trackRect.top() + inset, knob, knob));
}

void bindSwitch(SettingsSwitch* toggle, platform::UserDefaults& defaults, const platform::SettingKey<bool>& key)
{
    // The switch owns the binding as its QObject parent. A second call adds another binding and
    // leaves the first in place.
    new SwitchSettingBinding(toggle, defaults, key);
}

} // namespace kit
