#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace battery {
class BatteryService;
} // namespace battery

// The Battery insights page's three choices and its throttled copy of the battery values. None of the choices is
// stored: each page starts from its defaults. Display names are looked up in the current language on every call.

// How many days of daily battery rollups the trend cards load.
enum class BatteryTrendWindow { week, month, quarter };

// What the temperature card shows: the raw samples of the last day or the daily trend. Its raw values are the
// display keys themselves, "24h" and "Trend", not the case names.
enum class TempScale { today, trend };

// How many hours of level history the level chart spans.
enum class BatteryLevelRange { sixHours, twelveHours, day, week, fortnight };

namespace insights {

inline constexpr std::array<BatteryTrendWindow, 3> kTrendWindows{BatteryTrendWindow::week, BatteryTrendWindow::month,
                                                                 BatteryTrendWindow::quarter};
inline constexpr std::array<TempScale, 2> kTempScales{TempScale::today, TempScale::trend};
inline constexpr std::array<BatteryLevelRange, 5> kLevelRanges{BatteryLevelRange::sixHours,
                                                               BatteryLevelRange::twelveHours, BatteryLevelRange::day,
                                                               BatteryLevelRange::week, BatteryLevelRange::fortnight};

// Exact, case-sensitive raw values; nothing for any other text.
QString rawValue(BatteryTrendWindow window);
QString rawValue(TempScale scale);
QString rawValue(BatteryLevelRange range);
std::optional<BatteryTrendWindow> trendWindowFromRaw(QStringView raw);
std::optional<TempScale> tempScaleFromRaw(QStringView raw);
std::optional<BatteryLevelRange> levelRangeFromRaw(QStringView raw);

QString displayName(BatteryTrendWindow window);
QString displayName(TempScale scale);
QString displayName(BatteryLevelRange range);

// 7, 30, 90.
int days(BatteryTrendWindow window);
// 6, 12, 24, 168, 336: the span of the level chart.
double hours(BatteryLevelRange range);

} // namespace insights

// The seven battery values the page renders. Equality compares every field, the temperature as a double, so a NaN
// temperature is unequal to everything, itself included: such a capture replaces `live` on every delivery.
struct InsightBatteryFields {
    bool hasHealthData = false;
    std::int64_t batteryHealth = 100; // % of design capacity
    double temperature = 0;           // °C, held to one decimal; 0 before the first reading
    std::int64_t cycleCount = 0;
    std::int64_t currentMaxCapacity = 0; // mAh
    std::int64_t designCapacity = 0;     // mAh
    bool isCharging = false;             // the service's published flag, not the developer-mode fake

    // Reads the service's published values, on the main thread.
    static InsightBatteryFields capture(const battery::BatteryService& battery);
    // ×10, nearest integer with halves away from zero, ÷10: 36.25 → 36.3, -0.05 → -0.1. NaN and infinities pass
    // through unchanged (never converted to an integer).
    static double roundedTemperature(double celsius);

    bool operator==(const InsightBatteryFields&) const = default;
};

// A throttle that keeps the latest event: the first event after a quiet period is delivered on the scheduler's next
// turn; events within `interval` of a delivery merge into one delivery at the end of that interval. The delivery
// carries no payload, so whatever the callback reads is read at delivery time, after the last merged event.
// Main thread; the scheduler must outlive it. Destroying it drops what is pending.
class LatestEventThrottle {
public:
    LatestEventThrottle(platform::Scheduler& scheduler, platform::Duration interval, std::function<void()> deliver);
    LatestEventThrottle(const LatestEventThrottle&) = delete;
    LatestEventThrottle& operator=(const LatestEventThrottle&) = delete;

    void event();

private:
    void windowEnded();

    platform::Scheduler& scheduler_;
    platform::Duration interval_;
    std::function<void()> deliver_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // posted deliveries check it
    platform::TimerHandle window_;
    bool pending_ = false;
};

// The page's `live` snapshot kept fresh: each throttled event captures anew and replaces `live` only when the capture
// differs, so views that depend on it are not invalidated by equal values. Main thread.
class InsightLiveFields {
public:
    static constexpr platform::Duration kInterval = std::chrono::seconds(2);

    // Follows the service's changed() signal; the service must outlive this object.
    InsightLiveFields(const battery::BatteryService& battery, platform::Scheduler& scheduler);
    // Captures through `capture`; the owner feeds changes to batteryChanged().
    InsightLiveFields(std::function<InsightBatteryFields()> capture, platform::Scheduler& scheduler);
    ~InsightLiveFields();

    // The placeholder until the first capture.
    const InsightBatteryFields& live() const { return live_; }
    // How many times `live` was assigned: what would redraw the page.
    int assignments() const { return assignments_; }

    // The page came on screen: capture and assign without comparing.
    void appeared();
    // One change of the battery service, fed to the throttle.
    void batteryChanged() { throttle_.event(); }
    // Called after each assignment of `live` (on appear and on each differing capture), so a view redraws only then.
    void setOnAssigned(std::function<void()> assigned) { assigned_ = std::move(assigned); }

private:
    void refresh();

    std::function<InsightBatteryFields()> capture_;
    LatestEventThrottle throttle_;
    InsightBatteryFields live_;
    int assignments_ = 0;
    std::function<void()> assigned_;
    std::unique_ptr<QObject> connection_; // the receiver of the service's signal, when following one
};
