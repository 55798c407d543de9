#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace kit {

// What an open panel asks for: one file, never a folder.
struct OpenPanelRequest {
    QString message; // shown above the file list
    QString prompt;  // the confirm button's text
    // Name filters in the order offered, as "Audio (*.mp3 *.wav)"; empty offers every file.
    QStringList nameFilters;

    bool operator==(const OpenPanelRequest&) const = default;
};

// The chosen file's path, or nothing when the panel was cancelled or closed without a file.
using OpenPanelCompletion = std::function<void(std::optional<QString> path)>;

// Opens the panel as a window of its own, next to `parent` (may be null), and returns at once: the windows behind it
// stay usable. `completion` runs once, on the main thread, when the panel closes; the panel frees itself.
void presentOpenPanel(const OpenPanelRequest& request, QWidget* parent, OpenPanelCompletion completion);

} // namespace kit
