#include "sim/daemon/DeviceToolProcess.h"

#include "platform/Paths.h"
#include "platform/sim/SimProtocol.h"
#include "platform/sim/SocketSimChannel.h"
#include "sim/DeviceTools.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

namespace sim {

namespace {

namespace ld = platform::simproto::lockdown;

// Enough to fill any pipe many times over, so a reader that leaves standard error unread is stuck behind it.
constexpr qsizetype kFloodBytes = 32 * 1024 * 1024;

void write(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int runAsDeviceTool(const QString& tool, const QStringList& arguments)
{
    const platform::Paths paths = platform::Paths::fromEnvironment();
    QJsonObject run;
    {
        // Closed before any hang, so a tool that never ends does not keep the simulator from its idle exit.
        platform::SocketSimChannel channel(platform::SocketSimChannel::socketPath(paths.runtime()));
        const auto reply = channel.call(
            QString::fromLatin1(ld::kToolsRun),
            {{QLatin1String(ld::kTool), tool}, {QLatin1String(ld::kArguments), QJsonArray::fromStringList(arguments)}});
        if (!reply || !reply.value().isObject()) {
            write(stderr,
                  QStringLiteral("%1: %2\n")
                      .arg(tool, reply ? QStringLiteral("malformed answer of the simulated Mac") : reply.error())
                      .toUtf8());
            return 1;
        }
        run = reply.value().toObject();
    }
    const QString fault = run.value(QLatin1String(ld::kFault)).toString();
    if (fault == DeviceTools::faultName(ToolFault::hang)) {
        for (;;)
            ::pause();
    }
    const qint64 delayMs = run.value(QLatin1String(ld::kDelayMs)).toInteger();
    // The stand-in of a device that is slow to answer, as the simulated lockdown shim spends it.
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(delayMs, 3600 * 1000)));
    if (fault == DeviceTools::faultName(ToolFault::floodStderr)) {
        const QByteArray chunk(64 * 1024, 'E');
        for (qsizetype sent = 0; sent < kFloodBytes; sent += chunk.size())
            write(stderr, chunk);
    }
    if (fault == DeviceTools::faultName(ToolFault::garbage)) {
        write(stdout, QByteArray("\xff\xfe<plist>\xc3\x28\xa0\xa1 not text \xe2\x82\n"));
        return 0;
    }
    write(stderr, run.value(QLatin1String(ld::kStderr)).toString().toUtf8());
    write(stdout, run.value(QLatin1String(ld::kStdout)).toString().toUtf8());
    return run.value(QLatin1String(ld::kExitStatus)).toInt(1);
}

} // namespace sim
