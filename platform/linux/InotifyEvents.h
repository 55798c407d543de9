#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

namespace platform {

// Reads every event waiting on a non-blocking inotify descriptor and hands each to `handle`, in order, until the
// descriptor has none left.
template <typename Handle> void drainInotifyEvents(int inotify, Handle&& handle)
{
    // Events are whole records; a buffer of this size holds several of the largest.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(inotify, buffer, sizeof buffer);
        if (length <= 0) return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            handle(*event);
        }
    }
}

} // namespace platform
