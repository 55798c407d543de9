#pragma once

#include "platform/PrivilegedRunner.h"

#include <mutex>
#include <vector>

// A password prompt the test answers in advance, and the tool's exit it scripts. Each run counts as one prompt.
// Thread-safe (runs come from the pmset queue).
class FakePrivilegedRunner final : public platform::PrivilegedRunner {
public:
    struct Run {
        QString tool;
        QStringList arguments;
    };

    // How every later prompt is answered; a granted run ends with exitStatus and standardError.
    void answer(platform::PrivilegedRunOutcome::Authorization authorization, int exitStatus = 0,
                QString standardError = {})
    {
        std::lock_guard lock(mutex_);
        outcome_ = {authorization, std::nullopt, std::move(standardError)};
        if (authorization == platform::PrivilegedRunOutcome::Authorization::granted) outcome_.exitStatus = exitStatus;
    }

    int prompts() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(runs_.size());
    }
    std::vector<Run> runs() const
    {
        std::lock_guard lock(mutex_);
        return runs_;
    }

    // Interface: platform::PrivilegedRunner
    platform::PrivilegedRunOutcome run(const QString& tool, const QStringList& arguments) override
    {
        std::lock_guard lock(mutex_);
        runs_.push_back({tool, arguments});
        return outcome_;
    }

private:
    mutable std::mutex mutex_;
    platform::PrivilegedRunOutcome outcome_{platform::PrivilegedRunOutcome::Authorization::granted, 0, {}};
    std::vector<Run> runs_;
};
