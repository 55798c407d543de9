#pragma once

#include "platform/Bluetooth.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/sim/SimChannel.h"

#include <memory>

namespace platform {

// CoreBluetooth on the simulated Mac. Each central is one "bt.createCentral" of this process; its first state is
// the one the creation answered, reported through the scheduler after createCentral has returned. The radio's
// changes and the advertisements a scanning central hears arrive as events on the channel's thread, naming their
// central, and are emitted on the main thread through the scheduler; events of another process's centrals are
// ignored. The advertisements the Mac delivered together (one step of its clock) take one post and are emitted one
// by one, in order, until the scan is stopped. When the channel reaches a new simulator after losing one, every live
// central is created again there (a restarted Mac knows none), its scan resumed, and its new state reported. Main
// thread only, but for the channel's own thread. The channel and the scheduler outlive this object; centrals may
// outlive it and then go quiet.
//
// Requests never wait on the main thread: creating a central, scans, connects, cancels, discovery, reads,
// subscriptions and the release of a central are sent in order from one queue, each central's behind its creation
// (the ref it answered is known there), and answer at once from what the central knows: a scan or a connect with the
// radio not powered on is ignored, isScanning follows the scan's answer once it comes back, a subscription is what the
// characteristic allows until the simulator has said. The listings (retrieveConnectedPeripherals,
// retrievePeripherals) answer from a table of the simulator's peripherals, read once at construction and again from
// the queue after its "bluetoothPeripheralsChanged" events and after a change of simulator.
//
// Peripherals: each central keeps one shared object per identifier (std::shared_ptr, handed out by retrieve and its
// signals). The outcomes of connects, discovery, reads and subscriptions are "gatt*" events of this central, emitted
// on the main thread, and dropped when stale (a connected or failedToConnect for a connect since cancelled, a
// disconnected for a link already given up). Cancelling a connect not yet heard connected disconnects the peripheral
// at once and tells nothing. A link's services are forgotten when it ends. After a reattach, or when the radio leaves
// poweredOn, every peripheral of the central is disconnected without a signal (the new Mac holds no links).
class SimBluetooth final : public Bluetooth {
public:
    // queue: where the requests are sent from (one of its own when null); tests hand in one they can drain.
    SimBluetooth(SimChannel& channel, Scheduler& scheduler, std::shared_ptr<SerialQueue> queue = nullptr);
    ~SimBluetooth() override;
    SimBluetooth(const SimBluetooth&) = delete;
    SimBluetooth& operator=(const SimBluetooth&) = delete;

    // Interface: Bluetooth
    std::unique_ptr<BluetoothCentral> createCentral(QObject* parent = nullptr) override;
    // Answers at once from what the simulator last said: read once at construction, then kept by its
    // "bluetoothAuthorizationChanged" events and read again (off the main thread) after a change of simulator. A
    // simulator that cannot be reached answers notDetermined (0), as nothing has been granted.
    BluetoothAuthorizationRaw authorization() const override;

    // What the centrals share with this object.
    struct Hub;

private:
    std::shared_ptr<Hub> hub_;
    // Where the permission is read again after a change of simulator; goes before hub_, so a read never outlives it.
    SerialQueue rereads_{QStringLiteral("io.tarnwick.ambrel.bluetooth.authorization")};
    SimSubscription subscription_;
};

} // namespace platform
