/*
 * Turns an app's process records into the texts, colours, groups and figures its helper list
 * displays. Records enter helperGroups, which filters and buckets them; makeGroup then totals and
 * sorts each bucket, and the groups are ordered among themselves. Figures need a second input, the
 * sum from helperEnergyTotal, so a caller computes that before asking groupFigure or
 * memberShareText for a share. Grouping works on raw text, while displayPrimary and memberLabel
 * pass it through maskSecrets on the way out. Nothing is kept between calls except constant
 * patterns and the mask text.
 */
#include "ui/energy/HelperProcessRules.h"

#include "energy/EnergyModels.h"
#include "foundation/Localized.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <map>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace helperprocesses {

namespace {

// One bucket of the grouping, in the order its key first appeared.
struct Bucket {
    QString key;
    std::vector<HelperInfo> members;
};

// Looks the key up with a linear scan instead of a map, which keeps buckets in first-seen order.
// That order later decides ties in the stable sort of helperGroups. The comparison is exact, so
// keys differing only in case get separate buckets.
void addTo(std::vector<Bucket>& buckets, const QString& key, const HelperInfo& info)
{
    const auto it = std::find_if(buckets.begin(), buckets.end(), [&key](const Bucket& b) { return b.key == key; });
    if (it == buckets.end())
        buckets.push_back({key, {info}});
    else
        it->members.push_back(info);
}

// Feeds the category part of HelperGroup::id, so a change to this text changes the ids as well.
QString categoryRawValue(Category category)
{
    return ProcessHelpers::displayText(category);
}

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added category. The case for other breaks out to the final return, which also catches a
// value outside the enumeration. The four category functions below are built the same way.
SymbolName categorySymbol(Category category)
{
    switch (category) {
    case Category::main:
        return "app.fill"_sym;
    case Category::renderer:
        return "rectangle.on.rectangle.fill"_sym;
    case Category::plugin:
        return "puzzlepiece.extension.fill"_sym;
    case Category::gpu:
        return "cpu.fill"_sym;
    case Category::network:
        return "network"_sym;
    case Category::utility:
        return "wrench.and.screwdriver.fill"_sym;
    case Category::other:
        break;
    }
    return "questionmark.diamond.fill"_sym;
}

SystemColor categoryColor(Category category)
{
    switch (category) {
    case Category::main:
        return SystemColor::green;
    case Category::renderer:
        return SystemColor::blue;
    case Category::plugin:
        return SystemColor::purple;
    case Category::gpu:
        return SystemColor::orange;
    case Category::network:
        return SystemColor::teal;
    case Category::utility:
        return SystemColor::gray;
    case Category::other:
        break;
    }
    return SystemColor::secondaryLabel;
}

QString categoryLabel(Category category)
{
    switch (category) {
    case Category::main:
        return localized(QStringLiteral("Main"), "Helper process category");
    case Category::renderer:
        return localized(QStringLiteral("Renderers"), "Helper process category");
    case Category::plugin:
        return localized(QStringLiteral("Plugins"), "Helper process category");
    case Category::gpu:
        return localized(QStringLiteral("GPU"), "Helper process category");
    case Category::network:
        return localized(QStringLiteral("Network"), "Helper process category");
    case Category::utility:
        return localized(QStringLiteral("Utility"), "Helper process category");
    case Category::other:
        break;
    }
    return localized(QStringLiteral("Other"), "Helper process category");
}

QString summaryPhrase(Category category)
{
    switch (category) {
    case Category::main:
        return localized(QStringLiteral("the app itself"), "Helper summary phrase (main)");
    case Category::renderer:
        return localized(QStringLiteral("open tabs / windows"), "Helper summary phrase (renderers)");
    case Category::plugin:
        return localized(QStringLiteral("extensions & plugins"), "Helper summary phrase (plugins)");
    case Category::gpu:
        return localized(QStringLiteral("graphics rendering"), "Helper summary phrase (GPU)");
    case Category::network:
        return localized(QStringLiteral("network service"), "Helper summary phrase (network)");
    case Category::utility:
        return localized(QStringLiteral("background work"), "Helper summary phrase (utility)");
    case Category::other:
        break;
    }
    return localized(QStringLiteral("uncategorized"), "Helper summary phrase (other)");
}

QString categoryExplanation(Category category)
{
    switch (category) {
    case Category::main:
        return localized(QStringLiteral("The app itself, the window you actually click on. It usually doesn't do the "
                                        "heaviest work; most of the load happens in renderers, plugins and utility "
                                        "processes."),
                         "Helper category explanation (main)");
    case Category::renderer:
        return localized(QStringLiteral("Each tab or window runs as its own renderer. Apps like Cursor, Chrome and "
                                        "Slack split things up this way so a single crashed page doesn't take down "
                                        "the whole app. More renderers = more memory, and any single one can spike "
                                        "CPU on its own."),
                         "Helper category explanation (renderers)");
    case Category::plugin:
        return localized(QStringLiteral("Extensions and plugins run in separate processes so a misbehaving extension "
                                        "can't crash the host app. Lots of plugin processes usually means lots of "
                                        "extensions are installed; disabling them one by one is the fastest way to "
                                        "find a power-hungry one."),
                         "Helper category explanation (plugins)");
    case Category::gpu:
        return localized(QStringLiteral("Handles graphics, animations and video rendering. Transitions, video "
                                        "playback, hardware-accelerated UI all show up here. A spiking GPU process "
                                        "usually means the app is animating something it shouldn't be."),
                         "Helper category explanation (GPU)");
    case Category::network:
        return localized(QStringLiteral("Handles internet traffic for the app: background syncing, downloads, "
                                        "streaming, connections to web services. Quiet on idle apps, busy when "
                                        "something is uploading or syncing."),
                         "Helper category explanation (network)");
    case Category::utility:
        return localized(QStringLiteral("Background workers like auto-updaters (ShipIt, Sparkle), crash reporters, "
                                        "language servers, build tooling. They keep the app working but you never "
                                        "interact with them directly."),
                         "Helper category explanation (utility)");
    case Category::other:
        break;
    }
    return localized(QStringLiteral("Helper processes that don't fit a standard category. Often app-specific services "
                                    "or experimental components."),
                     "Helper category explanation (other)");
}

QString chipTooltip(Category category)
{
    // The label is lowered to sit inside a sentence, so "Renderers" becomes "renderers" and "GPU"
    // becomes "gpu".
    return formatLocalized(localized(QStringLiteral("Tap to filter and learn what %@ processes do"), "Chip tooltip"),
                           {categoryLabel(category).toLower()});
}

QString helperSummary(const QString& displayName, const std::vector<HelperInfo>& helpers)
{
    std::vector<std::pair<Category, int>> counts = ProcessHelpers::groupByCategory(helpers);
    // The app's own process must go before the emptiness test: what remains decides between the
    // two sentences, and main can never be named as one of the largest kinds.
    std::erase_if(counts, [](const auto& pair) { return pair.first == Category::main; });
    if (counts.empty())
        return formatLocalized(localized(QStringLiteral("%@ is running as a single process."),
                                         "Helper summary when the app runs no helper"),
                               {displayName});

    auto phrase = [](const std::pair<Category, int>& pair) {
        return formatLocalized(localized(QStringLiteral("%@ (%lld)"), "Helper summary phrase with its count"),
                               {summaryPhrase(pair.first), pair.second});
    };
    // The first two entries are taken as they come, so "mostly" relies on groupByCategory
    // returning the largest counts first. The entry at index 0 exists because the empty case has
    // already returned.
    QString phrases = phrase(counts[0]);
    if (counts.size() >= 2)
        phrases = formatLocalized(localized(QStringLiteral("%@ and %@"), "Helper summary: two phrases joined"),
                                  {phrases, phrase(counts[1])});
    // The number comes from the full list, not from the filtered counts. One main process, five
    // renderers and two GPU processes give 8, followed by "open tabs / windows (5) and graphics
    // rendering (2)".
    return formatLocalized(localized(QStringLiteral("%@ is running %lld background processes, mostly %@."),
                                     "Helper summary: app name, number of processes, the largest kinds"),
                           {displayName, static_cast<long long>(helpers.size()), phrases});
}

// Built from the raw primary text, not the masked one, so two groups that look alike once masked
// still have different ids. The middle part keeps a detail "x" apart from a name "x" in the same
// category.
QString HelperGroup::id() const
{
    return categoryRawValue(category) + (key == Key::detail ? QStringLiteral(":detail:") : QStringLiteral(":name:")) +
           primary;
}

HelperGroup makeGroup(QString primary, std::optional<QString> secondary, HelperGroup::Key key,
                      std::vector<HelperInfo> members)
{
    HelperGroup group;
    group.primary = std::move(primary);
    group.secondary = std::move(secondary);
    group.key = key;
    // Read before the sort, so the category is that of the first process in input order, not of
    // the one using most energy. Without a filter, processes sharing a name may differ in
    // category, and the first one decides.
    if (!members.empty()) group.category = members.front().category;
    for (const HelperInfo& member : members) {
        if (!member.energyNJ) continue;
        // A measured figure of 0 still counts as data; only an absent one does not. The flag, not
        // the total, therefore tells "used nothing" from "unknown".
        group.hasEnergyData = true;
        group.totalEnergyNJ += *member.energyNJ;
    }
    // Sorted through their positions: moving the records themselves trips GCC 12's uninitialised-use warning on
    // their optional texts.
    std::vector<std::size_t> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The comparator reads the records through their indices, so sorting must finish before the
    // loop below moves them out. Energies 5, none, 9, 5 give the order 2, 0, 3, 1 and a total of
    // 19.
    std::stable_sort(order.begin(), order.end(), [&members](std::size_t a, std::size_t b) {
        return members[a].energyNJ.value_or(0) > members[b].energyNJ.value_or(0);
    });
    group.members.reserve(members.size());
    for (std::size_t i : order)
        group.members.push_back(std::move(members[i]));
    return group;
}

std::vector<HelperGroup> helperGroups(const std::vector<HelperInfo>& helpers, std::optional<Category> selected)
{
    std::vector<Bucket> byDetail;
    std::vector<Bucket> byName;
    // Comparing an empty optional with a value yields false, so without a filter even plugins are
    // grouped by name.
    const bool plugins = selected == Category::plugin;
    for (const HelperInfo& info : helpers) {
        if (selected && info.category != *selected) continue;
        // An empty detail is treated like a missing one; otherwise unrelated plugins would gather
        // in one group with a blank title.
        if (plugins && info.detail && !info.detail->isEmpty())
            addTo(byDetail, *info.detail, info);
        else
            addTo(byName, info.name, info);
    }

    std::vector<HelperGroup> groups;
    for (Bucket& bucket : byDetail) {
        // Copied out before the call because the members are moved in the same argument list,
        // whose evaluation order is unspecified. The front element exists, since a bucket is only
        // created together with its first record.
        const QString firstName = bucket.members.front().name;
        groups.push_back(makeGroup(bucket.key, firstName, HelperGroup::Key::detail, std::move(bucket.members)));
    }
    for (Bucket& bucket : byName)
        groups.push_back(makeGroup(bucket.key, std::nullopt, HelperGroup::Key::name, std::move(bucket.members)));

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each key is compared only between groups for which it has meaning, which keeps the ordering
    // consistent. Totals of 10 and 0 with data come first, in that order, then a group of three
    // without data, then a single one without data. Names that collate as equal keep their bucket
    // order, detail groups ahead of name groups.
    std::stable_sort(groups.begin(), groups.end(), [&collator](const HelperGroup& a, const HelperGroup& b) {
        if (a.hasEnergyData != b.hasEnergyData) return a.hasEnergyData;
        if (a.hasEnergyData && a.totalEnergyNJ != b.totalEnergyNJ) return a.totalEnergyNJ > b.totalEnergyNJ;
        if (!a.hasEnergyData && a.members.size() != b.members.size()) return a.members.size() > b.members.size();
        return collator.compare(a.primary, b.primary) < 0;
    });
    return groups;
}

QString listHeaderTitle(std::optional<Category> selected)
{
    if (!selected) return localized(QStringLiteral("ALL PROCESSES"), "Helpers list header");
    if (*selected == Category::plugin)
        return localized(QStringLiteral("PLUGINS & EXTENSIONS"), "Helpers list header for plugin category");
    return categoryLabel(*selected).toUpper();
}

std::uint64_t helperEnergyTotal(const std::vector<HelperInfo>& helpers)
{
    std::uint64_t total = 0;
    for (const HelperInfo& info : helpers)
        total += info.energyNJ.value_or(0);
    return total;
}

// The passes run in a fixed order, each working on the previous one's output. Specific forms go
// first, while the words that identify them are still present; the general search for long runs
// comes last.
QString maskSecrets(const QString& text)
{
    static const QString kMask = QStringLiteral("•••");
    using RE = QRegularExpression;
    // Built once: the patterns are constants and QRegularExpression may be shared across threads for matching.
    static const RE kCredentialsInAddress(QStringLiteral(R"(([a-z][a-z0-9+.\-]*://)[^\s/@:]+:[^\s/@]+@)"),
                                          RE::CaseInsensitiveOption);
    static const RE kBearer(QStringLiteral(R"(\b(bearer|basic)\s+\S+)"), RE::CaseInsensitiveOption);
    // The key must end in the secret's name and be followed by "=" or ":", so "Keychain: …" stays readable.
    static const RE kSecretPair(
        QStringLiteral(R"(([\w\-]*(?:password|passwd|pwd|secret|token|api[_\-]?key|key|auth|authorization|session|)"
                       R"(sessionid|cookie|credentials?|signature|sig))(\s*[=:]\s*)("[^"]*"|'[^']*'|[^\s&;,]+))"),
        RE::CaseInsensitiveOption);
    // Covers the folder prefix and the one segment after it, so "/home/sam/tools" becomes
    // "~/tools".
    static const RE kHomeFolder(QStringLiteral(R"(/(?:Users|home)/[^/\s]+)"));
    // Needs no mix of letters and digits, unlike the token pass: sixteen digits alone are enough.
    static const RE kHexRun(QStringLiteral(R"(\b[0-9a-fA-F]{16,}\b)"));
    static const RE kTokenRun(QStringLiteral(R"([A-Za-z0-9+/_\-]{24,}={0,2})"));

    QString out = text;
    out.replace(kCredentialsInAddress, QStringLiteral("\\1") + kMask + QLatin1Char('@'));
    // Must precede the pair pass. In "Authorization: Bearer abc" the pair pattern takes only
    // "Bearer" as the value, since it stops at whitespace; run first, it would remove the word
    // this pattern looks for and leave "abc" readable.
    out.replace(kBearer, QStringLiteral("\\1 ") + kMask);
    // Keeps the key and separator, so "token=abc&x=1" reads "token=•••&x=1". Quoted forms are
    // tried before the bare one so that a value containing spaces is covered up to its closing
    // quote.
    out.replace(kSecretPair, QStringLiteral("\\1\\2") + kMask);
    out.replace(kHomeFolder, QStringLiteral("~"));
    out.replace(kHexRun, kMask);

    // A long run of letters and digits is a token when it mixes both; a long plain word is left alone.
    QString result;
    qsizetype from = 0;
    // Matches refer to positions in out, which stays unchanged during the loop; the masked text is
    // assembled separately in result.
    for (auto it = kTokenRun.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString run = match.captured();
        const auto digits = std::count_if(run.begin(), run.end(), [](QChar c) { return c.isDigit(); });
        const auto letters = std::count_if(run.begin(), run.end(), [](QChar c) { return c.isLetter(); });
        // A skipped run leaves from where it was, so its text is copied along with the next
        // stretch or with the tail. If 10–40 is skipped and 50–80 masked, the result is characters
        // 0–49, the mask, then everything from 80 on.
        if (digits < 3 || letters < 3) continue;
        result += out.mid(from, match.capturedStart() - from) + kMask;
        from = match.capturedEnd();
    }
    result += out.mid(from);
    return result;
}

// Masks at display time only; the group keeps its raw text because id() and the grouping depend on
// it.
QString displayPrimary(const HelperGroup& group)
{
    return maskSecrets(group.primary);
}

QString pidText(std::int32_t pid)
{
    return formatLocalized(localized(QStringLiteral("PID %d"), "Process identifier"), {static_cast<int>(pid)});
}

// Energy data takes precedence over the member count, and the process number is used only for a
// single member without data.
GroupFigure groupFigure(const HelperGroup& group, std::uint64_t helperTotal)
{
    GroupFigure figure;
    const qsizetype count = static_cast<qsizetype>(group.members.size());
    const auto countText = [count] {
        return formatLocalized(localized(QStringLiteral("×%lld"), "Number of processes in a helper group"),
                               {static_cast<long long>(count)});
    };
    if (group.hasEnergyData) {
        figure.kind = GroupFigure::Kind::energy;
        figure.text =
            helperTotal > 0
                ? formatSharePercent(static_cast<double>(group.totalEnergyNJ) / static_cast<double>(helperTotal))
                : formatNanojoules(group.totalEnergyNJ);
        if (count >= 2) figure.count = countText();
        figure.energy = formatNanojoules(group.totalEnergyNJ);
        return figure;
    }
    if (count >= 2) {
        figure.kind = GroupFigure::Kind::countBadge;
        figure.text = countText();
        return figure;
    }
    figure.kind = GroupFigure::Kind::pid;
    figure.text = pidText(group.members.empty() ? 0 : group.members.front().pid);
    return figure;
}

// Uses the same test for a usable detail as helperGroups, but under any filter. Members of a
// detail group therefore share one label and are told apart by their process numbers.
QString memberLabel(const HelperInfo& info)
{
    return maskSecrets(info.detail && !info.detail->isEmpty() ? *info.detail : info.name);
}

QString memberShareText(const HelperInfo& info, std::uint64_t helperTotal)
{
    // A measured 0 is not caught here: it goes on to be formatted as a share of 0, so the dash
    // stands for "unknown" or "nothing to divide by".
    if (!info.energyNJ || helperTotal == 0) return QStringLiteral("—");
    return formatSharePercent(static_cast<double>(*info.energyNJ) / static_cast<double>(helperTotal));
}

std::optional<QString> memberEnergyText(const HelperInfo& info)
{
    // Returns no text instead of a formatted zero, letting the caller tell a missing figure from a
    // measured 0.
    if (!info.energyNJ) return std::nullopt;
    return formatNanojoules(*info.energyNJ);
}

} // namespace helperprocesses

} // namespace energyui
