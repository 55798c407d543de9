#include "helper/PmsetRunner.h"

#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

StatusOutcome PmsetRunner::run(bool on) const
{
    QProcess process;
    process.setProgram(toolPath_);
    process.setArguments(
        {QStringLiteral("-a"), QStringLiteral("lowpowermode"), on ? QStringLiteral("1") : QStringLiteral("0")});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(-1)) return {false, QStringLiteral("Could not launch pmset: ") + process.errorString()};

    // QProcess keeps draining the error pipe while it waits, so a chatty tool never
    // blocks on a full pipe; the buffer holds everything up to end of file.
    process.waitForFinished(-1);
    const QByteArray errorOutput = process.readAllStandardError();

    const int status = process.exitCode();
    if (process.exitStatus() == QProcess::NormalExit && status == 0) return {true, std::nullopt};
    QString message = QStringLiteral("pmset exited with status %1").arg(status);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(errorOutput);
    text = decoder.hasError() ? QString() : text.trimmed();
    if (!text.isEmpty()) message += QStringLiteral(": ") + text;
    return {false, message};
}
