/*
 * Runs font preparation on a thread in two stages, with a one-time yes or no between them that
 * fill() or join() gives.
 */
#include "app/FontDatabaseWarmUp.h"

#include "platform/linux/FontConfiguration.h"

#include <QtGui/QFontDatabase>

#include <pthread.h>

namespace app {

FontDatabaseWarmUp::FontDatabaseWarmUp()
    : filler_([this] {
          pthread_setname_np(pthread_self(), "fontdatabase");
          platform::loadSystemFontConfiguration();
          // The wait tests fill_ itself, so a decision made while the configuration was still
          // loading is not missed.
          std::unique_lock lock(mutex_);
          decided_.wait(lock, [this] { return fill_.has_value(); });
          if (!*fill_) return;
          lock.unlock();
          // Asking for the families fills the whole database.
          static_cast<void>(QFontDatabase::families());
      })
{
}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    join();
}

void FontDatabaseWarmUp::join()
{
    go(false);
    if (filler_.joinable()) filler_.join();
}

void FontDatabaseWarmUp::fill()
{
    go(true);
}

void FontDatabaseWarmUp::go(bool fill)
{
    {
        const std::lock_guard lock(mutex_);
        // The first decision stands: join() after fill() still waits for the whole fill.
        if (fill_) return;
        fill_ = fill;
    }
    decided_.notify_all();
}

} // namespace app
