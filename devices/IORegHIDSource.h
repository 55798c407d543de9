#pragma once

#include "devices/BluetoothDeviceService.h"
#include "devices/DeviceSourceContext.h"
#include "devices/HIDServiceReading.h"
#include "platform/Registry.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace devices {

// The batteries of HID accessories (Magic Mouse, Keyboard and Trackpad, other mice, keyboards, trackpads and game
// controllers) as their drivers publish them in the I/O registry ("BatteryPercent" on the service entries of four
// watched classes). No Bluetooth permission, no connection: it only reads registry properties, on a poll timer and at
// once when a watched service appears, goes or sends a general-interest message. After every scan the whole list
// goes to the owner's `ioregDevices` (ids "hid:…", source ioregHID).
//
// Started is kept apart from polling: a pause drops only the poll timer, so `start` while started registers nothing
// twice and a polling mode while started (also after a pause) polls again at its interval.
//
// Main thread only; asserted. The owner is held weakly; the registry and the context outlive the source.
class IORegHIDSource final {
public:
    using HIDUsage = devices::HIDUsage;
    using HIDProductKey = devices::HIDProductKey;

    // The label of its read queue, when the context lends none.
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.devices.ioreg";

    IORegHIDSource(BluetoothDeviceService& owner, platform::Registry& registry, DeviceSourceContext context);
    // Releases the notifications still held and the port.
    ~IORegHIDSource();
    IORegHIDSource(const IORegHIDSource&) = delete;
    IORegHIDSource& operator=(const IORegHIDSource&) = delete;

    // When not started: one scan, the poll timer, the notifications, then "IORegHIDSource started (polling every
    // Ns)". Otherwise nothing.
    void start();
    // Always: the timer, every notification and the port go; "IORegHIDSource stopped". The unclassified ids and the
    // interval stay; the owner's devices are the owner's to clear.
    void stop();
    // normal 30 s, active 5 s, minimal 60 s (restarting the timer and logging while started); paused drops the timer
    // and logs in every state. Notifications stay registered while paused.
    void setScanMode(BluetoothDeviceService::ScanMode mode);
    // One full scan, handed to the owner. The registry is read on the context's read queue and the result handed
    // over on the main thread; at most one scan is in flight, and one asked for meanwhile runs once it is done.
    void rescan();

    // The readable "IOHIDDevice" entries' properties, or why they could not be listed. Waits on the registry.
    using HIDDeviceListing = platform::Result<std::vector<platform::Value::Dictionary>, platform::RegistryMatchError>;
    static HIDDeviceListing readHIDDevices(platform::Registry& registry);
    // For the diagnostics report: the "IOHIDDevice" entries whose transport says Bluetooth, after a header with
    // their number ("IORegistry HID nodes over Bluetooth: <n>", or "…: matching failed" / "…: enumeration failed").
    static QStringList diagnosticLines(const HIDDeviceListing& listing);
    // Reads the registry (waits on it), so never on the running main thread.
    static QStringList diagnosticLines(platform::Registry& registry)
    {
        return diagnosticLines(readHIDDevices(registry));
    }
    // The lines of the listing the last scan read, for the report made on the main thread; before any scan the
    // header says "not read yet".
    QStringList lastDiagnosticLines() const;

    // The poll period in seconds (30 until a mode says otherwise).
    double pollInterval() const { return pollInterval_; }
    bool isStarted() const { return isStarted_; }

private:
    void assertMainThread() const;
    void startPollTimer();
    void registerNotifications();
    void releaseAll();
    void queueRescan();
    void interestArrived();
    // What one scan read from the registry, off the main thread: the usage map and, per watched class in order, its
    // entries with their properties (a failed listing: none; an unreadable entry: left out).
    struct RegistryRead {
        HIDDeviceListing hidDevices = HIDDeviceListing::success({});
        HIDUsageMap usages;
        std::vector<std::vector<platform::RegistryService>> classes;
    };
    static RegistryRead readRegistry(platform::Registry& registry);
    static HIDDeviceListing propertiesOf(platform::RegistryServiceListing services);
    void publish(const RegistryRead& read, const QDateTime& now);

    double pollInterval_ = 30;
    QPointer<BluetoothDeviceService> service_;
    QThread* ownerThread_;
    platform::Registry& registry_;
    DeviceSourceContext context_;
    bool isStarted_ = false;
    std::unique_ptr<platform::RegistryNotificationPort> notificationPort_;
    std::vector<platform::RegistryNotificationId> publishedIterators_;
    std::vector<platform::RegistryNotificationId> terminatedIterators_;
    // One interest notification per listed entry, kept from scan to scan; an entry no longer listed gives its up.
    std::map<platform::RegistryEntryId, platform::RegistryNotificationId> interestNotifications_;
    bool rescanScheduled_ = false;
    // Scans asked for and not yet read: at most two, one reading and one queued behind it, which reads after any
    // later request and so answers it too. Counted down on the read queue, as a scan need not come back.
    std::shared_ptr<std::atomic<int>> scansQueued_ = std::make_shared<std::atomic<int>>(0);
    // On the read queue only: the diagnostic lines of the last scan handed over, when it found no device. A scan
    // that finds none again, with the same lines, would change nothing on the main thread and stays there.
    std::shared_ptr<std::optional<QStringList>> lastEmptyScan_ = std::make_shared<std::optional<QStringList>>();
    std::shared_ptr<platform::SerialQueue> readQueue_;
    QSet<QString> loggedUnclassifiedIDs_;
    std::optional<QStringList> lastDiagnosticLines_;
    // Posted rescans hold this weakly, so one that runs after the source has gone does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Last, so it is cancelled first.
    platform::TimerHandle timer_;
    // When polling started: every period's polls fall on its grid.
    platform::Duration pollAnchor_{};
};

} // namespace devices
