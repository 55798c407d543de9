// Posts one Darwin notice from a process of its own, for the cross-process test of InotifyDarwinNotifyCenter:
//   ambrel-notify-post RUNTIME-FOLDER NAME
// Prints the monotonic clock (nanoseconds, shared by every process of the machine) just before the post.
#include "platform/linux/InotifyDarwinNotifyCenter.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ambrel-notify-post RUNTIME-FOLDER NAME\n");
        return 2;
    }
    platform::InotifyDarwinNotifyCenter center(QString::fromLocal8Bit(argv[1]));
    if (!center.isWatching()) return 1;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    center.post(QString::fromLocal8Bit(argv[2]));
    return 0;
}
