#pragma once

#include "platform/AudioPlayer.h"
#include "platform/VideoPlayer.h"

#include <QtCore/QString>

#include <functional>

namespace platform {

// The player makers of libAmbrelMedia.so (platform/media/MediaModule.h), which holds everything of Qt Multimedia.
// The plug-in is loaded by the first player asked for, so a run that plays no sound and no video never maps the
// media libraries. When it cannot be loaded (missing, of another ABI version, not a plug-in), that is told once
// through the log and every player made is null: sounds and the tutorial video stand down, as on a machine without
// audio output. The plug-in stays loaded for the rest of the process once loaded.
struct MediaPlayerFactories {
    AudioPlayerFactory audio;
    VideoPlayerFactory video;

    using LogSink = std::function<void(const QString&)>;
    // Both makers share one loader of the plug-in at modulePath. Main thread only; log may be empty.
    static MediaPlayerFactories loadingOnFirstUse(const QString& modulePath, LogSink log);
    // The plug-in beside the running program, where the build puts it.
    static QString modulePathBesideProgram();
};

} // namespace platform
