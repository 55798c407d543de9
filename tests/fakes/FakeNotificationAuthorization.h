#pragma once

#include "platform/NotificationAuthorization.h"

#include <utility>
#include <vector>

// The permission for notifications in tests: requests wait until the test answers them, as the user would.
class FakeNotificationAuthorization final : public platform::NotificationAuthorization {
public:
    // Interface: platform::NotificationAuthorization
    void requestAuthorization(const platform::NotificationAuthorizationOptions& options, Completion completion) override
    {
        requests.push_back(options);
        pending_.push_back(std::move(completion));
    }

    // Answers every request still waiting; false when none was.
    bool answer(bool granted, std::optional<platform::NotificationAuthorizationError> error = std::nullopt)
    {
        auto waiting = std::exchange(pending_, {});
        for (auto& completion : waiting)
            if (completion) completion(granted, error);
        return !waiting.empty();
    }

    std::vector<platform::NotificationAuthorizationOptions> requests;

private:
    std::vector<Completion> pending_;
};
