// ambrel-widgethost: the stand-in for the system's widget host. `serve` keeps the placed widgets and renders them;
// every other first argument is a command sent to the serving host over its control socket; `render-once` draws one
// widget without a serving host.
//
// The system version the plug-in is told (and so its bundle) is the simulated Mac's, read once as `serve` starts:
// `ambrel-sim set system.osVersion 15.5` takes effect at the host's next start. `serve --os VERSION` overrides it for
// a host that runs without a simulated Mac (`render-once` never reads one and takes --os, 26.0 by default).

#include "platform/MainThreadWaits.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/WidgetCenter.h"
#include "platform/factory/PlatformFactory.h"
#include "platform/linux/GlibcMallocTuning.h"
#include "platform/linux/InotifyDarwinNotifyCenter.h"
#include "platform/linux/WorkerThreadCore.h"
#include "platform/qt/UnsupportedWindowNotes.h"
#include "widgets/host/ControlServer.h"
#include "widgets/host/DesktopWindow.h"
#include "widgets/host/PluginLoader.h"
#include "widgets/host/WidgetHost.h"
#include "widgets/host/WidgetHostRender.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>

namespace {

void logLine(const QString& line)
{
    std::fprintf(stderr, "ambrel-widgethost: %s\n", qPrintable(line));
    std::fflush(stderr);
}

int fail(const QString& message, int code = 1)
{
    logLine(message);
    return code;
}

QString siblingProgram(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

std::optional<platform::OperatingSystemVersion> parseVersion(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.isEmpty() || parts.size() > 3) return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0) return std::nullopt;
    }
    return platform::OperatingSystemVersion{numbers[0], numbers[1], numbers[2]};
}

QString pluginPath(const QString& given)
{
    if (!given.isEmpty()) return given;
    const QString fromEnv = qEnvironmentVariable("AMBREL_WIDGETS_PLUGIN");
    return fromEnv.isEmpty() ? siblingProgram("libAmbrelWidgets.so") : fromEnv;
}

// The value of --name VALUE in args, removed from it.
QString takeOption(QStringList& args, const QString& name, const QString& fallback = {})
{
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size()) return fallback;
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

bool takeFlag(QStringList& args, const QString& name)
{
    return args.removeAll(name) > 0;
}

int serve(QStringList args)
{
    const bool window = takeFlag(args, QStringLiteral("--window"));
    const QString plugin = pluginPath(takeOption(args, QStringLiteral("--plugin")));
    const QString osGiven = takeOption(args, QStringLiteral("--os"));
    if (!args.isEmpty()) return fail(QStringLiteral("serve takes --window, --plugin PATH and --os VERSION"));

    // It runs as long as the desktop does, like the app: the same fixed mmap threshold and few arenas keep freed
    // memory from lingering.
    platform::tuneMallocForALongRunningProcess();
    // No one waits on the desktop's pictures, drawn a few at a time: the host's threads (the ones made from here on
    // inherit it) keep to one core, where each hand-over between them is a switch on that core instead of the wake
    // of an idle one.
    platform::keepWorkerThreadsOnOneCore();
    platform::keepThreadWithWorkers(true);
    // Qt's shared pool, where every picture is painted (paintOnPooledThread), would start one thread per core and
    // end each after 30 s idle, so a picture painted now and then would make new ones every time; one, kept, paints
    // them all.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

    const platform::Paths paths = platform::Paths::fromEnvironment();
    platform::QtScheduler scheduler;
    widgethost::HostClock clock(scheduler);

    // The system version comes from the simulated Mac (one bounded read, before the loop runs), unless --os says it.
    platform::OperatingSystemVersion os;
    if (!osGiven.isEmpty()) {
        const auto parsed = parseVersion(osGiven);
        if (!parsed) return fail(QStringLiteral("--os takes a version such as 26.0"));
        os = *parsed;
    } else {
        auto mac =
            platform::PlatformFactory::createForDaemon(platform::PlatformKind::simulatedMac, paths, scheduler, logLine);
        if (!mac) return fail(QStringLiteral("no simulated Mac: ") + mac.error());
        os = mac.value()->systemInfo().operatingSystemVersion();
    }

    widgethost::HostCallbacks callbacks{&clock, nullptr};
    const AmbrelWidgetHostInfo info = widgethost::hostInfo(os, &callbacks);
    auto extension = widgethost::LoadedExtension::load(plugin, info);
    if (!extension) return fail(extension.error(), 2);

    platform::InotifyDarwinNotifyCenter notices(paths.runtime(), logLine);
    widgethost::WidgetHost::Options options;
    options.stateFolder = platform::widgetHostStateFolder(paths);
    const QString opener = qEnvironmentVariable("AMBREL_WIDGETHOST_OPENER", siblingProgram("ambrel"));
    options.opener = opener;
    options.simulatorControl = siblingProgram("ambrel-sim");
    widgethost::WidgetHost host(extension.value()->bundle(), scheduler, clock, notices, options, logLine);
    callbacks.host = &host;

    QDir().mkpath(paths.runtime());
    widgethost::ControlServer server(host, scheduler, paths.runtime(), logLine);
    if (!server.listen()) return 1;
    host.start();
    logLine(QStringLiteral("OS %1.%2.%3, bundle %4")
                .arg(os.major)
                .arg(os.minor)
                .arg(os.patch)
                .arg(extension.value()->bundle().name()));

    std::unique_ptr<widgethost::DesktopWindow> desktop;
    if (window) {
        desktop = std::make_unique<widgethost::DesktopWindow>(host);
        desktop->show();
    }
    const platform::mainthreadwaits::EventLoopScope loop;
    const int code = QCoreApplication::exec();
    callbacks.host = nullptr;
    return code;
}

int renderOnce(QStringList args)
{
    const QString kind = widgethost::kindFromArgument(takeOption(args, QStringLiteral("--kind")));
    const auto family =
        widgethost::familyFromArgument(takeOption(args, QStringLiteral("--family"), QStringLiteral("systemSmall")));
    const QString values = takeOption(args, QStringLiteral("--values"));
    const QString mode = takeOption(args, QStringLiteral("--mode"), QStringLiteral("fullColor"));
    const QString nowText = takeOption(args, QStringLiteral("--now"));
    const QString out = takeOption(args, QStringLiteral("--out"));
    const QString scheme = takeOption(args, QStringLiteral("--scheme"), QStringLiteral("light"));
    const auto os = parseVersion(takeOption(args, QStringLiteral("--os"), QStringLiteral("26.0")));
    const QString plugin = pluginPath(takeOption(args, QStringLiteral("--plugin")));
    if (!args.isEmpty() || out.isEmpty() || !family || !os)
        return fail(
            QStringLiteral("render-once --kind K --family F [--values k=v,…] [--mode M] [--now ISO] [--scheme S] "
                           "[--os V] --out FILE.png"));

    platform::QtScheduler scheduler;
    widgethost::HostClock clock(scheduler);
    if (!nowText.isEmpty()) {
        const QDateTime now = QDateTime::fromString(nowText, Qt::ISODate);
        if (!now.isValid()) return fail(QStringLiteral("--now takes an ISO 8601 time"));
        clock.advance(now.toMSecsSinceEpoch() - clock.nowMilliseconds());
    }
    widgethost::HostCallbacks callbacks{&clock, nullptr};
    auto extension = widgethost::LoadedExtension::load(plugin, widgethost::hostInfo(*os, &callbacks));
    if (!extension) return fail(extension.error(), 2);
    const widgetext::WidgetDeclaration* decl = extension.value()->bundle().widget(kind);
    if (!decl) return fail(QStringLiteral("no widget of kind %1").arg(kind));

    widgethost::HostEnvironment env;
    if (auto applied = widgethost::applyEnvironmentSetting(env, QStringLiteral("renderingMode"), mode); !applied)
        return fail(applied.error());
    if (auto applied = widgethost::applyEnvironmentSetting(env, QStringLiteral("colorScheme"), scheme); !applied)
        return fail(applied.error());
    auto stored = widgethost::valuesFromArguments(
        decl->intent(), values.isEmpty() ? QStringList() : values.split(u' ', Qt::SkipEmptyParts));
    if (!stored) return fail(stored.error());
    const auto intent = widgetmodel::intentValuesFromJson(decl->intent(), stored.value(), QLocale(env.locale));
    const widgetext::TimelineHandle timeline = decl->timeline(intent, {});
    if (timeline.entries.empty()) return fail(QStringLiteral("the extension gave no entry"));
    const widgetext::WidgetEntryDrawing drawing =
        timeline.entries.front().draw(widgethost::hostEnvironmentFor(env, *family));
    const widgethost::RenderedEntry rendered = widgethost::renderEntry(drawing, *family, env);
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!rendered.image.save(out)) return fail(QStringLiteral("cannot write %1").arg(out));
    QFile tree(QFileInfo(out).path() + u'/' + QFileInfo(out).completeBaseName() + QStringLiteral(".json"));
    if (!tree.open(QIODevice::WriteOnly) || tree.write(QJsonDocument(rendered.tree).toJson()) < 0)
        return fail(QStringLiteral("cannot write %1").arg(tree.fileName()));
    return 0;
}

int command(const QStringList& args)
{
    const platform::Paths paths = platform::Paths::fromEnvironment();
    QLocalSocket socket;
    socket.connectToServer(QDir(paths.runtime()).filePath(QString::fromLatin1(widgethost::kSocketName)));
    if (!socket.waitForConnected(3000)) return fail(QStringLiteral("no widget host is serving (start it with serve)"));
    socket.write(widgethost::controlLine(args));
    socket.flush();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(15000)) return fail(QStringLiteral("the widget host did not answer"));
    const QByteArray reply = socket.readLine();
    std::fwrite(reply.constData(), 1, static_cast<std::size_t>(reply.size()), stdout);
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    return object.value(QLatin1String("ok")).toBool() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    platform::Paths::adoptBuildTreeHome();
    platform::Paths::keepRuntimeFilesUnderHome();
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        std::fprintf(stderr, "usage: ambrel-widgethost serve [--window] [--plugin PATH] [--os VERSION] | "
                             "render-once … | place KIND FAMILY [k=v…] | "
                             "remove ID | configure ID k=v… | list | env k=v… | render-now | click ID X Y | reload | "
                             "advance SECONDS | fail-configurations on|off | gallery\n");
        return args.isEmpty() ? 1 : 0;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("serve") || first == QLatin1String("render-once")) {
        platform::silenceUnsupportedWindowNotes();
        QApplication app(argc, argv);
        return first == QLatin1String("serve") ? serve(args) : renderOnce(args);
    }
    QCoreApplication app(argc, argv);
    args.prepend(first);
    return command(args);
}
