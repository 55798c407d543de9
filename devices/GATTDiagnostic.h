#pragma once

#include "devices/DeviceSourceContext.h"
#include "platform/Bluetooth.h"
#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace devices {

// The developer tools' on-demand probe: does a nearby peripheral expose the Battery Service (180F) with a Battery
// Level (2A19), and what does it read? Each run goes to the log between "━━━ GATT DIAGNOSTIC START ━━━" and exactly
// one "━━━ GATT DIAGNOSTIC END ━━━". A run creates its own central; with a peripheral the system already holds linked
// with the Battery Service it probes only the first of those, otherwise it scans for 15 s and probes the named
// candidates one by one, moving on 2 s after a peripheral lists no Battery Service. It publishes nothing and does not
// touch the device service or the GATT battery reader.
//
// Every run ends within 45 s of run(): a peripheral that never answers a connect, a discovery or a read, or that
// drops mid-probe, ends the run rather than leaving it in progress for good.
//
// Main thread only. Timers hold this object weakly. The Bluetooth backend and the context outlive this object.
class GATTDiagnostic final : public QObject {
    Q_OBJECT
public:
    GATTDiagnostic(platform::Bluetooth& bluetooth, DeviceSourceContext context, QObject* parent = nullptr);
    ~GATTDiagnostic() override;

    // Starts a run; during one it only logs "GATT Diagnostic: already running".
    void run();
    bool isRunning() const { return isRunning_; }

    // "(Battery Service)" and the like for the services worth naming, matched on the UUID's text; "" otherwise.
    static QString serviceLabel(const platform::BluetoothUuid& uuid);
    // The set CBCharacteristicProperties among read, write, notify, indicate, broadcast, in that order, joined by
    // ", "; "" when none of them is set.
    static QString propertyNames(std::uint32_t properties);

private:
    // A peripheral the scan found, with the name it advertised (never empty).
    struct Candidate {
        platform::BluetoothPeripheralPtr peripheral;
        QString name;
    };

    // The central's reports.
    void handleStateChange(platform::BluetoothState state);
    void handleDiscovery(const platform::BluetoothDiscovery& discovery);
    void handleConnected(const platform::BluetoothPeripheralPtr& peripheral);
    void handleFailedToConnect(const platform::BluetoothPeripheralPtr& peripheral, const QString& error);
    void handleDisconnected(const platform::BluetoothPeripheralPtr& peripheral, const std::optional<QString>& error);
    // The probed peripheral's reports.
    void handleServicesDiscovered(const std::optional<QString>& error);
    void handleCharacteristicsDiscovered(const platform::BluetoothService& service,
                                         const std::optional<QString>& error);
    void handleValueUpdated(const platform::BluetoothCharacteristic& characteristic,
                            const std::optional<QString>& error);

    // The steps of a run.
    void probe(const platform::BluetoothPeripheralPtr& peripheral, const std::optional<QString>& name);
    void scanDidEnd();
    void connectNextCandidate();
    void skipToNextCandidate();
    void finish();

    bool isProbed(const platform::BluetoothPeripheralPtr& peripheral) const;
    QString probedName() const;
    void releaseProbed();
    void log(const QString& line) const;

    platform::Bluetooth& bluetooth_;
    DeviceSourceContext context_;

    // The central of the current or last run; null until the first run.
    std::unique_ptr<platform::BluetoothCentral> central_;
    // The candidates of the current run, in discovery order.
    std::vector<Candidate> discoveredPeripherals_;
    platform::BluetoothPeripheralPtr connectedPeripheral_;
    // The probed peripheral's name as the run learnt it (advertised, or as the system holds it); none: unnamed.
    std::optional<QString> connectedName_;
    platform::TimerHandle scanTimer_;
    bool isRunning_ = false;
    std::deque<Candidate> connectionQueue_;
    // The 2 s step after a peripheral without the Battery Service, and the run-wide limit; both end with the run.
    platform::TimerHandle skipTimer_;
    platform::TimerHandle runLimit_;
};

} // namespace devices
