/*
 * Turns display queries into requests to the simulator and checks the JSON that comes back before
 * any of it is used. A query sends its request through the channel, and a decoder then reduces the
 * reply to a plain value or to nothing. The device methods map that nothing, and a failed call, to
 * one fallback result. No display state is kept here, so an answer reflects the simulator at the
 * time of the call, and the calling thread waits for it.
 */
#include "platform/sim/SimDisplays.h"

#include "platform/sim/SimProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Takes a JSON number only if it is whole and within low…high: with low 1, both 0 and 1.5 give
// nothing. A NaN fails the trunc comparison, since it differs from itself.
std::optional<std::int64_t> integer(const QJsonValue& value, std::int64_t low, std::int64_t high)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < static_cast<double>(low) || number > static_cast<double>(high))
        return std::nullopt;
    // The range check has to come first, because converting a double that does not fit the integer
    // type is undefined behaviour.
    return static_cast<std::int64_t>(number);
}

// A missing field reads as an undefined value, which is not a number, so it gives no status rather
// than 0, which would mean success.
std::optional<std::int32_t> status(const QJsonValue& value)
{
    const auto code =
        integer(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!code) return std::nullopt;
    return static_cast<std::int32_t>(*code);
}

} // namespace

std::vector<SimDisplay> toDisplayList(const QJsonValue& reply)
{
    std::vector<SimDisplay> displays;
    // A reply that is not an array converts to an empty one, and so yields no displays.
    for (const QJsonValue& item : reply.toArray()) {
        const QJsonObject object = item.toObject();
        const auto id =
            integer(object.value(QLatin1String(simproto::reply::kId)), 1, std::numeric_limits<DisplayId>::max());
        // One bad entry costs only itself; the entries after it are still read.
        if (!id) continue;
        displays.push_back(
            {static_cast<DisplayId>(*id), object.value(QLatin1String(simproto::reply::kBuiltin)).toBool(false)});
    }
    return displays;
}

std::optional<BrightnessReply> toBrightnessReply(const QJsonValue& reply)
{
    const QJsonObject object = reply.toObject();
    const auto code = status(object.value(QLatin1String(simproto::reply::kStatus)));
    if (!code) return std::nullopt;
    // A failure is accepted before the brightness is looked at, so an error reply need not carry
    // one.
    if (*code != 0) return BrightnessReply{*code, 0};
    const QJsonValue level = object.value(QLatin1String(simproto::reply::kBrightness));
    // Written as a negated range test so that a NaN, which fails the first comparison, is refused
    // too.
    if (!level.isDouble() || !(level.toDouble() >= 0 && level.toDouble() <= 1)) return std::nullopt;
    return BrightnessReply{0, static_cast<float>(level.toDouble())};
}

std::optional<std::int32_t> toDisplayStatus(const QJsonValue& reply)
{
    return status(reply.toObject().value(QLatin1String(simproto::reply::kStatus)));
}

std::vector<SimDisplay> SimDisplays::list()
{
    const auto reply = channel_.call(QString::fromLatin1(simproto::kDisplaysList));
    return reply ? toDisplayList(reply.value()) : std::vector<SimDisplay>{};
}

std::vector<DisplayId> SimDisplays::onlineDisplays()
{
    std::vector<DisplayId> ids;
    for (const SimDisplay& display : list())
        ids.push_back(display.id);
    return ids;
}

bool SimDisplays::isBuiltin(DisplayId display)
{
    // Asks for the whole list again on each call; an id that is not in it reads as not built in.
    const auto displays = list();
    return std::any_of(displays.begin(), displays.end(),
                       [display](const SimDisplay& d) { return d.id == display && d.builtin; });
}

DisplayServicesLoad SimDisplays::loadDisplayServices()
{
    // The simulated Mac models a missing library only; an unanswered call counts the same.
    const auto reply = channel_.call(QString::fromLatin1(simproto::kDisplaysLoad));
    return reply && reply.value().toBool(false) ? DisplayServicesLoad::loaded : DisplayServicesLoad::libraryMissing;
}

std::int32_t SimDisplays::getBrightness(DisplayId display, float* brightness)
{
    // Checked before the request, so a null pointer costs no round trip.
    if (!brightness) return kDisplayFailure;
    const auto reply = channel_.call(QString::fromLatin1(simproto::kDisplaysGetBrightness),
                                     {{QLatin1String(simproto::arg::kDisplay), static_cast<qint64>(display)}});
    const auto decoded = reply ? toBrightnessReply(reply.value()) : std::nullopt;
    if (!decoded) return kDisplayFailure;
    // The caller's variable is written on success only; after a failure it keeps its old value.
    if (decoded->status == 0) *brightness = decoded->brightness;
    return decoded->status;
}

std::int32_t SimDisplays::setBrightness(DisplayId display, float brightness)
{
    // JSON has no form for NaN or infinity, so these are refused here. A finite value outside 0…1
    // is still sent, and the reply's status is what the caller gets.
    if (!std::isfinite(brightness)) return kDisplayFailure;
    const auto reply = channel_.call(QString::fromLatin1(simproto::kDisplaysSetBrightness),
                                     {{QLatin1String(simproto::arg::kDisplay), static_cast<qint64>(display)},
                                      {QLatin1String(simproto::arg::kBrightness), static_cast<double>(brightness)}});
    return (reply ? toDisplayStatus(reply.value()) : std::nullopt).value_or(kDisplayFailure);
}

} // namespace platform
