#include "ui/kit/SystemFont.h"

#include <QtWidgets/QApplication>

#include "support/WaitingCallCheck.h"
#include <gtest/gtest.h>

using namespace kit;

// UI tests need fonts, images and widgets, so they run under a QApplication on the offscreen platform
// instead of the shared QCoreApplication main, with the kit's font as the application's, as in the app.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationFont();
    ::testing::InitGoogleTest(&argc, argv);
    installWaitingCallCheck();
    return RUN_ALL_TESTS();
}
