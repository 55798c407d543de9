#include "platform/Platform.h"

#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimPowerSources.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSmcUserClient.h"
#include "platform/sim/SimSystemInfo.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/SocketSimChannel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kSimProgram = "ambrel-sim";
constexpr const char* kSimLogName = "ambrel-sim.log";
constexpr std::chrono::milliseconds kConnectRetryInterval{50};

// --- backends for capabilities a process was not given ------------------------------------------

class UnsupportedPowerSources final : public PowerSources {
public:
    std::optional<PowerSourcesSnapshot> copySnapshot() override { return std::nullopt; }
};

class UnsupportedRegistry final : public Registry {
public:
    std::vector<RegistryEntryId> matchingServices(const QString&) override { return {}; }
    std::optional<QString> className(RegistryEntryId) override { return std::nullopt; }
    std::optional<Value::Dictionary> properties(RegistryEntryId) override { return std::nullopt; }
    std::optional<Value> property(RegistryEntryId, const QString&) override { return std::nullopt; }
    RegistryEntryId serviceRoot() override { return 0; }
    std::vector<RegistryEntryId> children(RegistryEntryId) override { return {}; }
};

class UnsupportedSmcUserClient final : public SmcUserClient {
public:
    KernReturn open(RegistryEntryId, std::uint32_t, Connection* connection) override
    {
        if (connection) *connection = 0;
        return kIOReturnError;
    }
    KernReturn close(Connection) override { return kIOReturnNotOpen; }
    KernReturn callStructMethod(Connection, std::uint32_t, const void*, std::size_t, void*, std::size_t*) override
    {
        return kIOReturnNotOpen;
    }
};

class UnsupportedWorkspace final : public Workspace {
public:
    explicit UnsupportedWorkspace(Scheduler& scheduler) : scheduler_(scheduler) {}
    std::vector<RunningApplication> runningApplications() override { return {}; }
    bool terminate(std::int64_t) override { return false; }
    bool forceTerminate(std::int64_t) override { return false; }
    bool isTerminated(std::int64_t) override { return false; }
    // Quitting oneself needs no workspace.
    void terminateSelf() override
    {
        scheduler_.post([] { QCoreApplication::quit(); });
    }

private:
    Scheduler& scheduler_;
};

class UnsupportedDisplays final : public Displays {
public:
    std::vector<DisplayId> onlineDisplays() override { return {}; }
    bool isBuiltin(DisplayId) override { return false; }
    DisplayServicesLoad loadDisplayServices() override { return DisplayServicesLoad::LibraryMissing; }
    std::int32_t getBrightness(DisplayId, float*) override { return SimDisplays::kDisplayFailure; }
    std::int32_t setBrightness(DisplayId, float) override { return SimDisplays::kDisplayFailure; }
};

// --- starting a simulator ----------------------------------------------------------------------

QString findSimProgram()
{
    const QString ownFolder = QCoreApplication::instance()
                                  ? QCoreApplication::applicationDirPath()
                                  : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    const QFileInfo beside(QDir(ownFolder).filePath(QString::fromLatin1(kSimProgram)));
    if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QString::fromLatin1(kSimProgram));
}

Result<void, QString> ensurePrivateFolder(const QString& folder)
{
    using R = Result<void, QString>;
    if (!QDir().mkpath(folder)) return R::failure(QStringLiteral("cannot create %1").arg(folder));
    if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        return R::failure(QStringLiteral("cannot make %1 private").arg(folder));
    return R::success();
}

Result<qint64, QString> startSimulator(const Paths& paths)
{
    using R = Result<qint64, QString>;
    const QString program = findSimProgram();
    if (program.isEmpty())
        return R::failure(
            QStringLiteral("cannot find %1 beside this program or on PATH").arg(QLatin1String(kSimProgram)));
    if (auto folder = ensurePrivateFolder(paths.runtime()); !folder) return R::failure(folder.error());

    QProcess process;
    process.setProgram(program);
    // serve's own default scenario is the one a Mac without a named scenario gets.
    process.setArguments(
        {QStringLiteral("serve"), QStringLiteral("--idle-exit"), QString::number(Platform::kSimulatorIdleExitSeconds)});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!paths.root().isEmpty()) environment.insert(QString::fromLatin1(Paths::kHomeVariable), paths.root());
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    const QString log = QDir(paths.runtime()).filePath(QString::fromLatin1(kSimLogName));
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return R::failure(QStringLiteral("cannot start %1: %2").arg(program, process.errorString()));
    return R::success(pid);
}

// True while a simulator holds the runtime folder's lock.
bool isLocked(const QString& runtime)
{
    const QByteArray path = QFile::encodeName(QDir(runtime).filePath(QString::fromLatin1(SocketSimChannel::kLockName)));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A bounded connect-retry loop; an inotify watch on the runtime folder ends each
// wait early when the socket file appears.
Result<void, QString> waitUntilServing(const Paths& paths, const QString& socketPath, qint64 pid)
{
    using R = Result<void, QString>;
    const auto deadline = std::chrono::steady_clock::now() + Platform::kSimulatorStartTimeout;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0) ::inotify_add_watch(watch, QFile::encodeName(paths.runtime()).constData(), IN_CREATE | IN_MOVED_TO);
    const auto closeWatch = qScopeGuard([watch] {
        if (watch >= 0) ::close(watch);
    });

    const QString log = QDir(paths.runtime()).filePath(QString::fromLatin1(kSimLogName));
    for (;;) {
        if (SocketSimChannel::isServing(socketPath)) return R::success();
        // Ours may have stepped aside for one another process started at the same moment,
        // which holds the folder's lock from just before it listens.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && !isLocked(paths.runtime()))
            return R::failure(QStringLiteral("%1 stopped before serving %2 (see %3)")
                                  .arg(QLatin1String(kSimProgram), paths.runtime(), log));
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return R::failure(QStringLiteral("%1 did not answer at %2 within %3 s (see %4)")
                                  .arg(QLatin1String(kSimProgram), socketPath)
                                  .arg(Platform::kSimulatorStartTimeout.count())
                                  .arg(log));
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd p{watch, POLLIN, 0};
        ::poll(&p, watch >= 0 ? 1 : 0, static_cast<int>(std::min(left, kConnectRetryInterval).count()));
        if (watch >= 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
}

Result<std::unique_ptr<Platform>, QString> createSim(const Paths& paths, Scheduler& scheduler, Platform::LogSink log)
{
    using R = Result<std::unique_ptr<Platform>, QString>;
    const QString socketPath = SocketSimChannel::socketPath(paths.runtime());
    auto probe = LineSocket::connectTo(socketPath);
    if (!probe) {
        if (!probe.error().nobodyListening)
            return R::failure(QStringLiteral("cannot reach the simulator: %1").arg(probe.error().message));
        auto started = startSimulator(paths);
        if (!started) return R::failure(started.error());
        if (log)
            log(QStringLiteral("Started %1 (pid %2) for %3")
                    .arg(QLatin1String(kSimProgram))
                    .arg(started.value())
                    .arg(paths.runtime()));
        if (auto ready = waitUntilServing(paths, socketPath, started.value()); !ready) return R::failure(ready.error());
    }

    auto channel = std::make_unique<SocketSimChannel>(socketPath);
    Platform::Parts parts;
    parts.powerSources = std::make_unique<SimPowerSources>(*channel, scheduler);
    parts.registry = std::make_unique<SimRegistry>(*channel);
    parts.smcUserClient = std::make_unique<SimSmcUserClient>(*channel);
    parts.systemInfo = std::make_unique<SimSystemInfo>(*channel);
    parts.workspace = std::make_unique<SimWorkspace>(*channel, scheduler);
    parts.displays = std::make_unique<SimDisplays>(*channel);
    parts.simChannel = std::move(channel);
    return R::success(std::make_unique<Platform>(paths, scheduler, std::move(parts), std::move(log)));
}

bool isUsableSuiteName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(Platform::kStandardDomain) && !name.contains(QLatin1Char('/')) &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QChar::Null);
}

} // namespace

Platform::Platform(Paths paths, Scheduler& scheduler, Parts parts, LogSink log)
    : paths_(std::move(paths)), scheduler_(scheduler), log_(std::move(log))
{
    parts_.simChannel = std::move(parts.simChannel);
    parts_.powerSources =
        parts.powerSources ? std::move(parts.powerSources) : std::make_unique<UnsupportedPowerSources>();
    parts_.registry = parts.registry ? std::move(parts.registry) : std::make_unique<UnsupportedRegistry>();
    parts_.smcUserClient =
        parts.smcUserClient ? std::move(parts.smcUserClient) : std::make_unique<UnsupportedSmcUserClient>();
    parts_.systemInfo = parts.systemInfo ? std::move(parts.systemInfo) : std::make_unique<FixedSystemInfo>();
    parts_.workspace =
        parts.workspace ? std::move(parts.workspace) : std::make_unique<UnsupportedWorkspace>(scheduler_);
    parts_.displays = parts.displays ? std::move(parts.displays) : std::make_unique<UnsupportedDisplays>();
}

Platform::~Platform() = default;

Result<std::unique_ptr<Platform>, QString> Platform::create(Kind kind, const Paths& paths, Scheduler& scheduler,
                                                            LogSink log)
{
    switch (kind) {
    case Kind::Sim:
        return createSim(paths, scheduler, std::move(log));
    case Kind::Linux:
        break;
    }
    return Result<std::unique_ptr<Platform>, QString>::failure(
        QStringLiteral("the linux platform is not available yet"));
}

std::optional<Platform::Kind> Platform::kindFromName(const QString& name)
{
    if (name == QLatin1String("sim")) return Kind::Sim;
    if (name == QLatin1String("linux")) return Kind::Linux;
    return std::nullopt;
}

UserDefaults& Platform::standardUserDefaults()
{
    if (!standard_) {
        const QString domain = QString::fromLatin1(kStandardDomain);
        standard_ = std::make_unique<UserDefaults>(
            domain, QDir(paths_.preferences()).filePath(domain + QStringLiteral(".json")), log_, &scheduler_);
    }
    return *standard_;
}

UserDefaults* Platform::userDefaultsSuite(const QString& suiteName)
{
    if (!isUsableSuiteName(suiteName)) return nullptr;
    auto& slot = suites_[suiteName];
    if (!slot) {
        // The Mac keeps an app group's defaults inside the group's container.
        const QString folder =
            suiteName == QLatin1String(Paths::kAppGroup)
                ? QDir(paths_.groupContainer(suiteName)).filePath(QStringLiteral("Library/Preferences"))
                : paths_.preferences();
        slot = std::make_unique<UserDefaults>(suiteName, QDir(folder).filePath(suiteName + QStringLiteral(".json")),
                                              log_, &scheduler_);
    }
    return slot.get();
}

} // namespace platform
