#pragma once

#include "platform/SavePanel.h"

namespace platform {

// The desktop's own file dialog as the save panel: a window of its own that leaves the windows behind it usable,
// offering only the allowed extensions and asking before it replaces a file. Main thread only.
class QtFileDialogSavePanel final : public SavePanel {
public:
    // Interface: SavePanel
    void run(const SavePanelRequest& request, WorkOwner owner, SavePanelCompletion completion) override;
};

} // namespace platform
