#pragma once

#include "devices/BluetoothDevice.h"
#include "ui/devices/DeviceRowRules.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;

namespace devicesui {

// One line of text of a device row in a system colour of the row's scheme, drawn on a baseline its owner sets so
// texts of different sizes share one. An elided text is cut at its tail to the width it gets (its tooltip carries
// the whole text); any other keeps its full width. Digits of a monospaced-digits font each take one width.
class DeviceRowText final : public QWidget {
    Q_OBJECT
public:
    DeviceRowText(QString text, QFont font, RowColor color, bool elides, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const RowColor& rowColor() const { return color_; }
    // The text as drawn at the current width.
    QString shownText() const;
    // The baseline `y` within a line `height` points high; by default the font's own ascent and height.
    void setLine(qreal baseline, int height);
    // Each digit takes the width of the widest, so a changing level does not wobble.
    void setMonospacedDigits(bool monospaced);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal naturalWidth() const;

    QString text_;
    QFont font_;
    bool monospacedDigits_ = false;
    RowColor color_;
    bool elides_;
    qreal baseline_;
    int height_;
};

// The row's thin level bar: a capsule track across the whole width in primary 15 % and a capsule fill from the
// leading edge, as wide as batteryBarFraction() of the width, in batteryBarFillColor(); the whole bar at 30 %
// opacity for a device that is not connected.
class BatteryProgressBar final : public QWidget {
    Q_OBJECT
public:
    BatteryProgressBar(std::optional<int> percent, bool isConnected, bool isCharging, qreal barHeight,
                       QWidget* parent = nullptr);

    std::optional<int> percent() const { return percent_; }
    double fraction() const { return batteryBarFraction(percent_); }
    RowColor fillColor() const { return batteryBarFillColor(percent_, isCharging_); }
    double opacity() const { return isConnected_ ? 1.0 : 0.3; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> percent_;
    bool isConnected_;
    bool isCharging_;
    qreal barHeight_;
};

// One device of the dropdown's devices section: the kind symbol, the name (cut to 30 characters), for a device
// without a live reading how long ago it was last seen and, for an iPhone or iPad, a question mark whose popover
// explains why; the lowest percent with a bolt while charging, the level bar and, for earbuds, one level per bud
// and the case. It only reads its device, which the section hands in afresh on every render together with "now".
// Main thread only.
class DeviceRowView final : public QWidget {
    Q_OBJECT
public:
    DeviceRowView(devices::BluetoothDevice device, const QDateTime& now, QWidget* parent = nullptr);
    ~DeviceRowView() override;

    const devices::BluetoothDevice& device() const { return device_; }
    // The question mark, or null for a device that shows no lock hint.
    QAbstractButton* lockHintButton() const { return hintButton_; }
    bool isLockHintShown() const { return hintPopover_ != nullptr; }
    // The open lock-hint popover, or null.
    kit::AnchoredPopover* lockHintPopover() const { return hintPopover_; }
    // Opens or closes the lock-hint popover; a row without the hint ignores it.
    void setLockHintShown(bool shown);

private:
    void build(const QDateTime& now);
    QWidget* makeHeaderLine(const QDateTime& now);
    QWidget* makeSlotLine();
    QWidget* makeLockHintContent() const;

    devices::BluetoothDevice device_;
    QAbstractButton* hintButton_ = nullptr;
    QPointer<kit::AnchoredPopover> hintPopover_;
};

} // namespace devicesui
