#pragma once

namespace platform {

// Reads the system's font configuration (fontconfig's files and caches) into the process, as the first font lookup
// would: a thread can do it before the application object exists, which Qt's own font database needs. Any thread;
// calls after the first return at once.
void loadSystemFontConfiguration();

} // namespace platform
