#pragma once

#include "platform/Scheduler.h"

#include <utility>

namespace testing_support {

// A scheduler that passes every call to `inner`: the base of the tests' schedulers that change one behaviour of
// another (when posts run, how late timers fire) and keep its clock.
class ForwardingScheduler : public platform::Scheduler {
public:
    explicit ForwardingScheduler(platform::Scheduler& inner) : inner_(inner) {}

    QDateTime now() const override { return inner_.now(); }
    QTimeZone localZone() const override { return inner_.localZone(); }
    platform::Duration elapsed() const override { return inner_.elapsed(); }
    platform::TimerHandle schedule(platform::Duration delay, platform::Task task) override
    {
        return inner_.schedule(delay, std::move(task));
    }
    platform::TimerHandle scheduleRepeating(platform::Duration interval, platform::Task task) override
    {
        return inner_.scheduleRepeating(interval, std::move(task));
    }
    platform::TimerHandle scheduleRepeatingFrom(platform::Duration first, platform::Duration interval,
                                                platform::Task task) override
    {
        return inner_.scheduleRepeatingFrom(first, interval, std::move(task));
    }
    void post(platform::Task task) override { inner_.post(std::move(task)); }

protected:
    platform::Scheduler& inner() const { return inner_; }

private:
    platform::Scheduler& inner_;
};

} // namespace testing_support
