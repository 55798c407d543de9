#include "energy/EnergyDataActions.h"

#include <QtCore/QFileInfo>

namespace energy {

EnergyDataActions::EnergyDataActions(EnergyStore& store, const platform::SystemInfo& system,
                                     platform::BackgroundWork& work, platform::Scheduler& scheduler,
                                     std::function<QDateTime()> clock)
    : store_(store), system_(system), work_(work), scheduler_(scheduler), clock_(std::move(clock))
{
}

std::int64_t EnergyDataActions::fileSize(const std::optional<QString>& path)
{
    if (!path || path->isEmpty()) return 0;
    const QFileInfo info(*path);
    return info.isFile() ? std::int64_t(info.size()) : 0;
}

EnergyDataActions::Figures EnergyDataActions::readFigures(EnergyStore& store)
{
    // The summary first: a store that reopens or replaces a damaged file does so inside it, before the size is read.
    EnergyStore::DataSummary summary = store.dataSummary();
    return Figures{fileSize(store.dbURL()), std::move(summary)};
}

void EnergyDataActions::fetchFigures(platform::WorkOwner owner, Done<Figures> done)
{
    platform::runThenDeliver(
        store_.queue(), scheduler_, std::move(owner), [&store = store_] { return readFigures(store); },
        std::move(done));
}

void EnergyDataActions::wipeAll(platform::WorkOwner owner, Done<WipeOutcome> done)
{
    platform::runThenDeliver(
        store_.queue(), scheduler_, std::move(owner),
        [&store = store_] {
            const auto wiped = store.wipeAll();
            WipeOutcome outcome;
            if (!wiped) outcome.error = wiped.error();
            // The compaction is written to the write-ahead log; moving it into the file (and emptying the log) makes
            // the size read next, which is the main file's alone, the compacted one.
            if (wiped) (void)store.exec("PRAGMA wal_checkpoint(TRUNCATE);");
            outcome.after = readFigures(store);
            return outcome;
        },
        std::move(done));
}

void EnergyDataActions::exportTo(const QString& path, platform::WorkOwner owner,
                                 Done<std::optional<ExportFailure>> done)
{
    work_.run(
        std::move(owner),
        [&store = store_, &system = system_, path, now = clock_()]() -> std::optional<ExportFailure> {
            const auto document = EnergyDataExporter::exportDocument(
                store.queue(), [&store] { return store.exportSnapshot(); }, system, now);
            if (!document) return ExportFailure{ExportFailure::Kind::unencodable, QString()};
            const auto written = EnergyDataExporter::writeFile(path, document.value());
            if (!written) return ExportFailure{ExportFailure::Kind::unwritable, written.error()};
            return std::nullopt;
        },
        std::move(done));
}

} // namespace energy
