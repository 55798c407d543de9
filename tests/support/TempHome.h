#pragma once

#include "platform/Paths.h"

#include <QtCore/QTemporaryDir>

namespace testing_support {

// A throw-away AMBREL_HOME for one test: a Mac-like tree under a temporary folder
// that is removed with the object.
class TempHome {
public:
    TempHome();
    const platform::Paths& paths() const { return paths_; }
    QString root() const { return dir_.path(); }
    // Absolute path of a file under the root.
    QString file(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    platform::Paths paths_;
};

} // namespace testing_support
