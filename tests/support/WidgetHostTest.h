#pragma once

// The widget host and the plug-in as separate processes over a test's own home: the host's start-up line and
// control commands, its renders and trees on disk (waited for as they change, never by sleeping), a snapshot
// fixture in the app group's container, and a simulated Mac beside it.

#include "support/TempHome.h"

#include "platform/WidgetCenter.h"
#include "widgets/host/WidgetHostState.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>

namespace testing_support {

inline const QString kBin = QStringLiteral(AMBREL_BIN_DIR);
// How long the other process may take for what it is asked; every wait ends as soon as it has happened, so the
// deadline only has to outlast a fully loaded machine (a sanitized run beside every other test).
inline constexpr int kDeadlineMs = 30000;

class WidgetHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container_ = home_.paths().groupContainer();
        QDir().mkpath(container_);
        state_ = platform::widgetHostStateFolder(home_.paths());
        // Both programs' standard error, kept for the waits and passed on for the failure messages. Connected
        // first, so a wait's own check sees what has just arrived.
        for (const auto& [program, output] : {std::pair{&host_, &hostErr_}, std::pair{&sim_, &simErr_}}) {
            QObject::connect(program, &QProcess::readyReadStandardError, [process = program, seen = output] {
                const QByteArray chunk = process->readAllStandardError();
                seen->append(chunk);
                std::cerr << chunk.constData();
            });
        }
    }
    void TearDown() override
    {
        for (QProcess* process : {&host_, &sim_})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
    }

    QProcessEnvironment environment(const QString& entitlements = QStringLiteral("unset")) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AMBREL_HOME"), home_.root());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("AMBREL_WIDGETHOST_OPENER"), QString());
        if (entitlements != QLatin1String("unset")) env.insert(QStringLiteral("AMBREL_ENTITLEMENTS"), entitlements);
        return env;
    }

    // The rest of the first line of `seen` (a program's standard error so far) that holds `marker`, once that line
    // is whole.
    static std::optional<QByteArray> lineAfter(const QByteArray& seen, const QByteArray& marker)
    {
        const qsizetype at = seen.indexOf(marker);
        const qsizetype end = at < 0 ? -1 : seen.indexOf('\n', at);
        if (end < 0) return std::nullopt;
        return seen.mid(at + marker.size(), end - at - marker.size());
    }
    // Runs the event loop until the program has written a whole line holding `marker`, it ends or the deadline
    // passes; that line's rest after the marker.
    static std::optional<QByteArray> waitForLine(QProcess& process, const QByteArray& seen, const QByteArray& marker)
    {
        if (const auto line = lineAfter(seen, marker)) return line;
        QEventLoop loop;
        QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
            if (lineAfter(seen, marker)) loop.quit();
        });
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        return lineAfter(seen, marker);
    }

    // Starts `serve` (with `arguments`), done once the host says which system and bundle it serves, which it does
    // after its socket listens. Returns that line's bundle name.
    std::string startServing(const QStringList& arguments, const QString& entitlements = QStringLiteral("unset"))
    {
        hostErr_.clear();
        host_.setProcessEnvironment(environment(entitlements));
        host_.start(kBin + QStringLiteral("/ambrel-widgethost"), QStringList{QStringLiteral("serve")} + arguments);
        if (!host_.waitForStarted(5000)) return {};
        // ", bundle " as in "OS 26.0.0, bundle AmbrelModernWidgets": a refusal line may also name the bundle.
        return waitForLine(host_, hostErr_, ", bundle ").value_or(QByteArray()).toStdString();
    }
    std::string startHost(const QString& os, const QString& entitlements = QStringLiteral("unset"))
    {
        return startServing({QStringLiteral("--os"), os}, entitlements);
    }
    void stopHost()
    {
        host_.terminate();
        if (!host_.waitForFinished(5000)) host_.kill();
        host_.waitForFinished(5000);
    }

    // The simulated Mac of this home, serving once it says so.
    bool startSimulator(const QString& scenario)
    {
        sim_.setProcessEnvironment(environment());
        sim_.start(kBin + QStringLiteral("/ambrel-sim"),
                   {QStringLiteral("serve"), QStringLiteral("--scenario"), scenario});
        return sim_.waitForStarted(5000) && waitForLine(sim_, simErr_, "serving ");
    }
    int simulator(const QStringList& args) const
    {
        QProcess cli;
        cli.setProcessEnvironment(environment());
        cli.start(kBin + QStringLiteral("/ambrel-sim"), args);
        return cli.waitForFinished(kDeadlineMs) ? cli.exitCode() : -1;
    }

    QJsonObject command(const QStringList& args) const
    {
        QProcess cli;
        cli.setProcessEnvironment(environment());
        cli.start(kBin + QStringLiteral("/ambrel-widgethost"), args);
        cli.waitForFinished(20000);
        return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    }

    void writeSnapshot(qint64 agoSeconds, bool running = true, int schema = 1, bool corrupt = false) const
    {
        const QString generated =
            QDateTime::currentDateTimeUtc().addSecs(-agoSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        QByteArray json =
            QStringLiteral(
                R"({"appIsRunning":%1,"appVersion":"1.6.2","bluetoothStatus":"authorized","buildFlavor":"direct",)"
                R"("devices":[{"aliasIDs":[],"batteries":[],"isApproximate":false,"isCharging":false,)"
                R"("isConnected":true,"isPluggedIn":false,"isThisMac":false,"key":"dev:0000000a","kindRaw":"mouse",)"
                R"("lastSeen":"%2","name":"Mouse","percent":42,"symbolName":"computermouse"}],)"
                R"("generatedAt":"%2","knownDevices":[],"mac":{"chargeLimitPercent":80,"hasBattery":true,)"
                R"("isChargingBattery":false,"isDischargingByAmbrel":false,"isHeldByAmbrel":false,)"
                R"("isHeldBySystem":false,"isLowPowerMode":false,"isPluggedIn":false,"name":"MacBook",)"
                R"("percent":%4,"symbolName":"laptopcomputer"},"pinnedKeys":[],"schemaVersion":%3})")
                .arg(running ? QStringLiteral("true") : QStringLiteral("false"), generated)
                .arg(schema)
                .arg(agoSeconds == 0 ? 11 : 57)
                .toUtf8();
        if (corrupt) json.chop(10);
        QFile file(container_ + QStringLiteral("/widget-snapshot.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    QJsonObject tree(const QString& id) const
    {
        QFile file(state_ + QStringLiteral("/renders/") + id + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Runs the event loop until `done` holds, checking it whenever the file at `path` (which another process
    // writes, in place or by renaming a new one over it) or its folder changes; false after the deadline or when
    // the host has ended.
    bool waitForFile(const QString& path, const std::function<bool()>& done) const
    {
        QFileSystemWatcher watcher;
        watcher.addPath(QFileInfo(path).absolutePath());
        const auto follow = [&] {
            if (!watcher.files().contains(path) && QFile::exists(path)) watcher.addPath(path);
        };
        follow();
        if (done()) return true;
        QEventLoop loop;
        const auto check = [&] {
            follow();
            if (done()) loop.quit();
        };
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, check);
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, check);
        QObject::connect(&host_, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }
    QString renderPath(const QString& id, const char* suffix) const
    {
        return state_ + u'/' + QString::fromLatin1(widgethost::kRendersFolder) + u'/' + id +
               QString::fromLatin1(suffix);
    }
    bool waitForTree(const QString& id, const std::function<bool(const QJsonObject&)>& done) const
    {
        return waitForFile(renderPath(id, ".json"), [&] { return done(tree(id)); });
    }
    // The widget's picture once its tree shows the timeline's entry, past the placeholder the host draws first (the
    // picture is written before its tree).
    QImage firstRealRender(const QString& id) const
    {
        if (!waitForTree(id, [](const QJsonObject& t) { return !t.value("isPlaceholder").toBool(true); })) return {};
        return QImage(renderPath(id, ".png"));
    }
    // The alpha of the container between a small widget's edge and its content (the 16 pt margin), left middle.
    static int marginAlpha(const QImage& image)
    {
        const double ratio = image.width() / 170.0;
        return qAlpha(image.pixel(static_cast<int>(6 * ratio), static_cast<int>(85 * ratio)));
    }

    // Whether a text the widget draws starts with `start`: a level it shows, never the digits of the entry's date
    // or of a position that the tree also holds.
    static bool showsText(const QJsonValue& node, const QString& start)
    {
        if (node.isArray()) {
            const QJsonArray items = node.toArray();
            return std::any_of(items.begin(), items.end(), [&](const QJsonValue& v) { return showsText(v, start); });
        }
        if (!node.isObject()) return false;
        const QJsonObject object = node.toObject();
        if (object.value(QLatin1String("text")).toString().startsWith(start)) return true;
        return std::any_of(object.begin(), object.end(), [&](const QJsonValue& v) { return showsText(v, start); });
    }

    testing_support::TempHome home_;
    QString container_, state_;
    QProcess host_, sim_;
    QByteArray hostErr_, simErr_;
};

} // namespace testing_support
