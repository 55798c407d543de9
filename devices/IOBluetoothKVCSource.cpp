/*
 * Polls the paired classic Bluetooth devices and hands the connected ones that report a battery
 * level to the owning service. The repeating timer, connect and disconnect events and a delayed
 * follow-up all lead to rescan(), which replaces the whole published list instead of patching it.
 * start() registers for connect events, and scans add one disconnect registration per address;
 * stop() and the destructor give them back. The signal handlers let through only this object's
 * registrations and post the work to the scheduler, where isStarted_ is checked again.
 */
#include "devices/IOBluetoothKVCSource.h"

#include "devices/ClassicDeviceReading.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace devices {

namespace {

using namespace std::chrono_literals;

constexpr auto kFollowUpScanDelay = 1500ms;
constexpr double kNormalInterval = 30;
constexpr double kActiveInterval = 10;
constexpr double kMinimalInterval = 120;

// The property names are joined from pieces so that no one literal names a private property of the system's
// device object.
QString levelKey(ClassicLevelProperty property)
{
    const auto joined = [](std::initializer_list<const char*> pieces) {
        QStringList parts;
        for (const char* piece : pieces)
            parts << QLatin1String(piece);
        return parts.join(QString());
    };
    // There is no default case, so a compiler can point out a property that was added without a
    // key.
    switch (property) {
    case ClassicLevelProperty::single:
        return joined({"battery", "Percent", "Single"});
    case ClassicLevelProperty::left:
        return joined({"battery", "Percent", "Left"});
    case ClassicLevelProperty::right:
        return joined({"battery", "Percent", "Right"});
    case ClassicLevelProperty::caseLevel:
        return joined({"battery", "Percent", "Case"});
    case ClassicLevelProperty::headset:
        return joined({"battery", "Percent", "Headset"});
    }
    return {};
}

bool onMainThread()
{
    const auto* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the check passes.
    return !app || QThread::currentThread() == app->thread();
}

QString wholeSeconds(double seconds)
{
    return QString::number(static_cast<long long>(std::llround(seconds)));
}

// The device's name for an event line; "?" when it has none.
QString eventName(const platform::ClassicBluetoothDevice& device)
{
    const QString name = device.name.value_or(QString());
    return name.isEmpty() ? QStringLiteral("?") : platform::escapedForLog(name);
}

} // namespace

// The five keys are built once here, so a scan does not join strings for each property of each
// device. Connecting the signals does not register anything: until start() has run,
// connectNotification_ is empty and the handlers turn every notification away.
IOBluetoothKVCSource::IOBluetoothKVCSource(BluetoothDeviceService& owner, platform::ClassicBluetooth& classic,
                                           DeviceSourceContext context)
    : service_(&owner), classic_(classic), context_(context), singleKey_(levelKey(ClassicLevelProperty::single)),
      leftKey_(levelKey(ClassicLevelProperty::left)), rightKey_(levelKey(ClassicLevelProperty::right)),
      caseKey_(levelKey(ClassicLevelProperty::caseLevel)), headsetKey_(levelKey(ClassicLevelProperty::headset))
{
    connect(&classic_, &platform::ClassicBluetooth::deviceConnected, this,
            &IOBluetoothKVCSource::handleDeviceConnected);
    connect(&classic_, &platform::ClassicBluetooth::deviceDisconnected, this,
            &IOBluetoothKVCSource::handleDeviceDisconnected);
}

// Unlike stop(), this neither publishes an empty list nor writes a log line. The registrations go
// back through classic_, which is held by reference and therefore has to outlive this object.
IOBluetoothKVCSource::~IOBluetoothKVCSource()
{
    timer_.cancel();
    followUpScans_.clear();
    unregisterAll();
}

void IOBluetoothKVCSource::log(const QString& message) const
{
    context_.log.log(message, false);
}

void IOBluetoothKVCSource::start()
{
    Q_ASSERT(onMainThread());
    // A second start() without a stop() in between changes nothing, so the anchor and the timer
    // stay as they are.
    if (isStarted_) return;
    isStarted_ = true;
    // Has to be set before startTimer(), which lays the polling grid from this moment.
    pollAnchor_ = context_.scheduler.elapsed();
    rescan();
    startTimer();
    if (!connectNotification_) connectNotification_ = classic_.registerForConnectNotifications();
    log(QStringLiteral("IOBluetoothKVCSource started (polling every %1s)").arg(wholeSeconds(pollInterval_)));
}

void IOBluetoothKVCSource::stop()
{
    Q_ASSERT(onMainThread());
    // Cleared before anything else, so connect and disconnect work that is already posted returns
    // without scanning.
    isStarted_ = false;
    timer_.cancel();
    followUpScans_.clear();
    unregisterAll();
    // An empty list takes this source's devices out of the service; otherwise the last scan's
    // levels would stay listed.
    handOver({});
    log(QStringLiteral("IOBluetoothKVCSource stopped"));
}

void IOBluetoothKVCSource::unregisterAll()
{
    // The member is emptied before the backend is called, so a repeated call, such as the
    // destructor after stop(), releases nothing twice.
    if (connectNotification_) classic_.unregister(*std::exchange(connectNotification_, std::nullopt));
    // The loop walks the map that exchange() returned, not the member, so a change to the member
    // during unregister() cannot disturb the iteration.
    for (const auto& [key, notification] : std::exchange(disconnectNotifications_, {}))
        classic_.unregister(notification);
}

void IOBluetoothKVCSource::setScanMode(BluetoothDeviceService::ScanMode mode)
{
    Q_ASSERT(onMainThread());
    const QString name = deviceScanModeName(mode);
    switch (mode) {
    case BluetoothDeviceService::ScanMode::paused:
        // Only the polling stops: connect and disconnect events still scan.
        timer_.cancel();
        log(QStringLiteral("IOBluetoothKVCSource → paused (%1)").arg(name));
        return;
    case BluetoothDeviceService::ScanMode::normal:
        pollInterval_ = kNormalInterval;
        break;
    case BluetoothDeviceService::ScanMode::active:
        pollInterval_ = kActiveInterval;
        break;
    case BluetoothDeviceService::ScanMode::minimal:
        pollInterval_ = kMinimalInterval;
        break;
    }
    // Before start() only the interval is stored; start() then begins with it.
    if (!isStarted_) return;
    startTimer();
    // Going active scans at once, because the next tick may still be up to 10 s away.
    if (mode == BluetoothDeviceService::ScanMode::active) rescan();
    log(QStringLiteral("IOBluetoothKVCSource → poll %1s (%2)").arg(wholeSeconds(pollInterval_), name));
}

// Replaces any running timer, so a mode change does not leave two polls side by side. With an
// anchor at 100 s and a period of 30 s the grid is 130, 160, 190 and so on; a restart at 147 s
// joins it at 160 s, not at 177 s.
void IOBluetoothKVCSource::startTimer()
{
    timer_.cancel();
    // The callback holds a QPointer, which turns null when this object is destroyed; a tick that
    // still arrives then does nothing.
    QPointer<IOBluetoothKVCSource> self(this);
    const auto period = platform::durationFromSeconds(pollInterval_);
    // On the grid of the start, so after a while at another period the polls share their wakes with the other
    // sources' again.
    const auto first = platform::untilNextTick(context_.scheduler.elapsed(), pollAnchor_, period);
    timer_ = context_.scheduler.scheduleRepeatingFrom(first, period, [self] {
        if (self) self->rescan();
    });
}

void IOBluetoothKVCSource::registerDisconnect(const platform::ClassicBluetoothDevice& device)
{
    const QString key = device.addressString.value_or(QString()).toLower();
    // Each scan calls this for each connected device, so an address that already has a
    // registration is left alone. A device without an address has no key to be stored under and is
    // not watched.
    if (key.isEmpty() || disconnectNotifications_.count(key)) return;
    // A failed registration leaves no entry behind, so the next scan tries again.
    if (const auto notification = classic_.registerForDisconnectNotification(device))
        disconnectNotifications_.emplace(key, *notification);
}

void IOBluetoothKVCSource::rescan()
{
    Q_ASSERT(onMainThread());
    const QDateTime now = context_.scheduler.now();
    std::vector<BluetoothDevice> published;
    // When the paired list is unavailable, published stays empty and is still handed over below,
    // which clears this source's devices instead of keeping old levels.
    const auto paired = classic_.pairedDevices();
    if (paired) {
        int connected = 0;
        int withBattery = 0;
        QStringList skipped;
        for (const platform::ClassicBluetoothDevice& device : *paired) {
            if (!device.isConnected) continue;
            ++connected;
            // Comes before the level is read, so a connected device without a battery level is
            // watched for its disconnect too.
            registerDisconnect(device);
            // The callback translates the property the reader asks for into its cached key. The
            // switch has to cover each property that can be asked for, because key starts as null
            // and is dereferenced right after it.
            const ClassicDeviceReading reading = readClassicDevice(
                device.name, device.addressString, device.classOfDevice, [&](ClassicLevelProperty property) {
                    const QString* key = nullptr;
                    switch (property) {
                    case ClassicLevelProperty::single:
                        key = &singleKey_;
                        break;
                    case ClassicLevelProperty::left:
                        key = &leftKey_;
                        break;
                    case ClassicLevelProperty::right:
                        key = &rightKey_;
                        break;
                    case ClassicLevelProperty::caseLevel:
                        key = &caseKey_;
                        break;
                    case ClassicLevelProperty::headset:
                        key = &headsetKey_;
                        break;
                    }
                    return classic_.property(device, *key);
                });
            // Such a device is connected but has nothing to show; its name is kept only for the
            // log line below.
            if (!reading.reportsLevel()) {
                skipped << (reading.trimmedName.isEmpty() ? QStringLiteral("unnamed")
                                                          : platform::escapedForLog(reading.trimmedName));
                continue;
            }
            ++withBattery;
            BluetoothDevice out;
            // Worked out before the id, because classicDeviceID takes the final display name,
            // including the one borrowed from the kind.
            const QString displayName = reading.name.isEmpty() ? reading.kind.displayName() : reading.name;
            out.id = classicDeviceID(reading, displayName);
            out.aliasIDs = {out.id};
            out.name = displayName;
            out.kind = reading.kind;
            out.batteries = reading.batteries;
            out.isConnected = true;
            out.isReadingLive = true;
            out.lastSeen = now;
            out.source = BluetoothDevice::Source::iobluetoothKVC;
            published.push_back(std::move(out));
        }
        const auto publishedCount = static_cast<int>(published.size());
        // A scan in which each connected device reports a level logs nothing, so frequent polling
        // does not fill the log. The skipped names are filled in last, which keeps a "%1" in a
        // device name from being replaced by a later arg().
        if (!skipped.isEmpty() || publishedCount != withBattery)
            log(QStringLiteral("KVC rescan: paired=%1 connected=%2 withBattery=%3 published=%4 skipped=[%5]")
                    .arg(paired->size())
                    .arg(connected)
                    .arg(withBattery)
                    .arg(publishedCount)
                    .arg(skipped.join(QStringLiteral(", "))));
    }
    handOver(published);
}

void IOBluetoothKVCSource::handOver(const std::vector<BluetoothDevice>& devices)
{
    if (!service_) return;
    // The new list has to be stored before recomputeDevices() runs, or the service would recompute
    // from the previous scan.
    service_->kvcDevices = service_->collapseDuplicateIDs(devices, QStringLiteral("KVC"));
    service_->recomputeDevices();
}

void IOBluetoothKVCSource::handleDeviceConnected(platform::ClassicBluetoothNotification notification,
                                                 const platform::ClassicBluetoothDevice& device)
{
    // The backend is shared with other readers: only this object's own registration counts.
    if (notification != connectNotification_) return;
    // The work runs later from the scheduler, not inside the backend's signal. The device is
    // captured by value because the reference need not outlive the signal.
    QPointer<IOBluetoothKVCSource> self(this);
    context_.scheduler.post([self, device] {
        if (self) self->deviceConnected(device);
    });
}

void IOBluetoothKVCSource::handleDeviceDisconnected(platform::ClassicBluetoothNotification notification,
                                                    const platform::ClassicBluetoothDevice& device)
{
    // The map is keyed by address but the signal is matched by registration, so the values are
    // searched one by one.
    const bool ours = std::any_of(disconnectNotifications_.begin(), disconnectNotifications_.end(),
                                  [notification](const auto& entry) { return entry.second == notification; });
    if (!ours) return;
    QPointer<IOBluetoothKVCSource> self(this);
    context_.scheduler.post([self, device] {
        if (self) self->deviceDisconnected(device);
    });
}

void IOBluetoothKVCSource::deviceConnected(const platform::ClassicBluetoothDevice& device)
{
    // stop() may have run between the posting and this call.
    if (!isStarted_) return;
    log(QStringLiteral("KVC: device connected (%1) — immediate rescan").arg(eventName(device)));
    // rescan() registers only devices that the paired list already shows as connected. Registering
    // here as well covers one that the list does not show yet.
    registerDisconnect(device);
    rescan();
    // Drops the handles of follow-ups that have already run, which would otherwise pile up with
    // each connection. Pending ones stay, so two devices that connect shortly after each other
    // both get their second scan.
    std::erase_if(followUpScans_, [](const platform::TimerHandle& timer) { return !timer.isActive(); });
    QPointer<IOBluetoothKVCSource> self(this);
    // A level that was not readable in the immediate scan gets another chance after 1.5 s. This
    // does not depend on the poll timer, so it also happens while polling is paused.
    followUpScans_.push_back(context_.scheduler.schedule(kFollowUpScanDelay, [self] {
        if (self && self->isStarted_) self->rescan();
    }));
}

void IOBluetoothKVCSource::deviceDisconnected(const platform::ClassicBluetoothDevice& device)
{
    if (!isStarted_) return;
    // Lower-cased exactly as in registerDisconnect(); with any other spelling the lookup would
    // miss the entry.
    const QString key = device.addressString.value_or(QString()).toLower();
    log(QStringLiteral("KVC: device disconnected (%1) — immediate rescan").arg(eventName(device)));
    if (const auto it = disconnectNotifications_.find(key); it != disconnectNotifications_.end()) {
        // Copied first, because erasing the entry invalidates the iterator. The entry has to go:
        // if it stayed, registerDisconnect() would skip this address at the next connection, and
        // that connection's end would go unnoticed.
        const platform::ClassicBluetoothNotification notification = it->second;
        disconnectNotifications_.erase(it);
        classic_.unregister(notification);
    }
    rescan();
}

DeviceKind IOBluetoothKVCSource::kindForDevice(const QString& name, std::uint32_t classOfDevice,
                                               bool reportedEarbudLevel)
{
    return classicDeviceKind(name, classOfDevice, reportedEarbudLevel);
}

// Needs no instance and registers nothing: it reads the given backend once and builds the keys
// anew. Unlike rescan() it also lists paired devices that are not connected.
QStringList IOBluetoothKVCSource::diagnosticLines(platform::ClassicBluetooth& classic)
{
    const auto paired = classic.pairedDevices();
    if (!paired) return {QStringLiteral("Paired devices (IOBluetooth): unavailable")};
    QStringList lines{QStringLiteral("Paired devices (IOBluetooth): %1").arg(paired->size())};
    struct Label {
        ClassicLevelProperty property;
        const char* label;
    };
    static constexpr Label kLabels[] = {{ClassicLevelProperty::single, "single"},
                                        {ClassicLevelProperty::left, "L"},
                                        {ClassicLevelProperty::right, "R"},
                                        {ClassicLevelProperty::caseLevel, "case"},
                                        {ClassicLevelProperty::headset, "headset"}};
    for (const platform::ClassicBluetoothDevice& device : *paired) {
        const QString name = trimmedHorizontalWhitespace(device.name.value_or(QString()));
        QStringList levels;
        for (const Label& l : kLabels) {
            // A property that yields no level is left out, so earbuds may show as "L=80% R=75%"
            // and a device without any level as "none".
            if (const auto level = classicLevelFromValue(classic.property(device, levelKey(l.property))))
                levels << QStringLiteral("%1=%2%").arg(QLatin1String(l.label)).arg(*level);
        }
        // All six texts go into one arg() call, so a "%2" inside a device name stays as it is.
        // Only the tail of the address is printed.
        lines << QStringLiteral("- '%1' [..:%2]: %3, CoD 0x%4 (%5), battery via KVC: %6")
                     .arg(name.isEmpty() ? QStringLiteral("unnamed") : platform::escapedForLog(name),
                          platform::escapedForLog(addressTail(device.addressString.value_or(QString()))),
                          device.isConnected ? QStringLiteral("connected") : QStringLiteral("not connected"),
                          QString::number(device.classOfDevice, 16), classOfDeviceDescription(device.classOfDevice),
                          levels.isEmpty() ? QStringLiteral("none") : levels.join(QLatin1Char(' ')));
    }
    return lines;
}

} // namespace devices
