/*
 * Decides for each request whether to reload at once or arm a timer for the remaining wait. Both
 * paths end in reloadNow, which records the time, recounts the window and then calls the hooks.
 * The recorded times also feed back into the spacing, which grows once the window is busy.
 */
#include "widgets/bridge/WidgetReloadThrottle.h"

#include <utility>

namespace widgetbridge {

WidgetReloadThrottle::WidgetReloadThrottle(platform::Scheduler& scheduler, Hooks hooks)
    : scheduler_(scheduler), hooks_(std::move(hooks))
{
}

// Times are appended as reloads happen, so the oldest is in front and the loop can stop at the
// first one inside the window.
void WidgetReloadThrottle::prune(const QDateTime& now)
{
    // An entry exactly at the bound stays.
    const QDateTime cutOff = now.addSecs(-kWindow.count());
    while (!log_.empty() && log_.front() < cutOff)
        log_.pop_front();
}

void WidgetReloadThrottle::request(bool urgent, const QString& reason)
{
    const QDateTime now = scheduler_.now();
    prune(now);
    const std::chrono::milliseconds spacing = urgent                     ? kUrgentSpacing
                                              : log_.size() < kBusyCount ? kOrdinarySpacing
                                                                         : kBusySpacing;
    const std::chrono::milliseconds since{lastReload_ ? lastReload_->msecsTo(now) : 0};
    // The first request reloads at once. An ordinary one 50 s after a reload waits another 70 s;
    // an urgent one after 6 s waits 2 s.
    if (!lastReload_ || since >= spacing) {
        reloadNow(reason);
        return;
    }
    if (pending_.isActive() && !urgent) return;
    pendingReason_ = reason;
    pending_ = scheduler_.scheduleWithTolerance(spacing - since, kDeferredTolerance, [this] {
        // A fired one-shot is no longer active, so a request made from the reload's hooks sees nothing pending.
        const QString armed = std::exchange(pendingReason_, QString());
        reloadNow(armed + QStringLiteral("(deferred)"));
    });
}

void WidgetReloadThrottle::cancelPending()
{
    pending_.cancel();
    pendingReason_.clear();
}

void WidgetReloadThrottle::reloadNow(const QString& reason)
{
    // Date and count are updated before any hook runs, so hooks read current values.
    const QDateTime now = scheduler_.now();
    lastReload_ = now;
    log_.push_back(now);
    prune(now);
    count_ = static_cast<std::int64_t>(log_.size());
    if (hooks_.storeCount) hooks_.storeCount(count_);
    if (hooks_.reload) hooks_.reload();
    const bool sampled = reason == QLatin1String("change") || reason == QLatin1String("change(deferred)");
    if (hooks_.log && (!sampled || count_ % kChangeLogSampling == 0))
        hooks_.log(QStringLiteral("🧩 Widgets: reload (%1) \u00b7 %2 in 24h").arg(reason).arg(count_));
    if (hooks_.reloaded) hooks_.reloaded();
}

} // namespace widgetbridge
