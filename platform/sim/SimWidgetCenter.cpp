/*
 * Posts the reload notice directly, and reads the placed widgets on a worker queue: first the
 * simulator's failure switch, then the configurations file, whose bytes are parsed into the result
 * handed to the callback.
 */
#include "platform/sim/SimWidgetCenter.h"

#include "platform/sim/SimProtocol.h"

#include "platform/SafeFile.h"

namespace platform {

SimWidgetCenter::SimWidgetCenter(DarwinNotifyCenter& notices, SimChannel& channel, QString configurationsFile)
    : notices_(notices), channel_(channel), file_(std::move(configurationsFile))
{
}

void SimWidgetCenter::reloadAllTimelines()
{
    notices_.post(QString::fromLatin1(kReloadAllTimelinesNotice));
}

void SimWidgetCenter::getCurrentConfigurations(ConfigurationsCallback callback)
{
    // With nobody to receive the list, no read is queued.
    if (!callback) return;
    worker_.async([this, callback = std::move(callback)] { callback(readConfigurations()); });
}

Result<std::vector<WidgetConfigurationInfo>, QString> SimWidgetCenter::readConfigurations() const
{
    using R = Result<std::vector<WidgetConfigurationInfo>, QString>;
    const auto state = channel_.call(QString::fromLatin1(simproto::kWidgetKitState));
    // Only a reply that sets the switch fails the read. When the call itself fails, the file is
    // still read, so the list does not depend on the simulator answering.
    if (state && state.value().toObject().value(QLatin1String(simproto::reply::kFailConfigurations)).toBool())
        return R::failure(QStringLiteral("The widget host could not list its widgets."));
    SafeFile::Options options;
    options.maxBytes = kMaxFileBytes;
    const auto bytes = SafeFile::readAll(file_, options);
    if (!bytes) {
        if (bytes.error().code == SafeFileError::Code::notFound) return R::success({});
        return R::failure(
            QStringLiteral("The widget configurations could not be read: %1").arg(bytes.error().describe()));
    }
    return toWidgetConfigurations(bytes.value());
}

} // namespace platform
