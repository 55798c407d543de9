#pragma once

#include "devices/BluetoothDeviceService.h"
#include "devices/DeviceSourceContext.h"
#include "platform/Bluetooth.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstddef>
#include <map>
#include <memory>
#include <set>

namespace devices {

// Finds AirPods and Beats near the Mac by listening to their proximity-pairing advertisements, without connecting:
// each advertisement is decoded (ProximityPairingDecoder), the devices decoded are kept by id, forgotten 300 s after
// they were last heard (at the next beat of a 15 s sweep counted from start(); the sweep wakes only on the beat at
// which the device heard longest ago has gone stale, and not at all while nothing is known), and handed to the owner's
// bleDevices whole after every change. An advertisement that repeats a device's reading only renews its lastSeen here,
// and reaches the owner once the lastSeen it was last handed is 30 s old, so duplicates are not merged again one by
// one. Scanning runs in windows of scanDuration seconds with pauses of scanIdleDuration between them (10/50 s normally,
// 10/290 s minimal, without pause when active), the first window after power-on 20 s and quiet; the central manager is
// created 0.5 s after the first start and kept for the reader's life. A diagnostics line is written every 30 s while
// started.
//
// The owner is held weakly; timers and the deferred creation hold this object weakly. Main thread only (asserted).
class BLEContinuitySource final : public QObject {
    Q_OBJECT
public:
    BLEContinuitySource(BluetoothDeviceService& owner, platform::Bluetooth& bluetooth, DeviceSourceContext context);
    // Ends all four timers, the deferred creation and the scan.
    ~BLEContinuitySource() override;

    // Asks for scanning; nothing (and no line) while scanning is already asked for.
    void start();
    // Ends scanning and the timers, empties the table and hands the owner an empty one; the manager stays.
    void stop();
    // Applies the mode's window lengths and restarts the cycle; paused cancels the window or pause and keeps the
    // lengths. Before start() it only stores them.
    void setScanMode(BluetoothDeviceService::ScanMode mode);
    // One scan window from now, of duration seconds (endless with continuousScan); only when started and powered on.
    void startScanWindow(double seconds, bool quiet);

    bool continuousScan() const { return continuousScan_; }
    // Null before the first start's deferred creation.
    const platform::BluetoothCentral* centralManager() const { return centralManager_.get(); }

private:
    // From construction on; never reset, not by stop() either.
    struct Counters {
        int seen = 0;
        int decoded = 0;
        int rejectedWrongType = 0;
        int rejectedUnknownModel = 0;
        int rejectedNoBattery = 0;
    };

    void createManagerIfNeeded();
    void endScanWindow();
    void handleStateChange(platform::BluetoothState state);
    void handleAdvert(const platform::BluetoothDiscovery& discovery);
    void logUnknownModel(const platform::BluetoothDiscovery& discovery);
    void storeDevice(BluetoothDevice device);
    void publishDevices();
    void ageOutStaleDevices();
    // Points the age-out timer at the first 15 s beat since start() at which the device heard longest ago is stale;
    // no timer while nothing is known.
    void aimAgeOut();
    void sweepAndAimAgain();
    void logDiagnostics();
    void logAuthorization();
    bool isPoweredOn() const;
    void log(const QString& line);
    platform::TimerHandle schedule(double seconds, void (BLEContinuitySource::*step)());

    double scanDuration_ = 10;
    double scanIdleDuration_ = 50;
    bool continuousScan_ = false;
    QPointer<BluetoothDeviceService> service_;
    platform::Bluetooth& bluetooth_;
    DeviceSourceContext context_;
    std::unique_ptr<platform::BluetoothCentral> centralManager_;
    platform::TimerHandle scanWindowTimer_;
    platform::TimerHandle idleTimer_;
    // A one-shot at ageOutDue_ (elapsed time), on the beat counted from ageOutBeatStart_.
    platform::TimerHandle ageOutTimer_;
    platform::Duration ageOutBeatStart_{0};
    platform::Duration ageOutDue_{0};
    platform::TimerHandle diagnosticsTimer_;
    platform::TimerHandle deferredCreation_;
    bool hasRequestedScan_ = false;
    BluetoothDeviceService::DeviceMap knownDevices_;
    // The lastSeen of each device as last handed to the owner.
    std::map<QString, QDateTime> handedOverSeen_;
    Counters counters_;
    // Hashes of the unknown-model payloads already logged; never more than five.
    std::set<std::size_t> loggedUnknownModelHashes_;
};

} // namespace devices
