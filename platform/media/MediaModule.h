#pragma once

#include "platform/AudioPlayer.h"
#include "platform/VideoPlayer.h"

#include <cstdint>

// The interface between a program and libAmbrelMedia.so, the plug-in that holds everything of Qt Multimedia: a
// program links none of it, so the media library and the hundred libraries of its backend are mapped only once a
// sound or the tutorial video first plays, and not at all in a run that plays neither. The program loads the
// plug-in, checks its ABI version and asks its C entry for the player makers. Header only; both sides build the
// players' abstract classes from platform/, and a plug-in of another version is refused, never called.

namespace platform::media {

// Raised whenever the entry, the table or an abstract class that crosses the boundary changes.
inline constexpr std::uint32_t kAbiVersion = 2;
// std::uint32_t ambrel_media_abi_version(void)
inline constexpr const char* kAbiVersionSymbol = "ambrel_media_abi_version";
// const AmbrelMediaModule* ambrel_media_module(void)
inline constexpr const char* kEntrySymbol = "ambrel_media_module";
// Beside the programs.
inline constexpr const char* kFileName = "libAmbrelMedia.so";
// The SHA-256 of the plug-in the build made, in lower-case hex (ambrel_platform_media_digest, generated).
extern const char* const kBuiltDigest;

} // namespace platform::media

extern "C" {

// The players' makers. A player is made with new and is the caller's to delete (through the virtual destructor);
// null when this machine cannot make one. Main thread only.
struct AmbrelMediaModule {
    platform::AudioPlayer* (*makeAudioPlayer)();
    platform::VideoPlayer* (*makeVideoPlayer)();
};
}
