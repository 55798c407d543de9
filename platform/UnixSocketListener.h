#pragma once

#include "platform/Result.h"

#include <QtCore/QString>

namespace platform {

// What may stand at the path before a listening socket is bound there.
enum class StaleSocketFile {
    removeSocketOnly, // an old socket file is replaced; anything else is refused
    removeAnything,   // the caller holds the right to the name (a lock) and clears whatever is there
};

// A non-blocking, close-on-exec Unix stream socket listening at path, its file made 0600 (given to
// the socket before bind, so the name never exists with looser rights). Returns the descriptor, or
// a message fit for a log line. Any thread.
Result<int, QString> listenOnUnixSocket(const QString& path, int backlog, StaleSocketFile stale);

} // namespace platform
