#pragma once

#include "ui/kit/ColorScheme.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace platform {
class Scheduler;
}

namespace kit {

// An invisible, zero-sized widget that sets the appearance of the window it is placed in: on creation and
// on every update it queues one step on the main thread (through the scheduler), which pins the window
// holding it to `appearance`, or with none lets the window follow the system again. A pinner that has no
// window when its step runs changes nothing. `scheduler` must outlive the widget.
class WindowAppearancePinner : public QWidget {
    Q_OBJECT
public:
    WindowAppearancePinner(platform::Scheduler& scheduler, std::optional<ColorScheme> appearance,
                           QWidget* parent = nullptr);

    std::optional<ColorScheme> appearance() const { return appearance_; }
    // Update: keeps the new appearance and queues the step again.
    void setAppearance(std::optional<ColorScheme> appearance);

private:
    void queueStep();

    platform::Scheduler& scheduler_;
    std::optional<ColorScheme> appearance_;
};

} // namespace kit
