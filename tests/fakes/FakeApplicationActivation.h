#pragma once

#include "platform/ApplicationActivation.h"

#include <vector>

// The application's activation policy in tests: every change and every activation is recorded.
class FakeApplicationActivation final : public platform::ApplicationActivation {
public:
    // Interface: platform::ApplicationActivation
    platform::ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(platform::ActivationPolicy value) override
    {
        policy = value;
        changes.push_back(value);
    }
    void activateIgnoringOtherApps() override { ++activations; }

    platform::ActivationPolicy policy = platform::ActivationPolicy::accessory;
    std::vector<platform::ActivationPolicy> changes;
    int activations = 0;
};
