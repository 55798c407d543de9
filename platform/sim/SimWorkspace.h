#pragma once

#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QJsonValue>

#include <vector>

namespace platform {

// The reply of "workspace.apps"; entries without a positive pid are left out,
// a missing bundle identifier, name or bundle path reads as "".
std::vector<RunningApplication> toRunningApplications(const QJsonValue& reply);

// The simulated Mac's workspace: one synchronous "workspace.*" request per call
// but terminateSelf, from any thread (the channel is thread-safe), never from the
// running main thread. A failed call reads as no applications, false, or no bundle.
class SimWorkspace final : public Workspace {
public:
    // terminateSelf posts quit to the main thread; an empty quit stands for QCoreApplication::quit.
    SimWorkspace(SimChannel& channel, Scheduler& scheduler, Task quit = {});

    // Interface: Workspace
    std::vector<RunningApplication> runningApplications() override;
    bool terminate(std::int64_t processIdentifier) override;
    bool forceTerminate(std::int64_t processIdentifier) override;
    bool isTerminated(std::int64_t processIdentifier) override;
    void terminateSelf() override;
    std::optional<QString> urlForApplication(const QString& bundleId) override;
    std::optional<Value::Dictionary> bundleInfoDictionary(const QString& bundlePath) override;
    std::optional<QImage> iconForFile(const QString& path, int pixelSize) override;
    bool openApplication(const QString& bundlePath) override;
    bool openURL(const QUrl& url) override;

private:
    bool callForBool(const char* op, std::int64_t processIdentifier);

    SimChannel& channel_;
    Scheduler& scheduler_;
    Task quit_;
};

} // namespace platform
