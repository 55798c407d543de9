/*
 * Builds the devices, snapshots and loaders that the extension's tests start from. All times are
 * relative to the single instant kNow, so ages come out exact and no test reads the real clock.
 */
#pragma once

#include "widgets/extension/DeviceQueries.h"
#include "widgets/model/WidgetSnapshot.h"

#include <QtCore/QDateTime>

// Small snapshots for the extension's tests, every field that a case does not set at a plain default.
namespace exttest {

inline const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);

inline widgetmodel::WidgetDevice device(QString key, QString name, QStringList aliases = {})
{
    widgetmodel::WidgetDevice d;
    d.key = std::move(key);
    d.name = std::move(name);
    d.aliasIDs = std::move(aliases);
    d.symbolName = QStringLiteral("airpods");
    d.lastSeen = kNow;
    return d;
}

inline widgetmodel::WidgetKnownDevice known(QString key, QString name, QDateTime lastSeen)
{
    widgetmodel::WidgetKnownDevice k;
    k.key = std::move(key);
    k.name = std::move(name);
    k.symbolName = QStringLiteral("computermouse");
    k.lastSeen = std::move(lastSeen);
    return k;
}

// Without the Mac, s.mac stays unset and the snapshot has no devices of any kind, which is the
// emptiest snapshot a test can get.
inline widgetmodel::WidgetSnapshot snapshot(bool withMac = true)
{
    widgetmodel::WidgetSnapshot s;
    s.generatedAt = kNow;
    s.appIsRunning = true;
    s.appVersion = QStringLiteral("1.6.2");
    if (withMac) {
        widgetmodel::WidgetMacBattery mac;
        mac.name = QStringLiteral("M");
        mac.symbolName = QStringLiteral("laptopcomputer");
        mac.hasBattery = true;
        mac.percent = 80;
        s.mac = mac;
    }
    return s;
}

// The lambda captures its own copy and returns another on each call, so later changes to the
// caller's snapshot don't reach the query. Passing std::nullopt simulates having nothing to load.
inline widgetext::WidgetSnapshotLoader loaderOf(std::optional<widgetmodel::WidgetSnapshot> s)
{
    return [s] { return s; };
}

} // namespace exttest
