#pragma once

#include "platform/SystemInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace tutorial {

// The tutorial's video player switches on the OS version: from macOS 26 on it starts the player at once.
bool isTahoeOrLater(const platform::OperatingSystemVersion& version);

// What the file system says about the video file. `size` and `modified` are absent when the attributes do not
// carry them; `attributesError` is set (and the other two absent) when they could not be read at all.
struct VideoFileFacts {
    bool exists = false;
    std::optional<std::int64_t> size;
    std::optional<QDateTime> modified;
    std::optional<QString> attributesError;

    bool operator==(const VideoFileFacts&) const = default;
};

// Reads the facts of the file at `path` now (on the calling thread; a local stat).
VideoFileFacts readVideoFileFacts(const QString& path);

// What the media framework learnt of the video, as far as a player got with it. Qt has no export session, so
// `exportable` is always false here; `durationSeconds` is NaN while it is unknown.
struct VideoAssetFacts {
    bool playable = false;
    bool readable = false;
    bool exportable = false;
    int videoTracks = 0;
    int audioTracks = 0;
    double durationSeconds = 0;
};

struct VideoDiagnosticsInputs {
    QString reason;
    platform::OperatingSystemVersion systemVersion;
    QString videoPath;
    VideoFileFacts file;
    // Only read when the file exists; none when no player ever opened it (written as "AVAsset Created: false").
    std::optional<VideoAssetFacts> asset;
    QDateTime timestamp;
};

// The multi-line diagnostics block, lines joined by "\n": "📹 VIDEO DIAGNOSTICS", then "├─ " lines for the reason,
// the OS version, the Tahoe switch, the path and the file (its size in KB with two decimals and its modification
// date, or the attributes error) and the asset's flags, track counts and duration, then "└─ Timestamp: ". Dates are
// written as the Mac describes them: "2026-01-05 09:00:00 +0000", in UTC.
QString videoDiagnosticsText(const VideoDiagnosticsInputs& inputs);

// "yyyy-MM-dd HH:mm:ss +0000" in UTC.
QString describeDate(const QDateTime& date);

} // namespace tutorial
