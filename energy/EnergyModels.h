#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace energy {

// The value types in which the energy engine hands per-app energy to its readers, the windows they choose between,
// and the pure functions that turn energy figures into texts and accent colours. Every function here may be called
// from any thread; the two tables are built once per process on first use.
//
// appIcon (the workspace's file icons and the "gearshape.2" symbol) needs the GUI module, which this library does
// not link: the views build the image from appIconSource().

// The window over which app energy is summarised, in the order of all().
class EnergyTimeWindow {
public:
    enum Value { last24h, last7d, last30d };

    constexpr EnergyTimeWindow(Value value) : value_(value) {}

    static constexpr std::array<Value, 3> all() { return {last24h, last7d, last30d}; }
    // Exactly "last24h", "last7d" or "last30d"; nothing for any other text.
    static std::optional<EnergyTimeWindow> fromRawValue(const QString& raw);

    constexpr Value value() const { return value_; }
    QString rawValue() const;
    // "24h", "7d" or "30d", untranslated.
    QString displayKey() const;
    // The display key in the current language, looked up on every call.
    QString displayName() const;
    // Seconds: 86400, 604800, 2592000.
    constexpr std::int64_t spanSeconds() const
    {
        switch (value_) {
        case last24h:
            return 86400;
        case last7d:
            return 604800;
        case last30d:
            return 2592000;
        }
        return 86400;
    }
    // Points of an app's series: 24, 42, 30.
    constexpr int seriesBuckets() const
    {
        switch (value_) {
        case last24h:
            return 24;
        case last7d:
            return 42;
        case last30d:
            return 30;
        }
        return 24;
    }
    // spanSeconds() ÷ seriesBuckets(): 3600, 14400, 86400.
    constexpr std::int64_t bucketWidthSeconds() const { return spanSeconds() / seriesBuckets(); }

    constexpr bool operator==(const EnergyTimeWindow&) const = default;

private:
    Value value_;
};

std::size_t qHash(EnergyTimeWindow window, std::size_t seed = 0) noexcept;

// One point of an app's energy series.
struct EnergyBucket {
    QDateTime ts;     // the bucket's start (database) or its evenly spaced point (synthetic data)
    double value = 0; // average energy-impact score of the bucket's samples; 0 when it had none
    bool operator==(const EnergyBucket&) const = default;
};

std::size_t qHash(const EnergyBucket& bucket, std::size_t seed = 0) noexcept;

// One app's energy over a window.
struct EnergyAppAggregate {
    QString bundleId;
    QString displayName;
    std::optional<QString> appPath;
    double averageImpact = 0;
    double peakImpact = 0; // the highest single sample
    std::int64_t sampleCount = 0;
    double share = 0; // 0...1: this average over the sum of the averages of the result; 0 when that sum is not > 0
    // Minutes on battery in the window × share; absent when the window has no minutes on battery.
    std::optional<double> batteryMinutesCost;
    std::vector<EnergyBucket> series; // oldest first, one per bucket of the window
    bool operator==(const EnergyAppAggregate&) const = default;
};

std::size_t qHash(const EnergyAppAggregate& aggregate, std::size_t seed = 0) noexcept;

// What the engine knows of an app besides its samples.
struct EnergyAppMeta {
    QString bundleId;
    QString displayName;
    std::optional<QString> appPath;
    bool operator==(const EnergyAppMeta&) const = default;
};

std::size_t qHash(const EnergyAppMeta& meta, std::size_t seed = 0) noexcept;

// An sRGB colour with opacity 1, components in 0...1; views convert it (QColor::fromRgbF).
struct EnergyAccentColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const EnergyAccentColor&) const = default;
};

namespace detail {

inline constexpr std::array<EnergyAccentColor, 10> kAppAccentPalette{{
    {0.39, 0.65, 0.95},
    {0.76, 0.49, 0.93},
    {0.98, 0.58, 0.32},
    {0.96, 0.42, 0.62},
    {0.42, 0.80, 0.54},
    {0.98, 0.78, 0.30},
    {0.42, 0.78, 0.84},
    {0.55, 0.55, 0.92},
    {0.95, 0.45, 0.45},
    {0.52, 0.82, 0.74},
}};

inline constexpr const char* kGearSymbolName = "gearshape.2";

} // namespace detail

// The friendly name of a system process: an exact key of the 32-row table, else the one key k with the bundle
// identifier beginning with k + "."; case-sensitive. Names are translated once, in the language active when the
// table is first built.
std::optional<QString> systemDisplayName(const QString& bundleId);

// The palette index of a bundle identifier: djb2 over its UTF-8 bytes, modulo 10. Stable across runs and machines.
std::size_t appAccentIndex(const QString& bundleId);
EnergyAccentColor appAccentColor(const QString& bundleId);

// Where an app's icon comes from; the views turn it into an image of size × size points.
struct AppIconSource {
    enum class Kind {
        fileIcon,   // the workspace's icon of the file at path
        gearSymbol, // the "gearshape.2" symbol; when the system has none, the generic app icon
        genericApp, // the workspace's icon for the file type "app"
    };
    Kind kind = Kind::genericApp;
    QString path; // only for fileIcon
    bool operator==(const AppIconSource&) const = default;
};

// A present, non-empty path wins; then "com.apple." identifiers and "kernel_task" get the gear symbol.
AppIconSource appIconSource(const QString& bundleId, const std::optional<QString>& appPath);

// Locale-independent texts (C printf with "." as the decimal separator), never translated.
// A share in 0...1: "42%", "5.0%", "0.40%", and "0%" for zero, negative or NaN.
QString formatSharePercent(double fraction);
// "<1m", "~45m", "~2h", "~2h 5m". Expects a finite number within the range of a 64-bit integer.
QString formatBatteryMinutes(double minutes);
// printf's "%.<decimals>f" (decimals 0…17): no grouping, "." as the decimal mark, exact halves to even.
QString formatFixedPoint(double value, int decimals);
// "1.2M", "12k", "1.2k", "999", "12.3", "5.00"; the sign is kept.
QString formatEnergyScore(double score);
// "999 nJ", "1 µJ", "1.0 mJ", "10 mJ", "1.00 J", "10.0 J", "1.0 kJ".
QString formatNanojoules(std::uint64_t nanojoules);

} // namespace energy
