#include "platform/MainThreadWaits.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>

namespace platform::mainthreadwaits {
namespace {

// Only the main thread changes it; any thread may read it, but only the main thread's own reading matters.
std::atomic<int> loopDepth{0};

std::mutex handlerMutex;
Handler& installedHandler()
{
    static Handler handler;
    return handler;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void defaultHandler(const QString& what)
{
    std::fprintf(stderr, "⛔ Waiting call on the main thread: %s\n", what.toUtf8().constData());
    // The caller is the finding: its frames as offsets into the image (addr2line -f -C -e PROGRAM OFFSET).
    void* frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), 2);
    std::fflush(stderr);
    std::abort();
}

} // namespace

bool waitingIsAFault()
{
#ifdef AMBREL_CHECK_MAIN_THREAD_WAITS
    return loopDepth.load(std::memory_order_relaxed) > 0 && onMainThread();
#else
    return false;
#endif
}

void noteWaitingCall(const char* what)
{
    if (!waitingIsAFault()) return;
    Handler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = installedHandler();
    }
    const QString text = QString::fromUtf8(what);
    if (handler)
        handler(text);
    else
        defaultHandler(text);
}

Handler setHandler(Handler handler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(installedHandler(), std::move(handler));
}

EventLoopScope::EventLoopScope() : counted_(onMainThread())
{
    if (counted_) loopDepth.fetch_add(1, std::memory_order_relaxed);
}

EventLoopScope::~EventLoopScope()
{
    if (counted_) loopDepth.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace platform::mainthreadwaits
