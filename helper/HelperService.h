#pragma once

#include "helper/ChargeKeyOperations.h"
#include "helper/PmsetRunner.h"
#include "helper/SmcAccess.h"
#include "helper/protocol/AmbrelHelperProtocol.h"

#include "platform/Scheduler.h"
#include "platform/Value.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <mutex>

namespace helper {

// The helper's requests: each call of the protocol checked, carried out and answered
// with exactly one reply of its own shape. A call whose arguments do not match gets a
// failure reply with the message "invalid arguments" and touches nothing.
//
// Requests may come from any thread. One lock is held around each whole SMC request,
// from its open to its close, so one request's close can never cut off another's write
// sequence. The version query and the pmset run touch no SMC state and take no lock.
//
// The dead-man rule: while a forced discharge set through setBatteryDischarge(true)
// has not been released, the last client connection going away for kDeadManGrace
// writes discharge off, so a plugged-in Mac cannot drain to empty because the app
// died. noteConnections and the release run on the scheduler's (main) thread.
class HelperService {
public:
    using LogSink = std::function<void(const QString& line)>;

    static constexpr std::chrono::milliseconds kDeadManGrace{3000};

    // The references must outlive the service.
    HelperService(platform::Registry& registry, platform::SmcUserClient& client, platform::Scheduler& scheduler,
                  PmsetRunner pmset, LogSink log);
    HelperService(const HelperService&) = delete;
    HelperService& operator=(const HelperService&) = delete;

    platform::Value::Array handle(helperproto::Method method, const platform::Value::Array& arguments);
    // As handle(), for a method number off the wire; an unknown number gets a failure status reply.
    platform::Value::Array handleMessage(std::int32_t method, const platform::Value::Array& arguments);

    // The number of live client connections, after each change.
    void noteConnections(int live);
    bool dischargeForced() const;

private:
    platform::Value::Array invalidReply(helperproto::Method method) const;
    platform::Value::Array serve(const helperproto::Call& call);
    void armDeadMan();
    void releaseDischarge();
    void log(const QString& line) const;

    platform::Scheduler& scheduler_;
    PmsetRunner pmset_;
    LogSink log_;

    mutable std::mutex mutex_; // held around each whole SMC request
    SmcAccess smc_;
    ChargeKeyOperations operations_;
    bool dischargeForced_ = false;

    // Main thread only.
    int liveConnections_ = 0;
    platform::TimerHandle deadMan_;
};

} // namespace helper
