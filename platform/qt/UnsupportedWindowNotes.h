#pragma once

namespace platform {

// Drops the notes Qt's offscreen and minimal platforms print for each window feature they lack ("This plugin does
// not support raise()", "… grabbing the keyboard", …): every popup and activation prints one, so a headless run
// would print little else. Every other message goes on to the handler installed before. Call once, in main.
void silenceUnsupportedWindowNotes();

} // namespace platform
