#pragma once

#include "platform/Workspace.h"

#include <algorithm>
#include <map>

// Running applications set by the test. An application either obeys a polite
// quit request (and is terminated at once) or ignores it; a forced quit always
// ends it. Terminated applications leave the list of running ones. Main thread only.
class FakeWorkspace final : public platform::Workspace {
public:
    enum class OnTerminate { obey, ignore };

    // Adds a running application; returns its process identifier.
    std::int64_t addApp(const QString& bundleIdentifier, OnTerminate onTerminate = OnTerminate::obey, QString name = {})
    {
        const std::int64_t pid = nextPid_++;
        apps_[pid] = App{{pid, bundleIdentifier, name.isEmpty() ? bundleIdentifier : std::move(name)}, onTerminate};
        order_.push_back(pid);
        return pid;
    }
    // Ends an application as if it quit by itself (e.g. later than asked).
    void finish(std::int64_t pid)
    {
        if (const auto it = apps_.find(pid); it != apps_.end()) it->second.terminated = true;
    }

    const std::vector<std::int64_t>& politeRequests() const { return politeRequests_; }
    const std::vector<std::int64_t>& forcedRequests() const { return forcedRequests_; }
    int terminateSelfCalls() const { return terminateSelfCalls_; }

    // Interface: platform::Workspace
    std::vector<platform::RunningApplication> runningApplications() override
    {
        std::vector<platform::RunningApplication> running;
        for (const std::int64_t pid : order_) {
            const App& app = apps_.at(pid);
            if (!app.terminated) running.push_back(app.info);
        }
        return running;
    }

    bool terminate(std::int64_t pid) override
    {
        politeRequests_.push_back(pid);
        const auto it = apps_.find(pid);
        if (it == apps_.end() || it->second.terminated) return false;
        if (it->second.onTerminate == OnTerminate::obey) it->second.terminated = true;
        return true;
    }

    bool forceTerminate(std::int64_t pid) override
    {
        forcedRequests_.push_back(pid);
        const auto it = apps_.find(pid);
        if (it == apps_.end() || it->second.terminated) return false;
        it->second.terminated = true;
        return true;
    }

    bool isTerminated(std::int64_t pid) override
    {
        const auto it = apps_.find(pid);
        return it == apps_.end() || it->second.terminated;
    }

    void terminateSelf() override { ++terminateSelfCalls_; }

private:
    struct App {
        platform::RunningApplication info;
        OnTerminate onTerminate = OnTerminate::obey;
        bool terminated = false;
    };

    std::map<std::int64_t, App> apps_;
    std::vector<std::int64_t> order_;
    std::int64_t nextPid_ = 501;
    std::vector<std::int64_t> politeRequests_;
    std::vector<std::int64_t> forcedRequests_;
    int terminateSelfCalls_ = 0;
};
