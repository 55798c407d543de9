#include "energy/EnergyDailyAggregator.h"

#include "battery/BatteryService.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/SleepWake.h"

#include <QtCore/QObject>

#include <algorithm>
#include <utility>

using namespace battery;

namespace energy {

namespace {

// Seconds from `from` to `to`, with their fraction.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

} // namespace

EnergyDailyAggregator::EnergyDailyAggregator(Dependencies dependencies)
    : deps_(std::move(dependencies)), lastTickAt_(deps_.scheduler.now())
{
}

EnergyDailyAggregator::~EnergyDailyAggregator()
{
    for (const QMetaObject::Connection& connection : levelChangeObservers_)
        QObject::disconnect(connection);
}

void EnergyDailyAggregator::start(BatteryService& battery)
{
    battery_ = &battery;
    watchLevelChanges(battery);

    // The tokens remove the observers with the aggregator.
    screensSleepToken_ =
        deps_.notifications.addObserver(QString::fromLatin1(platform::kWorkspaceScreensDidSleepNotification), nullptr,
                                        [this](const platform::Notification&) { screensDidSleep(); });
    screensWakeToken_ =
        deps_.notifications.addObserver(QString::fromLatin1(platform::kWorkspaceScreensDidWakeNotification), nullptr,
                                        [this](const platform::Notification&) { screensDidWake(); });

    deferRollUp();
}

void EnergyDailyAggregator::watchLevelChanges(BatteryService& battery)
{
    for (const QMetaObject::Connection& connection : levelChangeObservers_)
        QObject::disconnect(connection);
    levelChangeObservers_.clear();

    // The values now stand for what each stream delivers first; those three events are dropped, and so is any
    // later value equal to the one before it.
    seenPercent_ = battery.percent();
    seenIsCharging_ = battery.isCharging();
    seenIsDrainingOnAC_ = battery.isDrainingOnAC();

    // The sample is taken later on the main thread, not inside the model's assignment, so it reads the new values.
    const std::weak_ptr<int> alive = alive_;
    const auto deliver = [this, alive] {
        deps_.scheduler.post([this, alive] {
            if (!alive.expired()) recordLevelSample(levelChangeMinSpacing);
        });
    };
    levelChangeObservers_.push_back(
        QObject::connect(&battery, &BatteryService::percentChanged, [this, deliver](std::int64_t value) {
            if (std::exchange(seenPercent_, value) != value) deliver();
        }));
    levelChangeObservers_.push_back(
        QObject::connect(&battery, &BatteryService::isChargingChanged, [this, deliver](bool value) {
            if (std::exchange(seenIsCharging_, value) != value) deliver();
        }));
    levelChangeObservers_.push_back(
        QObject::connect(&battery, &BatteryService::isDrainingOnACChanged, [this, deliver](bool value) {
            if (std::exchange(seenIsDrainingOnAC_, value) != value) deliver();
        }));
}

void EnergyDailyAggregator::deferRollUp()
{
    const std::weak_ptr<int> alive = alive_;
    deps_.scheduler.post([this, alive] {
        if (!alive.expired()) rollUpAppEnergy();
    });
}

void EnergyDailyAggregator::recordLevelSample(double minSpacing)
{
    if (!battery_) return;
    const QDateTime now = deps_.scheduler.now();
    if (lastLevelSampleAt_ && secondsBetween(*lastLevelSampleAt_, now) < minSpacing) return;

    const int level = static_cast<int>(battery_->percent());
    const bool plugged = battery_->isCharging();
    // A Mac on AC that merely holds its charge counts as charging; one on battery never does.
    const bool charging = plugged && !battery_->isDrainingOnAC();
    EnergyStore& store = deps_.store;
    store.queue().async(
        [&store, now, level, charging, plugged] { store.insertLevelSample(now, level, charging, plugged); });
    lastLevelSampleAt_ = now;
}

void EnergyDailyAggregator::tick()
{
    if (!battery_) return;
    const QDateTime now = deps_.scheduler.now();
    const QString today = deps_.dayKeys.key(now);

    if (lastTickDay_.isEmpty() && resume_ != Resume::done) {
        // The first tick of a run waits for today's stored row, so a restart carries the day on; it then runs as
        // the row arrives, and ticks meanwhile come to that one.
        if (resume_ == Resume::notAsked) resumeToday(today);
        return;
    }
    if (!lastTickDay_.isEmpty() && lastTickDay_ != today) {
        finalizeDay(lastTickDay_, true);
        resetToday();
        deferRollUp();
    }

    // A clock set back gives a negative interval; it is credited as nothing rather than taken off today's totals.
    const double elapsed = std::clamp(secondsBetween(lastTickAt_, now), 0.0, kMaxTickInterval);
    const int minutes = static_cast<int>(elapsed / 60.0); // toward zero; the remainder is not carried
    if (battery_->isCharging())
        todayOnACMinutes_ += minutes;
    else
        todayOnBatteryMinutes_ += minutes;
    // The screen's state at this tick decides for the whole interval.
    if (!screenIsAsleep_) todayScreenOnSeconds_ += elapsed;

    const int pct = static_cast<int>(battery_->percent());
    if (!todayStartPct_) todayStartPct_ = pct;
    if (!todayMinPct_ || pct < *todayMinPct_) todayMinPct_ = pct;
    if (!todayMaxPct_ || pct > *todayMaxPct_) todayMaxPct_ = pct;
    // Only drops count; a rise (charging) is ignored, never subtracted.
    if (lastSeenPct_ && pct < *lastSeenPct_) todayConsumedPct_ += *lastSeenPct_ - pct;
    lastSeenPct_ = pct;

    const double temp = battery_->temperature();
    if (temp > 0) {
        todayTempSum_ += temp;
        todayTempCount_ += 1;
        if (!todayMinTemp_ || temp < *todayMinTemp_) todayMinTemp_ = temp;
        if (!todayMaxTemp_ || !(temp < *todayMaxTemp_)) todayMaxTemp_ = temp;
        if (!lastTempSampleAt_ || secondsBetween(*lastTempSampleAt_, now) >= kTempSampleSpacing) {
            deps_.store.recordTempSample(temp, now);
            lastTempSampleAt_ = now;
        }
    }

    recordLevelSample(kTickLevelSampleSpacing);
    finalizeDay(today, false);

    lastTickAt_ = now;
    lastTickDay_ = today;
}

void EnergyDailyAggregator::resumeToday(const QString& todayKey)
{
    resume_ = Resume::waiting;
    EnergyStore& store = deps_.store;
    platform::runThenDeliver(
        store.queue(), deps_.scheduler, alive_, [&store, todayKey] { return store.dailyBatterySnapshot(todayKey); },
        [this, todayKey](std::optional<EnergyStore::DailyBatterySnapshot> row) {
            resume_ = Resume::done;
            // A row of a day that ended meanwhile stays as it was stored; the tick starts the new day afresh.
            if (row && todayKey == deps_.dayKeys.key(deps_.scheduler.now())) applyResumedRow(*row);
            tick();
        });
}

void EnergyDailyAggregator::applyResumedRow(const EnergyStore::DailyBatterySnapshot& row)
{
    todayOnBatteryMinutes_ = row.onBatteryMinutes;
    todayOnACMinutes_ = row.onACMinutes;
    todayScreenOnSeconds_ = row.screenOnMinutes * 60.0;
    todayStartPct_ = row.startPct;
    todayMinPct_ = row.minPct;
    todayMaxPct_ = row.maxPct;
    todayConsumedPct_ = row.batteryConsumedPct;
    if (row.avgTempC && row.tempSampleCount > 0) {
        todayTempSum_ = row.tempSampleCount * *row.avgTempC;
        todayTempCount_ = row.tempSampleCount;
    }
    todayMinTemp_ = row.minTempC;
    todayMaxTemp_ = row.maxTempC;
    // lastSeenPct stays absent, so a drop across the restart is not counted as consumed.
}

void EnergyDailyAggregator::resetToday()
{
    todayOnBatteryMinutes_ = 0;
    todayOnACMinutes_ = 0;
    todayScreenOnSeconds_ = 0;
    todayConsumedPct_ = 0;
    todayTempSum_ = 0;
    todayTempCount_ = 0;
    todayStartPct_.reset();
    todayMinPct_.reset();
    todayMaxPct_.reset();
    lastSeenPct_.reset();
    todayMinTemp_.reset();
    todayMaxTemp_.reset();
}

void EnergyDailyAggregator::finalizeDay(const QString& dayKey, bool final)
{
    if (!battery_) return;
    const auto positive = [](std::int64_t value) -> std::optional<int> {
        return value > 0 ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
    };

    EnergyStore::DailyBatterySnapshot day;
    day.date = dayKey;
    day.startPct = todayStartPct_;
    day.endPct = static_cast<int>(battery_->percent());
    day.minPct = todayMinPct_;
    day.maxPct = todayMaxPct_;
    day.onBatteryMinutes = todayOnBatteryMinutes_;
    day.onACMinutes = todayOnACMinutes_;
    day.screenOnMinutes = static_cast<int>(todayScreenOnSeconds_ / 60.0);
    day.cycleCountEnd = positive(battery_->cycleCount());
    day.batteryConsumedPct = todayConsumedPct_;
    if (todayTempCount_ > 0) day.avgTempC = todayTempSum_ / todayTempCount_;
    day.minTempC = todayMinTemp_;
    day.maxTempC = todayMaxTemp_;
    day.tempSampleCount = todayTempCount_;
    day.maxCapacityMah = positive(battery_->currentMaxCapacity());
    day.designCapacityMah = positive(battery_->designCapacity());
    if (battery_->hasHealthData()) day.healthPct = static_cast<int>(battery_->batteryHealth());

    EnergyStore& store = deps_.store;
    store.queue().async([&store, day = std::move(day)] { store.upsertDailyBattery(day); });
    if (final)
        deps_.log.log(QStringLiteral("⚡️ DailyAggregator: finalized ") + dayKey + QStringLiteral(" battery rollup"),
                      false);
}

void EnergyDailyAggregator::rollUpAppEnergy(std::function<void()> done)
{
    const QTimeZone zone = deps_.currentZone ? deps_.currentZone() : QTimeZone::systemTimeZone();
    const QDate today = deps_.scheduler.now().toTimeZone(zone).date();
    const QDateTime todayStart = today.startOfDay(zone);
    EnergyStore& store = deps_.store;

    struct RolledUp {
        int days = 0;
        PruneCutoffs cutoffs;
    };
    // The day rollups run as one job on the store's queue; the count of rolled days comes back for the log, with
    // the cut-offs the prune's steps then share.
    const DayKeyFormatter& dayKeys = deps_.dayKeys;
    platform::runThenDeliver(
        store.queue(), deps_.scheduler, alive_,
        [&store, &dayKeys, zone, today, todayStart] {
            const std::optional<QString> latest = store.latestAppRollupDate();
            // A stored key names a day of the formatter's frozen zone; the day after it is taken in the current one.
            std::optional<QDate> first;
            if (latest) {
                const QDate latestDate = QDate::fromString(*latest, QStringLiteral("yyyy-MM-dd"));
                if (latestDate.isValid()) {
                    const QDate local = latestDate.startOfDay(dayKeys.timeZone()).toTimeZone(zone).date();
                    const QDate next = local.addDays(1);
                    first = next.isValid() ? next : local;
                }
            }
            if (!first) {
                const QDate windowStart = today.addDays(-kFirstRunDays);
                first = windowStart.isValid() ? windowStart : today;
            }

            RolledUp rolled;
            // Calendar days of the current zone: a day that a clock change makes 23 or 25 hours long is rolled up
            // whole.
            for (QDateTime cursor = first->startOfDay(zone); cursor.isValid() && cursor < todayStart;) {
                const QDateTime next = cursor.toTimeZone(zone).date().addDays(1).startOfDay(zone);
                if (!next.isValid()) break;
                if (store.rollupAppDay(cursor, next, dayKeys.key(cursor)) > 0) ++rolled.days;
                cursor = next;
            }
            rolled.cutoffs = {store.pruneCutoff(kSampleRetention), store.pruneCutoff(kTempSampleRetention),
                              store.pruneCutoff(kLevelSampleRetention)};
            return rolled;
        },
        [this, done = std::move(done)](RolledUp rolled) mutable {
            if (rolled.days > 0)
                deps_.log.log(
                    QStringLiteral("⚡️ DailyAggregator: rolled up %1 day(s) of app energy").arg(rolled.days),
                    false);
            pruneStep(rolled.cutoffs, EnergyStore::PruneTable::samples, std::move(done));
        });
}

void EnergyDailyAggregator::pruneStep(PruneCutoffs cutoffs, EnergyStore::PruneTable table, std::function<void()> done)
{
    using Table = EnergyStore::PruneTable;
    const std::int64_t cutoff = table == Table::samples       ? cutoffs.samples
                                : table == Table::tempSamples ? cutoffs.tempSamples
                                                              : cutoffs.levelSamples;
    EnergyStore& store = deps_.store;
    const int maxRows = deps_.pruneBatchRows;
    // The next step is queued from the main thread once this one has answered, never from the queue itself, so
    // whatever was queued while it ran goes first.
    platform::runThenDeliver(
        store.queue(), deps_.scheduler, alive_,
        [&store, table, cutoff, maxRows] { return store.pruneBatch(table, cutoff, maxRows); },
        [this, cutoffs, table, done = std::move(done)](bool more) mutable {
            if (more) return pruneStep(cutoffs, table, std::move(done));
            if (table == Table::samples) return pruneStep(cutoffs, Table::tempSamples, std::move(done));
            if (table == Table::tempSamples) return pruneStep(cutoffs, Table::levelSamples, std::move(done));
            if (done) done();
        });
}

} // namespace energy
