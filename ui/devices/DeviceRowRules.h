#pragma once

#include "devices/BluetoothDevice.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace devicesui {

// What one device row of the dropdown shows, decided from the device alone (and "now" for the last-seen label), so
// the row's widgets only lay it out. Every function is pure and recomputed on each render: nothing is cached.

// A colour of the row as a system colour at an opacity; resolved for the scheme the row is drawn in.
struct RowColor {
    kit::SystemColor color = kit::SystemColor::label;
    double opacity = 1.0;

    QColor resolve(kit::ColorScheme scheme) const { return kit::withOpacity(kit::systemColor(color, scheme), opacity); }
    bool operator==(const RowColor&) const = default;
};

// Connected with a current reading: such a row never shows a last-seen label or the lock hint.
bool deviceRowIsLive(const devices::BluetoothDevice& device);
bool deviceRowAnyCharging(const devices::BluetoothDevice& device);
bool deviceRowAnyApproximate(const devices::BluetoothDevice& device);

// The name as the row shows it: whole up to 30 user-perceived characters (grapheme clusters), else its first 29
// followed by "…". An empty name gives way to the kind's display name.
QString deviceRowDisplayName(const devices::BluetoothDevice& device);

// "· just now", "· N min ago", "· N h ago" or "· N d ago" from the whole seconds between `lastSeen` and `now`
// (truncated); none for a time in the future, from 7 days on, or for an invalid time.
std::optional<QString> deviceRowLastSeenLabel(const QDateTime& lastSeen, const QDateTime& now);

// The header's percent text: "~" before the number while any battery is approximate and the level is below 100;
// none when the device has no level.
std::optional<QString> deviceRowPercentText(const devices::BluetoothDevice& device);

// The header's percent and bolt colour by whole-percent level (red to 9, orange to 19, primary 85 % to 79, green from
// 80); charging changes nothing here.
RowColor deviceRowLevelColor(int percent);
// The level bar's fill: secondary 40 % without a level, green while charging, else the header's colour.
RowColor batteryBarFillColor(std::optional<int> percent, bool isCharging);
// One earbud slot's percent: secondary 60 % without a level, primary 75 % in the middle band, else the header's.
RowColor slotPercentColor(std::optional<int> percent);
// The kind icon: red at 9 % or less, else primary.
RowColor deviceRowIconColor(std::optional<int> lowest);
// The share of the bar's width the fill takes: 0 without a level, else the level clamped to 0…100 over 100.
double batteryBarFraction(std::optional<int> percent);

// The slot line shows for an earbud kind with at least two batteries.
bool deviceRowShowsSlots(const devices::BluetoothDevice& device);
// "L", "R", "C", and nothing for a single battery.
QString slotLetter(devices::BluetoothBattery::Slot slot);
// "—" without a level; otherwise "~" for an approximate level below 100, the number and "%".
QString slotPercentText(const devices::BluetoothBattery& battery);

// An iPhone or iPad without a current reading carries a question mark that explains why.
bool deviceRowShowsLockHint(const devices::BluetoothDevice& device);
QString lockHintTitle(const devices::BluetoothDevice& device);
QString lockHintMessage(const devices::BluetoothDevice& device);

} // namespace devicesui
