#pragma once

#include "platform/Result.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

// Why a module could not be opened.
struct VerifiedModuleFailure {
    enum class Kind {
        unreadable,  // detail: what reading the file said
        changed,     // the bytes are not the ones this program was built with; no detail
        notLoadable, // detail: what the system said
    };
    Kind kind = Kind::unreadable;
    QString detail;
};

// Opens a shared module the build made beside the programs, for dlsym(3), only when its bytes have the SHA-256
// expectedSha256 (lower-case hex): the helper trusts the app by the digest of its executable alone, and a swapped
// module would run inside it. The bytes are read once, checked, and loaded from that very copy (an anonymous
// memory file), never from whatever the name points to by then. The handle is never closed: what is made from the
// module may live until the process ends. memoryFileName names the copy in /proc/self/maps.
Result<void*, VerifiedModuleFailure> openVerifiedModule(const QString& path, const QByteArray& expectedSha256,
                                                        const char* memoryFileName);

} // namespace platform
