/*
 * Roots a test's paths in a temporary folder and removes that folder before a child's abrupt exit.
 */
#include "support/TempHome.h"

#include <QtCore/QDir>

#include <cstdio>

#include <unistd.h>

namespace testing_support {

TempHome::TempHome() : paths_(platform::Paths::underRoot(dir_.path())) {}

void TempHome::exitChildProcess(int status)
{
    QDir(dir_.path()).removeRecursively();
    // _exit flushes no stdio buffers, so this does.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace testing_support
