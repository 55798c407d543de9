#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

// A QCoreApplication exists for every test, as in the real programs, so Qt
// objects that need one (timers, sockets, locale data) behave as they do there.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
