#pragma once

#include "platform/Value.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct RunningApplication {
    std::int64_t processIdentifier = 0;
    QString bundleIdentifier; // may be empty
    QString localizedName;
    // Where the application's bundle lies (NSRunningApplication.bundleURL), e.g. "/Applications/Ice.app";
    // may be empty.
    QString bundlePath;
};

// The running applications and asking them to quit; the installed applications' bundles. Every call may be made
// from any thread. All but terminateSelf may wait while the system (another process) answers, so the main thread
// makes none once its loop runs: callers ask from a worker (Platform::backgroundWork()) and take the answer back.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::vector<RunningApplication> runningApplications() = 0;
    // A polite quit request; false when it could not be delivered. The app may ignore it.
    virtual bool terminate(std::int64_t processIdentifier) = 0;
    // Quits at once.
    virtual bool forceTerminate(std::int64_t processIdentifier) = 0;
    virtual bool isTerminated(std::int64_t processIdentifier) = 0;
    // Asks this application itself to quit (NSApplication terminate), later on the main thread.
    virtual void terminateSelf() = 0;

    // The path of the installed application bundle with that identifier (URLForApplicationWithBundleIdentifier:),
    // e.g. "/Applications/Orbit.app"; none when the system knows no such application. A platform without
    // application bundles knows none.
    virtual std::optional<QString> urlForApplication(const QString& bundleId)
    {
        (void)bundleId;
        return std::nullopt;
    }
    // The icon of the file at path (iconForFile:), drawn pixelSize pixels square; none when the platform has no icon
    // for it (a platform without application bundles has none).
    virtual std::optional<QImage> iconForFile(const QString& path, int pixelSize)
    {
        (void)path;
        (void)pixelSize;
        return std::nullopt;
    }
    // The information dictionary of the bundle at bundlePath (NSBundle's infoDictionary, with localized values where
    // the bundle localizes them); none when the bundle cannot be opened. Keys as the Mac names them
    // ("CFBundleName", "CFBundleDisplayName", "CFBundleIdentifier", …).
    virtual std::optional<Value::Dictionary> bundleInfoDictionary(const QString& bundlePath)
    {
        (void)bundlePath;
        return std::nullopt;
    }
    // Opens an address in its default application (NSWorkspace openURL:): web pages in the browser, System Settings
    // panes by their "x-apple.systempreferences:" address; false when nothing could open it.
    virtual bool openURL(const QUrl& url)
    {
        (void)url;
        return false;
    }
    // Opens the application bundle at bundlePath with the default configuration
    // (openApplicationAtURL:configuration:completionHandler:), which brings a running one forward; false when
    // the request could not be made. A platform without application bundles opens none.
    virtual bool openApplication(const QString& bundlePath)
    {
        (void)bundlePath;
        return false;
    }
};

} // namespace platform
