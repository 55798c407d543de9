/*
 * Keeps a list of simulated running apps with their processes and works out how much energy they
 * use. No energy is accumulated: advance() only moves the clock, and a figure is computed on
 * demand from the clock, the app's start and its current power. energyJoules() is the base for
 * both the coalition ranking and the energy billed to processes. Names find apps in the calls that
 * change them, while bundle identifiers key the display names and icons and seed the swing, so
 * both must stay unique. Calls that change an app return an error text; an empty optional means
 * success.
 */
#include "sim/AppEnergyModel.h"

#include <QtCore/QRegularExpression>

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace en = platform::simproto::energy;
using platform::SystemStatisticsLoad;
using platform::Value;

namespace {

// FNV-1a: a hash that is the same in every process and on every run (qHash is seeded).
std::uint32_t stableHash(const QString& text)
{
    std::uint32_t h = 2166136261u;
    for (const char c : text.toUtf8()) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits of h as well.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// A whole number of seconds from 600 to 1199, set by the bundle identifier alone.
double periodOf(const SimApp& app)
{
    return 600.0 + (stableHash(app.bundleId) % 600u);
}

// In radians, from 0 to 6.27 in steps of 0.01, just short of a full turn. The added suffix gives a
// hash of its own, so the phase does not simply follow from the period.
double phaseOf(const SimApp& app)
{
    return (stableHash(app.bundleId + QStringLiteral("#phase")) % 628u) / 100.0;
}

// The integral of the draw from 0 to t.
double cumulative(const SimApp& app, double t)
{
    // The slope of this function is powerWatts * (1 + kSwing * sin(omega * t + phase)), which is
    // the draw. Use only differences of two values, as energyJoules() does, so that constant
    // offsets cancel. Over a whole period the cosine terms cancel too: 1 W over a period of 600 s
    // gives 600 J.
    const double period = periodOf(app);
    const double omega = 2 * std::numbers::pi / period;
    return app.powerWatts * (t - AppEnergyModel::kSwing / omega * std::cos(omega * t + phaseOf(app)));
}

// The pid of 0 is a placeholder that addApp() replaces.
SimProcess process(const QString& path, QStringList argv, double share)
{
    return SimProcess{0, path, std::move(argv), share};
}

// The first process stands for the app, so the main process must stay at the front of the list.
std::optional<QString> bundlePathOf(const SimApp& app)
{
    if (app.processes.empty() || !app.processes.front().path) return std::nullopt;
    const QString& path = *app.processes.front().path;
    const QString suffix = QStringLiteral(".app");
    // The first ".app/" marks the outermost bundle: "/Applications/Orbit.app/Contents/MacOS/Orbit"
    // has it at index 19, and left(23) gives "/Applications/Orbit.app". The slash keeps a folder
    // such as "Orbit.apps" from matching.
    if (const qsizetype i = path.indexOf(suffix + QLatin1Char('/')); i > 0) return path.left(i + suffix.size());
    if (path.endsWith(suffix) && path.size() > suffix.size()) return path;
    return std::nullopt;
}

} // namespace

QString toLoadName(SystemStatisticsLoad state)
{
    switch (state) {
    case SystemStatisticsLoad::loaded:
        return QString::fromLatin1(en::kLoaded);
    case SystemStatisticsLoad::libraryMissing:
        return QString::fromLatin1(en::kLibraryMissing);
    case SystemStatisticsLoad::symbolMissing:
        return QString::fromLatin1(en::kSymbolMissing);
    }
    return QString::fromLatin1(en::kLibraryMissing);
}

std::optional<SystemStatisticsLoad> loadFromName(const QString& name)
{
    // Searching through toLoadName() keeps both directions in agreement, but a new state must be
    // added to this list too, or its name will not be found.
    for (SystemStatisticsLoad s :
         {SystemStatisticsLoad::loaded, SystemStatisticsLoad::libraryMissing, SystemStatisticsLoad::symbolMissing})
        if (toLoadName(s) == name) return s;
    return std::nullopt;
}

// Pids follow the order of these calls: the six Orbit processes get 4000 to 4005, Mail 4006, and
// so on up to kernel_task at 4010. The shares within an app add up to 1, as 0.25 + 0.3 + 0.15 +
// 0.15 + 0.05 + 0.1 does for Orbit.
AppEnergyModel::AppEnergyModel()
{
    const QString browser = QStringLiteral("/Applications/Orbit.app/Contents/");
    const QString helpers = browser + QStringLiteral("Frameworks/Orbit Helper.app/Contents/MacOS/");
    addApp({QStringLiteral("Orbit"),
            QStringLiteral("com.example.orbit"),
            6.0,
            std::nullopt,
            0,
            {process(browser + QStringLiteral("MacOS/Orbit"), {browser + QStringLiteral("MacOS/Orbit")}, 0.25),
             process(helpers + QStringLiteral("Orbit Helper (Renderer)"), {QStringLiteral("Orbit Helper (Renderer)")},
                     0.3),
             process(helpers + QStringLiteral("Orbit Helper (Renderer)"), {QStringLiteral("Orbit Helper (Renderer)")},
                     0.15),
             process(helpers + QStringLiteral("Orbit Helper (GPU)"), {QStringLiteral("Orbit Helper (GPU)")}, 0.15),
             process(helpers + QStringLiteral("Orbit Helper (Plugin)"),
                     {QStringLiteral("Orbit Helper (Plugin): extension-host (user) adblock [1-2]")}, 0.05),
             process(helpers + QStringLiteral("Orbit Helper"), {QStringLiteral("Orbit Helper: Network Service [3]")},
                     0.1)}});
    const QString mail = QStringLiteral("/System/Applications/Mail.app/Contents/MacOS/Mail");
    addApp(
        {QStringLiteral("Mail"), QStringLiteral("com.apple.mail"), 0.8, std::nullopt, 0, {process(mail, {mail}, 1)}});
    const QString music = QStringLiteral("/System/Applications/Music.app/Contents/MacOS/Music");
    addApp({QStringLiteral("Music"),
            QStringLiteral("com.apple.Music"),
            1.5,
            std::nullopt,
            0,
            {process(music, {music}, 1)}});
    const QString windowServer =
        QStringLiteral("/System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer");
    addApp({QStringLiteral("WindowServer"),
            QStringLiteral("com.apple.WindowServer"),
            2.0,
            std::nullopt,
            0,
            {process(windowServer, {windowServer, QStringLiteral("-daemon")}, 1)}});
    const QString mds = QStringLiteral("/System/Library/Frameworks/CoreServices.framework/Frameworks/"
                                       "Metadata.framework/Support/mds_stores");
    addApp({QStringLiteral("mds_stores"),
            QStringLiteral("com.apple.mds_stores"),
            0.6,
            QStringLiteral("com.apple.mds"),
            0,
            {process(mds, {mds}, 1)}});
    // The kernel's own task: no executable path, no readable arguments.
    addApp({QStringLiteral("kernel_task"),
            QStringLiteral("kernel_task"),
            1.2,
            std::nullopt,
            0,
            {SimProcess{0, std::nullopt, {}, 1}}});
    // The apps with bundles of their own carry icons, so the views that show app icons have some to show.
    icons_[QStringLiteral("com.example.orbit")] = {QStringLiteral("4FA3F7"), QStringLiteral("1B4F9C")};
    icons_[QStringLiteral("com.apple.mail")] = {QStringLiteral("6CCBFF"), QStringLiteral("1E6FD9")};
    icons_[QStringLiteral("com.apple.Music")] = {QStringLiteral("FF6F7D"), QStringLiteral("C81D4E")};
}

// Stamps the start time and hands out the pids. nextPid_ only grows, so removing an app does not
// free its pids for reuse. The returned reference is good only until apps_ next gains or loses an
// app.
SimApp& AppEnergyModel::addApp(SimApp app)
{
    app.startedAt = now_;
    for (SimProcess& p : app.processes)
        p.pid = nextPid_++;
    apps_.push_back(std::move(app));
    return apps_.back();
}

void AppEnergyModel::advance(double seconds)
{
    // A zero, negative, infinite or NaN step is ignored, so the clock never runs backwards.
    if (seconds > 0 && std::isfinite(seconds)) now_ += seconds;
}

// The pointer leads into apps_, so adding or removing an app can leave it dangling.
const SimApp* AppEnergyModel::find(const QString& name) const
{
    const auto it = std::find_if(apps_.begin(), apps_.end(), [&name](const SimApp& a) { return a.name == name; });
    return it == apps_.end() ? nullptr : &*it;
}

std::optional<QString> AppEnergyModel::add(const QString& name, const QString& bundleId, double powerWatts)
{
    // A slash in the name would add folders to the path built from it below.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return QStringLiteral("the name must be text without \"/\"");
    if (bundleId.isEmpty()) return QStringLiteral("the bundle identifier must not be empty");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(powerWatts >= 0 && powerWatts <= kMaxPowerWatts))
        return QStringLiteral("power must be a number from 0 to %1 W").arg(kMaxPowerWatts);
    for (const SimApp& a : apps_)
        if (a.name == name || a.bundleId == bundleId)
            return QStringLiteral("an app named %1 or with bundle identifier %2 is already running")
                .arg(name, bundleId);
    const QString path = QStringLiteral("/Applications/%1.app/Contents/MacOS/%1").arg(name);
    addApp({name, bundleId, powerWatts, std::nullopt, 0, {process(path, {path}, 1)}});
    return std::nullopt;
}

std::optional<QString> AppEnergyModel::remove(const QString& name)
{
    const SimApp* app = find(name);
    if (!app) return QStringLiteral("no app named %1 is running").arg(name);
    // The entries keyed by bundle identifier go first, because app points into apps_ and must not
    // be used after the erase. Left behind, they would be picked up by a later app with the same
    // identifier.
    displayNames_.erase(app->bundleId);
    icons_.erase(app->bundleId);
    std::erase_if(apps_, [&name](const SimApp& a) { return a.name == name; });
    return std::nullopt;
}

std::optional<QString> AppEnergyModel::addProcess(const QString& name, const QString& path, QStringList argv,
                                                  double share)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2) return QStringLiteral("the path must be absolute");
    if (!(share >= 0 && share <= 1)) return QStringLiteral("the share must be a number from 0 to 1");
    for (SimApp& a : apps_) {
        if (a.name != name) continue;
        // Appending keeps the main process at the front, where bundlePathOf() looks. The other
        // processes keep their shares. The return right after means argv is moved from only once.
        a.processes.push_back(SimProcess{nextPid_++, path, std::move(argv), share});
        return std::nullopt;
    }
    return QStringLiteral("no app named %1 is running").arg(name);
}

std::optional<QString> AppEnergyModel::setPower(const QString& name, double powerWatts)
{
    if (!(powerWatts >= 0 && powerWatts <= kMaxPowerWatts))
        return QStringLiteral("power must be a number from 0 to %1 W").arg(kMaxPowerWatts);
    for (SimApp& a : apps_) {
        if (a.name != name) continue;
        a.powerWatts = powerWatts;
        return std::nullopt;
    }
    return QStringLiteral("no app named %1 is running").arg(name);
}

std::optional<QString> AppEnergyModel::setDisplayName(const QString& name, const QString& displayName)
{
    const SimApp* app = find(name);
    if (!app) return QStringLiteral("no app named %1 is running").arg(name);
    displayNames_[app->bundleId] = displayName;
    return std::nullopt;
}

std::optional<QString> AppEnergyModel::setIcon(const QString& name, const QString& top, const QString& bottom)
{
    const SimApp* app = find(name);
    if (!app) return QStringLiteral("no app named %1 is running").arg(name);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!hex.match(top).hasMatch() || !hex.match(bottom).hasMatch())
        return QStringLiteral("icon colours are six hexadecimal digits, as 2F80ED");
    icons_[app->bundleId] = {top.toUpper(), bottom.toUpper()};
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> AppEnergyModel::iconColors(const QString& bundlePath) const
{
    QString wanted = bundlePath;
    // Trailing slashes do not count: "/Applications/Orbit.app//" becomes
    // "/Applications/Orbit.app". The size check leaves a lone "/" as it is.
    while (wanted.size() > 1 && wanted.endsWith(QLatin1Char('/')))
        wanted.chop(1);
    for (const SimApp& app : apps_) {
        // An app without a bundle yields an empty optional, which never equals a QString, so even
        // an empty path cannot match it.
        if (bundlePathOf(app) != wanted) continue;
        const auto it = icons_.find(app.bundleId);
        if (it != icons_.end()) return it->second;
    }
    return std::nullopt;
}

std::optional<QString> AppEnergyModel::displayName(const SimApp& app) const
{
    const auto it = displayNames_.find(app.bundleId);
    return it == displayNames_.end() ? std::nullopt : std::optional<QString>(it->second);
}

std::optional<QString> AppEnergyModel::bundlePath(const QString& bundleId) const
{
    for (const SimApp& app : apps_)
        if (app.bundleId == bundleId) return bundlePathOf(app);
    return std::nullopt;
}

std::optional<Value::Dictionary> AppEnergyModel::infoDictionary(const QString& bundlePath) const
{
    QString wanted = bundlePath;
    while (wanted.size() > 1 && wanted.endsWith(QLatin1Char('/')))
        wanted.chop(1);
    for (const SimApp& app : apps_) {
        if (bundlePathOf(app) != wanted) continue;
        Value::Dictionary info{{QStringLiteral("CFBundleName"), app.name},
                               {QStringLiteral("CFBundleIdentifier"), app.bundleId}};
        if (const auto shown = displayName(app)) info[QStringLiteral("CFBundleDisplayName")] = *shown;
        return info;
    }
    return std::nullopt;
}

double AppEnergyModel::energyJoules(const SimApp& app, double from, double to) const
{
    // Time before the app's start costs nothing, so a window reaching back past it is shortened
    // here.
    from = std::max(from, app.startedAt);
    if (!(to > from)) return 0;
    // The draw is never negative, so max() only removes a tiny negative result of rounding.
    return std::max(0.0, cumulative(app, to) - cumulative(app, from));
}

// The process must belong to the app, as its share is applied to that app's energy. A 1 W app with
// a period of 600 s has used 600 J after one period, so a process with a share of 0.25 is billed
// 150 J, or 150000000000 nJ.
std::uint64_t AppEnergyModel::billedEnergyNJ(const SimApp& app, const SimProcess& process) const
{
    return static_cast<std::uint64_t>(std::llround(energyJoules(app, app.startedAt, now_) * process.share * 1e9));
}

std::optional<Value> AppEnergyModel::topCoalitions(int count, double seconds) const
{
    if (count <= 0 || !(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    struct Row {
        const SimApp* app;
        double impact;
    };
    std::vector<Row> rows;
    // The energy is divided by the full window even for an app that started inside it: 300 J in a
    // window of 600 s is 0.5 W on average, an impact of 5.
    for (const SimApp& app : apps_)
        rows.push_back({&app, energyJoules(app, now_ - seconds, now_) / seconds * kImpactPerWatt});
    // The sort is stable, so apps of equal impact keep their order in apps_, as when the clock is
    // still at 0 and all impacts are 0.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.impact > b.impact; });
    if (rows.size() > static_cast<std::size_t>(count)) rows.resize(static_cast<std::size_t>(count));

    // The four lists run in parallel: the same index in each describes the same app, so they must
    // be filled together.
    Value::Array ids, names, impacts, responsibles;
    for (const Row& row : rows) {
        ids.emplace_back(row.app->bundleId);
        names.emplace_back(row.app->name);
        impacts.emplace_back(row.impact);
        responsibles.emplace_back(row.app->responsibleBundleId.value_or(row.app->bundleId));
    }
    Value window =
        Value::dictionary({{QStringLiteral("report_duration"), static_cast<long long>(seconds)},
                           {QStringLiteral("bundle_identifiers"), Value(std::move(ids))},
                           {QStringLiteral("display_names"), Value(std::move(names))},
                           {QStringLiteral("energy_impacts"), Value(std::move(impacts))},
                           {QStringLiteral("responsible_bundle_identifiers"), Value(std::move(responsibles))}});
    return Value::array({window});
}

QJsonArray AppEnergyModel::processesJson() const
{
    QJsonArray out;
    for (const SimApp& app : apps_) {
        for (const SimProcess& p : app.processes) {
            // The energy goes out as decimal text because a JSON number read as a double is exact
            // only up to 2^53, here about 9.007e15 nJ or 9 MJ.
            QJsonObject o{{QLatin1String(en::kPid), p.pid},
                          {QLatin1String(en::kBilledEnergy), QString::number(billedEnergyNJ(app, p))}};
            if (p.path) o.insert(QLatin1String(en::kPath), *p.path);
            if (!p.argv.isEmpty()) o.insert(QLatin1String(en::kArgv), QJsonArray::fromStringList(p.argv));
            out.append(o);
        }
    }
    return out;
}

QJsonArray AppEnergyModel::toJson() const
{
    QJsonArray out;
    for (const SimApp& app : apps_) {
        QJsonArray processes;
        for (const SimProcess& p : app.processes) {
            QJsonObject o{{QLatin1String(en::kPid), p.pid},
                          {QLatin1String(en::kBilledEnergy), QString::number(billedEnergyNJ(app, p))}};
            if (p.path) o.insert(QLatin1String(en::kPath), *p.path);
            // Unlike in processesJson(), argv is written even when empty, so unreadable arguments
            // show as an empty list.
            o.insert(QLatin1String(en::kArgv), QJsonArray::fromStringList(p.argv));
            processes.append(o);
        }
        QJsonObject o{{QLatin1String(en::kName), app.name},
                      {QLatin1String(en::kBundleId), app.bundleId},
                      {QLatin1String(en::kPower), app.powerWatts},
                      {QLatin1String(en::kProcesses), processes}};
        if (const auto shown = displayName(app)) o.insert(QLatin1String(en::kDisplayName), *shown);
        if (const auto icon = icons_.find(app.bundleId); icon != icons_.end())
            o.insert(QLatin1String(en::kIcon), QJsonObject{{QLatin1String(en::kIconTop), icon->second.first},
                                                           {QLatin1String(en::kIconBottom), icon->second.second}});
        out.append(o);
    }
    return out;
}

} // namespace sim
