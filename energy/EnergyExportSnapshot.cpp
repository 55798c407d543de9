// The export's one read of the store: four independent whole-table reads, on the store's queue. A table whose
// statement does not compile gives an empty list; a step that fails ends that list with the rows read so far.

#include "energy/EnergyDataExporter.h"
#include "energy/EnergyStore.h"
#include "energy/EnergyStoreStatement.h"

namespace energy {

using detail::Statement;

EnergyDataExporter::Snapshot EnergyStore::exportSnapshot()
{
    settle();
    EnergyDataExporter::Snapshot snapshot;
    if (db_ == nullptr) return snapshot;

    // The NOT NULL text columns never hold NULL in files we wrote; a foreign NULL reads as the empty text.
    {
        Statement rows(db_, &damage_,
                       "SELECT ts, bundle_id, energy_impact, responsible_bundle_id, window_s, on_battery "
                       "FROM samples ORDER BY ts ASC");
        while (rows.valid() && rows.next())
            snapshot.samples.push_back({rows.int64At(0), rows.textAt(1).value_or(QString()), rows.doubleAt(2),
                                        rows.textAt(3), rows.intAt(4), rows.intAt(5)});
    }
    {
        Statement rows(db_, &damage_, "SELECT bundle_id, display_name, app_path, last_seen FROM apps");
        while (rows.valid() && rows.next())
            snapshot.apps.push_back({rows.textAt(0).value_or(QString()), rows.textAt(1).value_or(QString()),
                                     rows.textAt(2), rows.int64At(3)});
    }
    {
        Statement rows(db_, &damage_,
                       "SELECT date, bundle_id, avg_energy_impact, max_energy_impact, sample_count, "
                       "on_battery_samples FROM daily_app_rollups ORDER BY date ASC");
        while (rows.valid() && rows.next())
            snapshot.appRollups.push_back({rows.textAt(0).value_or(QString()), rows.textAt(1).value_or(QString()),
                                           rows.doubleAt(2), rows.doubleAt(3), rows.intAt(4), rows.intAt(5)});
    }
    {
        // Only the exported columns are read; the snapshot's temperature, capacity and health stay unset.
        Statement rows(db_, &damage_,
                       "SELECT date, start_pct, end_pct, min_pct, max_pct, on_battery_minutes, on_ac_minutes, "
                       "screen_on_minutes, cycle_count_end, battery_consumed_pct FROM daily_battery_rollups "
                       "ORDER BY date ASC");
        while (rows.valid() && rows.next()) {
            DailyBatterySnapshot day = DailyBatterySnapshot::empty(rows.textAt(0).value_or(QString()));
            day.startPct = rows.optionalIntAt(1);
            day.endPct = rows.optionalIntAt(2);
            day.minPct = rows.optionalIntAt(3);
            day.maxPct = rows.optionalIntAt(4);
            day.onBatteryMinutes = rows.intAt(5);
            day.onACMinutes = rows.intAt(6);
            day.screenOnMinutes = rows.intAt(7);
            day.cycleCountEnd = rows.optionalIntAt(8);
            day.batteryConsumedPct = rows.doubleAt(9);
            snapshot.batteryRollups.push_back(std::move(day));
        }
    }
    return snapshot;
}

} // namespace energy
