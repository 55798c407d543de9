#pragma once

#include "foundation/AnalyticsClient.h"

#include <memory>
#include <vector>

// An analytics client that records what it is asked to do. Signals follow the
// client's contract: dropped before initialize() and while the configuration's
// switch is set; the rest are kept with the default user and parameters added.
class FakeAnalyticsClient final : public foundation::AnalyticsClient {
public:
    struct Signal {
        QString name;
        QString user;
        foundation::AnalyticsParameters parameters; // defaults merged with the signal's own
        bool operator==(const Signal&) const = default;
    };

    std::shared_ptr<foundation::AnalyticsConfiguration> makeConfiguration(const QString& appID) override
    {
        ++configurationsMade;
        return std::make_shared<foundation::AnalyticsConfiguration>(appID);
    }

    void initialize(std::shared_ptr<foundation::AnalyticsConfiguration> configuration) override
    {
        ++initializeCalls;
        if (!configuration_) configuration_ = std::move(configuration);
    }

    void send(const QString& signalName, const foundation::AnalyticsParameters& parameters) override
    {
        ++sendCalls;
        if (!configuration_ || configuration_->analyticsDisabled()) return;
        foundation::AnalyticsParameters merged = configuration_->defaultParameters();
        for (const auto& [key, value] : parameters)
            merged[key] = value;
        sent.push_back(Signal{signalName, configuration_->defaultUser(), std::move(merged)});
    }

    const std::shared_ptr<foundation::AnalyticsConfiguration>& configuration() const { return configuration_; }

    int configurationsMade = 0;
    int initializeCalls = 0;
    int sendCalls = 0;
    std::vector<Signal> sent;

private:
    std::shared_ptr<foundation::AnalyticsConfiguration> configuration_;
};
