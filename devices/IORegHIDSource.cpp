/*
 * Polls, registry callbacks and general-interest messages all lead to rescan(), which reads the
 * registry on the read queue through readRegistry() and hands the result to publish() on the main
 * thread. A repeat of an already delivered empty scan stops on the queue. publish() turns entries
 * into devices for the owner and renews the per-entry interest notifications, which in turn ask
 * for later scans. The read step captures no members directly, only the registry and the shared
 * scan count, because it runs on another thread.
 */
#include "devices/IORegHIDSource.h"

#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/LogEscaping.h"

#include <QtCore/QObject>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace devices {

namespace {

const QString kSourceName = QStringLiteral("IOReg");
const QString kHIDDeviceClass = QStringLiteral("IOHIDDevice");
const QString kDiagnosticsHeader = QStringLiteral("IORegistry HID nodes over Bluetooth: ");

// Drops any fraction, so 30.0 is logged as "30".
QString wholeSeconds(double seconds)
{
    return QString::number(static_cast<qint64>(seconds));
}

// A missing key and a value that is no integer both come out as "0"; 613 comes out as "265",
// without the 0x prefix, which the caller adds where it wants one.
QString hexOf(const platform::Value::Dictionary& properties, const char* key)
{
    const auto it = properties.find(QString::fromLatin1(key));
    const auto value = it != properties.end() ? hidIntegerValue(it->second) : std::nullopt;
    return QString::number(value.value_or(0), 16);
}

QString stringOf(const platform::Value::Dictionary& properties, const char* key)
{
    const auto it = properties.find(QString::fromLatin1(key));
    return it != properties.end() ? it->second.asString().value_or(QString()) : QString();
}

} // namespace

// The owner's thread is stored separately because service_ becomes null once the owner is
// destroyed, while assertMainThread() must still have a thread to compare with.
IORegHIDSource::IORegHIDSource(BluetoothDeviceService& owner, platform::Registry& registry, DeviceSourceContext context)
    : service_(&owner), ownerThread_(owner.thread()), registry_(registry), context_(context),
      readQueue_(deviceReadQueue(context, kQueueLabel))
{
}

IORegHIDSource::~IORegHIDSource()
{
    timer_.cancel();
    releaseAll();
}

void IORegHIDSource::assertMainThread() const
{
    Q_ASSERT(QThread::currentThread() == ownerThread_);
}

// The anchor has to be set before startPollTimer(), which places the first poll relative to it.
// Interest notifications are not registered here: publish() adds them for the entries it could
// read.
void IORegHIDSource::start()
{
    assertMainThread();
    if (isStarted_) return;
    isStarted_ = true;
    pollAnchor_ = context_.scheduler.elapsed();
    rescan();
    startPollTimer();
    registerNotifications();
    context_.log.log(QStringLiteral("IORegHIDSource started (polling every %1s)").arg(wholeSeconds(pollInterval_)));
}

// Clearing isStarted_ lets a later start() run in full again, with a new anchor and a new port.
// Calling this twice is harmless to the registrations, since releaseAll() finds no port the second
// time, but it logs again.
void IORegHIDSource::stop()
{
    assertMainThread();
    timer_.cancel();
    releaseAll();
    isStarted_ = false;
    context_.log.log(QStringLiteral("IORegHIDSource stopped"));
}

void IORegHIDSource::setScanMode(BluetoothDeviceService::ScanMode mode)
{
    assertMainThread();
    double interval = 0;
    switch (mode) {
    case BluetoothDeviceService::ScanMode::normal:
        interval = 30;
        break;
    case BluetoothDeviceService::ScanMode::active:
        interval = 5;
        break;
    case BluetoothDeviceService::ScanMode::minimal:
        interval = 60;
        break;
    // Returns before pollInterval_ is touched, so a start() after a pause polls at the last real
    // interval. Notifications can still trigger scans meanwhile.
    case BluetoothDeviceService::ScanMode::paused:
        timer_.cancel();
        context_.log.log(QStringLiteral("IORegHIDSource → paused (%1)").arg(deviceScanModeName(mode)));
        return;
    }
    // Stored even when stopped, so the next start() uses the interval chosen last.
    pollInterval_ = interval;
    if (!isStarted_) return;
    startPollTimer();
    context_.log.log(
        QStringLiteral("IORegHIDSource → poll %1s (%2)").arg(wholeSeconds(interval), deviceScanModeName(mode)));
}

// Replaces any running timer, so at most one poll timer exists. For example, with a start at 100 s
// and a 30 s period the polls fall at 130 s and 160 s; a switch to 5 s at 112 s puts the next poll
// at 115 s, not 117 s.
void IORegHIDSource::startPollTimer()
{
    timer_.cancel();
    const auto period = platform::durationFromSeconds(pollInterval_);
    // On the grid of the start, so after a while at another period (the dropdown open) the polls wake the thread
    // together with the other sources' again. The handle is a member, so the timer never outlives the source.
    const auto first = platform::untilNextTick(context_.scheduler.elapsed(), pollAnchor_, period);
    timer_ = context_.scheduler.scheduleRepeatingFrom(first, period, [this] { rescan(); });
}

// The signals are connected before any notification is added, so that one arriving right after its
// registration already has a receiver.
void IORegHIDSource::registerNotifications()
{
    notificationPort_ = registry_.createNotificationPort();
    if (!notificationPort_) return; // polling only
    platform::RegistryNotificationPort* port = notificationPort_.get();
    // The port is the connections' context, so they end with it.
    QObject::connect(
        port, &platform::RegistryNotificationPort::servicesMatched, port,
        [this](platform::RegistryNotificationId, const std::vector<platform::RegistryEntryId>&) { queueRescan(); });
    QObject::connect(
        port, &platform::RegistryNotificationPort::servicesTerminated, port,
        [this](platform::RegistryNotificationId, const std::vector<platform::RegistryEntryId>&) { queueRescan(); });
    QObject::connect(
        port, &platform::RegistryNotificationPort::generalInterest, port,
        [this](platform::RegistryNotificationId, platform::RegistryEntryId, quint32) { interestArrived(); });
    for (const WatchedHIDClass& watched : watchedHIDClasses()) {
        // A class whose registration fails is skipped and the others still register; polling
        // covers the gap. The ids are kept because releaseAll() must give each one back.
        if (const auto matched = port->addMatchedNotification(watched.name)) publishedIterators_.push_back(*matched);
        if (const auto terminated = port->addTerminatedNotification(watched.name))
            terminatedIterators_.push_back(*terminated);
    }
}

// Ids are released while their port still exists, and the port goes last. Without a port the lists
// are just cleared, which makes a second call, such as the destructor's after stop(), do nothing.
void IORegHIDSource::releaseAll()
{
    if (notificationPort_) {
        for (const auto* list : {&publishedIterators_, &terminatedIterators_})
            for (const auto id : *list)
                notificationPort_->release(id);
        for (const auto& [entry, id] : interestNotifications_)
            notificationPort_->release(id);
    }
    publishedIterators_.clear();
    terminatedIterators_.clear();
    interestNotifications_.clear();
    notificationPort_.reset();
}

// Although every callback posts, rescan() drops a request when two reads are already outstanding,
// so a burst of callbacks does not build up a long queue of reads.
void IORegHIDSource::queueRescan()
{
    // Each matched or terminated callback queues its own scan; they are not merged.
    context_.scheduler.post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) rescan();
    });
}

// Unlike queueRescan(), this merges: ten messages arriving before the posted call runs give one
// scan.
void IORegHIDSource::interestArrived()
{
    if (rescanScheduled_) return;
    rescanScheduled_ = true;
    context_.scheduler.post([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock()) return;
        // Cleared before the scan, so a message that arrives after this point queues a new one
        // instead of being lost.
        rescanScheduled_ = false;
        rescan();
    });
}

// Static, as it runs on the read queue and must not touch the source's members. Listing 0 holds
// the general HID entries, and listing i + 1 belongs to watched class i.
IORegHIDSource::RegistryRead IORegHIDSource::readRegistry(platform::Registry& registry)
{
    RegistryRead read;
    // One call for the usage entries and every watched class, each answered with every entry's dictionary.
    QStringList classNames{kHIDDeviceClass};
    for (const WatchedHIDClass& watched : watchedHIDClasses())
        classNames << watched.name;
    auto listings = registry.servicesWithPropertiesOfClasses(classNames);
    // A backend that answered fewer listings than asked for failed the ones it left out.
    listings.resize(static_cast<std::size_t>(classNames.size()),
                    platform::RegistryServiceListing::failure(platform::RegistryMatchError::listingFailed));
    read.hidDevices = propertiesOf(std::move(listings.front()));
    // If this listing failed, the usage map stays empty and the watched classes are still read.
    if (read.hidDevices)
        for (const auto& properties : read.hidDevices.value())
            addHIDUsage(read.usages, properties);
    for (std::size_t i = 1; i < listings.size(); ++i) {
        // Appended even when the listing failed, because publish() pairs classes[i] with watched
        // class i by position; skipping one would assign later entries to the wrong class.
        auto& entries = read.classes.emplace_back();
        if (listings[i]) entries = std::move(listings[i]).value();
    }
    return read;
}

void IORegHIDSource::rescan()
{
    assertMainThread();
    // With one read running and one waiting, a third request returns here. The load and the
    // increment need not be one atomic step: only the main thread adds, and the read queue only
    // subtracts, so the count never passes two.
    if (scansQueued_->load() >= 2) return;
    scansQueued_->fetch_add(1);

    const QDateTime now = context_.scheduler.now();
    platform::runThenDeliverIf(
        *readQueue_, context_.scheduler, alive_,
        [&registry = registry_, queued = scansQueued_] {
            RegistryRead read = readRegistry(registry);
            // Counted down only after the read, so a request made during it still finds the
            // running scan counted and adds at most one behind it.
            queued->fetch_sub(1);
            return read;
        },
        [lastEmpty = lastEmptyScan_](const RegistryRead& read) {
            // Tests for entries, not for usable readings: a scan whose entries yield no device is
            // still delivered. A failed listing counts as empty.
            const bool empty = std::all_of(read.classes.begin(), read.classes.end(),
                                           [](const auto& entries) { return entries.empty(); });
            if (!empty) {
                // Forgetting the remembered lines makes the next empty scan differ from them, so
                // it is delivered and the owner's list is cleared after the last device goes.
                lastEmpty->reset();
                return true;
            }
            QStringList lines = diagnosticLines(read.hidDevices);
            if (*lastEmpty == lines) return false;
            *lastEmpty = std::move(lines);
            return true;
        },
        [this, now](const RegistryRead& read) { publish(read, now); });
}

// Runs on the main thread. Interest notifications are renewed before the owner is checked, so they
// stay in step with the registry even when the owner has gone.
void IORegHIDSource::publish(const RegistryRead& read, const QDateTime& now)
{
    lastDiagnosticLines_ = diagnosticLines(read.hidDevices);
    std::vector<BluetoothDevice> devices;
    QSet<QString> ids;
    std::map<platform::RegistryEntryId, platform::RegistryNotificationId> interests;
    const auto& watchedClasses = watchedHIDClasses();
    for (std::size_t i = 0; i < watchedClasses.size() && i < read.classes.size(); ++i) {
        const WatchedHIDClass& watched = watchedClasses[i];
        for (const auto& [entry, properties] : read.classes[i]) {
            auto reading = readHIDService(properties, watched.name, read.usages, now);
            if (!reading) continue;
            // Moves an existing registration over from the previous scan instead of registering
            // anew. An entry listed under two watched classes gets only one, and if registering
            // fails, the next delivered scan tries again.
            if (notificationPort_ && !interests.contains(entry)) {
                if (auto kept = interestNotifications_.extract(entry))
                    interests.insert(std::move(kept));
                else if (const auto interest = notificationPort_->addInterestNotification(entry))
                    interests.emplace(entry, *interest);
            }
            // The first reading of an id in a scan wins, so an earlier class beats a later one.
            if (ids.contains(reading->device.id)) continue;
            ids.insert(reading->device.id);
            // Each unclassified id is logged once in the source's lifetime, also across stop() and
            // start(). This must come before the device is moved into the list below.
            if (reading->device.kind == DeviceKind::other && !loggedUnclassifiedIDs_.contains(reading->device.id)) {
                loggedUnclassifiedIDs_.insert(reading->device.id);
                context_.log.log(unclassifiedHIDLine(*reading, watched.name));
            }
            devices.push_back(std::move(reading->device));
        }
    }

    // What is left in the old map was not carried over, so its entry is gone or no longer gives a
    // reading.
    if (notificationPort_)
        for (const auto& [entry, id] : interestNotifications_)
            notificationPort_->release(id);
    interestNotifications_ = std::move(interests);

    if (!service_) return;
    service_->ioregDevices = service_->collapseDuplicateIDs(devices, kSourceName);
    service_->recomputeDevices();
}

IORegHIDSource::HIDDeviceListing IORegHIDSource::propertiesOf(platform::RegistryServiceListing services)
{
    if (!services) return HIDDeviceListing::failure(services.error());
    std::vector<platform::Value::Dictionary> devices;
    for (platform::RegistryService& service : std::move(services).value())
        devices.push_back(std::move(service.properties));
    return HIDDeviceListing::success(std::move(devices));
}

IORegHIDSource::HIDDeviceListing IORegHIDSource::readHIDDevices(platform::Registry& registry)
{
    return propertiesOf(registry.servicesWithProperties(kHIDDeviceClass));
}

// Stays current even when a scan is held back on the read queue, because that happens only if its
// lines equal those delivered before.
QStringList IORegHIDSource::lastDiagnosticLines() const
{
    return lastDiagnosticLines_.value_or(QStringList{kDiagnosticsHeader + QStringLiteral("not read yet")});
}

QStringList IORegHIDSource::diagnosticLines(const HIDDeviceListing& listing)
{
    if (!listing) {
        return {kDiagnosticsHeader + (listing.error() == platform::RegistryMatchError::noMatchingDictionary
                                          ? QStringLiteral("matching failed")
                                          : QStringLiteral("enumeration failed"))};
    }
    QStringList lines;
    for (const platform::Value::Dictionary& properties : listing.value()) {
        const QString transport = stringOf(properties, "Transport");
        // The case does not matter and a longer text matches too: "Bluetooth Low Energy" is kept,
        // while "USB" or a missing transport is left out.
        if (!transport.toLower().contains(QLatin1String("bluetooth"))) continue;
        const auto percentIt = properties.find(QStringLiteral("BatteryPercent"));
        // Kept optional so that a reported 0 prints as "0%" and a missing or non-integer value as
        // "none".
        const auto percent = percentIt != properties.end() ? hidIntegerValue(percentIt->second) : std::nullopt;
        lines << QStringLiteral("- '") + platform::escapedForLog(stringOf(properties, "Product")) +
                     QStringLiteral("' vid=0x") + hexOf(properties, "VendorID") + QStringLiteral(" pid=0x") +
                     hexOf(properties, "ProductID") + QStringLiteral(" usage=") +
                     hexOf(properties, "PrimaryUsagePage") + QLatin1Char('/') + hexOf(properties, "PrimaryUsage") +
                     QStringLiteral(" Transport=") + platform::escapedForLog(transport) +
                     QStringLiteral(" BatteryPercent=") +
                     (percent ? QString::number(*percent) + QLatin1Char('%') : QStringLiteral("none"));
    }
    // Added last, because the count covers only the entries that passed the transport filter.
    lines.prepend(kDiagnosticsHeader + QString::number(lines.size()));
    return lines;
}

} // namespace devices
