#pragma once

#include "energy/EnergyStore.h"
#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class SerialQueue;
class SystemInfo;
} // namespace platform

namespace energy {

// The whole energy history as one JSON document a user can keep or share: every sample, every known app, every
// daily app rollup and the first ten columns of every daily battery rollup, under a header naming the Mac.
//
// The document is one object whose keys, in every object, come in ascending byte order; Int fields are JSON
// integers, Double fields JSON numbers, an absent optional leaves its key out (never null). Pretty-printed UTF-8.
// The whole history is held in memory twice while it runs (the rows, then the bytes): there is no streaming.
namespace EnergyDataExporter {

// One row of samples.
struct Sample {
    std::int64_t ts = 0; // Unix seconds of the tick
    QString bundleId;
    double energyImpact = 0;
    std::optional<QString> responsibleBundleId;
    int windowSeconds = 0;
    int onBattery = 0; // 1 or 0, written as an integer
    bool operator==(const Sample&) const = default;
};

// One row of apps.
struct App {
    QString bundleId;
    QString displayName;
    std::optional<QString> appPath;
    std::int64_t lastSeen = 0; // Unix seconds
    bool operator==(const App&) const = default;
};

// One row of daily_app_rollups.
struct AppRollup {
    QString date; // "yyyy-MM-dd"
    QString bundleId;
    double avgEnergyImpact = 0;
    double maxEnergyImpact = 0;
    int sampleCount = 0;
    int onBatterySamples = 0;
    bool operator==(const AppRollup&) const = default;
};

// The store's one read for the export (EnergyStore::exportSnapshot): samples by ts ascending, apps in table order,
// both rollups by date ascending. Of a battery rollup only the first ten columns (date to batteryConsumedPct) are
// exported; the temperature, capacity and health fields are never written.
struct Snapshot {
    std::vector<Sample> samples;
    std::vector<App> apps;
    std::vector<AppRollup> appRollups;
    std::vector<EnergyStore::DailyBatterySnapshot> batteryRollups;
    bool operator==(const Snapshot&) const = default;
};

// The document's header texts.
struct Header {
    QDateTime exportedAt;
    QString macModel;
    QString macOSVersion;
};

inline constexpr int kSchemaVersion = 1;

enum class ExportError {
    nonFiniteNumber, // a Double that JSON cannot express (NaN or infinite)
};

// The document for a snapshot; fails, with no bytes, when a Double is NaN or infinite.
platform::Result<QByteArray, ExportError> encode(const Snapshot& snapshot, const Header& header);

// sysctl "hw.model", or "unknown" when the kernel reports no size for it.
QString hardwareModel(const platform::SystemInfo& system);

// The export: readSnapshot runs inside one synchronous dispatch onto queue (the store's), then the header is filled
// (now, hw.model, the system's version text) and the document encoded on the caller's thread, so the queue is held
// only for the read. Must not be called on queue. Logs nothing; the caller reports the outcome.
platform::Result<QByteArray, ExportError> exportDocument(platform::SerialQueue& queue,
                                                         const std::function<Snapshot()>& readSnapshot,
                                                         const platform::SystemInfo& system, const QDateTime& now);

// Writes the bytes to path atomically (a temporary file beside it, then a rename); the file is whole or untouched.
// Returns the failure's text on error.
platform::Result<void, QString> writeFile(const QString& path, const QByteArray& bytes);

} // namespace EnergyDataExporter

} // namespace energy
