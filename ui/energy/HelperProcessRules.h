#pragma once

#include "energy/ProcessHelpers.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace energyui {

// What the helper processes section of an app's detail page shows, as plain functions over the app's processes: the
// category table (symbol, colour, texts), the summary sentence, the groups of the list with their figures, and the
// member rows' texts. No widgets, no I/O; main thread (the texts go through localized()).
namespace helperprocesses {

using energy::ProcessHelpers::Category;
using energy::ProcessHelpers::HelperInfo;

kit::SymbolName categorySymbol(Category category);
kit::SystemColor categoryColor(Category category);
// The category's chip label ("Renderers"), translated.
QString categoryLabel(Category category);
// "open tabs / windows" and the like, as the summary sentence names the category.
QString summaryPhrase(Category category);
QString categoryExplanation(Category category);
// "Tap to filter and learn what renderers processes do".
QString chipTooltip(Category category);

// "<name> is running as a single process." when every process is the app itself; otherwise "<name> is running <n>
// background processes, mostly <phrase> (<count>)[ and <phrase> (<count>)]." over the two largest other categories,
// n counting every process.
QString helperSummary(const QString& displayName, const std::vector<HelperInfo>& helpers);

// One entry of the list: processes that share a name, or (under the plugin filter) a derived detail.
struct HelperGroup {
    // Which table the group was keyed in: an executable name or a plugin's detail.
    enum class Key { name, detail };

    QString primary; // the grouping text as read; show it through displayPrimary()
    std::optional<QString> secondary;
    Category category = Category::other;
    Key key = Key::name;
    std::vector<HelperInfo> members; // never empty; most energy first
    std::uint64_t totalEnergyNJ = 0;
    bool hasEnergyData = false;

    // Unique within one list: the category, the table and the key, since a plugin's detail may equal another
    // process's name.
    QString id() const;
    bool canExpand() const { return members.size() >= 2; }
    bool operator==(const HelperGroup&) const = default;
};

// A group over a non-empty member list: the first member's category, the total of the known energies and the
// members sorted by energy (a missing figure counting as 0), equal energies keeping their order.
HelperGroup makeGroup(QString primary, std::optional<QString> secondary, HelperGroup::Key key,
                      std::vector<HelperInfo> members);

// The list's groups for the selected category (all processes when none): by name, or under the plugin category by
// detail where a process has one. Sorted: groups with energy data first, then the larger total, then (without data)
// more members, then the name in the user's locale without regard to case; stable.
std::vector<HelperGroup> helperGroups(const std::vector<HelperInfo>& helpers, std::optional<Category> selected);

// "ALL PROCESSES", "PLUGINS & EXTENSIONS", or the selected category's label in upper case.
QString listHeaderTitle(std::optional<Category> selected);

// The energy of all the app's processes, a missing figure counting as 0: what the shares divide by.
std::uint64_t helperEnergyTotal(const std::vector<HelperInfo>& helpers);

// Covers what a process's arguments may carry that is not for the screen: the value of key=value or key: value
// pairs whose key names a secret (password, token, key, auth, session, cookie…), bearer credentials, user:password
// in an address, long hexadecimal or base64-like runs, and the user's name in a home-folder path.
QString maskSecrets(const QString& text);

// The group's name as shown, masked.
QString displayPrimary(const HelperGroup& group);

// The figure at the end of a group's header row.
struct GroupFigure {
    enum class Kind {
        energy,     // share (or raw energy) over a count and the raw energy
        countBadge, // "×3" on a capsule: several members, no energy data
        pid,        // "PID 123" of the only member
    };
    Kind kind = Kind::pid;
    QString text;                 // energy: the first line; countBadge: "×3"; pid: "PID 123"
    std::optional<QString> count; // energy with two or more members: "×3"
    QString energy;               // energy: the raw energy of the second line
    bool operator==(const GroupFigure&) const = default;
};
GroupFigure groupFigure(const HelperGroup& group, std::uint64_t helperTotal);

// A member row's label: the process's derived detail when it has one, else its executable name, masked. The raw
// first argument is never shown.
QString memberLabel(const HelperInfo& info);
// The member's share of the helper total, "—" when it has no energy figure or the total is 0.
QString memberShareText(const HelperInfo& info, std::uint64_t helperTotal);
// The member's raw energy; none without a figure.
std::optional<QString> memberEnergyText(const HelperInfo& info);
QString pidText(std::int32_t pid);

} // namespace helperprocesses

} // namespace energyui
