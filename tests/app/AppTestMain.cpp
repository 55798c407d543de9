#include "ui/kit/SystemFont.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "support/WaitingCallCheck.h"
#include <gtest/gtest.h>

using namespace kit;

// The shell builds windows and draws images, so its tests run under a QApplication on the offscreen
// platform, with the kit's font as in the program. AMBREL_HOME points into a temporary folder. Every
// service, the sounds included, belongs to the run of the application a test builds, so nothing here
// outlives the tests.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("AMBREL_HOME")) qputenv("AMBREL_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    applyApplicationFont();

    ::testing::InitGoogleTest(&argc, argv);
    installWaitingCallCheck();
    return RUN_ALL_TESTS();
}
