#pragma once

#include <QtCore/QString>

namespace platform {

// Shows a file to the user in the file manager, selected in its folder (Finder's
// "reveal"), so they can drag or attach it by hand. Main thread only.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;

    // filePath is absolute. Returns at once; the window may open later. A file
    // manager that cannot be reached is the backend's to work around or log.
    virtual void reveal(const QString& filePath) = 0;
};

} // namespace platform
