#pragma once

#include <QtWidgets/QWidget>

namespace charging {
class ChargingService;
} // namespace charging

namespace chargingpage {

// The Sleep Prevention row "Currently active" with its still indigo dot, after a divider. Null while the service
// holds no idle-sleep assertion.
QWidget* sleepPreventionActiveRow(const charging::ChargingService& service, QWidget* parent = nullptr);

// The safety latch's notice: the orange shield and the reason, wrapping. Built whatever the latch says; the rows
// below decide when it shows.
QWidget* dischargeSafetyNotice(const charging::ChargingService& service, QWidget* parent = nullptr);

// The Automatic Discharge status rows: the safety notice while the latch is engaged, then "Discharging now" with a
// pulsing dot while the service discharges, each after a divider and each on its own condition. Null when neither
// shows. Children carry the object names "dischargeSafetyNotice" and "dischargingNowRow".
QWidget* autoDischargeStatusRows(const charging::ChargingService& service, QWidget* parent = nullptr);

} // namespace chargingpage
