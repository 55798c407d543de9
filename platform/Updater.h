#pragma once

#include "platform/Result.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace platform {

// What the application answers the update framework's delegate questions with, handed over once at start.
struct UpdaterConfiguration {
    // A feed that overrides the one named in the bundle's information; none: the bundle's.
    std::optional<QUrl> feedURLOverride;
    // Scheduled checks announce a found update gently instead of putting the framework's window in front.
    bool supportsGentleReminders = false;
};

enum class UpdaterError {
    unsupported, // this machine has no update framework
};

// The software-update framework's standard updater controller, created with its start-now flag: it reads the feed,
// decides when to check, shows its own update window and installs. The application only starts it, asks for checks
// the user started, and hears when the framework is about to show an update and when its update session ends.
//
// Main thread only. start() and checkForUpdates() return at once; willShowUpdate() and sessionFinished() are emitted
// on the main thread, never from inside a call.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Updater() override = default;

    // Starts the updater now; a second start is ignored.
    virtual Result<void, UpdaterError> start(const UpdaterConfiguration& configuration) = 0;
    // A check the user asked for: the framework treats what it finds as user-initiated.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    // The framework is about to show an update: its display version string, and whether the user started the check.
    void willShowUpdate(const QString& displayVersion, bool userInitiated);
    // The framework's update session is about to end, whatever it showed.
    void sessionFinished();
};

// A machine without an update framework: starting fails as unsupported, and nothing is ever checked.
class UnsupportedUpdater final : public Updater {
public:
    Result<void, UpdaterError> start(const UpdaterConfiguration&) override
    {
        return Result<void, UpdaterError>::failure(UpdaterError::unsupported);
    }
    void checkForUpdates() override {}
};

} // namespace platform
