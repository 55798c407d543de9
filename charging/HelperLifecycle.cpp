/*
 * Builds the registration, health and reinstall parts and acts as the host of all three, so a call
 * from one part reaches another through this class. A refused registration, for example, goes from
 * the registration to the health part, which can answer with guidance for the registration to show
 * or by running the reinstall sequence. Calls about published state or the connection are passed
 * on to the outer host.
 */
#include "charging/HelperLifecycle.h"

#include "foundation/LogManager.h"
#include "foundation/LogSnagService.h"
#include "helper/protocol/AmbrelHelperProtocol.h"

using namespace foundation;

namespace charging {

using helperproto::Method;
using platform::Value;

HelperLifecycle::HelperLifecycle(Host& host, Dependencies deps)
    : host_(host), client_(deps.client), log_(deps.log), logSnag_(deps.logSnag)
{
    // Health is built first because the two parts after it take their path text from
    // health_->displayBundlePath().
    health_ = std::make_unique<HelperHealth>(
        static_cast<HelperHealth::Host&>(*this),
        HelperHealth::Dependencies{deps.scheduler, deps.log, deps.defaults, deps.services, deps.systemQueue,
                                   deps.client, deps.makeConnection, deps.bundlePath, deps.homePath});
    // Logs name the application's folder with "~" for the home folder: the log goes into support mails.
    registration_ = std::make_unique<HelperRegistration>(static_cast<HelperRegistration::Host&>(*this), deps.services,
                                                         deps.systemQueue, deps.scheduler, deps.log,
                                                         health_->displayBundlePath(), deps.openURL);
    reinstall_ =
        std::make_unique<HelperReinstall>(static_cast<HelperReinstall::Host&>(*this), deps.services, deps.systemQueue,
                                          deps.scheduler, deps.log, health_->displayBundlePath());
}

HelperLifecycle::~HelperLifecycle() = default;

void HelperLifecycle::setLastErrorMessage(std::optional<QString> message)
{
    host_.setLastErrorMessage(std::move(message));
}

void HelperLifecycle::probeHelperAgain(const QString& reason, bool resetAutoReinstall)
{
    health_->probeHelperAgain(reason, resetAutoReinstall);
}

// Runs at the end of an uninstall, even when the system refused to unregister. With the verified
// flag cleared, the next refresh that finds the helper running asks for its version again.
void HelperLifecycle::forgetHelper()
{
    host_.resetHelperConnection();
    health_->forgetVerifiedVersion();
    host_.setHelperProtocolVersion(std::nullopt);
}

void HelperLifecycle::setHelperProtocolVersion(std::optional<std::int64_t> value)
{
    host_.setHelperProtocolVersion(value);
}

// Only stored here: the text reaches the published status when a later status read is applied.
void HelperLifecycle::setRegisterFailureGuidance(std::optional<QString> guidance)
{
    registration_->setRegisterFailureGuidance(std::move(guidance));
}

bool HelperLifecycle::sendHelperInfo(std::function<void(const helperproto::HelperInfo&)> onReply)
{
    // The caller can't count on onReply being run: an undecodable reply is only logged, and a
    // failed exchange ends in the empty error handler.
    return client_.sendUnwatched(
        Method::helperInfo, {},
        [this, onReply = std::move(onReply)](const Value::Array& values) {
            if (const auto info = helperproto::decodeHelperInfoReply(values))
                onReply(*info);
            else
                log_.log(QStringLiteral("ChargingService: unreadable helperInfo reply ignored"));
        },
        [](platform::XpcError) {});
}

void HelperLifecycle::reportHelperUnreachable(const LogSnagService::HelperUnreachable& report)
{
    if (logSnag_) logSnag_->sendHelperUnreachable(report);
}

void HelperLifecycle::reportHelperRecovered(int wedgedSessions, const QString& healedBy,
                                            std::optional<double> unreachableFor)
{
    if (logSnag_) logSnag_->sendHelperRecovered(wedgedSessions, healedBy, unreachableFor);
}

} // namespace charging
