/*
 * Holds a raw login item status and changes it on register and unregister, unless registerFails_
 * makes both refuse. The status is a plain number, so values outside the four named ones can be
 * set, shown and parsed too.
 */
#include "sim/LoginItemModel.h"

#include <array>
#include <utility>

namespace sim {

namespace {

// Read in both directions, by statusName and statusFromName, so a status added here is known to
// both.
constexpr std::array<std::pair<std::int64_t, const char*>, 4> kNames{{
    {LoginItemModel::kNotRegistered, "notRegistered"},
    {LoginItemModel::kEnabled, "enabled"},
    {LoginItemModel::kRequiresApproval, "requiresApproval"},
    {LoginItemModel::kNotFound, "notFound"},
}};

} // namespace

LoginItemModel::Refusal LoginItemModel::refusal()
{
    return {kRefusalCode, QString::fromLatin1(kErrorDomain), QString::fromLatin1(kRefusalDescription)};
}

platform::Result<void, LoginItemModel::Refusal> LoginItemModel::registerItem()
{
    using R = platform::Result<void, Refusal>;
    if (registerFails_) return R::failure(refusal());
    // Counts accepted calls, even one that leaves the status as it was; a refused call has already
    // returned.
    ++registrations_;
    // Approval is the user's to give in System Settings; registering again does not give it.
    if (status_ != kRequiresApproval) status_ = kEnabled;
    return R::success();
}

platform::Result<void, LoginItemModel::Refusal> LoginItemModel::unregisterItem()
{
    using R = platform::Result<void, Refusal>;
    if (registerFails_) return R::failure(refusal());
    ++unregistrations_;
    // Applies from any status, including one waiting for approval.
    status_ = kNotRegistered;
    return R::success();
}

QString LoginItemModel::statusName(std::int64_t raw)
{
    for (const auto& [value, name] : kNames) {
        if (value == raw) return QString::fromLatin1(name);
    }
    return QString::number(raw);
}

std::optional<std::int64_t> LoginItemModel::statusFromName(const QString& name)
{
    for (const auto& [value, known] : kNames) {
        if (name == QLatin1String(known)) return value;
    }
    bool ok = false;
    // Names are tried first and case matters: "enabled" gives 1, "7" gives 7, which statusName
    // turns back into "7", and "Enabled" gives nothing.
    const qint64 raw = name.toLongLong(&ok);
    if (ok) return raw;
    return std::nullopt;
}

QJsonObject LoginItemModel::toJson() const
{
    return {{QStringLiteral("status"), statusName(status_)},
            {QStringLiteral("rawStatus"), static_cast<qint64>(status_)},
            {QStringLiteral("registerFails"), registerFails_},
            {QStringLiteral("registrations"), registrations_},
            {QStringLiteral("unregistrations"), unregistrations_}};
}

} // namespace sim
