/*
 * Gives energy values their text, hashes, colours and icons. System process names come from a
 * static table, translated once into a shared hash and then searched by exact identifier or dotted
 * prefix. Accent colours come from a byte hash of the identifier reduced to a palette index. The
 * number formatters pick a unit and precision by size, and their fractional output goes through
 * printfText, which switches the calling thread to a fixed numeric locale and back.
 */
#include "energy/EnergyModels.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QHashFunctions>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include <locale.h>

namespace energy {

namespace {

// Part of the lookup key for translations: if this differs from the catalogue's context, the
// English source text is shown.
constexpr const char* kTranslationContext = "EnergyModels";
constexpr const char* kWindowComment = "Energy time window display name";
constexpr const char* kSystemNameComment = "System process display name";

// With localized false, the name is shown as written in every language.
struct SystemNameRow {
    const char* bundleId;
    const char* name;
    bool localized;
};

// A new key must not be an existing key plus ".something", or the reverse. The prefix search walks
// a QHash, whose order is arbitrary, so with two matching keys either name could come back.
constexpr SystemNameRow kSystemNameRows[] = {
    {"com.apple.system", "macOS System", true},
    {"com.apple.kernel", "macOS Kernel", true},
    {"com.apple.WindowServer", "Window Server", true},
    {"com.apple.coreservices.launchservicesd", "Launch Services", true},
    {"com.apple.coreservices.appleeventsd", "Apple Events", true},
    {"com.apple.cfprefsd", "Preferences", true},
    {"com.apple.controlcenter", "Control Center", true},
    {"com.apple.dock", "Dock", true},
    {"com.apple.finder", "Finder", true},
    {"com.apple.notificationcenterui", "Notification Center", true},
    {"com.apple.Spotlight", "Spotlight", true},
    {"com.apple.systemuiserver", "System UI Server", true},
    {"com.apple.bluetoothd", "Bluetooth", true},
    {"com.apple.audio.coreaudiod", "Core Audio", true},
    {"com.apple.mDNSResponder", "mDNSResponder", false},
    {"com.apple.SafariServices", "Safari Services", true},
    {"com.apple.WebKit", "WebKit", false},
    {"com.apple.AmbientDisplayAgent", "Ambient Display", true},
    {"com.apple.iohideventsystem", "IOHID", false},
    {"com.apple.loginwindow", "Login Window", true},
    {"com.apple.symptomsd", "Symptoms", true},
    {"com.apple.coreduetd", "CoreDuet", false},
    {"com.apple.powerd", "Power Daemon", true},
    {"com.apple.useractivityd", "User Activity", true},
    {"com.apple.lsd", "LSD", false},
    {"com.apple.mediaanalysisd", "Media Analysis", true},
    {"com.apple.photoanalysisd", "Photo Analysis", true},
    {"com.apple.spindump", "Spindump", false},
    {"com.apple.cloudd", "iCloud", true},
    {"com.apple.bird", "iCloud Bird", true},
    {"com.apple.callservicesd", "Call Services", true},
    {"com.apple.SafariBookmarksSyncAgent", "Safari Sync", true},
};

// Built by the first caller; a function-local static is initialised exactly once even when threads race.
const QHash<QString, QString>& systemDisplayNames()
{
    // Translations are fixed at the first call: a translator installed later does not change these
    // names, whereas EnergyTimeWindow::displayName looks its text up each time.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        names.reserve(std::size(kSystemNameRows));
        for (const SystemNameRow& row : kSystemNameRows) {
            names.insert(QString::fromLatin1(row.bundleId),
                         row.localized ? QCoreApplication::translate(kTranslationContext, row.name, kSystemNameComment)
                                       : QString::fromLatin1(row.name));
        }
        return names;
    }();
    return table;
}

// C printf under the "C" numeric locale of this thread only: QCoreApplication calls setlocale(LC_ALL, "") on Unix,
// so a plain snprintf would print "," in a German session. QString::asprintf is no substitute: it rounds exact
// ties differently from printf.
template <typename... Args> QString printfText(const char* format, Args... args)
{
    // Created once for each combination of argument types and kept for the life of the process. If
    // creation fails, formatting goes on in the current locale.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(0);
    char buffer[64];
    // snprintf returns the length the full text needs, without the terminator, so 64 or more means
    // the buffer was cut short. A negative result is an error and leaves the text empty.
    int length = std::snprintf(buffer, sizeof buffer, format, args...);
    QString text;
    if (length >= int(sizeof buffer)) {
        // Whole numbers of a huge value ("%.0f" of 1e300) take more room than the buffer.
        std::string wide(std::size_t(length) + 1, '\0');
        length = std::snprintf(wide.data(), wide.size(), format, args...);
        text = length < 0 ? QString() : QString::fromUtf8(wide.data(), length);
    } else if (length >= 0) {
        text = QString::fromUtf8(buffer, length);
    }
    // An early return above this line would leave the thread in the "C" numeric locale.
    if (cLocale) uselocale(previous);
    return text;
}

} // namespace

// EnergyTimeWindow

std::optional<EnergyTimeWindow> EnergyTimeWindow::fromRawValue(const QString& raw)
{
    // Compares through rawValue, so both directions share one spelling. The match is exact:
    // "last7d" is found, "7d" is not.
    for (Value value : all()) {
        if (EnergyTimeWindow(value).rawValue() == raw) return EnergyTimeWindow(value);
    }
    return std::nullopt;
}

QString EnergyTimeWindow::rawValue() const
{
    switch (value_) {
    case last24h:
        return QStringLiteral("last24h");
    case last7d:
        return QStringLiteral("last7d");
    case last30d:
        return QStringLiteral("last30d");
    }
    return QString();
}

QString EnergyTimeWindow::displayKey() const
{
    switch (value_) {
    case last24h:
        return QStringLiteral("24h");
    case last7d:
        return QStringLiteral("7d");
    case last30d:
        return QStringLiteral("30d");
    }
    return QString();
}

QString EnergyTimeWindow::displayName() const
{
    return QCoreApplication::translate(kTranslationContext, displayKey().toUtf8().constData(), kWindowComment);
}

std::size_t qHash(EnergyTimeWindow window, std::size_t seed) noexcept
{
    return qHash(window.rawValue(), seed);
}

// The value types

std::size_t qHash(const EnergyBucket& bucket, std::size_t seed) noexcept
{
    return qHashMulti(seed, bucket.ts, bucket.value);
}

std::size_t qHash(const EnergyAppMeta& meta, std::size_t seed) noexcept
{
    // Hashing has_value separately lets a missing path and an empty one give different hashes.
    return qHashMulti(seed, meta.bundleId, meta.displayName, meta.appPath.value_or(QString()),
                      meta.appPath.has_value());
}

std::size_t qHash(const EnergyAppAggregate& aggregate, std::size_t seed) noexcept
{
    std::size_t h = qHashMulti(seed, aggregate.bundleId, aggregate.displayName, aggregate.appPath.value_or(QString()),
                               aggregate.appPath.has_value(), aggregate.averageImpact, aggregate.peakImpact,
                               qint64(aggregate.sampleCount), aggregate.share,
                               aggregate.batteryMinutesCost.value_or(0.0), aggregate.batteryMinutesCost.has_value());
    // The running hash seeds the next bucket, so the order of the series counts.
    for (const EnergyBucket& bucket : aggregate.series)
        h = qHash(bucket, h);
    return h;
}

// Names, colours and icons

std::optional<QString> systemDisplayName(const QString& bundleId)
{
    const QHash<QString, QString>& names = systemDisplayNames();
    if (const auto exact = names.constFind(bundleId); exact != names.cend()) return exact.value();
    // No key is another key plus ".suffix", so at most one key matches by prefix.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString& key = it.key();
        // The dot must follow the key directly: "com.apple.WebKit.Networking" gives "WebKit",
        // while "com.apple.WebKitX" does not match. The size test keeps at() inside the string.
        if (bundleId.size() > key.size() && bundleId.startsWith(key) && bundleId.at(key.size()) == u'.')
            return it.value();
    }
    return std::nullopt;
}

std::size_t appAccentIndex(const QString& bundleId)
{
    // Each byte does h = h * 33 + byte, wrapping modulo 2^64; "a" gives 5381 * 33 + 97 = 177670.
    // Unlike qHash, whose values Qt does not promise to keep between runs, this gives an app the
    // same index every time, as long as the palette size stays the same.
    std::uint64_t h = 5381;
    // UTF-8 by hand so the hot path allocates nothing; an unpaired surrogate becomes '?', as toUtf8() makes it.
    const char16_t* chars = reinterpret_cast<const char16_t*>(bundleId.utf16());
    const qsizetype count = bundleId.size();
    auto add = [&h](std::uint32_t byte) { h = h * 33 + byte; };
    for (qsizetype i = 0; i < count; ++i) {
        std::uint32_t code = chars[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 becomes 0x10000 + 0xF400 +
            // 0x200 = 0x1F600, hashed below as F0 9F 98 80. The extra ++i skips the second half.
            code = 0x10000 + ((code - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = '?';
        }
        if (code < 0x80) {
            add(code);
        } else if (code < 0x800) {
            add(0xC0 | (code >> 6));
            add(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            add(0xE0 | (code >> 12));
            add(0x80 | ((code >> 6) & 0x3F));
            add(0x80 | (code & 0x3F));
        } else {
            add(0xF0 | (code >> 18));
            add(0x80 | ((code >> 12) & 0x3F));
            add(0x80 | ((code >> 6) & 0x3F));
            add(0x80 | (code & 0x3F));
        }
    }
    return std::size_t(h % detail::kAppAccentPalette.size());
}

EnergyAccentColor appAccentColor(const QString& bundleId)
{
    return detail::kAppAccentPalette[appAccentIndex(bundleId)];
}

AppIconSource appIconSource(const QString& bundleId, const std::optional<QString>& appPath)
{
    // A known path wins even for Apple identifiers; an empty one counts as missing.
    if (appPath && !appPath->isEmpty()) return {AppIconSource::Kind::fileIcon, *appPath};
    if (bundleId.startsWith(QLatin1String("com.apple.")) || bundleId == QLatin1String("kernel_task"))
        return {AppIconSource::Kind::gearSymbol, QString()};
    return {AppIconSource::Kind::genericApp, QString()};
}

// Formatters

QString formatSharePercent(double fraction)
{
    // The band is chosen before rounding: 0.42 gives "42%", 0.004 gives "0.40%", and 0.0996 gives
    // "10.0%" because 9.96 is still below 10. Zero, negative and NaN input ends at "0%".
    const double p = fraction * 100;
    if (p >= 10) return printfText("%.0f%%", p);
    if (p >= 1) return printfText("%.1f%%", p);
    if (p > 0) return printfText("%.2f%%", p);
    return QStringLiteral("0%");
}

QString formatBatteryMinutes(double minutes)
{
    // Written as a negation so that NaN lands here too.
    if (!(minutes >= 1)) return QStringLiteral("<1m");
    // Rounding to whole minutes before splitting prevents "60m": 59.6 becomes 60 and prints "~1h",
    // 90 prints "~1h 30m".
    const long long n = std::llround(minutes);
    if (n <= 59) return QStringLiteral("~%1m").arg(n);
    const long long hours = n / 60;
    const long long rest = n % 60;
    if (rest == 0) return QStringLiteral("~%1h").arg(hours);
    return QStringLiteral("~%1h %2m").arg(hours).arg(rest);
}

QString formatFixedPoint(double value, int decimals)
{
    // printf treats a negative precision as absent and would print six decimals, hence the lower
    // bound of 0.
    return printfText("%.*f", std::clamp(decimals, 0, 17), value);
}

QString formatEnergyScore(double score)
{
    // Bands go by magnitude, so a negative score keeps its sign and unit: -9400 gives "-9.4k". NaN
    // fails every test and reaches the last line.
    const double a = std::fabs(score);
    if (a >= 1000000) return printfText("%.1fM", score / 1000000);
    if (a >= 10000) return printfText("%.0fk", score / 1000);
    if (a >= 1000) return printfText("%.1fk", score / 1000);
    if (a >= 100) return printfText("%.0f", score);
    if (a >= 10) return printfText("%.1f", score);
    return printfText("%.2f", score);
}

QString formatNanojoules(std::uint64_t nanojoules)
{
    const double x = double(nanojoules);
    // Bands are tested on the integer, so their borders are exact: 1500000 gives "1.5 mJ",
    // 2500000000 gives "2.50 J". Rounding comes afterwards, so 999999 prints as 1000 in the
    // microjoule band.
    if (nanojoules <= 999) return QStringLiteral("%1 nJ").arg(nanojoules);
    if (nanojoules <= 999999) return printfText("%.0f \u00B5J", x / 1000);
    if (nanojoules <= 999999999) {
        const double y = x / 1000000;
        return y < 10 ? printfText("%.1f mJ", y) : printfText("%.0f mJ", y);
    }
    if (nanojoules < 1000000000000ULL) {
        const double y = x / 1000000000;
        return y < 10 ? printfText("%.2f J", y) : printfText("%.1f J", y);
    }
    return printfText("%.1f kJ", x / 1000000000000.0);
}

} // namespace energy
