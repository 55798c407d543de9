#pragma once

#include "platform/BackgroundWork.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace platform {

// What a save panel offers (NSSavePanel): a proposed file name and the file types it may be saved as.
struct SavePanelRequest {
    QString proposedName; // the name field's starting text, e.g. "ambrel-energy-export-1-5-26.json"
    // Lower-case extensions without the dot, e.g. {"json"}; the first one is added to a chosen name that carries none
    // of them, as the panel does for its allowed content types. Empty allows any name.
    QStringList allowedExtensions;

    bool operator==(const SavePanelRequest&) const = default;
};

// The place the user chose (an absolute file path), or none when they cancelled or nothing could be asked.
using SavePanelCompletion = std::function<void(std::optional<QString> path)>;

// Asks the user where to save a file. Main thread only. run() returns at once; the completion runs once, later, on the
// main thread (never inside run), unless owner has gone by then. Nothing is written: the caller writes the file.
class SavePanel {
public:
    virtual ~SavePanel() = default;

    virtual void run(const SavePanelRequest& request, WorkOwner owner, SavePanelCompletion completion) = 0;

    // The chosen path with the request's first allowed extension added when it has none of them (compared without
    // regard to case); empty paths stay empty.
    static QString withAllowedExtension(const QString& path, const QStringList& allowedExtensions);
};

} // namespace platform
