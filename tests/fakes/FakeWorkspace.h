#pragma once

#include "platform/Workspace.h"

#include <algorithm>
#include <map>
#include <optional>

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
        apps_[pid] = App{{pid, bundleIdentifier, name.isEmpty() ? bundleIdentifier : std::move(name), {}}, onTerminate};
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

    // Where a running application's bundle lies.
    void setBundlePath(std::int64_t pid, const QString& path) { apps_.at(pid).info.bundlePath = path; }
    // The bundles asked to open, in order.
    const std::vector<QString>& openedApplications() const { return opened_; }
    bool openApplication(const QString& bundlePath) override
    {
        opened_.push_back(bundlePath);
        return true;
    }

    // An installed application: the bundle path the workspace finds for bundleId, and the bundle's information
    // dictionary (none: the bundle cannot be opened).
    void installBundle(const QString& bundleId, const QString& path,
                       std::optional<platform::Value::Dictionary> info = std::nullopt)
    {
        bundlePaths_[bundleId] = path;
        if (info)
            bundleInfo_[path] = std::move(*info);
        else
            bundleInfo_.erase(path);
    }
    // How often the sampler asked where an application is.
    int urlLookups() const { return urlLookups_; }

    std::optional<QString> urlForApplication(const QString& bundleId) override
    {
        ++urlLookups_;
        const auto it = bundlePaths_.find(bundleId);
        return it == bundlePaths_.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    std::optional<platform::Value::Dictionary> bundleInfoDictionary(const QString& bundlePath) override
    {
        const auto it = bundleInfo_.find(bundlePath);
        return it == bundleInfo_.end() ? std::nullopt : std::optional<platform::Value::Dictionary>(it->second);
    }

    // The icon the workspace gives the file at path, and the paths asked for.
    void setFileIcon(const QString& path, const QImage& icon) { fileIcons_[path] = icon; }
    const std::vector<QString>& iconLookups() const { return iconLookups_; }
    std::optional<QImage> iconForFile(const QString& path, int pixelSize) override
    {
        (void)pixelSize;
        iconLookups_.push_back(path);
        const auto it = fileIcons_.find(path);
        return it == fileIcons_.end() ? std::nullopt : std::optional<QImage>(it->second);
    }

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
    std::map<QString, QString> bundlePaths_;
    std::map<QString, platform::Value::Dictionary> bundleInfo_;
    int urlLookups_ = 0;
    std::vector<QString> opened_;
    std::map<QString, QImage> fileIcons_;
    std::vector<QString> iconLookups_;
};
