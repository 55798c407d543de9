#include "support/TempHome.h"

namespace testing_support {

TempHome::TempHome() : paths_(platform::Paths::underRoot(dir_.path())) {}

} // namespace testing_support
