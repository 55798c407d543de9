/*
 * Answers questions about the simulated Mac from two caches that one request fills, and forwards
 * sysctl lookups without caching them. versionInfo() serves the lasting facts from version_, while
 * lowPowerMode_ is filled by ask() and updated or cleared by onEvent(). The mutex guards the
 * caches and the event counter but is not held during a request, so an event can overtake a reply;
 * ask() compares the counter to notice this. A failed request stores nothing, and the next read
 * that finds its cache empty asks again.
 */
#include "platform/sim/SimSystemInfo.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

std::optional<int> versionNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. 14.0 passes as 14; 14.5 and -1 are refused.
    if (std::trunc(number) != number || number < 0 || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

std::optional<SystemInfoReply> toSystemInfoReply(const QJsonValue& reply)
{
    if (!reply.isObject()) return std::nullopt;
    const QJsonObject object = reply.toObject();
    const auto major = versionNumber(object.value(QLatin1String(simproto::reply::kMajor)));
    const auto minor = versionNumber(object.value(QLatin1String(simproto::reply::kMinor)));
    const auto patch = versionNumber(object.value(QLatin1String(simproto::reply::kPatch)));
    if (!major || !minor || !patch) return std::nullopt;
    SystemInfoReply info;
    info.version = {*major, *minor, *patch};
    // From here on a field of the wrong type is treated like a missing one and takes its default,
    // without rejecting the reply.
    info.versionString = object.value(QLatin1String(simproto::reply::kVersionString)).toString();
    info.lowPowerMode = object.value(QLatin1String(simproto::reply::kLowPowerMode)).toBool(false);
    info.appleSilicon = object.value(QLatin1String(simproto::reply::kAppleSilicon)).toBool(true);
    info.hostName = object.value(QLatin1String(simproto::reply::kHostName)).toString();
    return info;
}

std::optional<QByteArray> toSysctlValue(const QJsonValue& reply)
{
    const QJsonValue value = reply.toObject().value(QLatin1String(simproto::reply::kValue));
    if (!value.isString()) return std::nullopt;
    // One invalid character rejects the whole value, which sysctlByName() reports as failure; an
    // empty string is a valid value of zero bytes.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

SimSystemInfo::SimSystemInfo(SimChannel& channel) : channel_(channel)
{
    // Subscribing waits for the constructor body, when the mutex and caches exist, since an event
    // may arrive on the channel's thread before the constructor returns.
    subscription_ =
        channel_.subscribe({QString::fromLatin1(simproto::kEventPowerStateChanged)},
                           [this](const QString& event, const QJsonObject& fields) { onEvent(event, fields); });
}

SimSystemInfo::~SimSystemInfo() = default;

void SimSystemInfo::onEvent(const QString& event, const QJsonObject& fields)
{
    std::lock_guard lock(mutex_);
    ++lowPowerModeEvents_;
    const QJsonValue on = fields.value(QLatin1String(simproto::reply::kLowPowerMode));
    // After a reattachment, or from a notice without the value, the next read asks.
    if (event == QLatin1String(simproto::kEventPowerStateChanged) && on.isBool())
        lowPowerMode_ = on.toBool();
    else
        lowPowerMode_.reset();
}

std::optional<SystemInfoReply> SimSystemInfo::ask() const
{
    std::uint64_t eventsBefore = 0;
    {
        std::lock_guard lock(mutex_);
        eventsBefore = lowPowerModeEvents_;
    }
    const auto reply = channel_.call(QString::fromLatin1(simproto::kSystemInfo));
    auto info = reply ? toSystemInfoReply(reply.value()) : std::nullopt;
    if (!info) return info;
    std::lock_guard lock(mutex_);
    // Two threads may both ask before anything is cached; the first reply stored stays. Its
    // lowPowerMode field goes stale, so that mode must be read from lowPowerMode_ instead.
    if (!version_) version_ = info;
    // If the counter was 4 before the request and is still 4, the reply is current and is cached.
    // If an event made it 5 and left a value, that value replaces the reply's. If the event
    // cleared the cache, the reply is returned but not kept, so the next read asks again.
    if (lowPowerModeEvents_ == eventsBefore)
        lowPowerMode_ = info->lowPowerMode;
    else if (lowPowerMode_)
        info->lowPowerMode = *lowPowerMode_; // announced while the answer was on its way: the newer value
    return info;
}

std::optional<SystemInfoReply> SimSystemInfo::versionInfo() const
{
    {
        // The inner scope releases the lock before ask(), which takes the same non-recursive mutex
        // and would otherwise deadlock.
        std::lock_guard lock(mutex_);
        if (version_) return version_;
    }
    return ask();
}

OperatingSystemVersion SimSystemInfo::operatingSystemVersion() const
{
    const auto known = versionInfo();
    return known ? known->version : OperatingSystemVersion{};
}

QString SimSystemInfo::operatingSystemVersionString() const
{
    const auto known = versionInfo();
    return known ? known->versionString : QString();
}

bool SimSystemInfo::isAppleSilicon() const
{
    const auto known = versionInfo();
    // Without an answer this is true, matching the default for a reply that omits the field.
    return !known || known->appleSilicon;
}

QString SimSystemInfo::localizedHostName() const
{
    const auto known = versionInfo();
    return known ? known->hostName : QString();
}

bool SimSystemInfo::isLowPowerModeEnabled() const
{
    {
        std::lock_guard lock(mutex_);
        if (lowPowerMode_) return *lowPowerMode_;
    }
    const auto now = ask();
    return now && now->lowPowerMode;
}

bool SimSystemInfo::sysctlByName(const char* name, char* buffer, std::size_t* size) const
{
    if (!name || !size) return false;
    const auto reply = channel_.call(QString::fromLatin1(simproto::kSystemSysctl),
                                     {{QLatin1String(simproto::arg::kName), QString::fromUtf8(name)}});
    const auto value = reply ? toSysctlValue(reply.value()) : std::nullopt;
    if (!value) return false;
    const auto length = static_cast<std::size_t>(value->size());
    // A null buffer is a query for the length: *size is only written, and its incoming value is
    // ignored.
    if (!buffer) {
        *size = length;
        return true;
    }
    // A short buffer receives the leading bytes and the call still succeeds: with *size at 4 and a
    // 10-byte value, 4 bytes are copied and *size stays 4.
    const std::size_t copied = std::min(*size, length);
    if (copied > 0) std::memcpy(buffer, value->constData(), copied);
    *size = copied;
    return true;
}

} // namespace platform
