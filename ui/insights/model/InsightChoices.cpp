/*
 * Maps the choice enums to raw text, localized labels and spans, and finds a case again from its
 * raw text. The rest carries battery changes to the page: a service signal reaches
 * batteryChanged(), passes through LatestEventThrottle and comes out as refresh(), which captures
 * the values again and replaces the snapshot if they differ. appeared() goes around both the
 * throttle and the comparison. None of this takes a lock, so events, timer callbacks and reads of
 * the snapshot belong on one thread.
 */
#include "ui/insights/model/InsightChoices.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"

#include <QtCore/QObject>

#include <cmath>

using namespace foundation;

using namespace battery;

namespace insights {

namespace {

// Runs the forward mapping on each listed case and compares, so the reverse direction needs no
// table of its own. A case left out of the array is not found, even if rawValue() knows it. For
// kTempScales, "Trend" fails against "24h" and matches the second case, while "trend" matches
// neither and gives nullopt.
template <typename E, std::size_t N>
std::optional<E> fromRaw(const std::array<E, N>& cases, QStringView raw, QString (*rawOf)(E))
{
    for (E value : cases)
        if (raw == rawOf(value)) return value;
    return std::nullopt;
}

} // namespace

QString rawValue(BatteryTrendWindow window)
{
    switch (window) {
    case BatteryTrendWindow::week:
        return QStringLiteral("week");
    case BatteryTrendWindow::month:
        return QStringLiteral("month");
    case BatteryTrendWindow::quarter:
        return QStringLiteral("quarter");
    }
    // Reached for a value outside the enumerators, such as one made by a cast; days() falls back
    // to the month as well, with 30.
    return QStringLiteral("month");
}

QString rawValue(TempScale scale)
{
    return scale == TempScale::trend ? QStringLiteral("Trend") : QStringLiteral("24h");
}

QString rawValue(BatteryLevelRange range)
{
    switch (range) {
    case BatteryLevelRange::sixHours:
        return QStringLiteral("sixHours");
    case BatteryLevelRange::twelveHours:
        return QStringLiteral("twelveHours");
    case BatteryLevelRange::day:
        return QStringLiteral("day");
    case BatteryLevelRange::week:
        return QStringLiteral("week");
    case BatteryLevelRange::fortnight:
        return QStringLiteral("fortnight");
    }
    return QStringLiteral("day");
}

std::optional<BatteryTrendWindow> trendWindowFromRaw(QStringView raw)
{
    // rawValue is overloaded; with E fixed to this enum, the function pointer's type selects the
    // right overload.
    return fromRaw<BatteryTrendWindow>(kTrendWindows, raw, &rawValue);
}

std::optional<TempScale> tempScaleFromRaw(QStringView raw)
{
    return fromRaw<TempScale>(kTempScales, raw, &rawValue);
}

std::optional<BatteryLevelRange> levelRangeFromRaw(QStringView raw)
{
    return fromRaw<BatteryLevelRange>(kLevelRanges, raw, &rawValue);
}

QString displayName(BatteryTrendWindow window)
{
    switch (window) {
    case BatteryTrendWindow::week:
        return localized(QStringLiteral("7d"), "Battery trend window display name");
    case BatteryTrendWindow::month:
        return localized(QStringLiteral("30d"), "Battery trend window display name");
    case BatteryTrendWindow::quarter:
        return localized(QStringLiteral("90d"), "Battery trend window display name");
    }
    return {};
}

QString displayName(TempScale scale)
{
    if (scale == TempScale::trend) return localized(QStringLiteral("Trend"), "Temperature scale display name");
    return localized(QStringLiteral("24h"), "Temperature scale display name");
}

QString displayName(BatteryLevelRange range)
{
    switch (range) {
    case BatteryLevelRange::sixHours:
        return localized(QStringLiteral("6h"), "Battery level range display name");
    case BatteryLevelRange::twelveHours:
        return localized(QStringLiteral("12h"), "Battery level range display name");
    case BatteryLevelRange::day:
        return localized(QStringLiteral("24h"), "Battery level range display name");
    case BatteryLevelRange::week:
        return localized(QStringLiteral("7d"), "Battery level range display name");
    case BatteryLevelRange::fortnight:
        return localized(QStringLiteral("14d"), "Battery level range display name");
    }
    return {};
}

int days(BatteryTrendWindow window)
{
    switch (window) {
    case BatteryTrendWindow::week:
        return 7;
    case BatteryTrendWindow::month:
        return 30;
    case BatteryTrendWindow::quarter:
        return 90;
    }
    return 30;
}

double hours(BatteryLevelRange range)
{
    switch (range) {
    case BatteryLevelRange::sixHours:
        return 6;
    case BatteryLevelRange::twelveHours:
        return 12;
    case BatteryLevelRange::day:
        return 24;
    case BatteryLevelRange::week:
        return 168;
    case BatteryLevelRange::fortnight:
        return 336;
    }
    return 24;
}

} // namespace insights

double InsightBatteryFields::roundedTemperature(double celsius)
{
    if (!std::isfinite(celsius)) return celsius;
    // std::round rounds halves away from zero and stays in floating point, so no integer range is involved.
    return std::round(celsius * 10.0) / 10.0;
}

InsightBatteryFields InsightBatteryFields::capture(const BatteryService& battery)
{
    InsightBatteryFields fields;
    fields.hasHealthData = battery.hasHealthData();
    fields.batteryHealth = battery.batteryHealth();
    // Rounding before the comparison in refresh() hides small jitter: 36.21 and 36.24 both become
    // 36.2 and count as equal, while 36.26 becomes 36.3 and counts as a change.
    fields.temperature = roundedTemperature(battery.temperature());
    fields.cycleCount = battery.cycleCount();
    fields.currentMaxCapacity = battery.currentMaxCapacity();
    fields.designCapacity = battery.designCapacity();
    fields.isCharging = battery.isCharging();
    return fields;
}

LatestEventThrottle::LatestEventThrottle(platform::Scheduler& scheduler, platform::Duration interval,
                                         std::function<void()> deliver)
    : scheduler_(scheduler), interval_(interval), deliver_(std::move(deliver))
{
}

void LatestEventThrottle::event()
{
    // Inside a window an event leaves just a mark, so ten events cost the same single delivery as
    // one.
    if (window_.isActive()) {
        pending_ = true;
        return;
    }
    // The posted task may run after the throttle is gone. The weak pointer expires with alive_, so
    // the task checks it before touching deliver_ through this.
    std::weak_ptr<int> alive = alive_;
    // Posting keeps the callback out of the stack of whoever raised the event.
    scheduler_.post([this, alive] {
        if (alive.lock()) deliver_();
    });
    // The window runs from the event, not from the posted delivery. With a 2 s interval, events at
    // 0, 0.5 and 1.2 s give one delivery right after 0 and one at 2 s.
    window_ = scheduler_.schedule(interval_, [this] { windowEnded(); });
}

void LatestEventThrottle::windowEnded()
{
    // A window without events opens no successor, so the timer does not keep running while the
    // battery is quiet.
    if (!pending_) return;
    pending_ = false;
    // The merged delivery opens a window of its own, so deliveries stay at least one interval apart.
    window_ = scheduler_.schedule(interval_, [this] { windowEnded(); });
    // Called last, with the flag cleared and the next window open, so an event raised by the
    // callback itself is kept for the end of that window.
    deliver_();
}

InsightLiveFields::InsightLiveFields(const BatteryService& battery, platform::Scheduler& scheduler)
    : InsightLiveFields([&battery] { return InsightBatteryFields::capture(battery); }, scheduler)
{
    // This class is not a QObject, so a plain one serves as the connection's context. Being the
    // last member it is destroyed first, which disconnects the signal before throttle_ goes away.
    connection_ = std::make_unique<QObject>();
    QObject::connect(&battery, &BatteryService::changed, connection_.get(), [this] { batteryChanged(); });
}

InsightLiveFields::InsightLiveFields(std::function<InsightBatteryFields()> capture, platform::Scheduler& scheduler)
    : capture_(std::move(capture)), throttle_(scheduler, kInterval, [this] { refresh(); })
{
}

// Defined here because deleting connection_ needs the complete QObject type.
InsightLiveFields::~InsightLiveFields() = default;

void InsightLiveFields::appeared()
{
    live_ = capture_();
    ++assignments_;
    if (assigned_) assigned_();
}

void InsightLiveFields::refresh()
{
    InsightBatteryFields fresh = capture_();
    if (fresh == live_) return;
    // The snapshot and the counter are updated before the callback, so a listener already reads
    // the new values.
    live_ = fresh;
    ++assignments_;
    if (assigned_) assigned_();
}
