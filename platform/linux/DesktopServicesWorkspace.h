#pragma once

#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QtCore/QUrl>

#include <functional>

namespace platform {

// The workspace of a Linux desktop: addresses open in the user's default applications through Qt's desktop
// services (xdg-open or the desktop portal). The Mac's application list has no counterpart the app may act on, so
// there are no running applications and nothing is ever asked to quit: real Linux processes are never signalled.
// Main thread only.
class DesktopServicesWorkspace final : public Workspace {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // An empty opener stands for QDesktopServices::openUrl; terminateSelf posts QCoreApplication::quit.
    explicit DesktopServicesWorkspace(Scheduler& scheduler, UrlOpener opener = {});

    // Interface: Workspace
    std::vector<RunningApplication> runningApplications() override { return {}; }
    bool terminate(std::int64_t) override { return false; }
    bool forceTerminate(std::int64_t) override { return false; }
    bool isTerminated(std::int64_t) override { return false; }
    void terminateSelf() override;
    // False for an address that is not a valid absolute URL, without asking the desktop.
    bool openURL(const QUrl& url) override;

private:
    Scheduler& scheduler_;
    UrlOpener opener_;
};

} // namespace platform
