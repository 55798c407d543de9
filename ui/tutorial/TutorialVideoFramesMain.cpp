// ambrel-tutorial-frames DIR: writes the tutorial video's frames as DIR/frame-000.png … for
// scripts/make-tutorial-video to encode.
#include "ui/kit/SystemFont.h"
#include "ui/tutorial/TutorialVideoFrames.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>

#include <cstdio>

using namespace tutorial;
using namespace kit;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    applyApplicationFont();
    // QGuiApplication has already taken its own options, such as -platform, out of argc, so only
    // the folder should be left.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ambrel-tutorial-frames DIR\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Missing parent folders are made too, and an existing folder is accepted.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "ambrel-tutorial-frames: cannot create %s\n", argv[1]);
        return 1;
    }
    // Each time comes from the index, so rounding errors do not add up; 90 frames run from 0 to
    // about 5.93 seconds.
    for (int i = 0; i < TutorialVideoFrames::frameCount(); ++i) {
        const double seconds = static_cast<double>(i) / TutorialVideoFrames::kFramesPerSecond;
        // Zero-padded to three digits, so names sort in playing order.
        const QString path = folder.filePath(QStringLiteral("frame-%1.png").arg(i, 3, 10, QLatin1Char('0')));
        if (!TutorialVideoFrames::render(seconds).save(path, "PNG")) {
            std::fprintf(stderr, "ambrel-tutorial-frames: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
