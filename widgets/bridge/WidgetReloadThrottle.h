#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace widgetbridge {

// Spaces the widgets' timeline reloads: an urgent request may reload 8 s after the previous reload, an ordinary one
// 120 s after it, or 300 s once the last 24 hours hold 400 reloads. A request that comes too early is deferred to the
// moment its spacing allows, one deferred reload at most: an ordinary request leaves a pending one alone (keeping
// its time and reason), an urgent one re-arms it. A deferred reload carries its reason with "(deferred)". The log of
// reloads covers 24 hours of this launch only. Main thread only; times from the scheduler.
class WidgetReloadThrottle {
public:
    static constexpr std::chrono::seconds kWindow{86400};
    static constexpr std::chrono::seconds kUrgentSpacing{8};
    static constexpr std::chrono::seconds kOrdinarySpacing{120};
    static constexpr std::chrono::seconds kBusySpacing{300};
    static constexpr std::size_t kBusyCount = 400;
    // How late a deferred reload may come, together with other wake-ups.
    static constexpr std::chrono::seconds kDeferredTolerance{2};
    // "change" reloads are logged only at every 25th count.
    static constexpr std::int64_t kChangeLogSampling = 25;

    struct Hooks {
        // Asks the widget host to reload every timeline.
        std::function<void()> reload;
        // After each reload: the count of the last 24 hours (stored in the app group's defaults).
        std::function<void(std::int64_t count)> storeCount;
        std::function<void(const QString& line)> log;
        // After each reload, once lastReloadDate() and reloadsLast24h() hold its values.
        std::function<void()> reloaded;
    };

    WidgetReloadThrottle(platform::Scheduler& scheduler, Hooks hooks);

    void request(bool urgent, const QString& reason);
    // A pending deferred reload never fires (the goodbye).
    void cancelPending();

    std::optional<QDateTime> lastReloadDate() const { return lastReload_; }
    std::int64_t reloadsLast24h() const { return count_; }
    bool hasPendingReload() const { return pending_.isActive(); }
    // The reason a pending reload will carry (without "(deferred)"); empty when none is pending.
    const QString& pendingReason() const { return pendingReason_; }

private:
    void prune(const QDateTime& now);
    void reloadNow(const QString& reason);

    platform::Scheduler& scheduler_;
    Hooks hooks_;
    std::deque<QDateTime> log_;
    std::optional<QDateTime> lastReload_;
    std::int64_t count_ = 0;
    platform::TimerHandle pending_;
    QString pendingReason_;
};

} // namespace widgetbridge
