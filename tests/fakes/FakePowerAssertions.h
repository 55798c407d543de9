#pragma once

#include "platform/PowerAssertions.h"

#include <QtCore/QString>

#include <map>
#include <utility>

// A power manager whose assertions the test reads: what is held (type and name by identifier), with call counters,
// and a switch that makes creation fail.
class FakePowerAssertions final : public platform::PowerAssertions {
public:
    void failCreation(bool fail) { failCreation_ = fail; }

    const std::map<platform::PowerAssertionId, std::pair<QString, QString>>& held() const { return held_; }
    int createCalls() const { return createCalls_; }
    int releaseCalls() const { return releaseCalls_; }

    // Interface: platform::PowerAssertions
    platform::Result<platform::PowerAssertionId, platform::PowerAssertionError> create(const QString& type,
                                                                                       const QString& name) override
    {
        using R = platform::Result<platform::PowerAssertionId, platform::PowerAssertionError>;
        ++createCalls_;
        if (failCreation_) return R::failure(platform::PowerAssertionError::unavailable);
        const platform::PowerAssertionId id = nextId_++;
        held_[id] = {type, name};
        return R::success(id);
    }
    bool release(platform::PowerAssertionId id) override
    {
        ++releaseCalls_;
        return held_.erase(id) > 0;
    }

private:
    std::map<platform::PowerAssertionId, std::pair<QString, QString>> held_;
    platform::PowerAssertionId nextId_ = 101;
    int createCalls_ = 0;
    int releaseCalls_ = 0;
    bool failCreation_ = false;
};
