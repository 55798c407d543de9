#pragma once

#include "ui/whatsnew/WhatsNewModel.h"

#include <vector>

namespace whatsnew {

// The release notes compiled into the application, newest first: 14 versions from "1.6.2" down to "1.0.0", 66 items.
// Every call builds the table afresh, with new ids and texts in the language in effect; the process builds it once,
// for its WhatsNewManager.
std::vector<WhatsNewVersion> whatsNewVersionHistory();

} // namespace whatsnew
