/*
 * Gathers what is known of the tutorial's video and writes it as one block of text.
 * readVideoFileFacts asks the file system, and its result goes with the player's facts and a time
 * into VideoDiagnosticsInputs. videoDiagnosticsText only formats those inputs and reads no file or
 * clock itself, so equal inputs give equal text.
 */
#include "ui/tutorial/VideoDiagnostics.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <cmath>

namespace tutorial {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString twoDecimals(double value)
{
    // QString::asprintf ignores the locale, so the decimal separator is a point everywhere.
    return QString::asprintf("%.2f", value);
}

} // namespace

bool isTahoeOrLater(const platform::OperatingSystemVersion& version)
{
    // Only the major number counts: 25.9 is false and 26.0 is true.
    return version.major >= 26;
}

VideoFileFacts readVideoFileFacts(const QString& path)
{
    VideoFileFacts facts;
    const QFileInfo info(path);
    // An empty path counts as a missing file; the other facts then stay absent.
    facts.exists = !path.isEmpty() && info.exists();
    if (!facts.exists) return facts;
    // A path that exists but whose metadata cannot be had (a vanished target, a folder in its place) is reported
    // as an attributes error, as the file manager's attributesOfItem throws there.
    if (!info.isFile()) {
        facts.attributesError = QStringLiteral("The item at the path is not a regular file.");
        return facts;
    }
    facts.size = info.size();
    const QDateTime modified = info.lastModified();
    // An invalid date is left absent, so the block omits its line rather than printing an empty
    // one.
    if (modified.isValid()) facts.modified = modified;
    return facts;
}

QString describeDate(const QDateTime& date)
{
    // The fixed suffix is true only because of the conversion to UTC: 10:00 at one hour ahead is
    // written as 09:00:00 +0000.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString videoDiagnosticsText(const VideoDiagnosticsInputs& in)
{
    const auto& v = in.systemVersion;
    QStringList lines;
    lines << QStringLiteral("📹 VIDEO DIAGNOSTICS");
    lines << QStringLiteral("├─ Reason: ") + in.reason;
    lines << QStringLiteral("├─ macOS Version: %1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
    lines << QStringLiteral("├─ Is Tahoe (26.0+): ") + boolText(isTahoeOrLater(v));
    lines << QStringLiteral("├─ Major Version: ") + QString::number(v.major);
    lines << QStringLiteral("├─ Video URL: ") + in.videoPath;
    lines << QStringLiteral("├─ File Exists: ") + boolText(in.file.exists);
    // For a missing file the asset's lines are left out as well, even if the inputs carry asset
    // facts.
    if (in.file.exists) {
        if (in.file.attributesError) {
            lines << QStringLiteral("├─ File Attributes Error: ") + *in.file.attributesError;
        } else {
            // Bytes are divided by 1024: a size of 1536 is written as "1.50 KB".
            if (in.file.size)
                lines << QStringLiteral("├─ File Size: ") + twoDecimals(static_cast<double>(*in.file.size) / 1024.0) +
                             QStringLiteral(" KB");
            if (in.file.modified) lines << QStringLiteral("├─ Modified: ") + describeDate(*in.file.modified);
        }
        if (const auto& asset = in.asset) {
            lines << QStringLiteral("├─ AVAsset Created: true");
            lines << QStringLiteral("├─ AVAsset Playable: ") + boolText(asset->playable);
            lines << QStringLiteral("├─ AVAsset Readable: ") + boolText(asset->readable);
            lines << QStringLiteral("├─ AVAsset Exportable: ") + boolText(asset->exportable);
            lines << QStringLiteral("├─ Video Tracks: ") + QString::number(asset->videoTracks);
            lines << QStringLiteral("├─ Audio Tracks: ") + QString::number(asset->audioTracks);
            // NaN and infinity both come out as Unknown; 6 seconds are written as "6.00s".
            lines << (std::isfinite(asset->durationSeconds)
                          ? QStringLiteral("├─ Duration: ") + twoDecimals(asset->durationSeconds) + u's'
                          : QStringLiteral("├─ Duration: Unknown"));
        } else {
            lines << QStringLiteral("├─ AVAsset Created: false");
        }
    }
    lines << QStringLiteral("├─ AVKit Available: true");
    lines << QStringLiteral("└─ Timestamp: ") + describeDate(in.timestamp);
    // The block has no line break at its end.
    return lines.join(u'\n');
}

} // namespace tutorial
