/*
 * Keeps a set of battery readers for external devices running in step with two user switches, the
 * onboarding state and the Bluetooth permission. A reader is built the first time its accessor is
 * called and then lives until the destructor; while running it fills its own table here, and
 * switching monitoring off empties these tables again. One scan mode, derived from the menu bar,
 * the Mac's battery, the alert rules and the pins, is handed to the readers whenever it changes.
 * Battery, pin and alert signals are not handled where they arrive but posted to the scheduler, so
 * their work runs on a later turn. Several methods assert that they run on the service's own
 * thread.
 */
#include "devices/BluetoothDeviceService.h"

#include "battery/AlertManager.h"
#include "battery/BatteryService.h"
#include "devices/BLEContinuitySource.h"
#include "devices/GATTBatterySource.h"
#include "devices/IOBluetoothKVCSource.h"
#include "devices/IORegHIDSource.h"
#include "devices/LogitechHIDPPSource.h"
#include "foundation/LogManager.h"
#include "platform/Bluetooth.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QStringList>
#include <QtCore/QThread>

using namespace foundation;
using namespace battery;

namespace devices {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A Mac at 19 % or less and not charging; a charging Mac never is.
constexpr int kLowMacPercent = 19;
// The manual refresh's one advertisement window.
constexpr double kRefreshScanWindowSeconds = 10.0;

} // namespace

// Only stores the dependencies: it registers no observer and starts no reader. The full
// constructor delegates to it and adds both.
BluetoothDeviceService::BluetoothDeviceService(RecordingOnly, Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
}

BluetoothDeviceService::BluetoothDeviceService(Dependencies dependencies, QObject* parent)
    : BluetoothDeviceService(RecordingOnly{}, std::move(dependencies), parent)
{
    logDeviceLine(QStringLiteral("BluetoothDeviceService initialized (monitoring ") +
                  (isEnabled() ? QStringLiteral("ON") : QStringLiteral("OFF")) + QLatin1Char(')'));
    // The switches follow every writer; an outside defaults write reaches the running service.
    monitoringObserver_ = monitoringEnabled_.onChange([this](bool, bool enabled) {
        // Applied before the signal, so a listener finds the readers already started or stopped.
        // The relay switch below signals first and applies afterwards.
        applyMonitoring(enabled);
        Q_EMIT isEnabledChanged(enabled);
    });
    watchRelayObserver_ = watchRelayEnabled_.onChange([this](bool, bool enabled) {
        Q_EMIT appleWatchRelayEnabledChanged(enabled);
        applyWatchRelay(enabled);
    });

    if (deps_.battery) {
        battery_ = deps_.battery;
        // Copied at once, because updateScanMode at the end of this constructor already decides on
        // these values.
        copyMacBattery();
        // The battery service signals after its change; the copy and the update run on a later turn all the same,
        // so they read the values as they are then.
        std::weak_ptr<int> alive = alive_;
        // The posted step can still be queued when the service is destroyed, and it holds a bare
        // this. The weak token tells it so, and must be tested before any member is touched.
        batterySubscription_ = connect(deps_.battery, &BatteryService::changed, this, [this, alive] {
            deps_.context.scheduler.post([this, alive] {
                if (alive.expired() || !battery_) return;
                copyMacBattery();
                updateScanMode();
            });
        });
    }
    std::weak_ptr<int> alive = alive_;
    pinsSubscription_ = deps_.notifications.addObserver(key(kPinsDidChangeNotification), nullptr,
                                                        [this, alive](const platform::Notification&) {
                                                            deps_.context.scheduler.post([this, alive] {
                                                                if (!alive.expired()) updateScanMode();
                                                            });
                                                        });
    if (isEnabled()) {
        startAllowedSources();
        updateScanMode();
    }
}

// The readers go first: their last hand-overs reach a service that still exists.
BluetoothDeviceService::~BluetoothDeviceService()
{
    // The subscriptions end before the readers. A switch handled after the resets would go through
    // the accessors and build a reader anew inside a service that is going away.
    pinsSubscription_ = {};
    monitoringObserver_ = {};
    watchRelayObserver_ = {};
    disconnect(batterySubscription_);
    disconnect(alertManagerSubscription_);
    watchSource_.reset();
    hidppSource_.reset();
    bleSource_.reset();
    gattSource_.reset();
    kvcSource_.reset();
    ioregSource_.reset();
}

void BluetoothDeviceService::copyMacBattery()
{
    // Needs a battery service; both callers check for one. The cast drops any fraction, so 19.8 is
    // kept as 19 and counts as low in updateScanMode.
    macBatteryPercent_ = static_cast<int>(battery_->effectivePercent());
    macIsCharging_ = battery_->effectiveIsCharging();
}

bool BluetoothDeviceService::isEnabled() const
{
    return monitoringEnabled_.get();
}

bool BluetoothDeviceService::isAppleWatchRelayEnabled() const
{
    return watchRelayEnabled_.get();
}

bool BluetoothDeviceService::onboardingCompleted() const
{
    return onboardingsettings::kHasCompletedOnboarding.readFrom(deps_.defaults);
}

bool BluetoothDeviceService::bluetoothAllowedAlways() const
{
    return deps_.backends.bluetooth.authorization() == platform::kBluetoothAllowedAlways;
}

QSet<QString> BluetoothDeviceService::hiddenIDs() const
{
    // Parsed from the defaults on every call, so an outside write shows at the next read. A
    // missing key gives an empty set, and "a,,b,a" gives just a and b.
    QSet<QString> hidden;
    // Pieces are kept exactly as written: a blank before an id is part of it.
    for (const QString& piece :
         deps_.defaults.stringForKey(key(kHiddenDeviceIDsKey)).value_or(QString()).split(QLatin1Char(',')))
        if (!piece.isEmpty()) hidden.insert(piece);
    return hidden;
}

std::vector<BluetoothDevice> BluetoothDeviceService::visibleDevices() const
{
    // Read once for the whole pass, so every device is judged by the same set. The order of
    // devices_ is kept.
    const QSet<QString> hidden = hiddenIDs();
    std::vector<BluetoothDevice> visible;
    for (const BluetoothDevice& device : devices_)
        if (!isHidden(device, hidden)) visible.push_back(device);
    return visible;
}

bool BluetoothDeviceService::isHidden(const BluetoothDevice& device, const QSet<QString>& hidden)
{
    // A merged device is hidden only when every one of its aliases is: with aliases kvc:A and
    // ble:n:B and only kvc:A hidden, it stays visible. The test for an empty set is needed because
    // all_of is true for an empty range, which would hide a device without aliases.
    return !device.aliasIDs.isEmpty() && std::all_of(device.aliasIDs.cbegin(), device.aliasIDs.cend(),
                                                     [&hidden](const QString& id) { return hidden.contains(id); });
}

void BluetoothDeviceService::setHiddenIDsRaw(const QString& raw)
{
    // Stored as given; empty or repeated pieces are dropped by hiddenIDs when it reads. The signal
    // goes out even if the text is the same.
    deps_.defaults.set(key(kHiddenDeviceIDsKey), raw);
    Q_EMIT hiddenIDsChanged();
}

void BluetoothDeviceService::startAllowedSources()
{
    // The registry reader needs only the monitoring switch, so it runs before onboarding is done.
    // This method is called again after onboarding and when monitoring is re-applied, so start()
    // has to be harmless on a reader that already runs.
    ioregSource().start();
    if (!onboardingCompleted()) return;
    kvcSource().start();
    startWatchRelayIfNeeded();
    // The two readers that use the Bluetooth backend wait for the permission as well. Without it
    // they stay stopped until a later call of this method finds it granted.
    if (bluetoothAllowedAlways()) {
        bleSource().start();
        gattSource().start();
    }
}

void BluetoothDeviceService::setIsEnabled(bool enabled)
{
    // Has to be read before the set below, after which isEnabled() already gives the new value.
    const bool changed = enabled != isEnabled();
    logDeviceLine(QStringLiteral("Bluetooth monitoring ") +
                  (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")) + QStringLiteral(" by user"));
    // A change runs applyMonitoring through the setting's handler; the same value again is applied once more.
    monitoringEnabled_.set(enabled);
    if (!changed) applyMonitoring(enabled);
}

void BluetoothDeviceService::applyMonitoring(bool enabled)
{
    if (enabled) {
        // The scan mode is left for the next event to recompute.
        startAllowedSources();
    } else {
        // The accessors build a reader that does not exist yet, so stop() also reaches readers
        // that were never started.
        ioregSource().stop();
        bleSource().stop();
        kvcSource().stop();
        gattSource().stop();
        hidppSource().stop();
        hidppDevices.clear();
        watchSource().stop();
        watchDevices.clear();
        ioregDevices.clear();
        bleDevices.clear();
        kvcDevices.clear();
        gattDevices.clear();
        // Comes after all six tables are empty, so no reading of a stopped reader is left to
        // merge.
        recomputeDevices();
    }
}

void BluetoothDeviceService::setIsAppleWatchRelayEnabled(bool enabled)
{
    const bool changed = enabled != isAppleWatchRelayEnabled();
    logDeviceLine(QStringLiteral("Apple Watch relay ") +
                  (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")) + QStringLiteral(" by user"));
    watchRelayEnabled_.set(enabled);
    // The setting's handler covers a real change; for a repeated value its two steps are done
    // here, in the same order.
    if (!changed) {
        Q_EMIT appleWatchRelayEnabledChanged(enabled);
        applyWatchRelay(enabled);
    }
}

void BluetoothDeviceService::applyWatchRelay(bool enabled)
{
    if (enabled) {
        startWatchRelayIfNeeded();
    } else {
        watchSource().stop();
        watchDevices.clear();
    }
}

void BluetoothDeviceService::startWatchRelayIfNeeded()
{
    // Checks all the conditions itself, since applyWatchRelay calls it knowing only that the relay
    // switch is on.
    if (!isEnabled() || !isAppleWatchRelayEnabled() || !onboardingCompleted()) return;
    CompanionWatchSource& relay = watchSource();
    relay.start();
    Q_ASSERT(QThread::currentThread() == thread());
    // updateScanMode hands the mode out only when it changes, so a relay built since then gets the
    // current one here.
    relay.scanMode = scanMode_;
}

void BluetoothDeviceService::setWatchRelayStatus(const CompanionWatchSource::Status& status)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A repeated status sends no signal. The new one is stored first, so a listener that asks the
    // service sees the same value as in the signal.
    if (status == watchRelayStatus_) return;
    watchRelayStatus_ = status;
    Q_EMIT watchRelayStatusChanged(watchRelayStatus_);
}

IORegHIDSource& BluetoothDeviceService::ioregSource()
{
    if (!ioregSource_) ioregSource_ = std::make_unique<IORegHIDSource>(*this, deps_.backends.registry, deps_.context);
    return *ioregSource_;
}

BLEContinuitySource& BluetoothDeviceService::bleSource()
{
    if (!bleSource_) bleSource_ = std::make_unique<BLEContinuitySource>(*this, deps_.backends.bluetooth, deps_.context);
    return *bleSource_;
}

IOBluetoothKVCSource& BluetoothDeviceService::kvcSource()
{
    if (!kvcSource_)
        kvcSource_ = std::make_unique<IOBluetoothKVCSource>(*this, deps_.backends.classicBluetooth, deps_.context);
    return *kvcSource_;
}

GATTBatterySource& BluetoothDeviceService::gattSource()
{
    if (!gattSource_)
        gattSource_ =
            std::make_unique<GATTBatterySource>(*this, deps_.backends.bluetooth, deps_.backends.classicBluetooth,
                                                deps_.backends.registry, deps_.defaults, deps_.context);
    return *gattSource_;
}

LogitechHIDPPSource& BluetoothDeviceService::hidppSource()
{
    if (!hidppSource_) hidppSource_ = std::make_unique<LogitechHIDPPSource>(*this, deps_.context.log);
    return *hidppSource_;
}

CompanionWatchSource& BluetoothDeviceService::watchSource()
{
    if (!watchSource_) watchSource_ = std::make_unique<CompanionWatchSource>(*this, deps_.defaults, deps_.context);
    return *watchSource_;
}

void BluetoothDeviceService::observeAlertManager(AlertManager& alertManager)
{
    alertManager_ = &alertManager;
    // Drops the connection to a previously observed manager, so its changes no longer trigger an
    // update.
    disconnect(alertManagerSubscription_);
    std::weak_ptr<int> alive = alive_;
    alertManagerSubscription_ = connect(&alertManager, &AlertManager::changed, this, [this, alive] {
        deps_.context.scheduler.post([this, alive] {
            if (!alive.expired()) updateScanMode();
        });
    });
    updateScanMode();
}

void BluetoothDeviceService::startSourcesAfterOnboarding()
{
    // Picks up the readers that startAllowedSources held back until onboarding was done. The mode
    // is worked out even with monitoring off, for readers started later.
    if (isEnabled()) startAllowedSources();
    updateScanMode();
}

void BluetoothDeviceService::updateScanMode()
{
    const bool macIsLow = macBatteryPercent_ <= kLowMacPercent && !macIsCharging_;
    // The alert manager is asked on every update; the pins only when it did not already ask for minimal.
    DeviceScanMode lowMode = DeviceScanMode::paused;
    if (alertManager_ && alertManager_->hasEnabledDeviceAlerts())
        lowMode = DeviceScanMode::minimal;
    else if (deps_.hasPins && deps_.hasPins())
        lowMode = DeviceScanMode::minimal;
    // An open menu bar wins over a low Mac, and a low Mac over normal. At 15 % on battery with the
    // menu closed, an enabled device alert or a pin gives minimal and neither gives paused; the
    // same 15 % while charging gives normal.
    const DeviceScanMode mode = menuBarVisible_ ? DeviceScanMode::active : macIsLow ? lowMode : DeviceScanMode::normal;
    // Without this return each battery or alert signal would restart the advertisement reader's
    // scan cycle, since its setScanMode begins the cycle again.
    if (mode == scanMode_) return;
    scanMode_ = mode;
    Q_EMIT scanModeChanged(mode);
    logDeviceLine(QStringLiteral("BluetoothDeviceService scan mode → ") + deviceScanModeName(mode));
    // Readers that do not run store the mode for their start.
    ioregSource().setScanMode(mode);
    bleSource().setScanMode(mode);
    kvcSource().setScanMode(mode);
    Q_ASSERT(QThread::currentThread() == thread());
    watchSource().scanMode = mode;
}

void BluetoothDeviceService::setMenuBarVisible(bool visible)
{
    if (visible == menuBarVisible_) return;
    menuBarVisible_ = visible;
    updateScanMode();
    // Only opening asks the relay for a reading; closing just changes the mode.
    if (visible && isEnabled() && isAppleWatchRelayEnabled()) watchSource().readIfDue();
}

void BluetoothDeviceService::refreshNow()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!isEnabled()) return;
    logDeviceLine(QStringLiteral("Bluetooth devices: manual refresh requested"));
    IOBluetoothKVCSource& kvc = kvcSource();
    if (kvc.isStarted()) kvc.rescan();
    ioregSource().rescan();
    if (bluetoothAllowedAlways()) {
        BLEContinuitySource& ble = bleSource();
        // With continuousScan a window has no end, so another one would add nothing.
        if (!ble.continuousScan()) ble.startScanWindow(kRefreshScanWindowSeconds, false);
        gattSource().manualRefresh();
    }
    if (isAppleWatchRelayEnabled()) watchSource().readIfDue();
}

QString BluetoothDeviceService::diagnosticsReport()
{
    Q_ASSERT(QThread::currentThread() == thread());
    QStringList lines;
    lines << QStringLiteral("Monitoring: ") + (isEnabled() ? QStringLiteral("on") : QStringLiteral("off")) +
                 QStringLiteral(" (scan mode ") + deviceScanModeName(scanMode_) + QLatin1Char(')');
    lines << IOBluetoothKVCSource::diagnosticLines(deps_.backends.classicBluetooth);
    lines << gattSource().diagnosticsLines();
    // As the last scan read it: the registry is never read on the main thread.
    lines << ioregSource().lastDiagnosticLines();
    lines << watchSource().statusReport();
    QStringList rows;
    // Goes through devices_ rather than visibleDevices(), so hidden devices are listed too. A
    // device at 80 % reads like "Name (80%, bleContinuity, …)", and one without a level shows
    // "?%".
    for (const BluetoothDevice& device : devices_) {
        const std::optional<int> level = device.lowestPercent();
        rows << device.name + QStringLiteral(" (") +
                    (level ? QString::number(*level) + QLatin1Char('%') : QStringLiteral("?%")) + QStringLiteral(", ") +
                    BluetoothDevice::rawValue(device.source) + QStringLiteral(", ") + device.kind.rawValue() +
                    QLatin1Char(')');
    }
    // The count is filled in before the rows are appended, so a device name that contains "%1"
    // stays as it is.
    lines << QStringLiteral("Ambrel device rows (%1): ").arg(devices_.size()) +
                 (rows.isEmpty() ? QStringLiteral("none") : rows.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void BluetoothDeviceService::logDeviceLine(const QString& line)
{
    deps_.context.log.log(line);
}

} // namespace devices
