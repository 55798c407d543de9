/*
 * Exports the C entries a program looks up by name: the ABI version to compare first, then the
 * table of player makers.
 */
#include "platform/media/MediaModule.h"
#include "platform/media/QtMultimediaAudioPlayer.h"
#include "platform/media/QtMultimediaVideoPlayer.h"

namespace {

platform::AudioPlayer* makeAudioPlayer()
{
    return new platform::QtMultimediaAudioPlayer;
}

platform::VideoPlayer* makeVideoPlayer()
{
    return new platform::QtMultimediaVideoPlayer;
}

// Static and constant, so the pointer handed out stays valid while the plug-in is loaded.
constexpr AmbrelMediaModule kModule{&makeAudioPlayer, &makeVideoPlayer};

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint32_t ambrel_media_abi_version()
{
    return platform::media::kAbiVersion;
}

__attribute__((visibility("default"))) const AmbrelMediaModule* ambrel_media_module()
{
    return &kModule;
}
}
