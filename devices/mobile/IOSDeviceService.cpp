/*
 * Finds attached iPhones and iPads, reads their details and batteries, and announces changes
 * through changed(). A refresh moves in hops: the listing runs on the serial queue, a step posted
 * to the scheduler decides whether details are needed, the queue reads them, and a last posted
 * step stores them. Each read uses the lockdown shim when it is available and command-line tools
 * otherwise, and both feed the same property-list parsing. The queue steps work on their own copy
 * of the tool settings, which also gathers the faults of that refresh. Posted steps check the
 * alive token before they touch the published state.
 */
#include "devices/mobile/IOSDeviceService.h"

#include "devices/mobile/IOSBatteryRegistry.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/ChildProcess.h"
#include "platform/PropertyList.h"
#include "platform/SerialQueue.h"
#include "platform/lockdown/LockdownShim.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace devices {

namespace {

const QString kIdeviceId = QStringLiteral("idevice_id");
const QString kIdeviceInfo = QStringLiteral("ideviceinfo");
const QString kIdeviceDiagnostics = QStringLiteral("idevicediagnostics");
const QString kLogPrefix = QStringLiteral("iOS devices: ");
// A battery detail that begins with this text is the usual case, and deviceSummary leaves it out;
// other details are appended in brackets.
const QString kOrdinaryDetailPrefix = QStringLiteral("read via name=AppleSmartBattery");
constexpr qsizetype kUnnamedPrefixLength = 6;
// Bounds for full-charge over design capacity in percent. Both bounds themselves still count as
// usable.
constexpr double kLowestPlausibleHealth = 30;
constexpr double kHighestPlausibleHealth = 130;

bool shimAvailable()
{
    // Asked anew on each call, so listing, device values and battery each choose between shim and
    // tools for themselves.
    return lockdownShimAvailable() != 0;
}

// Takes a text the shim returned and releases it.
std::optional<QString> takeShimText(char* text)
{
    if (!text) return std::nullopt;
    // fromUtf8 copies the bytes, so the shim's buffer can be released right after; the string must
    // not be built after the free.
    QString string = QString::fromUtf8(text);
    lockdownShimFree(text);
    return string;
}

// Foundation's white-space set: tabs and the space separators, not line breaks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // Stopping at begin makes an all-blank text come out empty instead of with a negative length.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString seconds(platform::Duration duration)
{
    // The count is taken as milliseconds: 2500 becomes "2.5".
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

std::optional<QString> textValue(const platform::Value::Dictionary& values, const char* key)
{
    const auto it = values.find(QString::fromLatin1(key));
    // A missing key and a value that asString gives nothing for look the same to the caller, which
    // then applies its own fallback.
    if (it == values.end()) return std::nullopt;
    return it->second.asString();
}

IOSDevice placeholderDevice(const QString& udid, IOSDevice::Connection connection, IOSPairingState pairing)
{
    // name, productType and osVersion stay empty. deviceSummary relies on the empty productType to
    // label such a device by the start of its udid.
    IOSDevice device;
    device.udid = udid;
    device.marketingName =
        localized(QStringLiteral("iPhone or iPad"), "IOSDevice placeholder name while pairing is still in progress");
    device.osName = QStringLiteral("iOS");
    device.connection = connection;
    device.pairing = pairing;
    return device;
}

QString deviceKey(const QString& udid, IOSDevice::Connection connection)
{
    // The connection is part of the key, so a device that moves from USB to Wi-Fi counts as a
    // changed listing. The separator cannot occur in a udid that passed isSafeUdid.
    return udid + u'|' + IOSDevice::rawValue(connection);
}

} // namespace

// --- tools and listing -----------------------------------------------------------------------------------------

std::optional<QString> IOSDeviceService::findTool(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        // Folder and name are joined without a separator, so each folder has to end with one. The
        // first folder holding an executable file of that name wins.
        const QString path = folder + name;
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) return path;
    }
    return std::nullopt;
}

std::optional<QString> IOSDeviceService::runTool(Tools& tools, const QString& path, const QStringList& arguments)
{
    const auto limit = static_cast<int>(tools.timeLimit.count());
    const platform::CapturedOutput run = platform::runCapturingOutput(path, arguments, limit);
    const QString tool = QFileInfo(path).fileName();
    // Only a failed start or a timeout records a fault. Output that is not valid UTF-8 also gives
    // none, but leaves no fault behind.
    switch (run.end) {
    case platform::CapturedOutput::End::failedToStart:
        tools.faults << QStringLiteral("%1 could not be started").arg(tool);
        return std::nullopt;
    case platform::CapturedOutput::End::timedOut:
        tools.faults
            << QStringLiteral("%1 did not answer within %2 s and was stopped").arg(tool, seconds(tools.timeLimit));
        return std::nullopt;
    case platform::CapturedOutput::End::finished:
        break;
    }
    return decodeToolOutput(run.standardOutput);
}

std::optional<QString> IOSDeviceService::decodeToolOutput(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // The assignment above is what runs the decoding, so the error can be asked for only after it.
    // One invalid sequence discards the whole output instead of leaving replacement characters in
    // it.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QStringList IOSDeviceService::runToolLines(Tools& tools, const QString& path, const QStringList& arguments)
{
    // A failed run and a run that printed nothing both give no lines; the difference remains only
    // in tools.faults.
    return toolLines(runTool(tools, path, arguments).value_or(QString()));
}

QStringList IOSDeviceService::toolLines(const QString& text)
{
    QStringList lines;
    for (const QString& piece : text.split(u'\n', Qt::SkipEmptyParts)) {
        QString line = trimmedBlanks(piece);
        // A line of blanks alone passes SkipEmptyParts and becomes empty only through trimming,
        // hence this second test.
        if (!line.isEmpty()) lines << std::move(line);
    }
    return lines;
}

bool IOSDeviceService::isSafeUdid(const QString& udid)
{
    // The udid is handed to the tools as an argument, where a leading hyphen would be read as an
    // option: "-l" is refused, while a hyphen further in is accepted.
    if (udid.isEmpty() || udid.front() == u'-') return false;
    for (const QChar c : udid) {
        // Explicit ASCII ranges, because QChar's own letter and digit tests also accept characters
        // of other scripts.
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'-';
        if (!allowed) return false;
    }
    return true;
}

IOSDeviceService::Listing IOSDeviceService::mergeToolListing(const QStringList& usbLines,
                                                             const QStringList& networkLines)
{
    Listing listing;
    for (const QString& udid : usbLines)
        if (isSafeUdid(udid)) listing.emplace_back(udid, IOSDevice::Connection::usb);
    // A device reachable both ways is kept once, as USB. With "abc" on USB and "abc" and "def" on
    // the network, the listing is "abc" over USB, then "def" over Wi-Fi.
    for (const QString& udid : networkLines)
        if (isSafeUdid(udid) && !usbLines.contains(udid)) listing.emplace_back(udid, IOSDevice::Connection::wifi);
    return listing;
}

IOSDeviceService::Listing IOSDeviceService::parseShimDeviceList(const QString& text)
{
    Listing listing;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t', Qt::SkipEmptyParts);
        if (fields.isEmpty() || !isSafeUdid(fields.front())) continue;
        // The shim writes "WiFi" here, unlike the raw value "Wi-Fi". A missing or different second
        // field counts as USB.
        const bool network = fields.size() > 1 && fields[1] == QLatin1String("WiFi");
        listing.emplace_back(fields.front(), network ? IOSDevice::Connection::wifi : IOSDevice::Connection::usb);
    }
    return listing;
}

IOSDeviceService::Listing IOSDeviceService::listShimDevices()
{
    return parseShimDeviceList(takeShimText(lockdownShimCopyDeviceList()).value_or(QString()));
}

IOSDeviceService::Listing IOSDeviceService::listDevices(Tools& tools)
{
    if (shimAvailable()) return listShimDevices();
    const auto tool = findTool(tools.folders, kIdeviceId);
    // With neither shim nor tool the listing is empty, which needsDetailRead treats the same as no
    // device attached.
    if (!tool) return {};
    // Two separate runs, each with the full time limit, so a listing can take up to twice that
    // limit.
    const QStringList usb = runToolLines(tools, *tool, {QStringLiteral("-l")});
    const QStringList network = runToolLines(tools, *tool, {QStringLiteral("-n")});
    return mergeToolListing(usb, network);
}

// --- device details --------------------------------------------------------------------------------------------

IOSDeviceService::BatteryRead IOSDeviceService::readBattery(Tools& tools, const QString& udid, const QDateTime& now)
{
    BatteryRead read;
    QString registry;
    if (shimAvailable()) {
        char* detail = nullptr;
        std::int32_t code = 0;
        // Held in a named variable so that the bytes outlive the C call that receives their
        // pointer.
        const QByteArray id = udid.toUtf8();
        registry = takeShimText(lockdownShimCopyBatteryRegistry(id.constData(), &detail, &code)).value_or(QString());
        // Taken whether or not a registry text came back: this keeps the explanation of a failed
        // read and releases the shim's buffer.
        read.detail = takeShimText(detail);
        read.pairing = code == 0 ? IOSPairingState() : IOSPairingState::fromLockdownCode(code);
    } else {
        const auto tool = findTool(tools.folders, kIdeviceDiagnostics);
        if (!tool) {
            read.detail = QStringLiteral("no reader available");
            return read;
        }
        // A refused udid ends the read before any process is started, leaving the battery empty.
        if (!isSafeUdid(udid)) return read;
        registry =
            runTool(tools, *tool,
                    {QStringLiteral("-u"), udid, QStringLiteral("ioregentry"), QStringLiteral("AppleSmartBattery")})
                .value_or(QString());
    }
    if (!registry.isEmpty()) read.battery = ios::decodeBatteryRegistry(registry, now);
    return read;
}

IOSDevice IOSDeviceService::readDevice(Tools& tools, const QString& udid, IOSDevice::Connection connection,
                                       const QDateTime& now)
{
    QString text;
    IOSPairingState pairing;
    if (shimAvailable()) {
        std::int32_t code = 0;
        const QByteArray id = udid.toUtf8();
        text = takeShimText(lockdownShimCopyDeviceValues(id.constData(), &code)).value_or(QString());
        pairing = IOSPairingState::fromLockdownCode(code);
    } else if (const auto tool = findTool(tools.folders, kIdeviceInfo); tool && isSafeUdid(udid)) {
        text = runTool(tools, *tool, {QStringLiteral("-u"), udid, QStringLiteral("-x")}).value_or(QString());
    }

    const platform::Value::Dictionary values = ios::parsePropertyList(text).value_or(platform::Value::Dictionary());
    // The tool path reports no lockdown code, so pairing is still ready when a tool fails. Empty
    // output parses to no values, and this step turns that into unreachable. A shim answer of code
    // 0 without values is treated alike.
    if (pairing.kind() == IOSPairingState::Kind::ready && values.empty())
        pairing = IOSPairingState(IOSPairingState::Kind::unreachable);
    // Without device values the battery is not asked for. Code -19, for instance, yields a
    // placeholder that awaits the Trust tap.
    if (pairing.kind() != IOSPairingState::Kind::ready) return placeholderDevice(udid, connection, pairing);

    IOSDevice device;
    device.udid = udid;
    device.connection = connection;
    device.name = textValue(values, "DeviceName").value_or(QStringLiteral("iPhone"));
    device.productType = textValue(values, "ProductType").value_or(QStringLiteral("Unknown"));
    device.osVersion = textValue(values, "ProductVersion").value_or(QStringLiteral("n/a"));
    const QString deviceClass = textValue(values, "DeviceClass").value_or(QStringLiteral("iPhone"));
    // Only an integer or a real is accepted, so a Boolean or a text leaves storageBytes unset.
    if (const auto it = values.find(QStringLiteral("TotalDiskCapacity"));
        it != values.end() && (it->second.isInteger() || it->second.type() == platform::Value::Type::real))
        device.storageBytes = platform::propertyListInteger(it->second);
    device.serialNumber = textValue(values, "SerialNumber");

    BatteryRead battery = readBattery(tools, udid, now);
    device.marketingName = marketingNameForProductType(device.productType);
    device.osName = deviceClass == QLatin1String("iPad") ? QStringLiteral("iPadOS") : QStringLiteral("iOS");
    // A decoded battery proves the device could be read, so it counts as ready whatever code came
    // with it. Otherwise the state from the battery read replaces the one from the values read.
    device.pairing = battery.battery ? IOSPairingState() : battery.pairing;
    device.batteryReadDetail = std::move(battery.detail);
    device.battery = std::move(battery.battery);
    return device;
}

// --- texts -----------------------------------------------------------------------------------------------------

std::optional<double> IOSDeviceService::usableHealth(const IOSBattery& battery)
{
    // Keeps the division below from meeting a zero and treats an unreported capacity as no health.
    if (battery.designCapacity <= 0 || battery.fullChargeCapacity <= 0) return std::nullopt;
    // 3000 of 4000 mAh gives 75 and is returned; 1000 of 4000 gives 25, which is under the lower
    // bound, and the result is none.
    const double health =
        static_cast<double>(battery.fullChargeCapacity) / static_cast<double>(battery.designCapacity) * 100.0;
    if (health < kLowestPlausibleHealth || health > kHighestPlausibleHealth) return std::nullopt;
    return health;
}

QString IOSDeviceService::deviceSummary(const IOSDevice& device)
{
    const QString label = device.productType.isEmpty() ? device.udid.left(kUnnamedPrefixLength) : device.marketingName;
    if (!device.battery) {
        // A pairing problem explains the missing battery and goes before the read detail, as in
        // "iPhone 16 Pro pairing denied".
        if (device.pairing.kind() != IOSPairingState::Kind::ready) return label + u' ' + device.pairing.text();
        return label + QStringLiteral(" no battery (") +
               device.batteryReadDetail.value_or(QStringLiteral("no detail")) + u')';
    }
    const IOSBattery& battery = *device.battery;
    // Put together piece by piece: a device's own texts may hold "%1".
    const QString cycles = QStringLiteral(", ") + QString::number(battery.cycleCount) + QStringLiteral(" cyc");
    QString summary;
    if (const auto health = usableHealth(battery)) {
        // Truncated, not rounded: 89.9 is shown as 89%.
        summary = label + u' ' + QString::number(static_cast<qint64>(std::trunc(*health))) +
                  QStringLiteral("% health") + cycles;
    } else {
        // Both capacities are printed so that the log shows why the ratio was rejected, such as a
        // design capacity of 0.
        summary = label + QStringLiteral(" health UNREADABLE (full ") + QString::number(battery.fullChargeCapacity) +
                  QStringLiteral(" / design ") + QString::number(battery.designCapacity) + QStringLiteral(" mAh)") +
                  cycles;
    }
    if (device.batteryReadDetail && !device.batteryReadDetail->startsWith(kOrdinaryDetailPrefix))
        summary += QStringLiteral(" [") + *device.batteryReadDetail + u']';
    return summary;
}

// --- the service -----------------------------------------------------------------------------------------------

IOSDeviceService::IOSDeviceService(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      queue_(std::make_unique<platform::SerialQueue>(QStringLiteral("io.tarnwick.ambrel.iosdevices")))
{
    // Asked on the queue: the shim's answer may come from another process.
    std::weak_ptr<bool> alive = alive_;
    // Copied here so that the availability check on the queue works on its own list.
    const QStringList folders = env_.toolFolders;
    queue_->async([this, alive, folders] {
        const bool available = shimAvailable() || findTool(folders, kIdeviceId).has_value();
        env_.scheduler.post([this, alive, available] {
            if (alive.expired() || !available) return;
            // Set only in a posted step and only to true; when nothing is found, no signal is
            // sent.
            toolsAvailable_ = true;
            Q_EMIT changed();
        });
    });
    // The first refresh starts at once instead of after a whole poll interval.
    refresh();
    pollTimer_ = env_.scheduler.scheduleRepeating(kPollInterval, [this] { refresh(); });
}

IOSDeviceService::~IOSDeviceService()
{
    // The timer goes first so that no new refresh begins. Once the token is reset, posted steps
    // that run later see it expired and return before using members.
    pollTimer_.cancel();
    alive_.reset();
}

void IOSDeviceService::refresh()
{
    // One refresh at a time: a call during a running one is dropped, not queued. The flag is
    // cleared either in the branch without a detail read or in applyDetails, so a new way out of
    // the chain has to clear it as well.
    if (isRefreshing_) return;
    isRefreshing_ = true;
    Q_EMIT changed();

    std::weak_ptr<bool> alive = alive_;
    // Starts with no faults and is moved from step to step, so faults of the listing and of the
    // detail reads end up in one list.
    Tools tools{env_.toolFolders, env_.toolTimeLimit, {}};
    queue_->async([this, alive, tools]() mutable {
        Listing listing = listDevices(tools);
        env_.scheduler.post([this, alive, tools = std::move(tools), listing = std::move(listing)]() mutable {
            if (alive.expired()) return;
            if (!needsDetailRead(listing)) {
                isRefreshing_ = false;
                Q_EMIT changed();
                finishRefresh(tools.faults);
                return;
            }
            // Taken once for the whole pass, so the battery ages of all its devices refer to the
            // same moment.
            const QDateTime now = env_.scheduler.now();
            queue_->async([this, alive, tools = std::move(tools), listing = std::move(listing), now]() mutable {
                std::vector<IOSDevice> devices;
                devices.reserve(listing.size());
                // Devices are read one after another in listing order. applyDetails compares the
                // vectors in order, so the same devices in another order count as a change.
                for (const auto& [udid, connection] : listing)
                    devices.push_back(readDevice(tools, udid, connection, now));
                env_.scheduler.post([this, alive, faults = tools.faults, devices = std::move(devices)] {
                    if (alive.expired()) return;
                    // Must come before finishRefresh: applyDetails clears lastError_, and the
                    // other way round it would wipe the error just recorded.
                    applyDetails(devices);
                    finishRefresh(faults);
                });
            });
        });
    });
}

void IOSDeviceService::finishRefresh(const QStringList& faults)
{
    std::optional<QString> error;
    // A refresh without faults leaves this empty, which clears the error of an earlier one.
    if (!faults.isEmpty()) error = faults.join(QStringLiteral("; "));
    // A fault that repeats with the same text on every poll sends no further signal from here.
    if (error == lastError_) return;
    lastError_ = std::move(error);
    Q_EMIT changed();
}

void IOSDeviceService::setConnecting(bool connecting)
{
    if (connecting_ == connecting) return;
    connecting_ = connecting;
    Q_EMIT changed();
}

bool IOSDeviceService::needsDetailRead(const Listing& listing)
{
    // Besides answering, this updates state: an empty listing removes the published devices and
    // ends the connecting state without any detail read.
    if (listing.empty()) {
        if (!devices_.empty()) {
            devices_.clear();
            Q_EMIT changed();
        }
        setConnecting(false);
        return false;
    }
    std::set<QString> published;
    bool batteryMissing = false;
    for (const IOSDevice& device : devices_) {
        published.insert(deviceKey(device.udid, device.connection));
        // One device without a battery is enough to read the details again on each refresh, so a
        // Trust tap or an unlocked device is noticed before the age limit has passed.
        batteryMissing = batteryMissing || !device.battery;
    }
    std::set<QString> listed;
    for (const auto& [udid, connection] : listing)
        listed.insert(deviceKey(udid, connection));
    // Compared as sets, so the order of the listing and repeated entries do not matter.
    const bool devicesChanged = published != listed;
    // Raised before the slow reads begin; applyDetails lowers it again once they are in.
    if (devicesChanged) setConnecting(true);
    // The first pass has no earlier time and is stale by definition. An age of exactly the limit
    // is not yet stale.
    const bool stale = !lastDetailAt_ || env_.scheduler.elapsed() - *lastDetailAt_ > kDetailAgeLimit;
    return devicesChanged || stale || batteryMissing;
}

void IOSDeviceService::applyDetails(const std::vector<IOSDevice>& devices)
{
    // Noted before the resets below, which would otherwise hide that a flag had been set.
    bool flagsChanged = isRefreshing_ || connecting_ || lastError_.has_value();
    isRefreshing_ = false;
    connecting_ = false;
    // Counts even when the details turn out unchanged, so the next read for age alone waits the
    // full limit.
    lastDetailAt_ = env_.scheduler.elapsed();
    lastError_.reset();
    // Equal details skip the log as well, which keeps an unchanged device from adding a summary
    // line after each read.
    if (devices == devices_) {
        if (flagsChanged) Q_EMIT changed();
        return;
    }
    devices_ = devices;
    Q_EMIT changed();

    QStringList summaries;
    for (const IOSDevice& device : devices_)
        summaries << deviceSummary(device);
    env_.log.log(kLogPrefix + summaries.join(QStringLiteral("; ")), false);
    logCapacityDumps(devices_);
}

void IOSDeviceService::logCapacityDumps(const std::vector<IOSDevice>& devices)
{
    static const QStringList kKeywords{QStringLiteral("capacity"), QStringLiteral("temp"),
                                       QStringLiteral("voltage"),  QStringLiteral("cycle"),
                                       QStringLiteral("health"),   QStringLiteral("dictionaries")};
    for (const IOSDevice& device : devices) {
        // At most one dump per udid. A device without a battery is passed over unmarked, so a
        // later reading can still be logged.
        if (!device.battery || capacityDumpLogged_.contains(device.udid)) continue;
        const IOSBattery& battery = *device.battery;
        const bool healthUnusable = !usableHealth(battery);
        const bool temperatureMissing = !battery.temperatureC;
        if (!healthUnusable && !temperatureMissing) continue;
        capacityDumpLogged_.insert(device.udid);

        QStringList kept;
        for (const QString& line : battery.rawDump.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
            const bool relevant = std::any_of(kKeywords.begin(), kKeywords.end(), [&line](const QString& keyword) {
                // Matches anywhere in the "key = value" line, in the value too: "Temperature =
                // 2950" is kept because of "temp".
                return line.contains(keyword, Qt::CaseInsensitive);
            });
            if (relevant) kept << line;
        }
        QStringList missing;
        if (healthUnusable) missing << QStringLiteral("health");
        if (temperatureMissing) missing << QStringLiteral("temperature");
        // Both reasons can appear together, as "unreadable health + temperature". "none" says that
        // no dump line matched a keyword, which includes a battery without a dump.
        env_.log.log(kLogPrefix + device.marketingName + u' ' + device.osName + u' ' + device.osVersion +
                         QStringLiteral(" unreadable ") + missing.join(QStringLiteral(" + ")) +
                         QStringLiteral(", battery keys: ") +
                         (kept.isEmpty() ? QStringLiteral("none") : kept.join(QStringLiteral(", "))),
                     true);
    }
}

} // namespace devices
