/*
 * Turns raw energy entries into rows for display. One window is chosen, identifiers absent from
 * the cache are resolved to names and paths, and the result is merged back into the cache. The
 * filter and the row builder then look each entry up in that metadata, so resolving and merging
 * must come first or new apps are dropped. The functions keep no state of their own; the caller
 * owns the cache and passes it in.
 */
#include "energy/EnergySamplePipeline.h"

#include "platform/Workspace.h"

#include <QtCore/QFileInfo>

namespace energy {

namespace EnergySamplePipeline {

using SystemStatsBridge::RawEntry;
using SystemStatsBridge::RawWindow;

namespace {

// A missing key, a value that is not a string and an empty string all give nullopt, so the caller
// can simply try its next key.
std::optional<QString> nonEmptyString(const platform::Value::Dictionary& info, const char* key)
{
    const auto it = info.find(QString::fromLatin1(key));
    if (it == info.end()) return std::nullopt;
    std::optional<QString> text = it->second.asString();
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

} // namespace

// The result points into the given vector and is valid only while that vector lives unchanged.
// With entry counts 0, 3, 5, 5 it is the third window, as the strict comparison keeps the earlier
// of equals.
const RawWindow* chooseWindow(const std::vector<RawWindow>& windows)
{
    const RawWindow* chosen = nullptr;
    for (const RawWindow& window : windows)
        if (!window.entries.empty() && (!chosen || window.entries.size() > chosen->entries.size())) chosen = &window;
    return chosen;
}

std::vector<QString> missingIdentifiers(const std::vector<RawEntry>& entries, const MetaMap& cache)
{
    std::vector<QString> missing;
    for (const RawEntry& entry : entries)
        if (!cache.count(entry.bundleId)) missing.push_back(entry.bundleId);
    return missing;
}

QString bundleDisplayName(const QString& bundlePath, platform::Workspace& workspace)
{
    if (const auto info = workspace.bundleInfoDictionary(bundlePath)) {
        if (auto name = nonEmptyString(*info, "CFBundleDisplayName")) return *name;
        if (auto name = nonEmptyString(*info, "CFBundleName")) return *name;
    }
    // A file URL of a folder may end in "/"; its last component is still the folder's name.
    QString path = bundlePath;
    // QFileInfo sees an empty file name after a trailing slash, so "/Applications/Foo.app/" would
    // give no name; trimmed, it gives "Foo". The size check leaves a lone "/" intact.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QFileInfo(path).completeBaseName();
}

MetaMap resolveAppMeta(const std::vector<QString>& bundleIds, platform::Workspace& workspace)
{
    MetaMap resolved;
    for (const QString& bundleId : bundleIds) {
        if (bundleId.isEmpty()) continue;
        // The identifier serves as the name until a better one is found, so an app that nobody
        // knows still gets an entry and is not looked up again once merged.
        EnergyAppMeta meta{bundleId, bundleId, std::nullopt};
        // The system table is asked first; a match skips the workspace and leaves the path absent,
        // which later makes userFacingEntries drop the entry.
        if (std::optional<QString> name = systemDisplayName(bundleId)) {
            meta.displayName = std::move(*name);
        } else if (std::optional<QString> path = workspace.urlForApplication(bundleId)) {
            meta.displayName = bundleDisplayName(*path, workspace);
            meta.appPath = std::move(*path);
        }
        resolved[bundleId] = std::move(meta);
    }
    return resolved;
}

std::vector<RawEntry> userFacingEntries(const std::vector<RawEntry>& entries, const MetaMap& meta,
                                        const QString& ownBundleId)
{
    const QString systemPrefix = QString::fromLatin1(kSystemLibraryPrefix);
    std::vector<RawEntry> kept;
    for (const RawEntry& entry : entries) {
        const auto it = meta.find(entry.bundleId);
        if (it == meta.end() || !it->second.appPath || it->second.appPath->isEmpty()) continue;
        if (!ownBundleId.isEmpty() && entry.bundleId == ownBundleId) continue;
        // The prefix ends in a slash, so only paths inside that folder match; an app under
        // "/System/Applications/" is kept.
        if (it->second.appPath->startsWith(systemPrefix)) continue;
        kept.push_back(entry);
    }
    return kept;
}

double totalImpact(const std::vector<RawEntry>& entries)
{
    double total = 0;
    for (const RawEntry& entry : entries)
        total += entry.energyImpact;
    return total;
}

// The total is passed in because the span may hold only part of the entries it covers: impacts 30
// and 10 with a total of 50 give shares 0.6 and 0.2.
std::vector<LiveEnergyRow> makeLiveRows(std::span<const RawEntry> entries, const MetaMap& meta, double total)
{
    std::vector<LiveEnergyRow> rows;
    rows.reserve(entries.size());
    for (const RawEntry& entry : entries) {
        const auto it = meta.find(entry.bundleId);
        if (it == meta.end()) continue;
        rows.push_back({entry.bundleId, it->second.displayName, it->second.appPath, entry.energyImpact,
                        total > 0 ? entry.energyImpact / total : 0.0});
    }
    return rows;
}

void mergeIntoMetaCache(MetaMap& cache, const MetaMap& resolved)
{
    // Assignment replaces an existing entry, where insert would keep the old name and path.
    for (const auto& [bundleId, meta] : resolved)
        cache[bundleId] = meta;
}

} // namespace EnergySamplePipeline

} // namespace energy
