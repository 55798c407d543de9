/*
 * Turns a snapshot of the energy history into indented JSON bytes and, as a separate step, writes
 * such bytes to a path. An export enters at exportDocument(), which reads the rows on the store's
 * queue, builds the header on the calling thread and hands both to encode(). There one Encoder
 * converts the four row lists in turn, and its shared failure flag decides at the end whether
 * bytes or an error come back. Failures travel as results, so the caller must check the document
 * before passing it to writeFile().
 */
#include "energy/EnergyDataExporter.h"

#include "foundation/InternetDateTime.h"

#include "platform/AtomicFile.h"
#include "platform/SerialQueue.h"
#include "platform/SystemInfo.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <vector>

namespace energy {

namespace EnergyDataExporter {

namespace {

// QJsonObject keeps its keys sorted (by UTF-16 code unit, which for these ASCII keys is byte order), so insertion
// order does not matter. QJsonDocument writes NaN and infinity as null, which would read back as a different value:
// the encoder refuses them instead.
class Encoder {
public:
    bool failed() const { return failed_; }

    // Records a non-finite value in the flag and still returns, so the row builders need no error
    // path of their own; encode() discards the whole document afterwards.
    QJsonValue number(double value)
    {
        if (!std::isfinite(value)) failed_ = true;
        return QJsonValue(value);
    }

    // Int columns and 64-bit time stamps both go through qint64, so a time stamp is not narrowed
    // to int.
    static QJsonValue integer(std::int64_t value) { return QJsonValue(qint64(value)); }

    template <typename T> static void putOptional(QJsonObject& object, const char* key, const std::optional<T>& value)
    {
        // Tests presence, not value: a startPct of 0 is written as 0, while an empty one writes no
        // key.
        if (!value) return;
        // Decided at compile time, since integer() would not compile for a QString. An optional
        // double would fall into the other branch, losing its fraction and bypassing the check in
        // number().
        if constexpr (std::is_same_v<T, QString>)
            object.insert(QLatin1String(key), *value);
        else
            object.insert(QLatin1String(key), integer(*value));
    }

    QJsonObject sample(const Sample& row)
    {
        QJsonObject object{
            {QStringLiteral("ts"), integer(row.ts)},
            {QStringLiteral("bundleId"), row.bundleId},
            {QStringLiteral("energyImpact"), number(row.energyImpact)},
            {QStringLiteral("windowSeconds"), integer(row.windowSeconds)},
            {QStringLiteral("onBattery"), integer(row.onBattery)},
        };
        // Inserted after the braces because an initializer list cannot leave out an entry
        // conditionally.
        putOptional(object, "responsibleBundleId", row.responsibleBundleId);
        return object;
    }

    QJsonObject appMember(const App& row)
    {
        QJsonObject object{
            {QStringLiteral("bundleId"), row.bundleId},
            {QStringLiteral("displayName"), row.displayName},
            {QStringLiteral("lastSeen"), integer(row.lastSeen)},
        };
        putOptional(object, "appPath", row.appPath);
        return object;
    }

    QJsonObject appRollup(const AppRollup& row)
    {
        return QJsonObject{
            {QStringLiteral("date"), row.date},
            {QStringLiteral("bundleId"), row.bundleId},
            {QStringLiteral("avgEnergyImpact"), number(row.avgEnergyImpact)},
            {QStringLiteral("maxEnergyImpact"), number(row.maxEnergyImpact)},
            {QStringLiteral("sampleCount"), integer(row.sampleCount)},
            {QStringLiteral("onBatterySamples"), integer(row.onBatterySamples)},
        };
    }

    QJsonObject batteryRollup(const EnergyStore::DailyBatterySnapshot& row)
    {
        QJsonObject object{
            {QStringLiteral("date"), row.date},
            {QStringLiteral("onBatteryMinutes"), integer(row.onBatteryMinutes)},
            {QStringLiteral("onACMinutes"), integer(row.onACMinutes)},
            {QStringLiteral("screenOnMinutes"), integer(row.screenOnMinutes)},
            {QStringLiteral("batteryConsumedPct"), number(row.batteryConsumedPct)},
        };
        putOptional(object, "startPct", row.startPct);
        putOptional(object, "endPct", row.endPct);
        putOptional(object, "minPct", row.minPct);
        putOptional(object, "maxPct", row.maxPct);
        putOptional(object, "cycleCountEnd", row.cycleCountEnd);
        return object;
    }

    // build is a pointer to one of the row methods above, called on this encoder so that every row
    // reports into the same flag.
    template <typename Row, typename Build> QJsonArray array(const std::vector<Row>& rows, Build build)
    {
        QJsonArray out;
        for (const Row& row : rows) {
            out.append((this->*build)(row));
            // Stops at the first bad row: with a NaN in the third of ten samples, three are
            // converted. Each later list then converts at most one row before stopping here too.
            if (failed_) break;
        }
        return out;
    }

private:
    // Goes from false to true and is never cleared, so an Encoder serves one document; encode()
    // makes a new one per call.
    bool failed_ = false;
};

} // namespace

platform::Result<QByteArray, ExportError> encode(const Snapshot& snapshot, const Header& header)
{
    Encoder encoder;
    QJsonObject root{
        {QStringLiteral("schemaVersion"), kSchemaVersion},
        {QStringLiteral("exportedAt"), foundation::internetDateTime(header.exportedAt)},
        {QStringLiteral("macModel"), header.macModel},
        {QStringLiteral("macOSVersion"), header.macOSVersion},
    };
    root.insert(QStringLiteral("samples"), encoder.array(snapshot.samples, &Encoder::sample));
    root.insert(QStringLiteral("apps"), encoder.array(snapshot.apps, &Encoder::appMember));
    root.insert(QStringLiteral("dailyAppRollups"), encoder.array(snapshot.appRollups, &Encoder::appRollup));
    root.insert(QStringLiteral("dailyBatteryRollups"), encoder.array(snapshot.batteryRollups, &Encoder::batteryRollup));
    // Must follow all four lists, as any of them may have been cut short; the partial root is
    // dropped here.
    if (encoder.failed()) return platform::Result<QByteArray, ExportError>::failure(ExportError::nonFiniteNumber);
    return platform::Result<QByteArray, ExportError>::success(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QString hardwareModel(const platform::SystemInfo& system)
{
    std::size_t size = 0;
    // With a null buffer the call only reports the size needed; the second call below fetches the
    // text.
    system.sysctlByName("hw.model", nullptr, &size);
    if (size < 1) return QStringLiteral("unknown");
    std::vector<char> buffer(size, 0);
    std::size_t filled = size;
    // A failed second read leaves the zeroed buffer, which gives the empty text.
    system.sysctlByName("hw.model", buffer.data(), &filled);
    // The size may count the terminating zero, so the text ends at the first zero: four bytes
    // holding "abc" and a zero give length 3. The bound keeps the scan inside the buffer when
    // there is none.
    std::size_t length = 0;
    while (length < buffer.size() && buffer[length] != 0)
        ++length;
    return QString::fromUtf8(buffer.data(), qsizetype(length));
}

platform::Result<QByteArray, ExportError> exportDocument(platform::SerialQueue& queue,
                                                         const std::function<Snapshot()>& readSnapshot,
                                                         const platform::SystemInfo& system, const QDateTime& now)
{
    Snapshot snapshot;
    // Filling the local by reference relies on the dispatch being synchronous: the snapshot is
    // complete when this returns.
    queue.sync([&] { snapshot = readSnapshot(); });
    // now comes from the caller; EnergyDataActions takes it when the export is requested, so rows
    // stored before the read can be newer than exportedAt.
    const Header header{now, hardwareModel(system), system.operatingSystemVersionString()};
    return encode(snapshot, header);
}

platform::Result<void, QString> writeFile(const QString& path, const QByteArray& bytes)
{
    // Mode 0644 lets the owner write and everyone else only read.
    const auto written = platform::AtomicFile::write(path, bytes, platform::AtomicFile::Options{0644, std::nullopt});
    if (!written) return platform::Result<void, QString>::failure(written.error().describe());
    return platform::Result<void, QString>::success();
}

} // namespace EnergyDataExporter

} // namespace energy
