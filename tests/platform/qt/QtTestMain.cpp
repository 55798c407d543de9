#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>

#include "support/WaitingCallCheck.h"
#include <gtest/gtest.h>

// The Qt backends draw windows, so their tests run under a QApplication on the offscreen platform,
// with one 1512 × 982 point screen at 2× (a 14-inch laptop) so that the menu-bar strip has the room
// and the pixel density of the Mac it stands for, and with the application's font.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("AMBREL_HOME"))
        qputenv("AMBREL_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    const QString screens = dir.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"({"screens": [{"name": "Built-in Retina Display", "x": 0, "y": 0, "width": 1512,
                       "height": 982, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toUtf8());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    ::testing::InitGoogleTest(&argc, argv);
    installWaitingCallCheck();
    return RUN_ALL_TESTS();
}
