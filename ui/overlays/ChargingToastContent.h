#pragma once

#include "charging/ChargingTypes.h"
#include "ui/kit/SymbolName.h"
#include "ui/overlays/ToastContent.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>

namespace overlays {

// What the toast of one charge-control notice says: title, subtitle, symbol and tint, the subtitle filled with
// the effective limit (100 while the one-time charge to full is on).
struct ChargingToastContent {
    QString title;
    QString subtitle;
    kit::SymbolName symbol;
    QColor tint;

    bool operator==(const ChargingToastContent&) const = default;

    static ChargingToastContent forKind(charging::NotificationKind kind, std::int64_t effectiveLimit);
    // The toast's arguments: no alert, the limit as the level, not charging, a charged toast with the notice's
    // texts, hollow for every kind except the limit being reached.
    static ToastContent toast(charging::NotificationKind kind, std::int64_t effectiveLimit);
};

// The kind's case name, as the log writes it ("limitHit").
QString caseName(charging::NotificationKind kind);

} // namespace overlays
