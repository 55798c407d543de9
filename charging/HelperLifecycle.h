#pragma once

#include "charging/ChargingTypes.h"
#include "charging/HelperClient.h"
#include "charging/HelperHealth.h"
#include "charging/HelperRegistration.h"
#include "charging/HelperReinstall.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace foundation {
class LogManager;
class LogSnagService;
} // namespace foundation

namespace charging {

// The privileged helper's life: its registration with the system, its self-healing (the version check, the
// reachability probes, the escalation to a reinstall) and the reinstall sequence, wired to each other. What they need
// of charge control (the published status and errors, the connection, a new decision) goes through the Host.
//
// A plain class owned by the charging service; main thread only. Everything in Dependencies must outlive it.
class HelperLifecycle : private HelperRegistration::Host, private HelperHealth::Host, private HelperReinstall::Host {
public:
    // What the helper's life needs of the charging service.
    class Host {
    public:
        virtual ~Host() = default;
        virtual ChargingHelperStatus helperStatus() const = 0;
        virtual void setHelperStatus(const ChargingHelperStatus& status) = 0;
        virtual bool helperNeedsRestart() const = 0;
        // Publishes the flag; its change must reach health().helperNeedsRestartDidChange().
        virtual void setHelperNeedsRestart(bool value) = 0;
        virtual std::optional<QString> currentErrorMessage() const = 0;
        virtual void setLastErrorMessage(std::optional<QString> message) = 0;
        virtual void setHelperProtocolVersion(std::optional<std::int64_t> version) = 0;
        // Drops the helper connection and forgets every applied state.
        virtual void resetHelperConnection() = 0;
        virtual void reevaluate() = 0;
        virtual void probeCapabilities() = 0;
        // Charge management is on, or the user asked for the helper for Low Power Mode.
        virtual bool helperIsWanted() const = 0;
        // Uninstall, while running: allow charging and switch discharge off; the replies are not awaited.
        virtual void releaseChargeControls() = 0;
        virtual std::optional<QDateTime> lastSystemWakeAt() const = 0;
    };

    struct Dependencies {
        platform::Scheduler& scheduler;
        foundation::LogManager& log;
        platform::UserDefaults& defaults; // the standard domain
        platform::ServiceManagement& services;
        platform::SerialQueue& systemQueue; // where the service-management calls run
        HelperClient& client;
        HelperClient::ConnectionFactory makeConnection;
        QString bundlePath; // where the application runs from
        QString homePath;   // the user's home folder, written "~" in logs and reports
        HelperRegistration::URLOpener openURL;
        foundation::LogSnagService* logSnag; // the unreachable and recovered events; none are sent when null
    };

    HelperLifecycle(Host& host, Dependencies dependencies);
    HelperLifecycle(const HelperLifecycle&) = delete;
    HelperLifecycle& operator=(const HelperLifecycle&) = delete;
    ~HelperLifecycle() override;

    HelperRegistration& registration() { return *registration_; }
    const HelperRegistration& registration() const { return *registration_; }
    HelperHealth& health() { return *health_; }
    const HelperReinstall& reinstall() const { return *reinstall_; }

private:
    // Interface: HelperRegistration::Host
    ChargingHelperStatus helperStatus() const override { return host_.helperStatus(); }
    void setHelperStatus(const ChargingHelperStatus& status) override { host_.setHelperStatus(status); }
    bool helperNeedsRestart() const override { return host_.helperNeedsRestart(); }
    bool helperIsWanted() const override { return host_.helperIsWanted(); }
    void setLastErrorMessage(std::optional<QString> message) override;
    void helperDidStart() override { host_.reevaluate(); }
    void helperIsRunning() override { health_->verifyHelperVersion(); }
    void registerWasRefused() override { health_->handleRegisterFailure(true); }
    void approvalSettled() override { health_->noteApprovalSettled(); }
    void probeHelperAgain(const QString& reason, bool resetAutoReinstall) override;
    void releaseChargeControls() override { host_.releaseChargeControls(); }
    void forgetHelper() override;

    // Interface: HelperHealth::Host (with the members above)
    void setHelperNeedsRestart(bool value) override { host_.setHelperNeedsRestart(value); }
    std::optional<QString> currentErrorMessage() const override { return host_.currentErrorMessage(); }
    void setHelperProtocolVersion(std::optional<std::int64_t> value) override;
    void setRegisterFailureGuidance(std::optional<QString> guidance) override;
    void resetHelperConnection() override { host_.resetHelperConnection(); }
    void refreshHelperStatus() override { registration_->refreshStatus(); }
    void reevaluate() override { host_.reevaluate(); }
    void probeCapabilities() override { host_.probeCapabilities(); }
    bool sendHelperInfo(std::function<void(const helperproto::HelperInfo&)> onReply) override;
    bool isReinstallingHelper() const override { return reinstall_->isRunning(); }
    std::optional<QDateTime> lastSystemWakeAt() const override { return host_.lastSystemWakeAt(); }
    void reinstallHelperSequenced(std::function<void()> done) override { reinstall_->run(std::move(done)); }
    void reportHelperUnreachable(const foundation::LogSnagService::HelperUnreachable& report) override;
    void reportHelperRecovered(int wedgedSessions, const QString& healedBy,
                               std::optional<double> unreachableFor) override;

    // Interface: HelperReinstall::Host (with the members above)
    void reinstallRegisterWasRefused() override { health_->handleRegisterFailure(false); }
    void reinstallDidSettle() override { health_->noteReinstallEnded(); }
    void refreshHelperStatus(std::function<void()> done) override { registration_->refreshStatus(std::move(done)); }

    Host& host_;
    HelperClient& client_;
    foundation::LogManager& log_;
    foundation::LogSnagService* logSnag_;
    std::unique_ptr<HelperRegistration> registration_;
    std::unique_ptr<HelperHealth> health_;
    std::unique_ptr<HelperReinstall> reinstall_;
};

} // namespace charging
