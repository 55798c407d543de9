#include "power/USBPeripheralService.h"

#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace power {

namespace {

constexpr platform::Duration kPollInterval = std::chrono::seconds(3);
// Newer and older USB stacks: the same device may be listed under both.
const std::array<QString, 2> kDeviceClasses{QStringLiteral("IOUSBHostDevice"), QStringLiteral("IOUSBDevice")};

constexpr std::int64_t kAppleVendorID = 0x05AC;
constexpr std::int64_t kHubDeviceClass = 9;
constexpr double kMinimumListedWatts = 0.5;

constexpr std::array kInternalDeviceKeywords{"trackpad",      "bridge",     "t2",       "bluetooth host", "mikey",
                                             "ambient light", "virtualhub", "internal", "apple usb"};
// A phone maker's vendor ID on one of these is not a phone.
constexpr std::array kAccessoryKeywords{"keyboard",  "mouse",   "dongle", "adapter",  "card reader", "storage",
                                        "usb drive", "printer", "webcam", "ethernet", "dock"};

template <std::size_t N> bool containsAny(const QString& key, const std::array<const char*, N>& words)
{
    return std::any_of(words.begin(), words.end(),
                       [&key](const char* word) { return key.contains(QLatin1String(word)); });
}

const platform::Value& valueOf(const platform::Value::Dictionary& properties, const char* key)
{
    static const platform::Value missing;
    const auto it = properties.find(QLatin1String(key));
    return it == properties.end() ? missing : it->second;
}

std::optional<std::int64_t> integerOf(const platform::Value::Dictionary& properties, const char* key)
{
    return valueOf(properties, key).asInt64();
}

// The device's product name as it reports it, untrimmed; empty when it reports none.
QString reportedName(const platform::Value::Dictionary& properties)
{
    if (auto name = valueOf(properties, "USB Product Name").asString()) return *name;
    if (auto name = valueOf(properties, "kUSBProductString").asString()) return *name;
    return {};
}

// "Requested Power" counts units of 2 mA at the 5 V bus.
double powerEstimate(const platform::Value::Dictionary& properties)
{
    const std::int64_t units = integerOf(properties, "Requested Power").value_or(0);
    // Clamped so that the doubling cannot overflow; no real device asks for anything near it.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 2;
    const std::int64_t milliamps = std::clamp(units, -kLargest, kLargest) * 2;
    return static_cast<double>(milliamps) * 5.0 / 1000.0;
}

// A location ID as a registry entry carries it: an unsigned 32-bit number, or an integer in its range.
std::optional<std::uint32_t> locationOf(const platform::Value::Dictionary& properties)
{
    const platform::Value& value = valueOf(properties, "locationID");
    if (const auto unsignedValue = value.asUInt64(); unsignedValue && *unsignedValue <= 0xFFFFFFFFu)
        return static_cast<std::uint32_t>(*unsignedValue);
    if (const auto signedValue = value.asInt64(); signedValue && *signedValue >= 0 && *signedValue <= 0xFFFFFFFFLL)
        return static_cast<std::uint32_t>(*signedValue);
    return std::nullopt;
}

QString locationIdentifier(std::uint32_t location)
{
    char text[16];
    std::snprintf(text, sizeof text, "usb-%08X", static_cast<unsigned>(location));
    return QString::fromLatin1(text);
}

// "name ~15W", the watts cut toward zero.
QString logEntry(const USBPeripheral& peripheral)
{
    const double watts = std::trunc(peripheral.estimatedWatts);
    char text[48];
    if (std::isfinite(watts) && std::fabs(watts) < 1e15)
        std::snprintf(text, sizeof text, " ~%lldW", static_cast<long long>(watts));
    else
        std::snprintf(text, sizeof text, " ~%.0fW", watts);
    return platform::escapedForLog(peripheral.name) + QString::fromLatin1(text);
}

} // namespace

USBPeripheralService::USBPeripheralService(Dependencies dependencies, QObject* parent)
    : QObject(parent), env_(dependencies)
{
    startNotifications();
    rescan();
    std::weak_ptr<bool> alive = alive_;
    pollTimer_ = env_.scheduler.scheduleRepeating(kPollInterval, [this, alive] {
        // The rescan runs after the timer's callback has returned, as after a notification.
        env_.scheduler.post([this, alive] {
            if (alive.lock()) rescan();
        });
    });
}

// The port releases its notifications as it goes; rescans still queued see alive_ gone.
USBPeripheralService::~USBPeripheralService() = default;

void USBPeripheralService::startNotifications()
{
    notifyPort_ = env_.registry.createNotificationPort();
    if (!notifyPort_) return; // the poll alone keeps the list fresh

    std::weak_ptr<bool> alive = alive_;
    // Every firing gives its own rescan, after the callback has returned; which device came or went plays no part.
    const auto postRescan = [this, alive] {
        env_.scheduler.post([this, alive] {
            if (alive.lock()) rescan();
        });
    };
    connect(notifyPort_.get(), &platform::RegistryNotificationPort::servicesMatched, this, postRescan);
    connect(notifyPort_.get(), &platform::RegistryNotificationPort::servicesTerminated, this, postRescan);

    for (const QString& className : kDeviceClasses) {
        // A pair that cannot be added is skipped; the others stand.
        if (const auto id = notifyPort_->addMatchedNotification(className)) notifications_.push_back(*id);
        if (const auto id = notifyPort_->addTerminatedNotification(className)) notifications_.push_back(*id);
    }
}

void USBPeripheralService::rescan()
{
    if (scanInFlight_) {
        rescanAsked_ = true;
        return;
    }
    scanInFlight_ = true;
    platform::Registry& registry = env_.registry;
    env_.work.run(
        alive_,
        [&registry] {
            // Both classes, in order; a class whose lookup fails adds nothing, an entry gone meanwhile is skipped.
            std::vector<platform::Value::Dictionary> devices;
            for (const QString& className : kDeviceClasses) {
                auto services = registry.servicesWithProperties(className);
                if (!services) continue;
                for (platform::RegistryService& service : std::move(services).value())
                    devices.push_back(std::move(service.properties));
            }
            return devices;
        },
        [this](std::vector<platform::Value::Dictionary> devices) {
            scanInFlight_ = false;
            publish(devices);
            if (std::exchange(rescanAsked_, false)) rescan();
        });
}

void USBPeripheralService::publish(const std::vector<platform::Value::Dictionary>& devices)
{
    std::vector<USBPeripheral> accepted;
    std::vector<QString> rejectedLines;
    for (const platform::Value::Dictionary& properties : devices) {
        const auto location = locationOf(properties);
        if (!location || *location == 0) continue;
        if (auto peripheral = makePeripheral(properties))
            accepted.push_back(std::move(*peripheral));
        else
            rejectedLines.push_back(describeRejected(properties));
    }

    // One device under both classes shares its location ID; two identical devices do not, and both count.
    std::vector<USBPeripheral> listed;
    for (USBPeripheral& peripheral : accepted) {
        const bool seen = std::any_of(listed.begin(), listed.end(),
                                      [&peripheral](const USBPeripheral& p) { return p.id == peripheral.id; });
        if (!seen) listed.push_back(std::move(peripheral));
    }

    if (listed != peripherals_) {
        Q_EMIT objectWillChange();
        peripherals_ = std::move(listed);
        QStringList entries;
        for (const USBPeripheral& peripheral : peripherals_)
            entries << logEntry(peripheral);
        env_.log.log(QStringLiteral("USB peripherals now: ") + entries.join(QStringLiteral(", ")), false);
        Q_EMIT peripheralsChanged();
    }

    // Sorted, so the same set always reads the same in the log.
    std::set<QString> rejectedSet(rejectedLines.begin(), rejectedLines.end());
    if (rejectedSet == lastLoggedRejectedSet_) return;
    lastLoggedRejectedSet_ = std::move(rejectedSet);
    if (lastLoggedRejectedSet_.empty()) return;
    // The lines keep the names as the devices report them; only what reaches the log is escaped.
    QStringList lines;
    for (const QString& line : lastLoggedRejectedSet_)
        lines << platform::escapedForLog(line);
    env_.log.log(QStringLiteral("USB rejected devices (") + QString::number(lastLoggedRejectedSet_.size()) +
                     QStringLiteral("): ") + lines.join(QStringLiteral(" | ")),
                 false);
}

double USBPeripheralService::totalEstimatedWatts() const
{
    double total = 0;
    for (const USBPeripheral& peripheral : peripherals_)
        total += peripheral.estimatedWatts;
    return total;
}

std::optional<USBPeripheral> USBPeripheralService::makePeripheral(const platform::Value::Dictionary& properties)
{
    if (properties.empty()) return std::nullopt;
    const auto vendor = integerOf(properties, "idVendor");
    if (!vendor) return std::nullopt;

    const QString name = reportedName(properties).trimmed();
    const QString key = name.toLower();
    const QString id = locationIdentifier(locationOf(properties).value_or(0));

    if (containsAny(key, kInternalDeviceKeywords)) return std::nullopt;
    if (integerOf(properties, "bDeviceClass") == kHubDeviceClass) return std::nullopt;

    if (*vendor == kAppleVendorID) {
        const auto match = appleProductMatch(key);
        return USBPeripheral{id, name.isEmpty() ? appleFallbackName() : name,
                             match ? match->icon : QString::fromLatin1(kAppleFallbackIcon),
                             match ? match->watts : kAppleFallbackWatts};
    }

    const PhoneVendor maker = phoneVendor(*vendor);
    if (maker != PhoneVendor::none && !containsAny(key, kAccessoryKeywords))
        return USBPeripheral{id, name.isEmpty() ? phoneVendorName(maker) : name, QString::fromLatin1(kPhoneIcon),
                             kPhoneWatts};

    const double estimate = powerEstimate(properties);
    if (estimate < kMinimumListedWatts) return std::nullopt;

    GenericCategory category = genericCategory(key, integerOf(properties, "bDeviceClass").value_or(0), estimate);
    return USBPeripheral{id, name.isEmpty() ? std::move(category.name) : name, std::move(category.icon),
                         category.watts};
}

QString USBPeripheralService::describeRejected(const platform::Value::Dictionary& properties)
{
    const auto field = [&properties](const char* key) {
        return static_cast<unsigned long long>(integerOf(properties, key).value_or(0));
    };
    char text[96];
    std::snprintf(text, sizeof text, "v=%04llX p=%04llX c=%02llX %.1fW ", field("idVendor"), field("idProduct"),
                  field("bDeviceClass"), powerEstimate(properties));
    const QString name =
        valueOf(properties, "USB Product Name")
            .asString()
            .value_or(valueOf(properties, "kUSBProductString").asString().value_or(QStringLiteral("-")));
    return QString::fromLatin1(text) + u'"' + name + u'"';
}

} // namespace power
