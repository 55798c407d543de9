#pragma once

#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/Setting.h"
#include "power/ChargerCheckSnapshot.h"
#include "power/ChargerHistoryEntry.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace foundation {
class LogManager;
} // namespace foundation

namespace battery {
class BatteryService;
} // namespace battery

namespace platform {
class Registry;
class SystemInfo;
class UserDefaults;
} // namespace platform

namespace power {

// Follows the Mac's plug-ins: reads the charger, cable and Mac at once, after 3 s and after 10 s, publishes the
// latest reading, and remembers each charger-and-cable pair with the name the user gives it. One per process, owned
// by the process services; main thread only.
//
// The registry is read on the background worker, so a stalled simulator never holds the main thread; one read is in
// flight at a time, and the refreshes asked for meanwhile come to one more read after it (recording if any asked).
// A read that returns after a plug change is dropped.
//
// Observers are told (objectWillChange) before every assignment to snapshot, history or isSettling, an equal value
// included, and by the matching ...Changed signal after it.
class ChargerCheckService final : public QObject {
    Q_OBJECT
public:
    // The stored history (ChargerHistoryCoding's data), and where an unreadable stored value, whatever its type, is
    // copied as it was before the next store replaces it.
    static inline const platform::SettingKey<QByteArray> kHistory{"chargerCheckHistory.v2", QByteArray(),
                                                                  platform::settingread::dataOnly};
    static inline const platform::SettingKey<platform::Value> kCorruptHistory{
        "chargerCheckHistory.v2.corrupt", platform::Value(), platform::settingread::asStored};
    static constexpr int maxHistory = 20;
    // s after the plug-in before a reading may be recorded.
    static constexpr double settleInterval = 8;

    struct Dependencies {
        platform::UserDefaults& defaults; // the standard suite
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        platform::Registry& registry;
        const platform::SystemInfo& systemInfo;
        platform::BackgroundWork& work; // where the registry is read
        // The charging service's forced discharge; empty reads as false.
        std::function<bool()> isDischargingByUs;
    };

    // Loads the stored history and asks for the Mac's model (macMaxWatts is none until it has come); subscribes to
    // nothing.
    explicit ChargerCheckService(Dependencies dependencies, QObject* parent = nullptr);
    ~ChargerCheckService() override;

    // Follows the battery service's plug-in and drain-on-adapter flags from now on (their current values first, on
    // the next turn of the main loop). Does nothing while an earlier battery service still exists. Held weakly.
    void start(battery::BatteryService& battery);
    bool isStarted() const { return !battery_.isNull(); }

    // Notes the time and starts reading a new snapshot; once it is read, publishes it when it changed (logging its
    // summary), and records the pair when allowed, at least settleInterval after the plug-in.
    void refresh(bool allowRecording);

    const std::optional<ChargerCheckSnapshot>& snapshot() const { return snapshot_; }
    const std::vector<ChargerHistoryEntry>& history() const { return history_; }
    bool isSettling() const { return isSettling_; }
    QDateTime lastRead() const { return lastRead_; }
    std::optional<double> macMaxWatts() const { return macMaxWatts_; }
    std::optional<QDateTime> pluggedInAt() const { return pluggedInAt_; }
    std::optional<QString> sessionRowID() const { return sessionRowID_; }

    // The history operations. Callers that change the history themselves (forgetting a pair) assign it with
    // setHistory() and then call persistHistory().
    void setHistory(std::vector<ChargerHistoryEntry> history);
    void recordSession(const ChargerCheckSnapshot& snapshot, double deliveredWatts);
    void noteDrainingOnAC();
    // Sorts (capableWatts, then lastSeen, both descending, stable), keeps the maxHistory most recently seen, stores.
    void persistHistory();
    // Trims the name; an empty one clears the custom name. An unknown id changes nothing.
    void renameCharger(const QString& id, const QString& name);

Q_SIGNALS:
    void objectWillChange();
    void snapshotChanged();
    void historyChanged();
    void isSettlingChanged();

private:
    void loadHistory();
    void handlePlugChange(bool pluggedIn);
    void applyReading(std::optional<ChargerCheckSnapshot> reading, bool allowRecording);
    void setSnapshot(std::optional<ChargerCheckSnapshot> snapshot);
    void setIsSettling(bool settling);
    void publishHistory();

    Dependencies env_;
    std::optional<ChargerCheckSnapshot> snapshot_;
    std::vector<ChargerHistoryEntry> history_;
    bool isSettling_ = false;
    QDateTime lastRead_;
    std::vector<platform::TimerHandle> settleWork_;
    std::optional<QDateTime> pluggedInAt_;
    std::optional<QString> sessionRowID_;
    QPointer<battery::BatteryService> battery_;
    std::optional<double> macMaxWatts_;
    // The same, as the worker read it before any reading there: only the worker touches it.
    std::shared_ptr<std::optional<double>> workerMacMaxWatts_ = std::make_shared<std::optional<double>>();
    bool readInFlight_ = false;
    // A refresh asked for while a read was in flight, and whether any of them allowed recording.
    std::optional<bool> refreshAsked_;
    // Counts plug changes, so a read that started before one is not applied after it.
    std::uint64_t plugSession_ = 0;
    // The subscriptions' last delivered values, for dropping repeats.
    std::optional<bool> lastPlugValue_;
    std::optional<bool> lastDrainValue_;
    // Held weakly by posted deliveries and settle steps.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace power
