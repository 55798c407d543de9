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
    // Ends a death test's child process with `status`. The child leaves through _exit, past every destructor, so
    // the home its own run of the fixture made would stay behind in the temporary folder: it goes first.
    [[noreturn]] void exitChildProcess(int status);

private:
    QTemporaryDir dir_;
    platform::Paths paths_;
};

} // namespace testing_support
