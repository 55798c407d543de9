#pragma once

#include "platform/LocalTimeZone.h"

#include <mutex>

// A local zone the test sets; setZone() says it changed, as a backend does after the system's zone changed.
class FakeLocalTimeZone final : public platform::LocalTimeZone {
public:
    explicit FakeLocalTimeZone(QTimeZone zone = QTimeZone::utc()) : zone_(std::move(zone)) {}

    void setZone(QTimeZone zone)
    {
        {
            std::lock_guard lock(mutex_);
            zone_ = std::move(zone);
        }
        Q_EMIT zoneChanged();
    }

    // Interface: platform::LocalTimeZone
    QTimeZone zone() const override
    {
        std::lock_guard lock(mutex_);
        return zone_;
    }

private:
    mutable std::mutex mutex_;
    QTimeZone zone_;
};
