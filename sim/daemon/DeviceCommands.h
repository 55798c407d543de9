#pragma once

#include "platform/Result.h"
#include "sim/daemon/SimCommand.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace sim {

// The device commands of ambrel-sim, each after the program name: none when the command is not theirs, else the
// request or why its arguments do not fit.
// "bt" and "ble": the radio, the app's permission and the advertisers.
std::optional<platform::Result<SimCommand, QString>> parseBluetoothCommand(const QStringList& arguments);
// "classic": the paired classic-Bluetooth devices.
std::optional<platform::Result<SimCommand, QString>> parseClassicCommand(const QStringList& arguments);
// "hid": the HID entries of the registry.
std::optional<platform::Result<SimCommand, QString>> parseHidCommand(const QStringList& arguments);
// "gatt": the LE peripherals with a GATT database, their links and behaviours.
std::optional<platform::Result<SimCommand, QString>> parseGattCommand(const QStringList& arguments);
// "phone" and "watch" with a subcommand: the iPhones and iPads the lockdown shim reaches, and their watches.
std::optional<platform::Result<SimCommand, QString>> parsePhoneCommand(const QStringList& arguments);
// "charger" and "cable": what powers the Mac.
std::optional<platform::Result<SimCommand, QString>> parsePowerDeliveryCommand(const QStringList& arguments);
// "usb" with a subcommand: the devices on the USB buses.
std::optional<platform::Result<SimCommand, QString>> parseUsbCommand(const QStringList& arguments);

// Their lines of the --help text, each ending in a line break.
QString bluetoothCommandUsage();
QString classicCommandUsage();
QString hidCommandUsage();
QString gattCommandUsage();
QString phoneCommandUsage();
QString powerDeliveryCommandUsage();
QString usbCommandUsage();

} // namespace sim
