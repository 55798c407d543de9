/*
 * Holds the backends a process was given and fills empty slots with fallbacks that refuse, answer
 * with nothing or only log, so callers can use those slots without testing for null. Two
 * factories, xpcConnections and statusBar, are instead tested at the moment of use. Fallbacks that
 * owe a callback deliver it later through the scheduler or the worker queue, never from inside the
 * call. User defaults and the status bar are made on first use and then kept, while each XPC
 * connection is new and belongs to its caller. Sleep and wake signals from the backend are passed
 * on as posts on the notification centre.
 */
#include "platform/Platform.h"

#include "platform/StatusBar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <atomic>

namespace platform {

namespace {

// --- backends for capabilities a process was not given ------------------------------------------

class UnsupportedPowerSources final : public PowerSources {
public:
    // An absent value, not a default-made snapshot that could be taken for a measurement.
    std::optional<PowerSourcesSnapshot> copySnapshot() override { return std::nullopt; }
    std::optional<PowerSourcesReading> copySnapshotWithBatteryTemperature() override { return std::nullopt; }
};

// An empty registry: searches match nothing, and a walk from serviceRoot gets id 0, which has no
// class name, properties or children here, so it ends at once.
class UnsupportedRegistry final : public Registry {
public:
    std::vector<RegistryEntryId> matchingServices(const QString&) override { return {}; }
    std::optional<QString> className(RegistryEntryId) override { return std::nullopt; }
    std::optional<Value::Dictionary> properties(RegistryEntryId) override { return std::nullopt; }
    std::optional<Value> property(RegistryEntryId, const QString&) override { return std::nullopt; }
    RegistryEntryId serviceRoot() override { return 0; }
    std::vector<RegistryEntryId> children(RegistryEntryId) override { return {}; }
};

// Since open always fails, a caller can reach the other two calls only with a connection that was
// never opened. That is why they answer "not open" while open itself gives the general error.
class UnsupportedSmcUserClient final : public SmcUserClient {
public:
    KernReturn open(RegistryEntryId, std::uint32_t, Connection* connection) override
    {
        // Written on failure too, so the caller is not left with an indeterminate handle. A null
        // pointer is accepted.
        if (connection) *connection = 0;
        return kIOReturnError;
    }
    KernReturn close(Connection) override { return kIOReturnNotOpen; }
    KernReturn callStructMethod(Connection, std::uint32_t, const void*, std::size_t, void*, std::size_t*) override
    {
        return kIOReturnNotOpen;
    }
};

// Sees no applications and ends none. terminate and isTerminated agree on false: the request was
// not carried out, and the application is not reported as gone.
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
        // Posted, so the caller finishes its own work before the event loop is told to end.
        scheduler_.post([] { QCoreApplication::quit(); });
    }

private:
    Scheduler& scheduler_;
};

class UnsupportedDisplays final : public Displays {
public:
    // kCGErrorFailure, as a display call that fails on the Mac answers.
    static constexpr std::int32_t kFailure = 1000;

    std::vector<DisplayId> onlineDisplays() override { return {}; }
    bool isBuiltin(DisplayId) override { return false; }
    DisplayServicesLoad loadDisplayServices() override { return DisplayServicesLoad::libraryMissing; }
    // The float is left untouched, so after kFailure the caller must not read it as a brightness.
    std::int32_t getBrightness(DisplayId, float*) override { return kFailure; }
    std::int32_t setBrightness(DisplayId, float) override { return kFailure; }
};

// The user is told where the file is, since nothing can show it.
class UnsupportedFileRevealer final : public FileRevealer {
public:
    explicit UnsupportedFileRevealer(Platform::LogSink log) : log_(std::move(log)) {}
    void reveal(const QString& filePath) override
    {
        // The sink may be empty; the message is then dropped.
        if (log_)
            log_(QStringLiteral("No file manager on this platform to show ") + QDir::toNativeSeparators(filePath));
    }

private:
    Platform::LogSink log_;
};

// No panel can be shown: each answers as cancelled, on a later turn of the main loop, and the log says why.
class UnsupportedSavePanel final : public SavePanel {
public:
    UnsupportedSavePanel(Scheduler& scheduler, Platform::LogSink log) : scheduler_(scheduler), log_(std::move(log)) {}
    void run(const SavePanelRequest& request, WorkOwner owner, SavePanelCompletion completion) override
    {
        if (log_) log_(QStringLiteral("No save panel on this platform; not saved: ") + request.proposedName);
        // The owner and the completion move into the posted work because run has returned by the
        // time it executes. The request is not carried along: its name is needed only for the log
        // line above.
        scheduler_.post([owner = std::move(owner), completion = std::move(completion)] {
            // The owner is asked at delivery, not when run was called, so one that went away in
            // between gets no answer.
            if (owner.alive() && completion) completion(std::nullopt);
        });
    }

private:
    Scheduler& scheduler_;
    Platform::LogSink log_;
};

// No launch daemons here: every daemon is missing from the bundle, and registering one fails.
class UnsupportedServiceManagement final : public ServiceManagement {
public:
    // An error code of our own; the framework's codes are small positive numbers.
    static constexpr std::int64_t kUnsupported = -1;

    DaemonStatus status(const QString&) override { return DaemonStatus::notFound; }
    Result<void, ServiceError> registerDaemon(const QString&) override { return unsupported(); }
    Result<void, ServiceError> unregisterDaemon(const QString&) override { return unsupported(); }

private:
    // Registering and unregistering share this failure, so a caller can recognise either by the
    // code kUnsupported without reading the text.
    static Result<void, ServiceError> unsupported()
    {
        return Result<void, ServiceError>::failure(
            {kUnsupported, QStringLiteral("This machine has no service management for launch daemons")});
    }
};

// No XPC services here: every call fails, on a later turn of the main loop as a real connection's would.
class UnsupportedXpcConnection final : public XpcConnection {
public:
    explicit UnsupportedXpcConnection(Scheduler& scheduler) : scheduler_(scheduler) {}
    // Posted failures hold their own reference to this flag, so they can still read it after the
    // connection is gone, find false and drop the reply.
    ~UnsupportedXpcConnection() override { *alive_ = false; }

    // The time limit is ignored, since the failure does not depend on waiting. Without a handler
    // there is nobody to tell, and nothing is posted.
    void call(std::int32_t, Value::Array, XpcReplyHandler handler, Duration) override
    {
        if (!handler) return;
        // Captures the flag and the handler but not this, so the work touches no member of a
        // connection that may have been destroyed. invalidate leaves the flag alone: a call made
        // before it still gets its connectionInvalid answer.
        scheduler_.post([alive = alive_, handler = std::move(handler)] {
            if (*alive) handler(Result<Value::Array, XpcError>::failure(XpcError::connectionInvalid));
        });
    }
    void resume() override {}
    void invalidate() override
    {
        if (invalidated_) return;
        // Set before the signal, so a slot that calls invalidate again returns at once and the
        // signal goes out only once per connection.
        invalidated_ = true;
        Q_EMIT invalidated();
    }

private:
    Scheduler& scheduler_;
    bool invalidated_ = false;
    // Guards posted failures against running after the connection was destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Nothing tells this process when the system sleeps; it never emits.
class UnsupportedSleepWake final : public SleepWake {};

// Nothing is shown; the log keeps what the user would have seen.
class UnsupportedUserNotificationCenter final : public UserNotificationCenter {
public:
    explicit UnsupportedUserNotificationCenter(Platform::LogSink log) : log_(std::move(log)) {}
    void add(const UserNotificationRequest& request) override
    {
        if (log_)
            log_(QStringLiteral("No user notifications on this platform; not shown: ") + request.identifier +
                 QStringLiteral(" \"") + request.title + QStringLiteral("\""));
    }

private:
    Platform::LogSink log_;
};

// No password prompt here: every privileged run fails before it asks.
class UnsupportedPrivilegedRunner final : public PrivilegedRunner {
public:
    PrivilegedRunOutcome run(const QString& tool, const QStringList&) override
    {
        return privilegedRunFailed(QStringLiteral("This machine cannot run %1 with administrator rights").arg(tool));
    }
};

// A centre no post ever leaves.
class UnsupportedDarwinNotifyCenter final : public DarwinNotifyCenter {
public:
    void post(const QString&) override {}
    // The callback is dropped, yet each caller still gets a token of its own: the first is 1, the
    // next 2. The atomic counter keeps them distinct when several threads add observers.
    Token addObserver(const QString&, Callback) override { return next_++; }
    void removeObserver(Token) override {}

private:
    std::atomic<Token> next_{1};
};

// No widget host: reloads go nowhere, and the list of placed widgets fails (on the worker, as a host's would).
class UnsupportedWidgetCenter final : public WidgetCenter {
public:
    explicit UnsupportedWidgetCenter(SerialQueue& worker) : worker_(worker) {}
    void reloadAllTimelines() override {}
    void getCurrentConfigurations(ConfigurationsCallback callback) override
    {
        if (!callback) return;
        // The callback runs on the worker, so a caller that needs the main thread has to go back
        // there itself. The closure does not use this object and does not depend on its lifetime.
        worker_.async([callback = std::move(callback)] {
            callback(Result<std::vector<WidgetConfigurationInfo>, QString>::failure(
                QStringLiteral("This machine has no widget host.")));
        });
    }

private:
    SerialQueue& worker_;
};

// A suite name becomes a file name in the preferences folder, so it must not lead out of it: "a/b"
// and ".." are refused, while "a.b" passes because its dot is not first. A null character could
// cut the path short in system calls. The standard domain is refused because standardUserDefaults
// keeps its own object for it, and a suite would be a second one over the same file.
bool isUsableSuiteName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(Platform::kStandardDomain) && !name.contains(QLatin1Char('/')) &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QChar::Null);
}

// Takes a function instead of a ready object, so a fallback is built only when the slot is empty.
// A backend that was supplied is never replaced.
template <typename T, typename Fallback> void fillIn(std::unique_ptr<T>& slot, Fallback makeFallback)
{
    if (!slot) slot = makeFallback();
}

} // namespace

// The arguments are moved into members first, so the body reads log_ and backends_, not the
// emptied parameters. The lambdas that capture this run during construction, when the members they
// use already exist. Several fallbacks keep a reference to the scheduler, which therefore has to
// outlive this object.
Platform::Platform(Paths paths, Scheduler& scheduler, Backends backends, LogSink log)
    : paths_(std::move(paths)), scheduler_(scheduler), log_(std::move(log)), backends_(std::move(backends)),
      backgroundWork_(std::make_unique<BackgroundWork>(scheduler))
{
    fillIn(backends_.powerSources, [] { return std::make_unique<UnsupportedPowerSources>(); });
    fillIn(backends_.registry, [] { return std::make_unique<UnsupportedRegistry>(); });
    fillIn(backends_.smcUserClient, [] { return std::make_unique<UnsupportedSmcUserClient>(); });
    fillIn(backends_.systemInfo, [] { return std::make_unique<FixedSystemInfo>(); });
    fillIn(backends_.workspace, [this] { return std::make_unique<UnsupportedWorkspace>(scheduler_); });
    fillIn(backends_.displays, [] { return std::make_unique<UnsupportedDisplays>(); });
    fillIn(backends_.fileRevealer, [this] { return std::make_unique<UnsupportedFileRevealer>(log_); });
    fillIn(backends_.savePanel, [this] { return std::make_unique<UnsupportedSavePanel>(scheduler_, log_); });
    fillIn(backends_.mailComposer, [] { return std::make_unique<UnavailableMailComposer>(); });
    fillIn(backends_.serviceManagement, [] { return std::make_unique<UnsupportedServiceManagement>(); });
    fillIn(backends_.loginItem, [] { return std::make_unique<UnsupportedLoginItem>(); });
    // The factory can then be called without a test, but the player it returns is null and has to
    // be tested. The video factory below works the same way.
    if (!backends_.audioPlayerFactory) backends_.audioPlayerFactory = [] { return std::unique_ptr<AudioPlayer>(); };
    if (!backends_.videoPlayerFactory) backends_.videoPlayerFactory = [] { return std::unique_ptr<VideoPlayer>(); };
    fillIn(backends_.sleepWake, [] { return std::make_unique<UnsupportedSleepWake>(); });
    fillIn(backends_.userNotifications, [this] { return std::make_unique<UnsupportedUserNotificationCenter>(log_); });
    fillIn(backends_.nativeChargeLimit, [] { return std::make_unique<UnsupportedNativeChargeLimitFramework>(); });
    fillIn(backends_.privilegedRunner, [] { return std::make_unique<UnsupportedPrivilegedRunner>(); });
    fillIn(backends_.powerAssertions, [] { return std::make_unique<UnsupportedPowerAssertions>(); });
    fillIn(backends_.hapticFeedback, [] { return std::make_unique<NoHapticFeedback>(); });
    // Has to follow the filling of audioPlayerFactory: the sounds are handed that factory, and
    // before that line it could still be empty.
    fillIn(backends_.systemSounds, [this] {
        return std::make_unique<SynthesizedSystemSounds>(backends_.audioPlayerFactory,
                                                         SynthesizedSystemSounds::bundledFolder());
    });
    fillIn(backends_.interfacePreferences, [] { return std::make_unique<DefaultInterfacePreferences>(); });
    fillIn(backends_.accessibility, [] { return std::make_unique<UnsupportedAccessibility>(); });
    fillIn(backends_.systemStatistics, [] { return std::make_unique<UnsupportedSystemStatistics>(); });
    fillIn(backends_.processList, [] { return std::make_unique<UnsupportedProcessList>(); });
    fillIn(backends_.hotKeys, [this] { return std::make_unique<UnsupportedHotKeys>(scheduler_); });
    fillIn(backends_.applicationActivation, [] { return std::make_unique<LocalApplicationActivation>(); });
    fillIn(backends_.notificationAuthorization,
           [this] { return std::make_unique<UnsupportedNotificationAuthorization>(scheduler_); });
    fillIn(backends_.updater, [] { return std::make_unique<UnsupportedUpdater>(); });
    fillIn(backends_.bluetooth, [] { return std::make_unique<UnsupportedBluetooth>(); });
    fillIn(backends_.classicBluetooth, [] { return std::make_unique<UnsupportedClassicBluetooth>(); });
    fillIn(backends_.darwinNotifyCenter, [] { return std::make_unique<UnsupportedDarwinNotifyCenter>(); });
    // Uses the queue of backgroundWork_, which the initialiser list has already made.
    fillIn(backends_.widgetCenter,
           [this] { return std::make_unique<UnsupportedWidgetCenter>(backgroundWork_->queue()); });

    // The backend goes before the centre (backends_ is declared after it), taking these connections with it.
    SleepWake* sleepWake = backends_.sleepWake.get();
    // When the backend emits on its own thread, the lambda runs inside the emit, and post is
    // synchronous, so the observers of willSleep have finished before the emit returns. The posts
    // name no sender: an observer registered for a particular object does not receive them.
    QObject::connect(sleepWake, &SleepWake::willSleep, sleepWake,
                     [this] { notificationCenter_.post(QString::fromLatin1(kWorkspaceWillSleepNotification)); });
    QObject::connect(sleepWake, &SleepWake::didWake, sleepWake,
                     [this] { notificationCenter_.post(QString::fromLatin1(kWorkspaceDidWakeNotification)); });
    QObject::connect(sleepWake, &SleepWake::screensDidSleep, sleepWake,
                     [this] { notificationCenter_.post(QString::fromLatin1(kWorkspaceScreensDidSleepNotification)); });
    QObject::connect(sleepWake, &SleepWake::screensDidWake, sleepWake,
                     [this] { notificationCenter_.post(QString::fromLatin1(kWorkspaceScreensDidWakeNotification)); });
}

// Members go in reverse order of declaration, which the sleep and wake connections made in the
// constructor rely on.
Platform::~Platform() = default;

std::optional<QString> Platform::defaultsFilePath(const Paths& paths, const QString& domain)
{
    // The standard domain is let through first because isUsableSuiteName refuses it. With that
    // check passed, "a.b" gives <preferences>/a.b.json and "../x" gives none.
    if (domain != QLatin1String(kStandardDomain) && !isUsableSuiteName(domain)) return std::nullopt;
    // The application group's file lies in its container, not in the preferences folder with the
    // others.
    if (domain == QLatin1String(Paths::kAppGroup)) return paths.groupDefaults(domain);
    return QDir(paths.preferences()).filePath(domain + QStringLiteral(".json"));
}

UserDefaults& Platform::standardUserDefaults()
{
    if (!standard_) {
        const QString domain = QString::fromLatin1(kStandardDomain);
        // The application's own domain is written in bursts: a start alone sets a dozen keys. The group's suite
        // stays written at once: the widget extension reads it as soon as a reload is asked for, often in the same
        // turn.
        if (backends_.writeDefaultsInBackground)
            defaultsWrites_ = std::make_unique<SerialQueue>(QStringLiteral("io.tarnwick.ambrel.defaults"));
        // The queue has to exist before this line, since the defaults receive a plain pointer to
        // it; the pointer is null when background writing is off. The path can be dereferenced
        // unchecked because defaultsFilePath always has an answer for the standard domain.
        standard_ = std::make_unique<UserDefaults>(domain, *defaultsFilePath(paths_, domain), log_, &scheduler_,
                                                   &scheduler_, &scheduler_, defaultsWrites_.get());
    }
    return *standard_;
}

UserDefaults* Platform::userDefaultsSuite(const QString& suiteName)
{
    // Checked before the lookup, because indexing suites_ adds an entry: a refused name leaves no
    // empty slot behind, and the path dereferenced below is sure to exist.
    if (!isUsableSuiteName(suiteName)) return nullptr;
    auto& slot = suites_[suiteName];
    // One object per name, so callers asking for the same suite share its state. It is owned here;
    // callers must not delete it.
    if (!slot)
        slot = std::make_unique<UserDefaults>(suiteName, *defaultsFilePath(paths_, suiteName), log_, &scheduler_,
                                              nullptr, &scheduler_);
    return slot.get();
}

// Never returns null: a missing factory and a factory that declines this service both end in the
// failing connection, so callers meet the problem as a failed call.
std::unique_ptr<XpcConnection> Platform::makeXpcConnection(const QString& serviceName, bool privileged)
{
    if (backends_.xpcConnections) {
        if (auto connection = backends_.xpcConnections(serviceName, privileged)) return connection;
    }
    return std::make_unique<UnsupportedXpcConnection>(scheduler_);
}

StatusBar* Platform::statusBar()
{
    // There is no fallback here, so without a factory the result stays null and callers have to
    // test it. A factory that returns null is asked again on the next call. The standard defaults
    // are created as a side effect, but only when a factory is about to run.
    if (!statusBar_ && backends_.statusBar) statusBar_ = backends_.statusBar(standardUserDefaults());
    return statusBar_.get();
}

} // namespace platform
