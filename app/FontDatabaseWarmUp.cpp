#include "app/FontDatabaseWarmUp.h"

#include <QtGui/QFontDatabase>

#include <pthread.h>

namespace app {

FontDatabaseWarmUp::FontDatabaseWarmUp()
    : filler_([] {
          pthread_setname_np(pthread_self(), "fontdatabase");
          // Asking for the families fills the whole database.
          static_cast<void>(QFontDatabase::families());
      })
{
}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    if (filler_.joinable()) filler_.join();
}

} // namespace app
