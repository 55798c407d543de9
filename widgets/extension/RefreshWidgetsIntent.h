#pragma once

#include "platform/DarwinNotifyCenter.h"

#include <cstdint>
#include <functional>

namespace widgetext {

// The intent behind a widget's refresh button: it asks the running application, through the Darwin notice
// kWidgetRefreshRequestedNotice, for a fresh snapshot. New data reaches the widget only through the snapshot file
// and the reloads the application requests; nothing comes back.
struct RefreshWidgetsIntent {
    static constexpr char kTitleKey[] = "Refresh Ambrel Widgets";
    static constexpr bool kIsDiscoverable = false;
    static constexpr std::int64_t kSettleMilliseconds = 700;

    // Calls `task` after `milliseconds` of the host's time, on any thread. A host that cancels the wait calls it at
    // once: the intent then completes without waiting further.
    using HostTimer = std::function<void(std::int64_t milliseconds, std::function<void()> task)>;

    // Posts the notice once per call, with nothing attached, then completes `done` 700 ms of host time later. Never
    // fails; posts even when nobody observes, and never coalesces calls.
    static void perform(platform::DarwinNotifyCenter& notices, const HostTimer& after, std::function<void()> done);
};

} // namespace widgetext
