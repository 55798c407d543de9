#include "power/ChargerCheckService.h"

#include "battery/BatteryService.h"
#include "foundation/LogManager.h"
#include "power/ChargerCheckReader.h"

#include <array>
#include <utility>

using namespace battery;

namespace power {

namespace {

// s after a plug-in at which the settle steps read again; the last one may record and ends settling.
constexpr std::array<double, 2> kSettleDelays = {3, 10};
constexpr double kRecordingDelay = 10;

// The distant past: a lastRead that is older than any reading, yet a real date that time differences work with.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

ChargerCheckService::ChargerCheckService(Dependencies dependencies, QObject* parent)
    : QObject(parent), env_(std::move(dependencies)), lastRead_(distantPast())
{
    loadHistory();
    // The model is the simulated Mac's to answer, so it is asked on the worker, ahead of any reading there.
    const platform::SystemInfo& systemInfo = env_.systemInfo;
    env_.work.run(
        alive_,
        [&systemInfo, onWorker = workerMacMaxWatts_] {
            *onWorker = ChargerCheckReader::macMaxWatts(systemInfo);
            return *onWorker;
        },
        [this](std::optional<double> watts) { macMaxWatts_ = watts; });
}

ChargerCheckService::~ChargerCheckService() = default;

void ChargerCheckService::start(BatteryService& battery)
{
    if (!battery_.isNull()) return;
    battery_ = &battery;
    // A new subscription drops repeats from its own first value on.
    lastPlugValue_.reset();
    lastDrainValue_.reset();

    const std::weak_ptr<bool> alive = alive_;
    auto deliverPlug = [this, alive](bool value) {
        env_.scheduler.post([this, alive, value] {
            if (alive.expired() || lastPlugValue_ == value) return;
            lastPlugValue_ = value;
            handlePlugChange(value);
        });
    };
    auto deliverDrain = [this, alive](bool value) {
        env_.scheduler.post([this, alive, value] {
            if (alive.expired() || lastDrainValue_ == value) return;
            lastDrainValue_ = value;
            if (value) noteDrainingOnAC();
        });
    };
    connect(&battery, &BatteryService::isChargingChanged, this, deliverPlug);
    connect(&battery, &BatteryService::isDrainingOnACChanged, this, deliverDrain);
    deliverPlug(battery.isCharging());
    deliverDrain(battery.isDrainingOnAC());
}

void ChargerCheckService::handlePlugChange(bool pluggedIn)
{
    settleWork_.clear(); // each handle cancels its step as it goes
    ++plugSession_;
    refreshAsked_.reset();

    if (!pluggedIn) {
        pluggedInAt_.reset();
        sessionRowID_.reset();
        setIsSettling(false);
        setSnapshot(std::nullopt);
        return;
    }

    sessionRowID_.reset();
    setIsSettling(true);
    pluggedInAt_ = env_.scheduler.now();
    refresh(false);

    const std::weak_ptr<bool> alive = alive_;
    for (const double delay : kSettleDelays) {
        settleWork_.push_back(env_.scheduler.schedule(platform::durationFromSeconds(delay), [this, alive, delay] {
            if (alive.expired()) return;
            const bool last = delay >= kRecordingDelay;
            refresh(last);
            if (last && !alive.expired()) setIsSettling(false);
        }));
    }
}

void ChargerCheckService::refresh(bool allowRecording)
{
    lastRead_ = env_.scheduler.now();

    if (battery_.isNull() || !battery_->isCharging()) {
        if (snapshot_) setSnapshot(std::nullopt);
        return;
    }

    if (readInFlight_) {
        refreshAsked_ = refreshAsked_.value_or(false) || allowRecording;
        return;
    }
    readInFlight_ = true;
    platform::Registry& registry = env_.registry;
    env_.work.run(
        alive_, [&registry, macMax = workerMacMaxWatts_] { return ChargerCheckReader::read(registry, *macMax); },
        [this, session = plugSession_, allowRecording](std::optional<ChargerCheckSnapshot> reading) {
            readInFlight_ = false;
            if (session == plugSession_) applyReading(std::move(reading), allowRecording);
            if (const auto again = std::exchange(refreshAsked_, std::nullopt)) refresh(*again);
        });
}

void ChargerCheckService::applyReading(std::optional<ChargerCheckSnapshot> reading, bool allowRecording)
{
    // Unplugged while it was read: the plug change has already cleared the snapshot.
    if (battery_.isNull() || !battery_->isCharging()) return;
    if (reading != snapshot_) {
        if (reading) env_.log.log(QStringLiteral("Charger Check: ") + reading->summary(), false);
        setSnapshot(reading);
    }

    if (!pluggedInAt_ || !allowRecording || !reading) return;
    const qint64 sincePlugIn = pluggedInAt_->msecsTo(env_.scheduler.now());
    if (sincePlugIn < platform::durationFromSeconds(settleInterval).count()) return;
    recordSession(*reading, battery_->powerTelemetry().systemPowerIn);
}

void ChargerCheckService::setSnapshot(std::optional<ChargerCheckSnapshot> snapshot)
{
    Q_EMIT objectWillChange();
    snapshot_ = std::move(snapshot);
    Q_EMIT snapshotChanged();
}

void ChargerCheckService::setIsSettling(bool settling)
{
    Q_EMIT objectWillChange();
    isSettling_ = settling;
    Q_EMIT isSettlingChanged();
}

} // namespace power
