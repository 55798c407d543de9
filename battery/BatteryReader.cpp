#include "battery/BatteryReader.h"

#include "battery/BatteryReading.h"
#include "foundation/SMCService.h"
#include "platform/MainThreadWaits.h"
#include "platform/PowerSources.h"
#include "platform/Registry.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

using namespace foundation;

namespace battery {

// The registry as the reads see it. Once the reader stops, every call answers "nothing"
// at once, so a read still running against a stalled Mac ends with the call it is in.
class BatteryReader::StoppableRegistry final : public platform::Registry {
public:
    StoppableRegistry(platform::Registry& registry, const std::atomic<bool>& stopping)
        : registry_(registry), stopping_(stopping)
    {
    }

    // Interface: platform::Registry
    std::vector<platform::RegistryEntryId> matchingServices(const QString& className) override
    {
        return stopping_ ? std::vector<platform::RegistryEntryId>{} : registry_.matchingServices(className);
    }
    platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>
    lookupServices(const QString& className) override
    {
        if (stopping_)
            return platform::Result<std::vector<platform::RegistryEntryId>, platform::RegistryMatchError>::success({});
        return registry_.lookupServices(className);
    }
    platform::RegistryServiceListing servicesWithProperties(const QString& className) override
    {
        return stopping_ ? platform::RegistryServiceListing::success({}) : registry_.servicesWithProperties(className);
    }
    std::vector<platform::RegistryServiceListing>
    servicesWithPropertiesOfClasses(const QStringList& classNames) override
    {
        if (!stopping_) return registry_.servicesWithPropertiesOfClasses(classNames);
        return nothingFor(classNames);
    }
    std::vector<platform::RegistryServiceListing> servicesWithPropertiesNamedOfClasses(const QStringList& classNames,
                                                                                       const QStringList& keys) override
    {
        if (!stopping_) return registry_.servicesWithPropertiesNamedOfClasses(classNames, keys);
        return nothingFor(classNames);
    }
    platform::RegistryServiceListing servicesWithPropertiesNamed(const QString& className,
                                                                 const QStringList& keys) override
    {
        return stopping_ ? platform::RegistryServiceListing::success({})
                         : registry_.servicesWithPropertiesNamed(className, keys);
    }
    std::optional<QString> className(platform::RegistryEntryId entry) override
    {
        return stopping_ ? std::nullopt : registry_.className(entry);
    }
    std::optional<platform::Value::Dictionary> properties(platform::RegistryEntryId entry) override
    {
        return stopping_ ? std::nullopt : registry_.properties(entry);
    }
    std::optional<platform::Value> property(platform::RegistryEntryId entry, const QString& key) override
    {
        return stopping_ ? std::nullopt : registry_.property(entry, key);
    }
    platform::RegistryEntryId serviceRoot() override { return stopping_ ? 0 : registry_.serviceRoot(); }
    std::vector<platform::RegistryEntryId> children(platform::RegistryEntryId entry) override
    {
        return stopping_ ? std::vector<platform::RegistryEntryId>{} : registry_.children(entry);
    }

private:
    static std::vector<platform::RegistryServiceListing> nothingFor(const QStringList& classNames)
    {
        std::vector<platform::RegistryServiceListing> none;
        for (qsizetype i = 0; i < classNames.size(); ++i)
            none.push_back(platform::RegistryServiceListing::success({}));
        return none;
    }

    platform::Registry& registry_;
    const std::atomic<bool>& stopping_;
};

BatteryReader::BatteryReader(platform::PowerSources& powerSources, platform::Registry& registry,
                             platform::SystemInfo& systemInfo, SMCService& smc, platform::Scheduler& scheduler,
                             Handlers handlers)
    : powerSources_(powerSources), systemInfo_(systemInfo), smc_(smc), scheduler_(scheduler),
      handlers_(std::move(handlers)), registry_(std::make_unique<StoppableRegistry>(registry, stopping_)),
      healthReader_(*registry_, smc)
{
}

BatteryReader::~BatteryReader()
{
    // The queue, destroyed first among the members, then skips what is queued and joins.
    stop();
}

BatteryReader::FirstRead BatteryReader::readNow()
{
    return queue_.syncResult([this] {
        FirstRead first{powerSourcesNow(false), healthReader_.readDetailed()};
        lastPowerSources_.remember(first.powerSources);
        return first;
    });
}

struct BatteryReader::PendingFirstRead {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<PreparedFirstRead> read; // guarded by mutex
};

void BatteryReader::startFirstRead(std::function<bool()> prepare)
{
    auto pending = std::make_shared<PendingFirstRead>();
    firstRead_ = pending;
    queue_.async([this, pending, prepare = std::move(prepare)] {
        PreparedFirstRead prepared;
        if (!stopping_) {
            prepared.prepared = prepare ? prepare() : true;
            prepared.read = {powerSourcesNow(false), healthReader_.readDetailed()};
            lastPowerSources_.remember(prepared.read.powerSources);
        }
        {
            const std::lock_guard lock(pending->mutex);
            pending->read = std::move(prepared);
        }
        pending->done.notify_all();
    });
}

BatteryReader::PreparedFirstRead BatteryReader::takeFirstRead()
{
    const std::shared_ptr<PendingFirstRead> pending = std::exchange(firstRead_, nullptr);
    if (!pending) return {readNow(), true};
    std::unique_lock lock(pending->mutex);
    // A later read's handler finds it done (it ran first on the queue); only the start-up waits, before the loop.
    if (!pending->read) platform::mainthreadwaits::noteWaitingCall("BatteryReader::takeFirstRead");
    pending->done.wait(lock, [&pending] { return pending->read.has_value(); });
    return std::move(*pending->read);
}

void BatteryReader::readPowerSources(bool notified, bool force)
{
    // Set before the ask, so the read that serves it, wherever it starts, takes them.
    if (notified) powerSourcesNotified_ = true;
    if (force) powerSourcesForced_ = true;
    request(Kind::powerSources);
}

void BatteryReader::readHealth(bool manual)
{
    if (manual) manualHealthRefresh_ = true;
    request(Kind::health);
}

void BatteryReader::readLiveSample()
{
    request(Kind::livePower);
}

void BatteryReader::readDrainProbe()
{
    request(Kind::drainProbe);
}

void BatteryReader::request(Kind kind)
{
    std::atomic<std::uint8_t>& state = slot(kind).state;
    for (;;) {
        std::uint8_t seen = state.load();
        if (seen == Slot::again) return;
        const std::uint8_t next = seen == Slot::idle ? Slot::inFlight : Slot::again;
        if (!state.compare_exchange_strong(seen, next)) continue;
        if (next == Slot::inFlight) dispatch(kind);
        return;
    }
}

void BatteryReader::finish(Kind kind)
{
    std::atomic<std::uint8_t>& state = slot(kind).state;
    for (;;) {
        std::uint8_t seen = state.load();
        const std::uint8_t next = seen == Slot::again ? Slot::inFlight : Slot::idle;
        if (!state.compare_exchange_strong(seen, next)) continue;
        if (next == Slot::inFlight) dispatch(kind);
        return;
    }
}

template <typename Raw>
void BatteryReader::readOffMain(Kind kind, std::function<Raw()> read, const std::function<void(const Raw&)>& handler)
{
    // The hop checks alive_ on the main thread, where the reader is destroyed, and the
    // queue never outlives the members a read uses.
    queue_.async([this, alive = std::weak_ptr<const bool>(alive_), kind, read = std::move(read), &handler] {
        if (stopping_) return;
        scheduler_.post([this, alive, kind, &handler, raw = read()] {
            if (alive.expired()) return;
            handler(raw);
            finish(kind);
        });
    });
}

void BatteryReader::dispatch(Kind kind)
{
    switch (kind) {
    case Kind::powerSources: {
        const bool notified = powerSourcesNotified_.exchange(false);
        const bool force = powerSourcesForced_.exchange(false);
        queue_.async([this, alive = std::weak_ptr<const bool>(alive_), notified, force] {
            if (stopping_) return;
            platform::deliverUnlessUnchanged(
                scheduler_, platform::WorkOwner(std::weak_ptr<const void>(alive)), lastPowerSources_, force,
                powerSourcesNow(notified),
                [this](const PowerSourcesRead& read) {
                    handlers_.powerSources(read);
                    finish(Kind::powerSources);
                },
                [this] { finish(Kind::powerSources); });
        });
        return;
    }
    case Kind::health: {
        const auto read = [this, manual = manualHealthRefresh_.exchange(false)] {
            return HealthRead{healthReader_.readDetailed(), manual};
        };
        readOffMain<HealthRead>(kind, read, handlers_.health);
        return;
    }
    case Kind::livePower:
        readOffMain<LiveRead>(
            kind, [this] { return liveSampleNow(); }, handlers_.livePower);
        return;
    case Kind::drainProbe: {
        const auto read = [this] { return healthReader_.registryProperties(QStringLiteral("AppleSmartBattery")); };
        readOffMain<DrainProbeRead>(kind, read, handlers_.drainProbe);
        return;
    }
    }
}

BatteryReader::PowerSourcesRead BatteryReader::powerSourcesNow(bool notified) const
{
    PowerSourcesRead read;
    read.notified = notified;
    // One call to the Mac for the description and the SMC's battery temperature, which the description usually lacks.
    std::optional<platform::PowerSourcesReading> reading = powerSources_.copySnapshotWithBatteryTemperature();
    if (!reading) return read;
    read.snapshotRead = true;
    // Only the internal battery's description is kept, moved out of the snapshot rather than copied; Low Power Mode
    // is asked only when there is one.
    platform::Value::Dictionary* description = findInternalBattery(reading->snapshot);
    if (!description || stopping_) return read;
    // The temperature counts only while our SMC connection is open, as when it was read through that connection.
    read.internalBattery = std::make_shared<const BatteryProperties>(BatteryHealthReader::withTemperature(
        std::move(*description), smc_.isOpen() ? reading->batteryTemperature : std::nullopt));
    if (!stopping_) read.lowPowerMode = systemInfo_.isLowPowerModeEnabled();
    return read;
}

BatteryReader::LiveRead BatteryReader::liveSampleNow() const
{
    LiveRead read;
    // Only the keys the sample and the statistics read: the smart battery's whole dictionary is large, and this
    // runs every second while a view shows live power.
    static const QStringList keys = [] {
        QStringList all = PowerTelemetrySampler::propertyKeys() + BatteryHealthReader::appliedKeys();
        all.removeDuplicates();
        return all;
    }();
    std::optional<platform::Value::Dictionary> properties = healthReader_.batteryPropertiesNamed(keys);
    if (!properties) return read;
    if (smc_.isOpen()) {
        read.smc.batteryVoltageRaw = smc_.readValue(QStringLiteral("B0AV"));
        read.smc.batteryCurrent = smc_.batteryCurrent();
        read.smc.adapterInputPower = smc_.adapterInputPower();
    }
    // The sampler reads none of the pack's keys, so one dictionary with the pack attached serves both.
    read.battery = healthReader_.withSmcTemperature(std::move(*properties));
    return read;
}

} // namespace battery
