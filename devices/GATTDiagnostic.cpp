/*
 * Runs a one-shot probe that logs what a Bluetooth LE peripheral offers over GATT and, if it can,
 * its battery level. A run creates a fresh central and waits for its state report; from there it
 * probes the first peripheral already linked with the Battery Service, or scans and queues the
 * named candidates. One peripheral is probed at a time, through connect, services, characteristics
 * and value, each step started by the report of the one before. Missing the Battery Service moves
 * the run on to the next candidate, while a value, an error or the run limit ends it. The ends
 * meet in finish(), which resets the state so that another run can start.
 */
#include "devices/GATTDiagnostic.h"

#include "devices/GATTValues.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <algorithm>
#include <utility>

namespace devices {

namespace {

using platform::BluetoothPeripheralPtr;
using platform::BluetoothUuid;

// With a full scan, 30 s of the 45 s run limit remain for the candidates.
constexpr double kScanSeconds = 15;
// The wait before a peripheral without the Battery Service is left; its characteristic reports are
// still logged meanwhile.
constexpr double kSkipDelaySeconds = 2;
// Long enough for the scan and a few candidates; a connect, discovery or read that has not answered by then never
// will (connects have no time-out of their own), and the run would otherwise stay in progress until relaunch.
constexpr int kRunLimitSeconds = 45;

// CBAdvertisementDataServiceUUIDsKey: the service UUIDs an advertisement lists, as texts.
const QString kAdvertisedServicesKey = QStringLiteral("kCBAdvDataServiceUUIDs");

// Read by the other sources or no phone: never a candidate.
const char* const kIgnoredNameWords[] = {"airpods", "beats", "magic mouse", "keyboard", "trackpad"};

// Written by finish() alone, so it marks the point after which the run logs no more reports.
const QString kEndLine = QStringLiteral("━━━ GATT DIAGNOSTIC END ━━━");

// The first group of the UUID, enough to tell peripherals apart in a log: "d0611e78-bbb4-..."
// becomes "D0611E78".
QString shortIdentifier(const QUuid& identifier)
{
    return identifier.toString(QUuid::WithoutBraces).toUpper().left(8);
}

// A remote name, escaped so it cannot forge a line; the fallback when there is none.
QString displayName(const std::optional<QString>& name, const QString& fallback)
{
    return name ? platform::escapedForLog(*name) : fallback;
}

} // namespace

GATTDiagnostic::GATTDiagnostic(platform::Bluetooth& bluetooth, DeviceSourceContext context, QObject* parent)
    : QObject(parent), bluetooth_(bluetooth), context_(context)
{
}

GATTDiagnostic::~GATTDiagnostic() = default;

void GATTDiagnostic::log(const QString& line) const
{
    context_.log.log(line);
}

// Looks the UUID's text up in a fixed table; the compare is exact, so an entry must be spelled as
// toString() writes it, capitals included. A UUID not in the table gives an empty text.
QString GATTDiagnostic::serviceLabel(const BluetoothUuid& uuid)
{
    struct Label {
        const char* uuid;
        const char* label;
    };
    static constexpr Label kLabels[] = {
        {"180F", "(Battery Service)"},
        {"180A", "(Device Information)"},
        {"1800", "(Generic Access)"},
        {"1801", "(Generic Attribute)"},
        {"FE2C", "(Apple Notification Center?)"},
        {"7905F431-B5CE-4E99-A40F-4B1E122D00D0", "(Apple Continuity)"},
        {"89D3502B-0F36-433A-8EF4-C502AD55F8DC", "(Apple ANCS?)"},
        {"D0611E78-BBB4-4591-A5F8-487910AE4366", "(Apple Media?)"},
        {"9FA480E0-4967-4542-9390-D343DC5D04AE", "(Apple Nearby?)"},
    };
    const QString text = uuid.toString();
    for (const Label& entry : kLabels)
        if (text == QLatin1String(entry.uuid)) return QString::fromLatin1(entry.label);
    return QString();
}

// Names follow the table's order, not the bit values, and bits without an entry are left out: read
// and notify together give "read, notify", no known bit gives an empty text.
QString GATTDiagnostic::propertyNames(std::uint32_t properties)
{
    struct Name {
        std::uint32_t bit;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {platform::kCharacteristicRead, "read"},           {platform::kCharacteristicWrite, "write"},
        {platform::kCharacteristicNotify, "notify"},       {platform::kCharacteristicIndicate, "indicate"},
        {platform::kCharacteristicBroadcast, "broadcast"},
    };
    QStringList names;
    for (const Name& entry : kNames)
        if (properties & entry.bit) names << QString::fromLatin1(entry.name);
    return names.join(QStringLiteral(", "));
}

// --- a run ------------------------------------------------------------------------------------------------------

void GATTDiagnostic::run()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (isRunning_) {
        log(QStringLiteral("GATT Diagnostic: already running"));
        return;
    }
    // Set before the central exists, because the state handler drops reports while no run is in
    // progress.
    isRunning_ = true;
    discoveredPeripherals_.clear();
    releaseProbed();
    log(QStringLiteral("━━━ GATT DIAGNOSTIC START ━━━"));
    log(QStringLiteral("Looking for iPhones/iPads via CoreBluetooth..."));

    // The scheduled block may fire after this object is gone; the QPointer is null by then and the
    // block does nothing.
    QPointer<GATTDiagnostic> self(this);
    runLimit_ = context_.scheduler.schedule(platform::durationFromSeconds(kRunLimitSeconds), [self] {
        if (!self || !self->isRunning_) return;
        self->log(QStringLiteral("GATT Diag: ⏱ no answer within %1s, giving up").arg(kRunLimitSeconds));
        self->finish();
    });

    // The last run's central goes with its connections; everything else follows from the new one's reports.
    central_ = bluetooth_.createCentral();
    platform::BluetoothCentral* central = central_.get();
    // These connections name this object as receiver, so Qt drops them when either the central or
    // this object is destroyed. Nothing else starts the run's work: the first step is taken in the
    // state handler.
    connect(central, &platform::BluetoothCentral::stateChanged, this, &GATTDiagnostic::handleStateChange);
    connect(central, &platform::BluetoothCentral::peripheralDiscovered, this, &GATTDiagnostic::handleDiscovery);
    connect(central, &platform::BluetoothCentral::connected, this, &GATTDiagnostic::handleConnected);
    connect(central, &platform::BluetoothCentral::failedToConnect, this, &GATTDiagnostic::handleFailedToConnect);
    connect(central, &platform::BluetoothCentral::disconnected, this, &GATTDiagnostic::handleDisconnected);
}

void GATTDiagnostic::handleStateChange(platform::BluetoothState state)
{
    // The last run's central stays until the next run and still hears the radio; between runs that means nothing.
    if (!isRunning_) return;
    // Any state but poweredOn ends the run, also in the middle of a scan or probe, since no
    // further report could be expected from the radio.
    if (state != platform::BluetoothState::poweredOn) {
        log(QStringLiteral("GATT Diag: Bluetooth state = %1, cannot proceed").arg(static_cast<int>(state)));
        finish();
        return;
    }
    log(QStringLiteral("GATT Diag: Bluetooth powered on"));

    // Peripherals the system already holds linked are asked for first, which spares the 15 s scan
    // when one of them has the service.
    const std::vector<BluetoothPeripheralPtr> linked =
        central_->retrieveConnectedPeripherals({platform::gattid::batteryService()});
    if (!linked.empty()) {
        log(QStringLiteral("GATT Diag: Found %1 already-connected peripheral(s) with Battery Service!")
                .arg(linked.size()));
        for (const BluetoothPeripheralPtr& peripheral : linked)
            log(QStringLiteral("  → ") + displayName(peripheral->name(), QStringLiteral("unnamed")) +
                QStringLiteral(" [") + shortIdentifier(peripheral->identifier()) + QStringLiteral("...]"));
        // Only the first linked peripheral is probed. The queue is empty on this path, so if its
        // Battery Service is missing, the skip step finds no candidate and ends the run.
        probe(linked.front(), linked.front()->name());
        return;
    }

    log(QStringLiteral("GATT Diag: No connected peripherals with Battery Service. Scanning broadly..."));
    central_->scanForPeripherals(false);
    QPointer<GATTDiagnostic> self(this);
    // The active timer also serves as the sign that a scan is on: discoveries are taken in only
    // while it runs.
    scanTimer_ = context_.scheduler.schedule(platform::durationFromSeconds(kScanSeconds), [self] {
        if (self) self->scanDidEnd();
    });
}

void GATTDiagnostic::handleDiscovery(const platform::BluetoothDiscovery& discovery)
{
    // Reports that arrive once the scan has ended are dropped, so the candidate list can't change
    // after it has been copied to the queue.
    if (!isRunning_ || !scanTimer_.isActive()) return;
    const QString name = discovery.name.value_or(QString());
    const QString lower = name.toLower();
    if (name.isEmpty()) return;
    for (const char* word : kIgnoredNameWords)
        if (lower.contains(QLatin1String(word))) return;
    // A peripheral may be reported many times in one scan; the identifier decides, so the name and
    // details of its first accepted report stay.
    const bool listed =
        std::any_of(discoveredPeripherals_.begin(), discoveredPeripherals_.end(), [&discovery](const Candidate& known) {
            return known.peripheral->identifier() == discovery.identifier;
        });
    if (listed) return;
    // The report carries an identifier, but connecting needs the peripheral object, so the central
    // is asked for it. Without one there is nothing to probe and the report is passed over; a
    // later report may still succeed.
    const std::vector<BluetoothPeripheralPtr> found = central_->retrievePeripherals({discovery.identifier});
    if (found.empty()) return;
    discoveredPeripherals_.push_back(Candidate{found.front(), name});

    log(QStringLiteral("GATT Diag: Found '") + platform::escapedForLog(name) +
        QStringLiteral("' RSSI=%1 [").arg(discovery.rssi) + shortIdentifier(discovery.identifier) +
        QStringLiteral("...]"));
    QStringList keys;
    for (const auto& [key, value] : discovery.advertisementData)
        keys << platform::escapedForLog(key);
    // Sorting makes the line the same for the same set of keys, whatever order the advertisement
    // data comes in.
    keys.sort();
    log(QStringLiteral("  Advert keys: ") + keys.join(QStringLiteral(", ")));
    const auto services = discovery.advertisementData.find(kAdvertisedServicesKey);
    if (services != discovery.advertisementData.end() && services->second.isArray()) {
        QStringList quoted;
        // Entries that aren't strings are left out of the list, not shown as blanks.
        for (const platform::Value& each : *services->second.asArray())
            if (const std::optional<QString> text = each.asString())
                quoted << QLatin1Char('"') + platform::escapedForLog(*text) + QLatin1Char('"');
        log(QStringLiteral("  Advertised services: [") + quoted.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
}

void GATTDiagnostic::scanDidEnd()
{
    if (central_) central_->stopScan();
    // From here discoveries are refused, even those still on their way when the scan was stopped.
    scanTimer_.cancel();
    if (!isRunning_) return;
    if (discoveredPeripherals_.empty()) {
        log(QStringLiteral("GATT Diag: No candidate devices found during 15s scan"));
        log(QStringLiteral("Make sure your iPhone is BT-paired with this Mac and nearby"));
        finish();
        return;
    }
    log(QStringLiteral("GATT Diag: Scan complete. %1 candidate(s). Connecting to each...")
            .arg(discoveredPeripherals_.size()));
    // The queue is a copy in order of discovery; candidates are taken from its front one by one
    // while the found list stays until the run is cleared.
    connectionQueue_.assign(discoveredPeripherals_.begin(), discoveredPeripherals_.end());
    connectNextCandidate();
}

// Takes one candidate per call and returns at once; what follows depends on that peripheral's
// reports. An empty queue is the normal end of a run in which no candidate had the Battery
// Service.
void GATTDiagnostic::connectNextCandidate()
{
    if (!isRunning_) return;
    if (connectionQueue_.empty()) {
        log(QStringLiteral("GATT Diag: All candidates tested."));
        finish();
        return;
    }
    const Candidate next = connectionQueue_.front();
    connectionQueue_.pop_front();
    log(QStringLiteral("GATT Diag: Connecting to '") + platform::escapedForLog(next.name) + QStringLiteral("'..."));
    probe(next.peripheral, next.name);
}

void GATTDiagnostic::skipToNextCandidate()
{
    // The connection is cancelled while the pointer is still held, then released. A disconnect
    // report that the cancel brings later no longer matches the probed peripheral, so it can't end
    // the run for the next candidate.
    if (connectedPeripheral_ && central_) central_->cancelPeripheralConnection(connectedPeripheral_);
    releaseProbed();
    connectNextCandidate();
}

void GATTDiagnostic::finish()
{
    // Each run writes one end line, whichever of its ends comes first.
    if (!isRunning_) return;
    // The central itself is kept: it is replaced at the next run, and the steps below only undo
    // what this run asked of it.
    if (central_) central_->stopScan();
    scanTimer_.cancel();
    // A 2 s step left over would otherwise act on the next run.
    skipTimer_.cancel();
    runLimit_.cancel();
    if (connectedPeripheral_ && central_) central_->cancelPeripheralConnection(connectedPeripheral_);
    releaseProbed();
    discoveredPeripherals_.clear();
    connectionQueue_.clear();
    // Cleared after the timers, the connection and the lists, so a new run starts from empty
    // state.
    isRunning_ = false;
    log(kEndLine);
}

// --- the probed peripheral --------------------------------------------------------------------------------------

void GATTDiagnostic::probe(const BluetoothPeripheralPtr& peripheral, const std::optional<QString>& name)
{
    // Drops the signals of the peripheral before it, so one set of connections is live at a time.
    // Were the same object connected twice, each of its reports would be handled twice.
    releaseProbed();
    connectedPeripheral_ = peripheral;
    connectedName_ = name;
    platform::BluetoothPeripheral* object = peripheral.get();
    connect(object, &platform::BluetoothPeripheral::servicesDiscovered, this,
            &GATTDiagnostic::handleServicesDiscovered);
    connect(object, &platform::BluetoothPeripheral::characteristicsDiscovered, this,
            &GATTDiagnostic::handleCharacteristicsDiscovered);
    connect(object, &platform::BluetoothPeripheral::valueUpdated, this, &GATTDiagnostic::handleValueUpdated);
    // Comes after the signals are connected, so no report of this peripheral can be missed.
    central_->connectPeripheral(peripheral);
}

// Compares the shared pointers, not the identifiers. The central's reports name their peripheral
// and pass through this test; the peripheral's own signals don't, and rely on being disconnected
// on release.
bool GATTDiagnostic::isProbed(const BluetoothPeripheralPtr& peripheral) const
{
    return isRunning_ && connectedPeripheral_ && peripheral == connectedPeripheral_;
}

QString GATTDiagnostic::probedName() const
{
    return displayName(connectedName_, QStringLiteral("?"));
}

// Only the probed peripheral's reports count: a candidate left behind says nothing more to this run.
void GATTDiagnostic::releaseProbed()
{
    // The null signal and slot are wildcards: every connection from this peripheral to this object
    // goes, and those of other receivers stay.
    if (connectedPeripheral_) disconnect(connectedPeripheral_.get(), nullptr, this, nullptr);
    connectedPeripheral_.reset();
    connectedName_.reset();
}

void GATTDiagnostic::handleConnected(const BluetoothPeripheralPtr& peripheral)
{
    if (!isProbed(peripheral)) return;
    log(QStringLiteral("GATT Diag: ✅ Connected to '") + probedName() + QLatin1Char('\''));
    log(QStringLiteral("GATT Diag: Discovering ALL services..."));
    // The empty list asks for all services instead of a chosen few.
    peripheral->discoverServices({});
}

void GATTDiagnostic::handleFailedToConnect(const BluetoothPeripheralPtr& peripheral, const QString& error)
{
    if (!isProbed(peripheral)) return;
    log(QStringLiteral("GATT Diag: ❌ Failed to connect: ") +
        (error.isEmpty() ? QStringLiteral("unknown") : platform::escapedForLog(error)));
    // Ends the whole run, with any candidates still queued; only a missing Battery Service leads
    // on to the next one.
    finish();
}

void GATTDiagnostic::handleDisconnected(const BluetoothPeripheralPtr& peripheral, const std::optional<QString>& error)
{
    if (!isProbed(peripheral)) return;
    // Already found wanting: the 2 s step moves on to the next candidate either way.
    if (skipTimer_.isActive()) return;
    log(QStringLiteral("GATT Diag: ❌ Disconnected from '") + probedName() + QStringLiteral("': ") +
        (error ? platform::escapedForLog(*error) : QStringLiteral("no error given")));
    finish();
}

void GATTDiagnostic::handleServicesDiscovered(const std::optional<QString>& error)
{
    if (!isRunning_ || !connectedPeripheral_) return;
    if (error) {
        log(QStringLiteral("GATT Diag: ❌ Service discovery error: ") + platform::escapedForLog(*error));
        finish();
        return;
    }
    // A peripheral that reports no service list counts as having none, which logs 0 services and
    // takes the skip path.
    const std::vector<platform::BluetoothService> services =
        connectedPeripheral_->services().value_or(std::vector<platform::BluetoothService>{});
    log(QStringLiteral("GATT Diag: Found %1 service(s):").arg(services.size()));
    bool hasBatteryService = false;
    for (const platform::BluetoothService& service : services) {
        log(QStringLiteral("  • ") + service.uuid.toString() + QLatin1Char(' ') + serviceLabel(service.uuid));
        if (service.uuid == platform::gattid::batteryService()) {
            hasBatteryService = true;
            log(QStringLiteral("  ⚡ Battery Service (0x180F) FOUND! Discovering characteristics..."));
        }
        // Asked for each service, not just the battery one, so the log shows the full layout of
        // the peripheral.
        connectedPeripheral_->discoverCharacteristics(service.uuid);
    }
    // With the service present no skip is scheduled; the run now waits for the Battery Level
    // value, an error, a disconnect or the run limit.
    if (hasBatteryService) return;

    log(QStringLiteral("GATT Diag: ⚠️ Battery Service (0x180F) NOT found among %1 services").arg(services.size()));
    QPointer<GATTDiagnostic> self(this);
    skipTimer_ = context_.scheduler.schedule(platform::durationFromSeconds(kSkipDelaySeconds), [self] {
        if (self) self->skipToNextCandidate();
    });
}

void GATTDiagnostic::handleCharacteristicsDiscovered(const platform::BluetoothService& service,
                                                     const std::optional<QString>& error)
{
    if (!isRunning_ || !connectedPeripheral_) return;
    if (error) {
        // Only logged: the other services may still lead to the Battery Level; the run limit ends it otherwise.
        log(QStringLiteral("GATT Diag: Characteristic discovery error for ") + service.uuid.toString() +
            QStringLiteral(": ") + platform::escapedForLog(*error));
        return;
    }
    // A service without a characteristic list is treated as empty and logs nothing.
    for (const platform::BluetoothCharacteristic& characteristic :
         service.characteristics.value_or(std::vector<platform::BluetoothCharacteristic>{})) {
        log(QStringLiteral("    - ") + characteristic.uuid.toString() + QStringLiteral(" [") +
            propertyNames(characteristic.properties) + QLatin1Char(']'));
        if (characteristic.uuid == platform::gattid::batteryLevel()) {
            log(QStringLiteral("    ⚡ Battery Level characteristic (0x2A19) FOUND! Reading value..."));
            // The one value this class reads; other characteristics are listed with their
            // properties but not fetched.
            connectedPeripheral_->readValue(characteristic);
        }
    }
}

void GATTDiagnostic::handleValueUpdated(const platform::BluetoothCharacteristic& characteristic,
                                        const std::optional<QString>& error)
{
    if (!isRunning_ || !connectedPeripheral_) return;
    if (error) {
        log(QStringLiteral("GATT Diag: ❌ Read error for ") + characteristic.uuid.toString() + QStringLiteral(": ") +
            platform::escapedForLog(*error));
        finish();
        return;
    }
    if (characteristic.uuid == platform::gattid::batteryLevel() && characteristic.value &&
        !characteristic.value->isEmpty()) {
        // The level is the first byte, taken as unsigned: 0x55 gives 85, and 0xC8 gives 200, where
        // a signed char would make it -56.
        const int level = static_cast<unsigned char>(characteristic.value->at(0));
        const QString rule(34, QChar(0x2501));
        log(rule);
        log(QStringLiteral("⚡ GATT BATTERY LEVEL = %1% ⚡").arg(level));
        log(rule);
        log(QStringLiteral("This means iPhone exposes standard GATT Battery Service!"));
        log(QStringLiteral("We can use this on ALL targets including MAS."));
        // The framed line prints the byte as it came; a byte above 100 is no percentage, and says so.
        if (level > gatt::kBatteryLevelMaximum)
            log(QStringLiteral("GATT Diag: ⚠️ Battery Level byte %1 is above %2, not a valid percentage")
                    .arg(level)
                    .arg(gatt::kBatteryLevelMaximum));
        finish();
        return;
    }
    // Reached by an empty Battery Level or a value of another characteristic. The size and bytes
    // are logged if there is a value, and the run ends either way, so the first value report is
    // also the last.
    if (characteristic.value)
        log(QStringLiteral("    Value for ") + characteristic.uuid.toString() +
            QStringLiteral(": [%1B] ").arg(characteristic.value->size()) +
            gatt::hexByteStrings(*characteristic.value).join(QLatin1Char(' ')));
    finish();
}

} // namespace devices
