/*
 * Turns the words of a "usb" command line into a SimCommand request, without talking to a
 * simulator. parseUsbCommand chooses between list, attach and detach by the second word and the
 * word count, and leaves attach to parseAttach, which gathers its options into the request's JSON
 * arguments. Words are checked before the request is built, so a mistake comes back as a failure
 * with text for the user. A location is parsed to a value and written out again, so attach and
 * detach send it in the same form however it was typed.
 */
#include "sim/daemon/CommandOptions.h"
#include "sim/daemon/DeviceCommands.h"

#include "sim/HidDeviceModel.h"
#include "sim/UsbDeviceModel.h"
#include "sim/UsbRequests.h"

#include <map>

namespace sim {

namespace ud = usbdevices;

namespace {

using ParseResult = platform::Result<SimCommand, QString>;

const QString kUsage = QStringLiteral(
    "usage: ambrel-sim usb list | usb attach --name N --vid V --pid P [--class C] [--power UNITS] [--location HEX] "
    "[--in host|legacy|both] | usb detach LOCATION");

ParseResult failure(const QString& error)
{
    return ParseResult::failure(error);
}

platform::Result<std::map<QString, QString>, QString> options(const QStringList& args, qsizetype from,
                                                              const QStringList& allowed)
{
    return commandOptions(args, from, allowed, kUsage);
}

ParseResult parseAttach(const QStringList& args)
{
    // Options start at index 2, after "usb" and "attach".
    const auto given =
        options(args, 2,
                {QStringLiteral("--name"), QStringLiteral("--vid"), QStringLiteral("--pid"), QStringLiteral("--class"),
                 QStringLiteral("--power"), QStringLiteral("--location"), QStringLiteral("--in")});
    if (!given) return failure(given.error());
    const auto& o = given.value();
    // Must come before o.at("--name") below, which throws when the key is missing. The first
    // missing option in this order is the one named: with only --pid given, the message asks for
    // --name.
    for (const char* required : {"--name", "--vid", "--pid"})
        if (!o.count(QString::fromLatin1(required)))
            return failure(QStringLiteral("usb attach needs %1 (%2)").arg(QLatin1String(required), kUsage));
    QJsonObject arguments{{QStringLiteral("name"), o.at(QStringLiteral("--name"))}};
    QString error;
    // The chain stops at the first option that fails, so error holds that option's message. --vid
    // and --pid are known to be present here; --class and --power may be missing.
    if (!putNumberOption(o, "--vid", "vid", arguments, error) ||
        !putNumberOption(o, "--pid", "pid", arguments, error) ||
        !putNumberOption(o, "--class", "class", arguments, error) ||
        !putNumberOption(o, "--power", "power", arguments, error))
        return failure(error);
    if (const auto it = o.find(QStringLiteral("--location")); it != o.end()) {
        const auto location = parseUsbLocation(it->second);
        if (!location)
            return failure(QStringLiteral("--location needs 1 to 8 hex digits, not all 0: %1").arg(it->second));
        arguments.insert(QStringLiteral("location"), usbLocationText(*location));
    }
    if (const auto it = o.find(QStringLiteral("--in")); it != o.end()) {
        // The comparison is exact, so "Host" fails. Without --in the request carries no "in" at
        // all.
        if (it->second != QLatin1String("host") && it->second != QLatin1String("legacy") &&
            it->second != QLatin1String("both"))
            return failure(QStringLiteral("--in needs host, legacy or both: %1").arg(it->second));
        arguments.insert(QStringLiteral("in"), it->second);
    }
    return ParseResult::success(request(ud::kAttach, arguments));
}

} // namespace

// nullopt means the words are not a usb command; a failure means they are one, but malformed.
std::optional<platform::Result<SimCommand, QString>> parseUsbCommand(const QStringList& args)
{
    if (args.isEmpty() || args.first() != QLatin1String("usb")) return std::nullopt;
    const QString sub = args.size() > 1 ? args.at(1) : QString();
    // Takes both "usb" and "usb list". "usb list x" has three words and ends at the usage text
    // below.
    if (args.size() <= 2 && (sub.isEmpty() || sub == QLatin1String("list")))
        return ParseResult::success(request(ud::kList));
    if (sub == QLatin1String("attach")) return parseAttach(args);
    // Exactly one location: "usb detach" and "usb detach 1 2" fall through to the usage text.
    if (sub == QLatin1String("detach") && args.size() == 3) {
        const auto location = parseUsbLocation(args.at(2));
        if (!location)
            return failure(QStringLiteral("LOCATION needs 1 to 8 hex digits, not all 0: %1").arg(args.at(2)));
        return ParseResult::success(request(ud::kDetach, {{QStringLiteral("location"), usbLocationText(*location)}}));
    }
    return failure(kUsage);
}

QString usbCommandUsage()
{
    return QStringLiteral(
        "  usb [list]           the devices on the USB buses (IOUSBHostDevice / IOUSBDevice entries), as JSON\n"
        "  usb attach --name N --vid V --pid P [--class C] [--power UNITS] [--location HEX]\n"
        "          [--in host|legacy|both]\n"
        "                       a device is plugged in (matched notifications); answers its location ID, made up\n"
        "                       when not given. UNITS of 2 mA at 5 V (\"Requested Power\"); --in: the class(es) it\n"
        "                       shows under (host: IOUSBHostDevice, the default)\n"
        "  usb detach LOCATION  the device at that location ID (hex) is unplugged (terminated notifications)\n");
}

} // namespace sim
