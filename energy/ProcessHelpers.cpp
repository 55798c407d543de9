/*
 * Finds the processes of one app and labels them. helpers() drives the work: it takes the
 * identifiers from allPIDs(), keeps those whose executable path or file name matches the app, and
 * lets classify() choose a category from the file name alone. For some categories it also reads
 * the first argument and shortens it through detailFromTitle(). groupByCategory() then counts a
 * finished list. Nothing is kept between calls, so a process that cannot be read is simply passed
 * over or left with absent fields.
 */
#include "energy/ProcessHelpers.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cstring>
#include <set>

namespace energy {

namespace ProcessHelpers {

namespace {

// The argument area's leading count, then at least one byte of path and its zero.
constexpr qsizetype kMinimumArgumentArea = 9;

// Spaces and tabs only: line breaks inside a title are text.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && isBlank(text[begin]))
        ++begin;
    // Text of blanks alone has already brought begin up to end, so this loop stops at once and the
    // result is empty.
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Trims only when it cuts, so callers trim first: "tab [3]" gives "tab", and text that starts with
// the bracket gives an empty string.
QString beforeBracket(const QString& text)
{
    const qsizetype bracket = text.indexOf(QLatin1Char('['));
    return bracket < 0 ? text : trimSpacesAndTabs(text.left(bracket));
}

QString fileNameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The text must already be in lower case, because the words are and the search is case-sensitive.
// A word counts anywhere in the name.
bool isTaggedUtility(const QString& lower)
{
    // Crash reporters, updaters (the common update framework's processes carry its name) and bundled Node runtimes.
    static const char* const kWords[] = {"helper",  "crashpad", "crash_handler", "shipit", "autoupdate",
                                         "sparkle", "_node",    "node",          "updater"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&lower](const char* word) { return lower.contains(QLatin1String(word)); });
}

} // namespace

// The texts must stay distinct, since categoryFromDisplayText() inverts this function by comparing
// them exactly, case included.
QString displayText(Category category)
{
    switch (category) {
    case Category::main:
        return QStringLiteral("Main");
    case Category::renderer:
        return QStringLiteral("Renderers");
    case Category::plugin:
        return QStringLiteral("Plugins");
    case Category::gpu:
        return QStringLiteral("GPU");
    case Category::network:
        return QStringLiteral("Network");
    case Category::utility:
        return QStringLiteral("Utility");
    case Category::other:
        return QStringLiteral("Other");
    }
    return QStringLiteral("Other");
}

std::optional<Category> categoryFromDisplayText(const QString& text)
{
    for (Category category : kAllCategories)
        if (displayText(category) == text) return category;
    return std::nullopt;
}

// Covers the fields that operator== compares, so equal values hash alike. Each optional adds its
// value and then its presence: an absent energy and an energy of 0 both add 0 first, and only the
// flag tells them apart.
std::size_t qHash(const HelperInfo& info, std::size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, info.id);
    seed = combine(seed, info.pid);
    seed = combine(seed, info.name);
    seed = combine(seed, static_cast<int>(info.category));
    seed = combine(seed, info.title.value_or(QString()));
    seed = combine(seed, info.title.has_value());
    seed = combine(seed, info.detail.value_or(QString()));
    seed = combine(seed, info.detail.has_value());
    seed = combine(seed, info.energyNJ.value_or(0));
    seed = combine(seed, info.energyNJ.has_value());
    return seed;
}

Category classify(const QString& fileName, const std::optional<QString>& appName)
{
    const QString lower = fileName.toLower();
    auto has = [&lower](const char* tag) { return lower.contains(QLatin1String(tag)); };
    // The bracketed tags go before the utility words, because "Foo Helper (GPU)" also contains
    // "helper" and would otherwise end up as utility. "Foo Helper (Alerts)" has no tag known here,
    // so "helper" makes it utility before the test for a lone bracket is reached.
    if (has("(renderer)")) return Category::renderer;
    if (has("(plugin)") || has("(extension)")) return Category::plugin;
    if (has("(gpu)")) return Category::gpu;
    if (has("(network)")) return Category::network;
    if (has("(utility)") || isTaggedUtility(lower)) return Category::utility;
    // Compares the name as given, not the lower-case copy, so case matters here.
    if (appName && fileName == *appName) return Category::main;
    if (has("(")) return Category::other;
    return Category::utility;
}

// Walks the bytes by offset. With a count of 2 and then "/bin/a", three zeros, "a", a zero and
// "-x", the path ends at offset 10, the zeros run to 13, and the argument is the single byte
// there, "a".
std::optional<QString> firstArgumentOfArea(const QByteArray& area)
{
    if (area.size() < static_cast<qsizetype>(sizeof(std::int32_t))) return std::nullopt;
    std::int32_t count = 0;
    // Copied rather than read through a cast pointer, since the buffer need not be aligned for an
    // integer.
    std::memcpy(&count, area.constData(), sizeof count);
    if (count <= 0) return std::nullopt;

    qsizetype at = area.indexOf('\0', sizeof count); // the end of the executable path
    if (at < 0) return std::nullopt;
    // The path may be followed by several zeros of padding, so the argument starts at the next
    // byte that is not zero.
    while (at < area.size() && area[at] == '\0')
        ++at;
    if (at >= area.size()) return std::nullopt;
    qsizetype end = area.indexOf('\0', at);
    // Without a closing zero the argument runs to the end of the area.
    if (end < 0) end = area.size();
    const QByteArray bytes = area.mid(at, end - at);
    if (bytes.isEmpty()) return std::nullopt;

    // Stateless makes a sequence cut off at the end an error instead of being held back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be stored as a QString: decode() returns a lazy object, and hasError() means
    // something only once the conversion has run.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> firstArgument(platform::ProcessList& processes, std::int32_t pid)
{
    const std::optional<QByteArray> area = processes.argumentArea(pid);
    if (!area || area->size() < kMinimumArgumentArea) return std::nullopt;
    return firstArgumentOfArea(*area);
}

// Tries the extension rule, then the colon rule. "App: extension-host (user) spell [1-2]" gives
// "spell". Without a name, as in "App: extension-host (user) [1-2]", the first rule finds nothing
// and the second gives "extension-host (user)".
std::optional<QString> detailFromTitle(const QString& title)
{
    const QLatin1String host("extension-host");
    const qsizetype hostAt = title.indexOf(host, 0, Qt::CaseInsensitive);
    if (hostAt >= 0) {
        // The search starts after the marker, so a bracket closed earlier in the title, as in "App
        // (Plugin): extension-host (user)", is not mistaken for this one.
        const qsizetype close = title.indexOf(QLatin1Char(')'), hostAt + host.size());
        if (close >= 0) {
            QString text = beforeBracket(trimSpacesAndTabs(title.mid(close + 1)));
            const auto space = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
            // Keeps the first word only; without a space the iterator is the end and nothing is
            // cut.
            text.truncate(space - text.begin());
            if (!text.isEmpty()) return text;
        }
    }
    // The space is part of the match, so "a:b" has no label, while "App: x: y" gives "x: y".
    const qsizetype colon = title.indexOf(QLatin1String(": "));
    if (colon < 0) return std::nullopt;
    const QString text = beforeBracket(trimSpacesAndTabs(title.mid(colon + 2)));
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::vector<std::int32_t> allPIDs(platform::ProcessList& processes)
{
    std::vector<std::int32_t> pids = processes.pids();
    std::erase_if(pids, [](std::int32_t pid) { return pid <= 0; });
    return pids;
}

std::vector<HelperInfo> helpers(platform::ProcessList& processes, const std::optional<QString>& bundlePath,
                                const std::optional<QString>& appName)
{
    std::optional<QString> pathPrefix;
    if (bundlePath && !bundlePath->isEmpty())
        pathPrefix = bundlePath->endsWith(QLatin1Char('/')) ? *bundlePath : *bundlePath + QLatin1Char('/');
    std::optional<QString> namePrefix;
    if (appName && !appName->isEmpty()) namePrefix = appName;
    if (!pathPrefix && !namePrefix) return {};

    std::vector<HelperInfo> out;
    std::set<std::int32_t> taken;
    for (std::int32_t pid : allPIDs(processes)) {
        const std::optional<QByteArray> rawPath = processes.executablePath(pid);
        // A process can end between the listing and this read, so a missing path skips it and the
        // rest go on.
        if (!rawPath || rawPath->isEmpty()) continue;
        const qsizetype zero = rawPath->indexOf('\0');
        const QString path = QString::fromUtf8(zero < 0 ? *rawPath : rawPath->left(zero));
        if (path.isEmpty()) continue;
        const QString name = fileNameOf(path);
        const bool belongs =
            (pathPrefix && path.startsWith(*pathPrefix)) || (namePrefix && name.startsWith(*namePrefix));
        // The identifier is recorded only for a process that belongs, and a repeated one is
        // dropped, so each id in the result is unique.
        if (!belongs || !taken.insert(pid).second) continue;

        HelperInfo info;
        info.id = pid;
        info.pid = pid;
        info.name = name;
        info.category = classify(name, appName);
        // Arguments are read only where the title is wanted. There is no default case, so a new
        // category can draw a compiler warning here.
        switch (info.category) {
        case Category::plugin:
        case Category::network:
        case Category::utility:
        case Category::other:
            info.title = firstArgument(processes, pid);
            if (info.title) info.detail = detailFromTitle(*info.title);
            break;
        case Category::main:
        case Category::renderer:
        case Category::gpu:
            break;
        }
        info.energyNJ = processes.billedEnergy(pid);
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::pair<Category, int>> groupByCategory(const std::vector<HelperInfo>& helpers)
{
    std::vector<std::pair<Category, int>> groups;
    for (Category category : kAllCategories) {
        const auto count = std::count_if(helpers.begin(), helpers.end(),
                                         [category](const HelperInfo& h) { return h.category == category; });
        if (count > 0) groups.emplace_back(category, static_cast<int>(count));
    }
    // The sort must be stable to keep ties in the order of kAllCategories: main 1, renderer 3, gpu
    // 1 becomes renderer 3, main 1, gpu 1.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return groups;
}

} // namespace ProcessHelpers

} // namespace energy
