#include "platform/linux/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace platform {

void loadSystemFontConfiguration()
{
    // A configuration that does not load leaves Qt to report it when it asks for one itself.
    static_cast<void>(FcInit());
}

} // namespace platform
