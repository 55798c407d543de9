#pragma once

#include "platform/AudioPlayer.h"
#include "platform/VideoPlayer.h"

#include <QtCore/QString>

#include <functional>

namespace platform {

// The player makers of libAmbrelMedia.so (platform/media/MediaModule.h), which holds everything of Qt Multimedia.
// The plug-in is loaded by the first player asked for, so a run that plays no sound and no video never maps the
// media libraries. Only the plug-in the build made is loaded: its bytes are read, checked against the SHA-256 the
// program was built with (the helper trusts the app by its executable's digest, which a swapped plug-in would get
// around) and loaded from that very copy. When it cannot be used (missing, changed, not a plug-in, of another ABI
// version), that is told once through the log and every player made is null: sounds and the tutorial video stand
// down, as on a machine without audio output. Once loaded it stays for the rest of the process.
struct MediaPlayerFactories {
    AudioPlayerFactory audio;
    VideoPlayerFactory video;

    using LogSink = std::function<void(const QString&)>;
    // Both makers share one loader of the plug-in at modulePath, whose SHA-256 must be expectedSha256 (lower-case
    // hex). Main thread only; log may be empty.
    static MediaPlayerFactories loadingOnFirstUse(const QString& modulePath, QByteArray expectedSha256, LogSink log);
    // The plug-in the build put beside the running program.
    static MediaPlayerFactories builtBesideProgram(LogSink log);
};

} // namespace platform
