#pragma once

#include <QtCore/QObject>

namespace overlays {

// Shared by one toast's view and the presenter: the presenter sets shouldExit to ask the view to animate out; the
// view then calls its dismiss callback. hasTriggeredExit makes that request happen once per toast. Main thread only.
class ToastManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool shouldExit() const { return shouldExit_; }
    void setShouldExit(bool value)
    {
        if (value == shouldExit_) return;
        shouldExit_ = value;
        Q_EMIT shouldExitChanged(value);
    }

    // Plain, not published.
    bool hasTriggeredExit = false;

Q_SIGNALS:
    void shouldExitChanged(bool value);

private:
    bool shouldExit_ = false;
};

} // namespace overlays
