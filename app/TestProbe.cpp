/*
 * Opens the file the environment names, appends one line at construction and one at each timer
 * tick, and stops when the probe is destroyed.
 */
#include "app/TestProbe.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <fcntl.h>
#include <unistd.h>

namespace app {

std::unique_ptr<TestProbe> TestProbe::fromEnvironment(const QProcessEnvironment& environment,
                                                      platform::Scheduler& scheduler)
{
    const QString path = environment.value(QString::fromLatin1(kFileVariable));
    if (path.isEmpty()) return nullptr;
    // The mode applies only when this call creates the file, and O_CLOEXEC keeps the descriptor
    // out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    const bool opensSettings = environment.value(QString::fromLatin1(kOpenVariable)) == QLatin1String("settings");
    return std::unique_ptr<TestProbe>(new TestProbe(fd, opensSettings, scheduler));
}

TestProbe::TestProbe(int fd, bool opensSettings, platform::Scheduler& scheduler)
    : fd_(fd), opensSettings_(opensSettings), timer_(scheduler.scheduleRepeating(kBeatInterval, [this] { beat(); }))
{
    beat();
}

TestProbe::~TestProbe()
{
    // Cancelled before the close, so no beat can write to a descriptor number that is no longer
    // the probe's.
    timer_.cancel();
    ::close(fd_);
}

void TestProbe::beat()
{
    QElapsedTimer clock;
    // Started only to make the timer valid; the number written is its start time, not an elapsed
    // time.
    clock.start();
    // One write of a whole line to a file opened for appending, so a reader never sees half of one.
    const QByteArray line = "beat " + QByteArray::number(clock.msecsSinceReference()) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd_, line.constData(), static_cast<size_t>(line.size()));
}

} // namespace app
