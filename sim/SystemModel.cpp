/*
 * Holds a simulated Mac's system facts in memory and answers queries in the shapes system calls
 * use: raw bytes for kernel values, status numbers for displays, booleans for quit requests. The
 * constructor seeds one display and a few applications, and the accessors and setters change that
 * state afterwards. A terminated application stays in the list with its flag set, and the queries
 * filter on that flag. Opened items, revealed files and save panels go into histories that share
 * one size limit.
 */
#include "sim/SystemModel.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace sim {

namespace {

QByteArray text(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    // QByteArray's own hidden terminator is not counted in size(), so the zero is appended: "abc"
    // gives 4 bytes and an empty value gives 1.
    bytes.append('\0');
    return bytes;
}

// Copies the value's bytes in host order. Callers name T explicitly because it fixes the length of
// the answer: 8 bytes for hw.memsize, 4 for hw.optional.arm64.
template <typename T> QByteArray integer(T value)
{
    QByteArray bytes(static_cast<qsizetype>(sizeof(T)), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The boot time is compared with the clients' wall clock (the reboot check of the charging service), so it is
// the wall clock's, not the simulated physics' time.
double wallClockSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QByteArray timeval(double seconds)
{
    double whole = std::floor(seconds);
    auto micros = static_cast<std::int32_t>(std::llround((seconds - whole) * 1e6));
    // Rounding can reach a full second: 1.9999996 gives 1 s and 1000000 µs, which is carried to 2
    // s and 0 µs so that the microseconds stay below one million.
    if (micros >= 1000000) {
        whole += 1;
        micros = 0;
    }
    // Starting from zeros keeps the four padding bytes at the end defined, since only bytes 0 to
    // 11 are written below.
    QByteArray bytes(16, '\0');
    const auto secs = static_cast<std::int64_t>(whole);
    std::memcpy(bytes.data(), &secs, sizeof secs);
    std::memcpy(bytes.data() + 8, &micros, sizeof micros);
    return bytes;
}

} // namespace

SystemModel::SystemModel()
{
    config_.bootTime = wallClockSeconds();
    displays_ = {{1, true, 0.75}};
    // The values are positional, so the two booleans are ignoresQuit and then terminated. The list
    // covers the special cases: two applications that ignore a quit request, two without a bundle
    // path and one without a bundle identifier.
    apps_ = {
        {412, QStringLiteral("com.apple.finder"), QStringLiteral("Finder"), false, false,
         QStringLiteral("/System/Library/CoreServices/Finder.app")},
        {1377, QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), false, false,
         QStringLiteral("/Applications/Safari.app")},
        {2210, QStringLiteral("com.example.editor"), QStringLiteral("Editor"), false, false,
         QStringLiteral("/Applications/Editor.app")},
        {2214, QStringLiteral("com.example.editor.renderer"), QStringLiteral("Editor Renderer"), true, false, {}},
        {3051, QStringLiteral("com.example.sync"), QStringLiteral("Sync"), true, false,
         QStringLiteral("/Applications/Sync.app")},
        {3320, QString(), QStringLiteral("backupd-helper"), false, false, {}},
    };
}

QString SystemModel::versionString() const
{
    QString version = QStringLiteral("%1.%2").arg(config_.major).arg(config_.minor);
    // 15.2.0 reads "15.2" and 15.2.1 reads "15.2.1"; sysctl() applies the same rule to
    // kern.osproductversion, so the two must change together.
    if (config_.patch != 0) version += QStringLiteral(".%1").arg(config_.patch);
    return QStringLiteral("Version %1 (Build %2)").arg(version, config_.build);
}

std::optional<QByteArray> SystemModel::sysctl(const QString& name) const
{
    if (name == QLatin1String("hw.model")) return text(config_.model);
    if (name == QLatin1String("machdep.cpu.brand_string")) return text(config_.cpuBrand);
    if (name == QLatin1String("kern.osproductversion")) {
        QString version = QStringLiteral("%1.%2").arg(config_.major).arg(config_.minor);
        if (config_.patch != 0) version += QStringLiteral(".%1").arg(config_.patch);
        return text(version);
    }
    if (name == QLatin1String("kern.osversion")) return text(config_.build);
    if (name == QLatin1String("kern.boottime")) return timeval(config_.bootTime);
    if (name == QLatin1String("hw.memsize")) return integer<std::int64_t>(config_.memory);
    // Intel Macs do not know the name at all.
    if (name == QLatin1String("hw.optional.arm64") && config_.appleSilicon) return integer<std::int32_t>(1);
    return std::nullopt;
}

void SystemModel::reboot()
{
    // Only the boot time moves; applications, displays and the histories keep their state.
    config_.bootTime = wallClockSeconds();
}

std::int32_t SystemModel::brightness(std::uint32_t display, double* brightness) const
{
    const auto it = std::find_if(displays_.begin(), displays_.end(), [&](const auto& d) { return d.id == display; });
    // An unknown display, a missing library and a null pointer share one status, and the output is
    // left untouched in each case.
    if (displayLibraryMissing_ || it == displays_.end() || !brightness) return kDisplayIllegalArgument;
    *brightness = it->brightness;
    return 0;
}

std::int32_t SystemModel::setBrightness(std::uint32_t display, double brightness)
{
    const auto it = std::find_if(displays_.begin(), displays_.end(), [&](const auto& d) { return d.id == display; });
    // Infinities are refused as well, not clamped. The test has to come before the clamp, because
    // NaN compares false with both bounds and would be stored.
    if (displayLibraryMissing_ || it == displays_.end() || !std::isfinite(brightness)) return kDisplayIllegalArgument;
    it->brightness = std::clamp(brightness, 0.0, 1.0);
    return 0;
}

std::vector<AppState> SystemModel::runningApps() const
{
    std::vector<AppState> out;
    std::copy_if(apps_.begin(), apps_.end(), std::back_inserter(out), [](const auto& a) { return !a.terminated; });
    return out;
}

// The pointer refers into apps_, so it must not be kept across a change to that list.
AppState* SystemModel::findRunning(std::int64_t pid)
{
    const auto it =
        std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.pid == pid && !a.terminated; });
    return it == apps_.end() ? nullptr : &*it;
}

bool SystemModel::terminate(std::int64_t pid)
{
    AppState* app = findRunning(pid);
    if (!app) return false;
    // True means that the request reached a running application, not that it quit: for pid 2214
    // this returns true while isTerminated() stays false until forceTerminate().
    if (!app->ignoresQuit) app->terminated = true;
    return true;
}

bool SystemModel::forceTerminate(std::int64_t pid)
{
    AppState* app = findRunning(pid);
    if (!app) return false;
    app->terminated = true;
    return true;
}

bool SystemModel::isTerminated(std::int64_t pid) const
{
    return std::none_of(apps_.begin(), apps_.end(), [&](const auto& a) { return a.pid == pid && !a.terminated; });
}

namespace {

template <typename T> void keepNewest(std::vector<T>& list, const T& entry)
{
    constexpr std::size_t kKept = 50;
    list.push_back(entry);
    // The entry is added first and the surplus then cut from the front, so the 51st entry pushes
    // out the oldest one.
    if (list.size() > kKept) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kKept));
}

} // namespace

void SystemModel::recordOpenedApplication(const QString& bundlePath)
{
    keepNewest(openedApplications_, bundlePath);
}

void SystemModel::recordOpenedURL(const QString& url)
{
    keepNewest(openedURLs_, url);
}

void SystemModel::recordRevealedFile(const QString& path)
{
    keepNewest(revealedFiles_, path);
}

std::optional<QString> SystemModel::runSavePanel(ShownSavePanel panel)
{
    keepNewest(shownSavePanels_, panel);
    // A plain move would leave the optional engaged; the exchange empties it, so a second panel
    // without a new answer counts as cancelled.
    return std::exchange(nextSavePanelAnswer_, std::nullopt);
}

} // namespace sim
