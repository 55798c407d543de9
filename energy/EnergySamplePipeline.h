#pragma once

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "energy/SystemStatsBridge.h"

#include <QtCore/QString>

#include <map>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class Workspace;
}

namespace energy {

// The pure steps of one sampler tick: which report window to keep, which apps still need a name and a path, which
// entries belong to user-facing apps, and the live rows. The sampler (EnergySampler) runs them in order and does the
// I/O between them. Every function may run on any thread (the Workspace lookups are thread-safe).
namespace EnergySamplePipeline {

// What is known of each app seen since launch, by bundle identifier; ordered, so the upserts run in a fixed order.
using MetaMap = std::map<QString, EnergyAppMeta>;

inline constexpr std::size_t kLiveRowLimit = 10;
// App paths under it are system components, never user-facing.
inline constexpr const char* kSystemLibraryPrefix = "/System/Library/";

// The window with the most entries, the earliest of equals; none when no window has an entry.
const SystemStatsBridge::RawWindow* chooseWindow(const std::vector<SystemStatsBridge::RawWindow>& windows);

// The bundle identifiers of entries the cache does not know, in entry order (a repeated one is listed again).
std::vector<QString> missingIdentifiers(const std::vector<SystemStatsBridge::RawEntry>& entries, const MetaMap& cache);

// Name and path of each identifier: a known system process by its friendly name without a path; an installed app by
// its bundle's name and path; anything else by its identifier without a path. Empty identifiers are skipped.
MetaMap resolveAppMeta(const std::vector<QString>& bundleIds, platform::Workspace& workspace);

// "CFBundleDisplayName", else "CFBundleName" (each only when a non-empty string), else the bundle folder's name
// without its extension; the last also when the bundle cannot be opened.
QString bundleDisplayName(const QString& bundlePath, platform::Workspace& workspace);

// The entries of apps with a known, non-empty path outside /System/Library/ that are not the application itself
// (ownBundleId; empty when it has none), in their order.
std::vector<SystemStatsBridge::RawEntry> userFacingEntries(const std::vector<SystemStatsBridge::RawEntry>& entries,
                                                           const MetaMap& meta, const QString& ownBundleId);

double totalImpact(const std::vector<SystemStatsBridge::RawEntry>& entries);

// One row per entry, with the metadata's name and path; share = impact ÷ total when total > 0, else 0. Every entry
// must have metadata (userFacingEntries guarantees it); one without is skipped.
std::vector<LiveEnergyRow> makeLiveRows(std::span<const SystemStatsBridge::RawEntry> entries, const MetaMap& meta,
                                        double total);

// Adds or replaces each resolved app in the cache; nothing is ever removed.
void mergeIntoMetaCache(MetaMap& cache, const MetaMap& resolved);

} // namespace EnergySamplePipeline

} // namespace energy
