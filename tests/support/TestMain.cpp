#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "support/WaitingCallCheck.h"
#include <gtest/gtest.h>

// A QCoreApplication exists for every test, as in the real programs, so Qt
// objects that need one (timers, sockets, locale data) behave as they do there.
// AMBREL_HOME points into a temporary folder, so code that reaches the shared
// logger or the default paths never writes into the user's own folders.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("AMBREL_HOME")) qputenv("AMBREL_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    installWaitingCallCheck();
    return RUN_ALL_TESTS();
}
