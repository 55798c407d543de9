#pragma once

#include "platform/SystemStatistics.h"
#include "platform/Value.h"

#include <QtCore/QJsonArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// One process of a simulated app.
struct SimProcess {
    std::int32_t pid = 0;
    std::optional<QString> path; // none: the kernel will not tell (kernel_task)
    QStringList argv;            // argv[0] first; empty: the arguments cannot be read
    double share = 1;            // its part of the app's power, 0…1
};

// One running app: its coalition in the statistics library and its processes in the kernel's table.
struct SimApp {
    QString name;
    QString bundleId;
    double powerWatts = 1;                      // the mean draw; the draw itself swings around it
    std::optional<QString> responsibleBundleId; // the app a system service works for, if any
    double startedAt = 0;                       // model seconds
    std::vector<SimProcess> processes;
};

// The Mac's running apps and the energy they use. Each app's draw swings smoothly around its mean power
// (±30 %, with a period and phase fixed by its bundle identifier), so the energy moves over time but is the same
// on every run: it depends only on the model's clock, which moves with the machine's advance().
//
// The statistics library's answer is one report window over the last `seconds`, its coalitions sorted by energy
// impact, largest first. Energy impact here is 10 × the app's mean draw in W over the window; billed energy is the
// share of the app's energy since the process started, in nanojoules.
class AppEnergyModel {
public:
    static constexpr double kSwing = 0.3;
    static constexpr double kImpactPerWatt = 10;
    static constexpr double kMaxPowerWatts = 500;
    static constexpr std::int32_t kFirstPid = 4000;
    static constexpr double kHelperShare = 0.05;

    // The default apps: a browser with helper processes, a mail client, a music player and system processes.
    AppEnergyModel();

    void advance(double seconds);
    double now() const { return now_; }

    const std::vector<SimApp>& apps() const { return apps_; }
    const SimApp* find(const QString& name) const;

    // An app with one main process at /Applications/<name>.app/Contents/MacOS/<name>. Fails on an empty name or
    // bundle identifier, a name or identifier already running, or a power outside 0…kMaxPowerWatts.
    std::optional<QString> add(const QString& name, const QString& bundleId, double powerWatts = 1);
    std::optional<QString> remove(const QString& name);
    // Starts a further process of a running app (a helper it runs) at an absolute path with these arguments (argv[0]
    // first; empty: the arguments cannot be read), taking `share` of the app's power. Fails on an unknown app, a
    // path that is not absolute or a share outside 0…1.
    std::optional<QString> addProcess(const QString& name, const QString& path, QStringList argv,
                                      double share = kHelperShare);
    std::optional<QString> setPower(const QString& name, double powerWatts);
    // The app's bundle shows displayName as its "CFBundleDisplayName" (none until set; an empty text is kept).
    std::optional<QString> setDisplayName(const QString& name, const QString& displayName);
    std::optional<QString> displayName(const SimApp& app) const;
    // The app's bundle gets an icon: a tile shaded from `top` to `bottom` (six hexadecimal digits each). Fails on an
    // unknown app or a colour that is not six hexadecimal digits.
    std::optional<QString> setIcon(const QString& name, const QString& top, const QString& bottom);
    // The icon colours of the app whose bundle lies at bundlePath; none for a bundle without an icon or no bundle.
    std::optional<std::pair<QString, QString>> iconColors(const QString& bundlePath) const;

    // The workspace's view of the apps' bundles. An app's bundle is its main process path up to and including
    // ".app"; an app whose main process lies in no bundle (WindowServer, kernel_task) is not installed.
    std::optional<QString> bundlePath(const QString& bundleId) const;
    // "CFBundleName" (the app's name), "CFBundleIdentifier", and "CFBundleDisplayName" only when set; none when no
    // app has its bundle at that path.
    std::optional<platform::Value::Dictionary> infoDictionary(const QString& bundlePath) const;

    platform::SystemStatisticsLoad library() const { return library_; }
    void setLibrary(platform::SystemStatisticsLoad state) { library_ = state; }

    // The entry's result: top `count` coalitions over the last `seconds`; none when nothing is asked for.
    std::optional<platform::Value> topCoalitions(int count, double seconds) const;
    // Joules an app used between two model times (clipped to its start).
    double energyJoules(const SimApp& app, double from, double to) const;
    // Energy billed to a process since it started, nJ.
    std::uint64_t billedEnergyNJ(const SimApp& app, const SimProcess& process) const;

    // The apps with their processes, for `ambrel-sim apps`.
    QJsonArray toJson() const;
    // Every process, for the process table.
    QJsonArray processesJson() const;

private:
    SimApp& addApp(SimApp app);
    std::int32_t nextPid_ = kFirstPid;
    double now_ = 0;
    platform::SystemStatisticsLoad library_ = platform::SystemStatisticsLoad::loaded;
    std::vector<SimApp> apps_;
    std::map<QString, QString> displayNames_;              // by bundle identifier
    std::map<QString, std::pair<QString, QString>> icons_; // by bundle identifier: top and bottom colour
};

QString toLoadName(platform::SystemStatisticsLoad state);
std::optional<platform::SystemStatisticsLoad> loadFromName(const QString& name);

} // namespace sim
