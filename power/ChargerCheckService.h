#pragma once

#include <QtCore/QObject>

class BatteryService;

// Identifies the charger and cable after each plug-in. One per process, owned by the process services;
// main thread only.
class ChargerCheckService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Follows the battery service's plug-ins from now on; acts once only. The battery service must
    // outlive this.
    virtual void start(BatteryService& battery) = 0;
};
