/*
 * Runs the four device readers and joins what they found into one published list. The constructor,
 * the switch's observer and startSourcesAfterOnboarding decide which readers run, and the
 * accessors create each reader when it is first needed. The readers are handed this service, and
 * recomputeDevices collects the four device maps, sorts them and announces the result if it
 * differs from the last. The scan mode is stored here, so that it reaches existing readers on a
 * change and later ones on creation.
 */
#include "devices/ProvisionalDeviceService.h"

#include "devices/BLEContinuitySource.h"
#include "devices/GATTBatterySource.h"
#include "devices/IOBluetoothKVCSource.h"
#include "devices/IORegHIDSource.h"
#include "foundation/LogManager.h"
#include "platform/Bluetooth.h"
#include "platform/UserDefaults.h"

#include "platform/LogEscaping.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// Each label brings its own trailing space, so a single battery prints as just "80%".
QString slotLabel(BluetoothBattery::Slot slot)
{
    switch (slot) {
    case BluetoothBattery::Slot::single:
        return {};
    case BluetoothBattery::Slot::left:
        return QStringLiteral("L ");
    case BluetoothBattery::Slot::right:
        return QStringLiteral("R ");
    case BluetoothBattery::Slot::caseCompartment:
        return QStringLiteral("case ");
    }
    return {};
}

// "<id> (<levels>)" per device, e.g. "kvc:aa-bb-cc-dd-ee-ff (L 80% R 75%)"; a battery without a level shows "?".
QString summarize(const std::vector<BluetoothDevice>& devices)
{
    QStringList parts;
    for (const BluetoothDevice& device : devices) {
        QStringList levels;
        for (const BluetoothBattery& battery : device.batteries)
            levels << slotLabel(battery.slot) +
                          (battery.percent ? QString::number(*battery.percent) + QLatin1Char('%')
                                           : QStringLiteral("?")) +
                          (battery.isCharging ? QStringLiteral(" charging") : QString());
        // An id can contain the name a device advertises, so it is escaped before it reaches the
        // log.
        parts << platform::escapedForLog(device.id) + QStringLiteral(" (") + levels.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

ProvisionalDeviceService::ProvisionalDeviceService(platform::UserDefaults& defaults, DeviceSourceContext context,
                                                   Backends backends, std::function<bool()> onboardingCompleted,
                                                   QObject* parent)
    : BluetoothDeviceService(parent), defaults_(defaults), context_(context), backends_(backends),
      onboardingCompleted_(std::move(onboardingCompleted))
{
    // Taken before observing, since the callback compares against it.
    lastEnabled_ = isEnabled();
    enabledObserver_ =
        defaults_.observe(QString::fromLatin1(kMonitoringEnabledKey), [this](const QString&, const platform::Value&) {
            const bool enabled = isEnabled();
            if (enabled == lastEnabled_) return;
            lastEnabled_ = enabled;
            // The readers follow before the signal goes out, so a listener that asks for devices()
            // already sees the list recomputed after a switch-off.
            followMonitoring(enabled);
            Q_EMIT isEnabledChanged(enabled);
        });
    // The observer reports only changes, so a switch that is already on is acted on here. This may
    // call onboardingCompleted from within the constructor, so the callback must be usable by
    // then.
    if (lastEnabled_) followMonitoring(true);
}

// The readers go first: their last hand-overs reach a service that still exists.
ProvisionalDeviceService::~ProvisionalDeviceService()
{
    // Released before the readers, because the callback can reach followMonitoring, which would
    // create them again during teardown.
    enabledObserver_ = {};
    bleSource_.reset();
    gattSource_.reset();
    kvcSource_.reset();
    ioregSource_.reset();
}

BLEContinuitySource& ProvisionalDeviceService::bleSource()
{
    if (!bleSource_) {
        bleSource_ = std::make_unique<BLEContinuitySource>(*this, backends_.bluetooth, context_);
        // updateScanMode passes a mode only to readers that exist, so one created while the
        // dropdown is open would otherwise miss the active mode.
        bleSource_->setScanMode(scanMode_);
    }
    return *bleSource_;
}

IORegHIDSource& ProvisionalDeviceService::ioregSource()
{
    if (!ioregSource_) {
        ioregSource_ = std::make_unique<IORegHIDSource>(*this, backends_.registry, context_);
        ioregSource_->setScanMode(scanMode_);
    }
    return *ioregSource_;
}

IOBluetoothKVCSource& ProvisionalDeviceService::kvcSource()
{
    if (!kvcSource_) {
        kvcSource_ = std::make_unique<IOBluetoothKVCSource>(*this, backends_.classicBluetooth, context_);
        kvcSource_->setScanMode(scanMode_);
    }
    return *kvcSource_;
}

GATTBatterySource& ProvisionalDeviceService::gattSource()
{
    // Gets no scan mode, here or in updateScanMode, unlike the other three readers.
    if (!gattSource_)
        gattSource_ = std::make_unique<GATTBatterySource>(*this, backends_.bluetooth, backends_.classicBluetooth,
                                                          backends_.registry, defaults_, context_);
    return *gattSource_;
}

bool ProvisionalDeviceService::isEnabled() const
{
    const QString key = QString::fromLatin1(kMonitoringEnabledKey);
    return defaults_.contains(key) ? defaults_.boolForKey(key) : true;
}

bool ProvisionalDeviceService::bluetoothAllowedAlways() const
{
    return backends_.bluetooth.authorization() == platform::kBluetoothAllowedAlways;
}

void ProvisionalDeviceService::followMonitoring(bool enabled)
{
    if (!enabled) {
        // Tests the pointer instead of using the accessor, which would create a reader just to
        // stop it.
        if (bleSource_) bleSource_->stop();
        if (gattSource_) gattSource_->stop();
        if (ioregSource_) ioregSource_->stop();
        ioregDevices.clear();
        if (kvcSource_) kvcSource_->stop();
        // Comes after the stops and the clear, so the published list reflects them.
        recomputeDevices();
        return;
    }
    // The registry needs no permission; the classic poller waits for onboarding, the advertisements and the GATT reader
    // also for the Bluetooth permission.
    ioregSource().start();
    // An empty callback counts as onboarding not completed; calling it would throw.
    if (!onboardingCompleted_ || !onboardingCompleted_()) return;
    kvcSource().start();
    if (bluetoothAllowedAlways()) {
        bleSource().start();
        gattSource().start();
    }
}

void ProvisionalDeviceService::startSourcesAfterOnboarding()
{
    // Does not ask onboardingCompleted, since the call itself says so. The registry reader is left
    // out because followMonitoring starts it without waiting for onboarding.
    if (isEnabled()) {
        kvcSource().start();
        if (bluetoothAllowedAlways()) {
            bleSource().start();
            gattSource().start();
        }
    }
    // Runs with monitoring off too, so the mode is right for readers created later.
    updateScanMode();
}

void ProvisionalDeviceService::setMenuBarVisible(bool visible)
{
    if (visible == menuBarVisible_) return;
    menuBarVisible_ = visible;
    updateScanMode();
}

void ProvisionalDeviceService::clearMenuBarVisible()
{
    if (menuBarVisible_) menuBarVisible_ = false;
    updateScanMode();
}

void ProvisionalDeviceService::updateScanMode()
{
    const DeviceScanMode mode = menuBarVisible_ ? DeviceScanMode::active : DeviceScanMode::normal;
    if (mode == scanMode_) return;
    // Stored before it is handed on, so a reader created from here on takes the new mode.
    scanMode_ = mode;
    context_.log.log(QStringLiteral("BluetoothDeviceService scan mode → ") + deviceScanModeName(mode));
    if (bleSource_) bleSource_->setScanMode(mode);
    if (ioregSource_) ioregSource_->setScanMode(mode);
    if (kvcSource_) kvcSource_->setScanMode(mode);
}

void ProvisionalDeviceService::recomputeDevices()
{
    std::vector<BluetoothDevice> devices;
    for (const DeviceMap* map : {&bleDevices, &ioregDevices, &kvcDevices, &gattDevices})
        for (const auto& [id, device] : *map)
            devices.push_back(device);
    // The same id can come from several maps, and each entry is kept. The stable sort leaves those
    // in map order, advertisements first and GATT last, so unchanged readings compare equal below.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const BluetoothDevice& a, const BluetoothDevice& b) { return a.id < b.id; });
    if (devices == devices_) return;
    devices_ = std::move(devices);
    // A new time seen alone is no news for the log: only which devices there are and their levels.
    const QString summary = summarize(devices_);
    if (summary != loggedSummary_) {
        loggedSummary_ = summary;
        // The summary is filled in last, so a percent sign followed by a digit inside it is not
        // taken for a placeholder.
        context_.log.log(QStringLiteral("BluetoothDeviceService: %1 device(s) [%2]").arg(devices_.size()).arg(summary));
    }
    // Sent even when the log line was skipped: listeners also get changes that the summary does
    // not show.
    Q_EMIT devicesChanged(devices_);
}

void ProvisionalDeviceService::logDeviceLine(const QString& line)
{
    context_.log.log(line);
}
