#pragma once

#include <QtCore/QtGlobal>

namespace platform {

// Qt 6.4 reads the backend choice once, when the first media object is made. The FFmpeg backend ships with Qt
// Multimedia and decodes every type we play by itself; the GStreamer backend needs the system's plugin packages and
// crashes while constructing a player when they are missing. An explicit QT_MEDIA_BACKEND wins.
inline void chooseMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace platform
