#pragma once

#include "energy/EnergyDataExporter.h"
#include "energy/EnergyStore.h"
#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace energy {

// What the energy data panel asks of the whole database, each asynchronously: its figures (the file's size and the
// store's summary), a wipe of every table, and the JSON export written to a file.
//
// Threads: call on the main thread. Every answer goes to done on the main thread through the scheduler, never before
// the call has returned, and is dropped when owner has gone by then. The figures and the wipe run on the store's
// queue, in the order asked; the export runs on the background worker (it waits on the store's queue for its one
// read), so the main thread never waits on the store.
class EnergyDataActions {
public:
    struct Figures {
        // The main database file's size in bytes (not its -wal or -shm companions); 0 when it cannot be had.
        std::int64_t fileSizeBytes = 0;
        EnergyStore::DataSummary summary;
        bool operator==(const Figures&) const = default;
    };
    struct WipeOutcome {
        // None when every statement ran; the figures read after the wipe tell what is left either way.
        std::optional<EnergyStore::WipeError> error;
        Figures after;
    };
    struct ExportFailure {
        enum class Kind {
            unencodable, // the history holds a number JSON cannot express
            unwritable,  // the file could not be written; an existing one is left as it was
        };
        Kind kind = Kind::unwritable;
        QString detail; // the system's description of a write failure; empty otherwise
        bool operator==(const ExportFailure&) const = default;
    };
    template <typename T> using Done = std::function<void(T)>;

    // All but clock must outlive the work this object queued (the object itself may go sooner). clock gives the
    // export's time stamp, read when the export is asked for.
    EnergyDataActions(EnergyStore& store, const platform::SystemInfo& system, platform::BackgroundWork& work,
                      platform::Scheduler& scheduler, std::function<QDateTime()> clock);

    const std::optional<QString>& databasePath() const { return store_.dbURL(); }
    // The export's clock, read now.
    QDateTime now() const { return clock_(); }

    void fetchFigures(platform::WorkOwner owner, Done<Figures> done);
    void wipeAll(platform::WorkOwner owner, Done<WipeOutcome> done);
    // Writes the export to path atomically (a temporary file beside it, then a rename). None on success.
    void exportTo(const QString& path, platform::WorkOwner owner, Done<std::optional<ExportFailure>> done);

    // The size of the file at path; 0 for no path, a missing or unreadable file.
    static std::int64_t fileSize(const std::optional<QString>& path);

private:
    // On the store's queue. The work queued by this object holds the store, never the object, so it may go first.
    static Figures readFigures(EnergyStore& store);

    EnergyStore& store_;
    const platform::SystemInfo& system_;
    platform::BackgroundWork& work_;
    platform::Scheduler& scheduler_;
    std::function<QDateTime()> clock_;
};

} // namespace energy
