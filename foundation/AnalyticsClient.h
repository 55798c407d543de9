#pragma once

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>

namespace foundation {

// Text parameters of one analytics signal.
using AnalyticsParameters = std::map<QString, QString>;

// The set-up of an analytics client: the application's identifier at the service,
// the user every signal is sent for, the parameters added to every signal, and the
// switch that stops sending. Shared between the layer that made it and the client it
// was given to: the client reads it at every signal, so flipping the switch later
// takes effect at once. Main thread only.
class AnalyticsConfiguration {
public:
    explicit AnalyticsConfiguration(QString appID) : appID_(std::move(appID)) {}

    const QString& appID() const { return appID_; }

    const QString& defaultUser() const { return defaultUser_; }
    void setDefaultUser(QString user) { defaultUser_ = std::move(user); }

    // Asked for each signal; a signal's own parameters win over these.
    AnalyticsParameters defaultParameters() const
    {
        return defaultParameters_ ? defaultParameters_() : AnalyticsParameters{};
    }
    void setDefaultParameters(std::function<AnalyticsParameters()> parameters)
    {
        defaultParameters_ = std::move(parameters);
    }

    // While set, the client drops every signal.
    bool analyticsDisabled() const { return analyticsDisabled_; }
    void setAnalyticsDisabled(bool disabled) { analyticsDisabled_ = disabled; }

private:
    QString appID_;
    QString defaultUser_;
    std::function<AnalyticsParameters()> defaultParameters_;
    bool analyticsDisabled_ = false;
};

// The analytics service as the application sees it. Fire-and-forget: nothing is
// reported back. Main thread only.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    // A configuration for appID with the client's defaults otherwise.
    virtual std::shared_ptr<AnalyticsConfiguration> makeConfiguration(const QString& appID) = 0;
    // Starts the client with configuration. Only the first call takes effect.
    virtual void initialize(std::shared_ptr<AnalyticsConfiguration> configuration) = 0;
    // One signal with the configuration's user and default parameters added. Dropped
    // before initialize() and while the configuration's switch is set.
    virtual void send(const QString& signalName, const AnalyticsParameters& parameters) = 0;
};

} // namespace foundation
