#pragma once

#include "battery/BatteryHealthReader.h"
#include "battery/PowerTelemetrySampler.h"
#include "platform/BackgroundWork.h"
#include "platform/SerialQueue.h"
#include "platform/Value.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace foundation {
class SMCService;
} // namespace foundation

namespace platform {
class PowerSources;
class Registry;
class Scheduler;
class SystemInfo;
} // namespace platform

namespace battery {

// The battery service's reads of the Mac, off the main thread: the power-source
// snapshot (read with the SMC's battery temperature in one call, which counts when the
// description has none, and with Low Power Mode), the detailed health read, the live
// sample and the drain probe. It gathers the raw inputs and hands them back; it decides
// nothing.
//
// Threads: created, asked and destroyed on the main thread. Each read runs on the
// reader's own queue, because each may wait on the Mac (seconds, for a stalled
// simulator), and its result hops back through the scheduler to the matching handler,
// on the main thread. So every read…() returns before its handler runs. One read of
// each kind is in flight at a time; asking again meanwhile runs one more after it,
// carrying the flags (notified, manual) of every ask it stands for.
//
// A power-source read that finds what the last one handed over found stays on the
// queue: the main thread is not woken for it, and the read is no longer in flight once
// it is dropped. An ask with force hands its read over even then, for a decision on the
// main thread that ripens with time (the due detailed read, a hold or drain window).
//
// Teardown: stop() (or destruction) skips the reads still queued, and a running read
// meets an empty registry, so it ends with the outside call it is in; destruction then
// waits for it, one reply timeout at most. A result that hops back after destruction is
// dropped. The owner calls stop() first in its teardown and declares the reader after
// whatever its handlers use, so the reader goes first.
//
// The references must outlive the reader; the handlers must stay callable while it lives.
class BatteryReader {
public:
    static constexpr const char* kQueueLabel = "io.tarnwick.ambrel.battery.reads";

    enum class Kind : std::size_t { powerSources, health, livePower, drainProbe };

    // The raw inputs each read brings back.
    struct PowerSourcesRead {
        bool snapshotRead = false;
        // Its description, or null. Shared, never changed once read: the queue keeps the read it last handed over
        // and the main thread the one it last applied, and neither copies the dictionary for it.
        std::shared_ptr<const BatteryProperties> internalBattery;
        bool lowPowerMode = false;
        bool notified = false; // asked for by the change notification

        // The same values, however they were asked for.
        bool sameReadingAs(const PowerSourcesRead& other) const
        {
            const bool sameBattery =
                internalBattery == other.internalBattery ||
                (internalBattery && other.internalBattery && *internalBattery == *other.internalBattery);
            return snapshotRead == other.snapshotRead && sameBattery && lowPowerMode == other.lowPowerMode;
        }
        // next brings the main thread nothing over last: the same reading, and not a notified
        // failure (which is still announced there).
        struct Repeats {
            bool operator()(const PowerSourcesRead& last, const PowerSourcesRead& next) const
            {
                return next.sameReadingAs(last) && (next.snapshotRead || !next.notified);
            }
        };
    };
    struct HealthRead {
        BatteryHealthReader::DetailedRead registry;
        bool manual = false; // asked for by the user
    };
    struct LiveRead {
        // The smart battery's entry (else the power source's) with its pack attached, each holding only the keys
        // PowerTelemetrySampler::propertyKeys() and BatteryHealthReader::appliedKeys() name; none when unreadable.
        std::optional<BatteryProperties> battery;
        PowerTelemetrySampler::SmcReadings smc;
    };
    using DrainProbeRead = std::optional<platform::Value::Dictionary>; // the smart battery's
    struct FirstRead {
        PowerSourcesRead powerSources;
        BatteryHealthReader::DetailedRead health;
    };

    struct Handlers {
        std::function<void(const PowerSourcesRead&)> powerSources;
        std::function<void(const HealthRead&)> health;
        std::function<void(const LiveRead&)> livePower;
        std::function<void(const DrainProbeRead&)> drainProbe;
    };

    BatteryReader(platform::PowerSources& powerSources, platform::Registry& registry, platform::SystemInfo& systemInfo,
                  foundation::SMCService& smc, platform::Scheduler& scheduler, Handlers handlers);
    ~BatteryReader();
    BatteryReader(const BatteryReader&) = delete;
    BatteryReader& operator=(const BatteryReader&) = delete;

    // The power sources and the detailed health, read on the queue and waited for: for
    // start-up only, before any view exists.
    FirstRead readNow();
    // The same reading in two halves, so that the start-up goes on while the Mac answers: startFirstRead() queues
    // prepare (an outside call the reading needs first, such as opening the SMC) and then the reading;
    // takeFirstRead() waits for both and hands over the reading with what prepare answered. A reader stopped
    // before the reading began hands over an empty one and prepare does not run. Main thread; takeFirstRead()
    // without startFirstRead() reads at once.
    struct PreparedFirstRead {
        FirstRead read;
        bool prepared = false;
    };
    void startFirstRead(std::function<bool()> prepare);
    PreparedFirstRead takeFirstRead();

    // force: hand the result over even when it repeats the last one.
    void readPowerSources(bool notified, bool force = false);
    void readHealth(bool manual);
    void readLiveSample();
    void readDrainProbe();
    // Until its handler has run, or its unchanged result was dropped; a follow-up keeps it
    // in flight. Any thread.
    bool isInFlight(Kind kind) const { return slot(kind).state.load() != Slot::idle; }

    void stop() { stopping_ = true; }

    // The health reader the reads use. Its reading members belong to the queue; its
    // applying members (applyDetailed()) to the main thread.
    BatteryHealthReader& healthReader() { return healthReader_; }

    // Whoever must see a read land (a test, a benchmark) waits for it with sync() and
    // then lets the scheduler run what it posted back.
    platform::SerialQueue& queue() { return queue_; }

private:
    class StoppableRegistry;

    // Ended on the main thread by the handler's hop, or on the queue when a read is
    // dropped unchanged, so it is atomic.
    struct Slot {
        static constexpr std::uint8_t idle = 0;
        static constexpr std::uint8_t inFlight = 1;
        static constexpr std::uint8_t again = 2; // asked for while in flight: one more follows it
        std::atomic<std::uint8_t> state{idle};
    };

    void request(Kind kind);
    void dispatch(Kind kind);
    void finish(Kind kind);
    template <typename Raw>
    void readOffMain(Kind kind, std::function<Raw()> read, const std::function<void(const Raw&)>& handler);
    Slot& slot(Kind kind) { return slots_[static_cast<std::size_t>(kind)]; }
    const Slot& slot(Kind kind) const { return slots_[static_cast<std::size_t>(kind)]; }

    // On the queue.
    PowerSourcesRead powerSourcesNow(bool notified) const;
    LiveRead liveSampleNow() const;

    platform::PowerSources& powerSources_;
    platform::SystemInfo& systemInfo_;
    foundation::SMCService& smc_;
    platform::Scheduler& scheduler_;
    const Handlers handlers_;

    std::atomic<bool> stopping_{false};
    std::unique_ptr<StoppableRegistry> registry_;
    BatteryHealthReader healthReader_;
    std::array<Slot, 4> slots_;
    // The first reading while it is started and not yet taken.
    struct PendingFirstRead;
    std::shared_ptr<PendingFirstRead> firstRead_;
    // Set by the asks, taken by the read that serves them; a follow-up may start on the queue.
    std::atomic<bool> powerSourcesNotified_{false};
    std::atomic<bool> powerSourcesForced_{false};
    std::atomic<bool> manualHealthRefresh_{false};
    // On the queue: the power-source read the main thread last received.
    platform::LastDelivered<PowerSourcesRead, PowerSourcesRead::Repeats> lastPowerSources_;
    // Checked by each hop on the main thread, where the reader is destroyed.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

    // Declared last, so it is destroyed first: its worker finishes (or skips) the reads
    // before any member they use goes away.
    platform::SerialQueue queue_{QString::fromLatin1(kQueueLabel)};
};

} // namespace battery
