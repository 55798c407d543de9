// The charger history operations of ChargerCheckService: the remembered pairs, loaded once, changed by recordings,
// drains and renames, and stored whole after every change.

#include "battery/BatteryService.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "power/ChargerCheckService.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace power {

namespace {

// ms: an unchanged pair's entry is written again once its lastSeen is older than this.
constexpr qint64 kRewriteAfterMsecs = 60'000;
// ms: a MagSafe entry seen within this long may be the same charger read again with a higher rating.
constexpr qint64 kMagSafeUpgradeWindowMsecs = 600'000;
// W: a later reading raises the peak only when it exceeds it by more than this.
constexpr double kPeakRise = 2;

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// The iterator points into the vector passed in, so callers can edit or erase the entry through
// it; it is end() when no entry has the id.
std::vector<ChargerHistoryEntry>::iterator findID(std::vector<ChargerHistoryEntry>& history, const QString& id)
{
    return std::find_if(history.begin(), history.end(), [&id](const ChargerHistoryEntry& e) { return e.id == id; });
}

QString upgradeLine(const char* what, const QString& from, const QString& to)
{
    return QStringLiteral("Charger Check: %1 row upgraded (%2 \u2192 %3)").arg(key(what), from, to);
}

} // namespace

void ChargerCheckService::loadHistory()
{
    // Tells an absent history from an unreadable one; without it a first run would be reported as
    // "not data".
    if (!env_.defaults.hasStoredValue(kHistory.key())) return;

    // Read unlogged: a value that does not count is set aside and reported below, in one line.
    const std::optional<platform::Value> stored = kHistory.presentIn(env_.defaults);
    // The raw value and its bytes are kept apart: when the bytes cannot be had, the raw value is
    // still there to be copied aside.
    const std::optional<QByteArray> data = stored ? kHistory.read(*stored) : std::nullopt;
    ChargerHistoryCoding::Decoded decoded;
    if (data) {
        decoded = ChargerHistoryCoding::decode(*data);
    } else {
        // A value that is not data at all counts as one failure, so it goes through the same
        // report as entries that fail to decode.
        decoded.failures = 1;
        decoded.firstProblem = QStringLiteral("not data");
    }
    // Assigned without signals because this runs in the constructor, before an observer can
    // connect. Entries that decoded are used even when others failed.
    history_ = std::move(decoded.entries);
    if (decoded.failures == 0) return;

    // The next store writes only the good entries: keep the value as it was where that store cannot reach it.
    if (stored) kCorruptHistory.writeTo(env_.defaults, *stored);
    env_.log.log(QStringLiteral("Charger Check: %1 stored pair(s) could not be read (%2); the stored value is kept "
                                "under %3")
                     .arg(decoded.failures)
                     .arg(decoded.firstProblem, kCorruptHistory.key()),
                 false);
}

void ChargerCheckService::setHistory(std::vector<ChargerHistoryEntry> history)
{
    Q_EMIT objectWillChange();
    history_ = std::move(history);
    publishHistory();
}

void ChargerCheckService::publishHistory()
{
    Q_EMIT historyChanged();
}

// Settles which entry the reading belongs to. An entry recorded earlier in this plug-in under
// another key, or else a recent weaker MagSafe entry, is taken out as previous. Then the entry
// with the current key is updated, or a new one added, and it inherits from previous what the
// reading itself cannot supply.
void ChargerCheckService::recordSession(const ChargerCheckSnapshot& snapshot, double deliveredWatts)
{
    const double rated = snapshot.ratedWatts();
    if (!(rated > 0)) return;
    // A reading without a finite figure would leave an entry that can never be stored.
    if (!std::isfinite(deliveredWatts)) deliveredWatts = 0;

    const QString pairKey = snapshot.pairKey();
    const QDateTime now = env_.scheduler.now();
    // Edits go to a copy, so history_ still holds the old list when setHistory announces the
    // change, and an early return simply drops the copy.
    std::vector<ChargerHistoryEntry> history = history_;
    std::optional<ChargerHistoryEntry> previous;

    // The key contains the rounded rating, so a charger read first at 60 W and later at 96 W
    // changes key within one plug-in. Replacing the old entry avoids two rows for one connection.
    // Each plug change clears sessionRowID_, so this never reaches back to an earlier plug-in.
    if (sessionRowID_ && *sessionRowID_ != pairKey) {
        if (auto old = findID(history, *sessionRowID_); old != history.end()) {
            previous = std::move(*old);
            history.erase(old);
            env_.log.log(upgradeLine("session", *sessionRowID_, pairKey), false);
        }
    }
    if (!previous && snapshot.connector == ChargerCheckSnapshot::Connector::magSafe &&
        findID(history, pairKey) == history.end()) {
        // A 60 W entry seen five minutes ago gives way to a 94 W reading; one seen exactly ten
        // minutes ago does not. The first match in list order is taken.
        const double capable = snapshot.capableWatts();
        const auto risen = std::find_if(history.begin(), history.end(), [&](const ChargerHistoryEntry& e) {
            return e.connector == ChargerCheckSnapshot::Connector::magSafe && e.capableWatts < capable &&
                   e.lastSeen.msecsTo(now) < kMagSafeUpgradeWindowMsecs;
        });
        if (risen != history.end()) {
            previous = std::move(*risen);
            history.erase(risen);
            // The old id is read from previous, since the entry has been moved out and erase has
            // invalidated risen.
            env_.log.log(upgradeLine("MagSafe", previous->id, pairKey), false);
        }
    }
    // Set only after the session check and its log line, which need the old key, and before the
    // early return below, so an unchanged pair still becomes this session's row.
    sessionRowID_ = pairKey;

    // Searched afresh because an erase above may have shifted the entries.
    if (auto existing = findID(history, pairKey); existing != history.end()) {
        ChargerHistoryEntry updated = *existing;
        updated.chargerWatts = rated;
        updated.cableWatts = snapshot.cableWatts();
        updated.capableWatts = snapshot.capableWatts();
        updated.chargerTitle = snapshot.chargerTitle();
        // With a peak of 60 W, 61.5 W changes nothing and 63 W becomes the new peak. The margin
        // keeps small fluctuations from counting as a change that forces a write.
        if (deliveredWatts > updated.peakDeliveredWatts + kPeakRise) updated.peakDeliveredWatts = deliveredWatts;
        // The pair that was replaced was the same charger seen under an older key: what the user knows of it stays.
        if (previous) {
            if (previous->firstSeen < updated.firstSeen) updated.firstSeen = previous->firstSeen;
            // A name already on this entry wins over the replaced entry's name.
            if (!updated.customName) updated.customName = previous->customName;
            updated.sawDraining = updated.sawDraining || previous->sawDraining;
        }
        const bool due = existing->lastSeen.msecsTo(now) > kRewriteAfterMsecs;
        // The comparison must precede the new lastSeen, which would make the entries differ on
        // nearly every reading. A replaced entry rules out returning here, as its removal exists
        // only in the copy so far.
        if (!previous && updated == *existing && !due) return;
        updated.lastSeen = now;
        *existing = std::move(updated);
        // persistHistory works on history_, so the new list must be set first. It publishes again
        // after sorting, so observers hear of two changes.
        setHistory(std::move(history));
        persistHistory();
        return;
    }

    ChargerHistoryEntry entry;
    entry.id = pairKey;
    entry.connector = snapshot.connector;
    entry.chargerTitle = snapshot.chargerTitle();
    entry.cableTitle = snapshot.cableTitle();
    entry.chargerWatts = rated;
    entry.cableWatts = snapshot.cableWatts();
    entry.capableWatts = snapshot.capableWatts();
    entry.peakDeliveredWatts = deliveredWatts;
    if (previous && previous->sawDraining) {
        entry.sawDraining = true;
    } else {
        // Draining counts against the pair only when it is not the charging service's forced
        // discharge. The function is tested before the call because calling an empty std::function
        // throws.
        entry.sawDraining =
            !battery_.isNull() && battery_->isDrainingOnAC() && !(env_.isDischargingByUs && env_.isDischargingByUs());
    }
    entry.customName = previous ? previous->customName : std::nullopt;
    entry.firstSeen = previous ? previous->firstSeen : now;
    entry.lastSeen = now;
    history.push_back(std::move(entry));
    setHistory(std::move(history));
    env_.log.log(QStringLiteral("Charger Check: new pair recorded (%1)").arg(pairKey), false);
    persistHistory();
}

void ChargerCheckService::noteDrainingOnAC()
{
    if (!snapshot_) return;
    // A pair not yet recorded is passed over here; recordSession asks the battery for the flag
    // itself when it adds the entry.
    const auto entry = std::find_if(history_.begin(), history_.end(),
                                    [id = snapshot_->pairKey()](const ChargerHistoryEntry& e) { return e.id == id; });
    if (entry == history_.end() || entry->sawDraining) return;
    if (!battery_.isNull() && env_.isDischargingByUs && env_.isDischargingByUs()) return;

    std::vector<ChargerHistoryEntry> history = history_;
    // entry points into history_, so its position is carried over to the copy, which has the same
    // order.
    history[static_cast<std::size_t>(entry - history_.begin())].sawDraining = true;
    setHistory(std::move(history));
    persistHistory();
}

void ChargerCheckService::persistHistory()
{
    std::vector<ChargerHistoryEntry> history = history_;
    std::stable_sort(history.begin(), history.end(), [](const ChargerHistoryEntry& a, const ChargerHistoryEntry& b) {
        if (a.capableWatts != b.capableWatts) return a.capableWatts > b.capableWatts;
        return a.lastSeen > b.lastSeen;
    });
    // The limit goes by recency, not power: with 21 entries the one seen longest ago is dropped,
    // even if it is the strongest.
    if (history.size() > static_cast<std::size_t>(maxHistory)) {
        std::vector<const ChargerHistoryEntry*> byRecency;
        for (const ChargerHistoryEntry& entry : history)
            byRecency.push_back(&entry);
        // Sorting pointers leaves history in its capableWatts order. The ids are then copied out,
        // because erase_if moves entries and the pointers would no longer match them.
        std::stable_sort(
            byRecency.begin(), byRecency.end(),
            [](const ChargerHistoryEntry* a, const ChargerHistoryEntry* b) { return a->lastSeen > b->lastSeen; });
        std::set<QString> kept;
        for (std::size_t i = 0; i < static_cast<std::size_t>(maxHistory); ++i)
            kept.insert(byRecency[i]->id);
        std::erase_if(history, [&kept](const ChargerHistoryEntry& e) { return !kept.contains(e.id); });
    }
    setHistory(std::move(history));

    const QByteArray data = ChargerHistoryCoding::encode(history_);
    // An empty result is not written: the stored value stays as it was, although history_ already
    // holds the new list.
    if (data.isEmpty()) return;
    kHistory.writeTo(env_.defaults, data);
}

void ChargerCheckService::renameCharger(const QString& id, const QString& name)
{
    std::vector<ChargerHistoryEntry> history = history_;
    const auto entry = findID(history, id);
    if (entry == history.end()) return;
    const QString trimmed = name.trimmed();
    entry->customName = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // The old name is not compared, so giving the same name again still publishes and stores.
    setHistory(std::move(history));
    persistHistory();
}

} // namespace power
