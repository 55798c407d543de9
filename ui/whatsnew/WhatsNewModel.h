#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QColor>

#include <cstdint>
#include <set>
#include <vector>

namespace whatsnew {

// The release notes' records and the version rules that choose from them.

// The distribution channels an item of the notes applies to.
enum class WhatsNewTarget { mas, direct, setapp };

// The channel this build is made for; every view keeps only the items whose targets contain it.
inline constexpr WhatsNewTarget kWhatsNewBuildTarget = WhatsNewTarget::direct;

// One line of the notes. Texts are localized when the table is built.
struct WhatsNewItem {
    QUuid id;
    QString icon; // a system symbol name
    QColor iconColor;
    QString title;
    QString description;
    std::set<WhatsNewTarget> targets;

    bool isVisible() const { return targets.count(kWhatsNewBuildTarget) > 0; }
};

// An older release folded into a merged one: all of its items, unfiltered.
struct WhatsNewSection {
    QUuid id;
    QString version;
    std::vector<WhatsNewItem> items;

    std::vector<WhatsNewItem> visibleItems() const;
};

// The notes of one release. Identity is `id`, new whenever a record is made (the table's ids change each launch);
// extraSections is empty in the table and filled only by a merge.
struct WhatsNewVersion {
    QUuid id;
    QString version; // "1.6.2", "1.6", "1.5.0"
    QString title;
    QDateTime releaseDate;
    std::vector<WhatsNewItem> items;
    std::vector<WhatsNewSection> extraSections;

    std::vector<WhatsNewItem> visibleItems() const;
    // The visible items of the version and of each extra section.
    int totalVisibleItemCount() const;
    // Its own visible items only; the extra sections do not count.
    bool hasVisibleItems() const;
};

// The numbers of a dotted version: split at ".", empty pieces dropped, and a piece that is not a base-10 integer
// (optional sign, digits only, within 64 bits) dropped too, so "1.6b" reads as [1] and "r2.1" as [1].
std::vector<std::int64_t> versionNumbers(const QString& version);

// Whether a is newer than b, position by position, a missing position counting as 0: "1.10" is newer than "1.9",
// "1.6" and "1.6.0" are equal, and the empty string equals "0".
bool isVersionNewer(const QString& a, const QString& b);

// A feature release reads as fewer than 3 numbers, or as 3 or more whose third is 0 ("1.6", "1.5.0").
bool isFeatureRelease(const QString& version);

} // namespace whatsnew
