// What the running system costs at rest: ambrel-sim, the helper and the app in a private AMBREL_HOME on the desk
// scenario with its accessories, charge management on and the helper approved, and the widget host serving its
// desktop window with the three widgets ./run places. Once it has settled, the app and the widget host are
// sampled from /proc over a window (CPU in percent of one core, wakeups per second over all its threads, a table of
// them by thread name, thread count, resident memory); then the dropdown is opened and closed once through the global
// shortcut (`ambrel-sim key`, the press a user makes) and the app is sampled again. Before that it gives the helper's
// CPU time from its start to the app's first answer from it (the cold helper). Beside it, in the same run, this
// program started with --reference paints a 47×19 status icon in a menu-bar window and nothing else: the floor a Qt
// process on this platform sits at, sampled over the same windows.
//
// --churn MINUTES instead brings accessories and phones in and out through the simulator's device commands for that
// long and prints the app's resident memory every minute.
//
// --startup ROUNDS instead times each program from exec to its first drawn battery icon, in a fresh home each round
// with the simulated Mac already serving it, and prints the medians.
//
//   ambrel_idle_bench [--seconds N] [--settle N] [--scenario NAME] [--churn MINUTES] [--startup ROUNDS]
//                     [--wrap "CMD ARG…"] [--keep-home]
//
// Every program runs as scripts/run-system starts it, with glibc's per-thread caches of freed blocks off.
//
// Not a test: it takes minutes, and its figures depend on the machine's load (take the median of a few runs).

#include "ProcessSampler.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using idlebench::ProcessSnapshot;
using idlebench::Window;

// The app's wakeups as ./run starts it (laptop-macos26), and with the accessories of desk-accessories around it.
constexpr double kGoalWakeupsPerSecond = 0.6;
constexpr double kGoalDeskWakeupsPerSecond = 1.2;
constexpr double kGoalCpuPercent = 0.01;
constexpr double kGoalColdHelperCpuMs = 50;
constexpr double kGoalHostWakeupsPerSecond = 0.5;
constexpr double kGoalHostCpuPercent = 0.02;
constexpr double kGoalStartupRatio = 1.5;
constexpr int kIconWidth = 47;
constexpr int kIconHeight = 19;
constexpr int kMenuBarHeight = 24;

// --reference: a menu-bar window with one painted battery icon, as the status item's window shows its image.
// With --first-frame it prints "first frame <ms>" (CLOCK_MONOTONIC) once its first paint is done, as the app logs
// its status item's first drawn image.
class ReferenceItem final : public QWidget {
public:
    explicit ReferenceItem(bool reportsFirstFrame)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          icon_(kIconWidth, kIconHeight, QImage::Format_ARGB32_Premultiplied), reportsFirstFrame_(reportsFirstFrame)
    {
        icon_.fill(Qt::transparent);
        QPainter p(&icon_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.0));
        p.drawRoundedRect(QRectF(1.5, 3.5, 38, 12), 3.5, 3.5);
        p.fillRect(QRectF(41, 7.5, 2, 5), Qt::black);
        QPainterPath level;
        level.addRoundedRect(QRectF(3, 5, 22, 9), 2, 2);
        p.fillPath(level, Qt::black);
        setFixedSize(kIconWidth + 8, kMenuBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 236, 236));
        p.drawImage(4, (kMenuBarHeight - kIconHeight) / 2, icon_);
        if (!reportsFirstFrame_) return;
        reportsFirstFrame_ = false;
        std::printf("first frame %.3f\n", static_cast<double>(idlebench::monotonicNs()) / 1e6);
        std::fflush(stdout);
    }

private:
    QImage icon_;
    bool reportsFirstFrame_;
};

int runReference(int argc, char** argv)
{
    bool reportsFirstFrame = false;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--first-frame") reportsFirstFrame = true;
    QApplication app(argc, argv);
    ReferenceItem item(reportsFirstFrame);
    item.move(0, 0);
    item.show();
    return QApplication::exec();
}

void say(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void sleepSeconds(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

// A process's CPU time over all its threads so far, ended ones included, in ms; none when it cannot be read.
std::optional<double> processCpuMs(pid_t pid)
{
    clockid_t clock{};
    timespec t{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return std::nullopt;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The programs under one throw-away home, and the reference beside them.
class System {
public:
    System(QString binFolder, bool keepHome) : bin_(std::move(binFolder))
    {
        home_.setAutoRemove(!keepHome);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("AMBREL_HOME"), home_.path());
        if (!env_.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing of the end-to-end tests' probe: its 50 ms beat would be most of what is measured.
        env_.remove(QStringLiteral("AMBREL_TEST_PROBE"));
        // As scripts/run-system starts the system: glibc's per-thread caches of freed blocks off, unless a count is
        // given.
        const QString tunables = env_.value(QStringLiteral("GLIBC_TUNABLES"));
        if (!tunables.contains(QLatin1String("glibc.malloc.tcache_count=")))
            env_.insert(QStringLiteral("GLIBC_TUNABLES"), (tunables.isEmpty() ? QString() : tunables + u':') +
                                                              QStringLiteral("glibc.malloc.tcache_count=0"));
    }
    ~System() { stop(); }
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    QString home() const { return home_.path(); }
    QString logPath() const
    {
        return home_.filePath(QStringLiteral("Library/Application Support/Ambrel/Logs/ambrel.log"));
    }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // One `ambrel-sim` command: its standard output, none when it failed.
    std::optional<QByteArray> sim(const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(bin_ + QStringLiteral("/ambrel-sim"), arguments);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
        return p.readAllStandardOutput();
    }

    // A Boolean default of the app, true.
    bool writeDefault(const QString& key) const
    {
        return sim({QStringLiteral("defaults"), QStringLiteral("write"), QStringLiteral("io.tarnwick.ambrel"), key,
                    QStringLiteral("-bool"), QStringLiteral("true")})
            .has_value();
    }

    bool waitFor(const std::function<bool()>& condition, double seconds) const
    {
        const std::int64_t end = idlebench::monotonicNs() + static_cast<std::int64_t>(seconds * 1e9);
        while (!condition()) {
            if (idlebench::monotonicNs() > end) return false;
            QThread::msleep(100);
        }
        return true;
    }

    bool start(const QString& scenario, const QStringList& wrap)
    {
        if (!startSimulator(scenario) || !launchApp(wrap)) return false;
        if (!waitFor(
                [&] {
                    return (appPid_ = idlebench::findDescendant(static_cast<pid_t>(app_.processId()),
                                                                QStringLiteral("ambrel"))) != 0;
                },
                30))
            return fail("no ambrel process");

        reference_.setProcessEnvironment(env_);
        reference_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reference")});
        if (!reference_.waitForStarted(10000)) return fail("the reference did not start");

        // Charge management switched on once the app runs, as the user does: that registers the helper, which
        // launchd then starts.
        if (!waitFor([&] { return log().contains(QStringLiteral("SESSION START")); }, 30)) return fail("no session");
        if (!writeDefault(QStringLiteral("chargingManageEnabled")))
            return fail("could not switch charge management on");
        if (!waitFor([&] { return log().contains(QStringLiteral("→ mode=inhibitKeys")); }, 60))
            return fail("the helper never took charge management (see " + logPath() + ")");
        helperColdCpuMs_ = processCpuMs(helperPid());
        if (!waitFor([&] { return log().contains(QStringLiteral("Global shortcut registered")); }, 30))
            return fail("no global shortcut");
        return startWidgetHost();
    }

    // The simulated Mac serving this home, with onboarding done (so the shortcut opens the dropdown) and the helper
    // approved in advance.
    bool startSimulator(const QString& scenario)
    {
        simulator_.setProcessEnvironment(env_);
        simulator_.setStandardOutputFile(home_.filePath(QStringLiteral("ambrel-sim.out")));
        simulator_.setProcessChannelMode(QProcess::MergedChannels);
        simulator_.start(bin_ + QStringLiteral("/ambrel-sim"),
                         {QStringLiteral("serve"), QStringLiteral("--scenario"), scenario});
        if (!waitFor([&] { return sim({QStringLiteral("status")}).has_value(); }, 15))
            return fail("ambrel-sim did not answer");
        if (!writeDefault(QStringLiteral("hasCompletedOnboarding"))) return fail("could not write the app's defaults");
        if (!sim({QStringLiteral("helper"), QStringLiteral("approve")})) return fail("could not approve the helper");
        return true;
    }

    // The app started (under the wrapper, when given) in this home; true once the process runs.
    bool launchApp(const QStringList& wrap)
    {
        app_.setProcessEnvironment(env_);
        app_.setStandardOutputFile(home_.filePath(QStringLiteral("ambrel.out")));
        app_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList command = wrap;
        command << bin_ + QStringLiteral("/ambrel");
        app_.start(command.first(), command.mid(1));
        if (!app_.waitForStarted(10000)) return fail("ambrel did not start");
        return true;
    }

    const QProcessEnvironment& environment() const { return env_; }

    // One `ambrel-widgethost` command: true when it answered ok.
    bool widgetHost(const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(bin_ + QStringLiteral("/ambrel-widgethost"), arguments);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The widget host's desktop window with one widget of each kind, as scripts/run-app-with-widgets starts it.
    bool startWidgetHost()
    {
        widgetHost_.setProcessEnvironment(env_);
        widgetHost_.setStandardOutputFile(home_.filePath(QStringLiteral("ambrel-widgethost.out")));
        widgetHost_.setProcessChannelMode(QProcess::MergedChannels);
        widgetHost_.start(bin_ + QStringLiteral("/ambrel-widgethost"),
                          {QStringLiteral("serve"), QStringLiteral("--window")});
        if (!widgetHost_.waitForStarted(10000)) return fail("ambrel-widgethost did not start");
        if (!waitFor([&] { return widgetHost({QStringLiteral("list")}); }, 30))
            return fail("ambrel-widgethost did not answer");
        for (const QStringList& placing : {QStringList{QStringLiteral("batteries"), QStringLiteral("systemMedium")},
                                           QStringList{QStringLiteral("mac"), QStringLiteral("systemSmall")},
                                           QStringList{QStringLiteral("device"), QStringLiteral("systemSmall")}})
            if (!widgetHost(QStringList{QStringLiteral("place")} + placing))
                return fail("ambrel-widgethost could not place " + placing.join(u' '));
        return true;
    }

    pid_t appPid() const { return appPid_; }
    // The helper's CPU time from its start until the app had its first answers (charge management taken), every
    // thread included, those that have ended too; none when it could not be read.
    std::optional<double> helperColdCpuMs() const { return helperColdCpuMs_; }
    pid_t referencePid() const { return static_cast<pid_t>(reference_.processId()); }
    pid_t widgetHostPid() const { return static_cast<pid_t>(widgetHost_.processId()); }
    // The helper, which the simulator's launchd stand-in starts; 0 while it does not run.
    pid_t helperPid() const
    {
        return idlebench::findDescendant(static_cast<pid_t>(simulator_.processId()), QStringLiteral("ambrel-helper"));
    }

    // A press of the global shortcut; true once the app logged the click it makes.
    bool pressShortcut()
    {
        const qsizetype before = log().count(QStringLiteral("Global shortcut: status item clicked"));
        if (!sim({QStringLiteral("key"), QStringLiteral("ctrl+opt+a")})) return false;
        return waitFor([&] { return log().count(QStringLiteral("Global shortcut: status item clicked")) > before; },
                       10);
    }

    void stop()
    {
        // Under a wrapper the app is its child: ending the wrapper alone would leave the app running, and the
        // wrapper (a heap profiler) finishes its record once the app has ended.
        if (appPid_ && app_.state() != QProcess::NotRunning && appPid_ != static_cast<pid_t>(app_.processId())) {
            ::kill(appPid_, SIGTERM);
            app_.waitForFinished(30000);
        }
        for (QProcess* p : {&widgetHost_, &reference_, &app_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(10000)) p->kill();
            p->waitForFinished(2000);
        }
        if (simulator_.state() != QProcess::NotRunning) {
            if (!sim({QStringLiteral("shutdown")})) simulator_.terminate();
            if (!simulator_.waitForFinished(10000)) simulator_.kill();
            simulator_.waitForFinished(2000);
        }
    }

    const QString& error() const { return error_; }

private:
    bool fail(const QString& why)
    {
        error_ = why;
        return false;
    }

    QString bin_;
    QTemporaryDir home_;
    QProcessEnvironment env_;
    QProcess simulator_;
    QProcess app_;
    QProcess reference_;
    QProcess widgetHost_;
    pid_t appPid_ = 0;
    std::optional<double> helperColdCpuMs_;
    QString error_;
};

QString row(const QString& who, const Window& w)
{
    return QStringLiteral("  %1 %2 %3 %4 %5 %6")
        .arg(who, -10)
        .arg(w.cpuPercent, 12, 'f', 4)
        .arg(w.wakeupsPerSecond, 11, 'f', 2)
        .arg(w.threads, 8)
        .arg(w.residentMb, 12, 'f', 1)
        .arg(w.anonymousMb, 13, 'f', 1);
}

// One process's threads by name, those that woke or ran.
void threadTable(const QString& who, const Window& w)
{
    say(QStringLiteral("  %1 count  wakeups/min  CPU ms").arg(who + QStringLiteral("'s threads by name:"), -29));
    int quiet = 0;
    for (const idlebench::ThreadGroup& g : w.byName) {
        if (g.wakeupsPerSecond == 0 && g.cpuMs < 0.05) {
            quiet += g.threads;
            continue;
        }
        say(QStringLiteral("    %1 %2 %3 %4")
                .arg(g.name, -24)
                .arg(g.threads, 6)
                .arg(g.wakeupsPerSecond * 60, 12, 'f', 1)
                .arg(g.cpuMs, 7, 'f', 1));
    }
    if (quiet) say(QStringLiteral("    and %1 threads that never woke").arg(quiet));
}

QString goalLine(const QString& who, double cpuGoal, double wakeupsGoal, const Window& w)
{
    const bool met = w.wakeupsPerSecond <= wakeupsGoal && w.cpuPercent <= cpuGoal;
    return QStringLiteral("  %1 %2 %3   %4")
        .arg(who, -10)
        .arg(QStringLiteral("≤ %1").arg(cpuGoal, 0, 'f', 4), 12)
        .arg(QStringLiteral("≤ %1").arg(wakeupsGoal, 0, 'f', 2), 11)
        .arg(met ? QStringLiteral("met") : QStringLiteral("not met"));
}

double wakeupsGoalFor(const QString& scenario)
{
    return scenario == QLatin1String("desk-accessories") ? kGoalDeskWakeupsPerSecond : kGoalWakeupsPerSecond;
}

void report(const QString& title, double wakeupsGoal, const Window& app, const Window& reference,
            const std::optional<Window>& helper, const std::optional<Window>& widgetHost)
{
    say(QString());
    say(QStringLiteral("%1, over %2 s").arg(title).arg(app.seconds, 0, 'f', 1));
    say(QStringLiteral("  %1 %2 %3 %4 %5 %6")
            .arg(QString(), -10)
            .arg(QStringLiteral("CPU % core"), 12)
            .arg(QStringLiteral("wakeups/s"), 11)
            .arg(QStringLiteral("threads"), 8)
            .arg(QStringLiteral("resident MB"), 12)
            .arg(QStringLiteral("anonymous MB"), 13));
    say(row(QStringLiteral("ambrel"), app));
    say(row(QStringLiteral("reference"), reference));
    if (helper) say(row(QStringLiteral("helper"), *helper));
    if (widgetHost) say(row(QStringLiteral("widgethost"), *widgetHost));
    say(goalLine(QStringLiteral("goal"), kGoalCpuPercent, wakeupsGoal, app));
    if (widgetHost)
        say(goalLine(QStringLiteral("host goal"), kGoalHostCpuPercent, kGoalHostWakeupsPerSecond, *widgetHost));
    threadTable(QStringLiteral("ambrel"), app);
    if (widgetHost) threadTable(QStringLiteral("widgethost"), *widgetHost);
}

struct Sampled {
    Window app;
    Window reference;
    std::optional<Window> helper;
    std::optional<Window> widgetHost;
};

Sampled sample(const System& system, pid_t helper, double seconds)
{
    const ProcessSnapshot app0 = idlebench::snapshot(system.appPid());
    const ProcessSnapshot ref0 = idlebench::snapshot(system.referencePid());
    const ProcessSnapshot helper0 = helper ? idlebench::snapshot(helper) : ProcessSnapshot{};
    const ProcessSnapshot host0 = idlebench::snapshot(system.widgetHostPid());
    sleepSeconds(seconds);
    Sampled out{idlebench::window(app0, idlebench::snapshot(system.appPid())),
                idlebench::window(ref0, idlebench::snapshot(system.referencePid())), std::nullopt, std::nullopt};
    if (helper0.valid) {
        const ProcessSnapshot helper1 = idlebench::snapshot(helper);
        if (helper1.valid) out.helper = idlebench::window(helper0, helper1);
    }
    if (host0.valid) {
        const ProcessSnapshot host1 = idlebench::snapshot(system.widgetHostPid());
        if (host1.valid) out.widgetHost = idlebench::window(host0, host1);
    }
    return out;
}

// Accessories and phones coming and going, one step a call: a round of all the device kinds the simulator has, some
// under the same identities each time (the user's own, back again) and some under new ones (strangers passing by,
// whose addresses also change).
class Churn {
public:
    explicit Churn(System& system) : system_(system) {}

    void step()
    {
        const int n = step_++;
        const int own = n % 4;
        const QString level = QString::number(20 + (n * 7) % 80);
        // A stranger's advertisement under a new identity each time, and one of the user's buds in and out of range.
        run({"ble", "add", QStringLiteral("passer-%1").arg(n), "--name", QStringLiteral("Buds %1").arg(n), "--pairing",
             "airpodsPro2", "--left", level, "--right", level, "--case", "50"});
        if (n >= 2) run({"ble", "remove", QStringLiteral("passer-%1").arg(n - 2)});
        run({"ble", "range", "pods", n % 2 ? "in" : "out"});
        // A mouse of the registry that comes and goes.
        if (const std::optional<QByteArray> id = system_.sim(
                {"hid", "add", "--class", "BNBMouseDevice", "--vid", "76", "--pid", "617", "--product", "Magic Mouse",
                 "--address", QStringLiteral("a0-b1-c2-d3-e4-%1").arg(own, 2, 10, QLatin1Char('0')), "--percent",
                 level})) {
            const QString added = QString::fromUtf8(id->trimmed());
            if (!hid_.isEmpty()) run({"hid", "remove", hid_});
            hid_ = added.contains(QLatin1Char('{'))
                       ? QJsonDocument::fromJson(*id).object().value("id").toVariant().toString()
                       : added;
        }
        // A classic headset paired and unpaired, and a GATT peripheral, under a new identity each time.
        const QString address = QStringLiteral("10-20-30-40-%1-%2")
                                    .arg(n / 256 % 256, 2, 16, QLatin1Char('0'))
                                    .arg(n % 256, 2, 16, QLatin1Char('0'));
        run({"classic", "add", address, "--name", QStringLiteral("Headset %1").arg(n), "--cod", "0x240404",
             "--connected", "--level", "headset=" + level});
        if (!classic_.isEmpty()) run({"classic", "remove", classic_});
        classic_ = address;
        run({"gatt", "add", QStringLiteral("band-%1").arg(n), "--name", QStringLiteral("Band %1").arg(n), "--battery",
             level, "--notify", "--linked"});
        if (n >= 1) run({"gatt", "remove", QStringLiteral("band-%1").arg(n - 1)});
        // A phone on USB, trusted, with its watch; the user's own phones come back, a new one now and then.
        const QString udid = n % 3 == 0 ? QStringLiteral("00008110-NEW%1").arg(n, 8, 10, QLatin1Char('0'))
                                        : QStringLiteral("00008110-OWN%1").arg(own, 8, 10, QLatin1Char('0'));
        run({"phone", "add", udid, "--name", QStringLiteral("iPhone %1").arg(n), "--type", "iPhone15,2", "--usb"});
        run({"phone", "trust", udid});
        run({"watch", "add", udid, udid + "-W", "--level", level});
        if (!phone_.isEmpty() && phone_ != udid) run({"phone", "remove", phone_});
        phone_ = udid;
    }

private:
    void run(const QStringList& arguments) { system_.sim(arguments); }

    System& system_;
    int step_ = 0;
    QString hid_;
    QString classic_;
    QString phone_;
};

// The global shortcut twice, the dropdown open for two seconds in between.
bool openAndCloseDropdown(System& system)
{
    if (!system.pressShortcut()) return false;
    sleepSeconds(2);
    return system.pressShortcut();
}

int runChurn(System& system, int minutes)
{
    Churn churn(system);
    const double startMb = idlebench::snapshot(system.appPid()).residentMb;
    say(QStringLiteral("churn: minute  resident MB  threads"));
    say(QStringLiteral("       %1 %2 %3")
            .arg(0, 6)
            .arg(startMb, 12, 'f', 1)
            .arg(idlebench::snapshot(system.appPid()).threads.size(), 8));
    double peak = startMb;
    double last = startMb;
    for (int minute = 1; minute <= minutes; ++minute) {
        // The user looks at the dropdown once a minute: the device rows are built, kept and hidden again.
        if (!openAndCloseDropdown(system)) {
            say(QStringLiteral("the dropdown did not open and close"));
            return 1;
        }
        const std::int64_t end = idlebench::monotonicNs() + 60'000'000'000;
        while (idlebench::monotonicNs() < end) {
            churn.step();
            sleepSeconds(2);
        }
        const ProcessSnapshot now = idlebench::snapshot(system.appPid());
        if (!now.valid) {
            say(QStringLiteral("ambrel has gone (see %1)").arg(system.logPath()));
            return 1;
        }
        last = now.residentMb;
        peak = std::max(peak, last);
        say(QStringLiteral("       %1 %2 %3").arg(minute, 6).arg(last, 12, 'f', 1).arg(now.threads.size(), 8));
    }
    say(QStringLiteral("churn: %1 MB at the start, %2 MB at the end, %3 MB at most")
            .arg(startMb, 0, 'f', 1)
            .arg(last, 0, 'f', 1)
            .arg(peak, 0, 'f', 1));
    return 0;
}

// --startup: from exec to the first drawn battery icon, for the app (its log's "first image drawn" line, in
// CLOCK_MONOTONIC) and the reference (its "first frame" line), each in milliseconds; none, with the reason, when the
// moment never came.
std::optional<double> appStartupMs(const QString& bin, const QString& scenario, QString& error,
                                   std::optional<double>& referenceMs)
{
    System system(bin, false);
    if (!system.startSimulator(scenario)) {
        error = system.error();
        return std::nullopt;
    }

    // The reference first, in the same home and environment, so both start on the same warm caches.
    {
        QProcess reference;
        reference.setProcessEnvironment(system.environment());
        const double started = static_cast<double>(idlebench::monotonicNs()) / 1e6;
        reference.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--reference"), QStringLiteral("--first-frame")});
        const std::int64_t end = idlebench::monotonicNs() + 30'000'000'000;
        while (!referenceMs && idlebench::monotonicNs() < end && reference.waitForReadyRead(1000))
            while (reference.canReadLine()) {
                const QByteArray line = reference.readLine().trimmed();
                if (line.startsWith("first frame ")) referenceMs = line.mid(12).toDouble() - started;
            }
        reference.terminate();
        if (!reference.waitForFinished(10000)) reference.kill();
    }

    const double started = static_cast<double>(idlebench::monotonicNs()) / 1e6;
    if (!system.launchApp({})) {
        error = system.error();
        return std::nullopt;
    }
    static const QRegularExpression drawn(QStringLiteral("first image drawn \\(monotonic clock ([0-9.]+) ms\\)"));
    std::optional<double> at;
    system.waitFor(
        [&] {
            const QRegularExpressionMatch match = drawn.match(system.log());
            if (match.hasMatch()) at = match.captured(1).toDouble();
            return at.has_value();
        },
        60);
    if (!at) {
        error = QStringLiteral("no first drawn image in the app's log");
        return std::nullopt;
    }
    return *at - started;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runStartup(const QString& bin, const QString& scenario, int rounds)
{
    say(QStringLiteral("Start-up, exec to the first drawn icon, ms (a fresh home each round, the simulated Mac serving "
                       "it, onboarding done)"));
    say(QStringLiteral("  round       ambrel   reference"));
    std::vector<double> app;
    std::vector<double> reference;
    for (int round = 1; round <= rounds; ++round) {
        QString error;
        std::optional<double> referenceMs;
        const std::optional<double> appMs = appStartupMs(bin, scenario, error, referenceMs);
        if (!appMs || !referenceMs) {
            say(QStringLiteral("  round %1: %2")
                    .arg(round)
                    .arg(error.isEmpty() ? QStringLiteral("no reference frame") : error));
            return 1;
        }
        app.push_back(*appMs);
        reference.push_back(*referenceMs);
        say(QStringLiteral("  %1 %2 %3").arg(round, 5).arg(*appMs, 12, 'f', 1).arg(*referenceMs, 11, 'f', 1));
    }
    const double a = median(app);
    const double r = median(reference);
    say(QStringLiteral("  median %1 %2   %3× the reference (goal ≤ %4×: %5)")
            .arg(a, 11, 'f', 1)
            .arg(r, 11, 'f', 1)
            .arg(a / r, 0, 'f', 2)
            .arg(kGoalStartupRatio, 0, 'f', 1)
            .arg(a / r <= kGoalStartupRatio ? QStringLiteral("met") : QStringLiteral("not met")));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--reference") return runReference(argc, argv);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The idle cost of ambrel beside a minimal Qt status item."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("length of each sampling window"),
                                     QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption settle(QStringLiteral("settle"), QStringLiteral("seconds to wait before each window"),
                                    QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("the simulator's scenario"),
                                      QStringLiteral("NAME"), QStringLiteral("desk-accessories"));
    const QCommandLineOption churn(QStringLiteral("churn"),
                                   QStringLiteral("bring devices in and out for MINUTES, printing resident memory"),
                                   QStringLiteral("MINUTES"));
    const QCommandLineOption wrap(QStringLiteral("wrap"), QStringLiteral("start ambrel under this command (heaptrack)"),
                                  QStringLiteral("COMMAND"));
    const QCommandLineOption startup(QStringLiteral("startup"),
                                     QStringLiteral("time exec to the first drawn icon over ROUNDS fresh starts"),
                                     QStringLiteral("ROUNDS"));
    const QCommandLineOption keepHome(QStringLiteral("keep-home"), QStringLiteral("leave the AMBREL_HOME behind"));
    const QCommandLineOption bin(QStringLiteral("bin"), QStringLiteral("folder of ambrel and ambrel-sim"),
                                 QStringLiteral("DIR"), QCoreApplication::applicationDirPath());
    parser.addOptions({seconds, settle, scenario, churn, startup, wrap, keepHome, bin});
    parser.process(app);
    if (parser.isSet(startup))
        return runStartup(parser.value(bin), parser.value(scenario), std::max(1, parser.value(startup).toInt()));

    System system(parser.value(bin), parser.isSet(keepHome));
    say(QStringLiteral("AMBREL_HOME=%1, scenario %2").arg(system.home(), parser.value(scenario)));
    if (!system.start(parser.value(scenario), parser.value(wrap).split(QLatin1Char(' '), Qt::SkipEmptyParts))) {
        say(QStringLiteral("could not start: ") + system.error());
        return 1;
    }
    const double settleSeconds = parser.value(settle).toDouble();
    sleepSeconds(settleSeconds);

    if (parser.isSet(churn)) return runChurn(system, parser.value(churn).toInt());

    if (const auto cold = system.helperColdCpuMs())
        say(QStringLiteral("The helper's CPU from its start to its first answers: %1 ms (goal ≤ %2 ms)")
                .arg(*cold, 0, 'f', 1)
                .arg(kGoalColdHelperCpuMs, 0, 'f', 0));
    else
        say(QStringLiteral("The helper's CPU at its first answers could not be read"));

    const double window = std::max(1.0, parser.value(seconds).toDouble());
    const pid_t helper = system.helperPid();
    const Sampled idle = sample(system, helper, window);
    const double wakeupsGoal = wakeupsGoalFor(parser.value(scenario));
    report(QStringLiteral("Idle, the dropdown never opened"), wakeupsGoal, idle.app, idle.reference, idle.helper,
           idle.widgetHost);

    if (!openAndCloseDropdown(system)) {
        say(QStringLiteral("the dropdown did not open and close"));
        return 1;
    }
    sleepSeconds(settleSeconds);
    const Sampled after = sample(system, helper, window);
    report(QStringLiteral("Idle after the dropdown was opened and closed once"), wakeupsGoal, after.app,
           after.reference, after.helper, after.widgetHost);
    return 0;
}
