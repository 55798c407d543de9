#pragma once

#include "battery/PowerTelemetry.h"
#include "platform/Value.h"

#include <QtCore/QStringList>

#include <optional>

namespace battery {

// One live sample of the battery and adapter, computed from the smart battery's
// registry properties and the SMC readings taken for it. Pure: the service reads
// the registry and the SMC, hands the values in, and publishes what comes out.
//
// Units: registry voltages in mV, currents in mA, powers in mW; results in V, A, W.
class PowerTelemetrySampler {
public:
    // The battery service's state that signs the current.
    struct ServiceState {
        bool isPluggedIn = false; // isCharging
        bool isDrainingOnAC = false;
        bool hasDrainCandidate = false; // a drain candidacy is pending
        PowerTelemetry published;       // the reading currently published
    };

    // The SMC's answers for this sample; nullopt where the SMC gave none.
    struct SmcReadings {
        std::optional<double> batteryVoltageRaw; // "B0AV", in V, mV or 1/10 mV
        std::optional<double> batteryCurrent;    // SMCService::batteryCurrent, A
        std::optional<double> adapterInputPower; // SMCService::adapterInputPower, W
    };

    struct Sample {
        // Set when the chosen voltage is above 0.
        std::optional<double> voltage;
        double amperage = 0.0;
        double powerUsage = 0.0;
        PowerTelemetry telemetry;
        // The drain-on-AC input: the registry current in mA, sign as reported.
        double registryCurrentMA = 0.0;
    };

    // Every top-level key sample() reads, so a caller may read only these from the registry.
    static const QStringList& propertyKeys();

    // "InstantAmperage", else "Amperage", in mA with the unsigned wrap undone; 0 when
    // neither is a plausible number.
    static double registryCurrentMA(const platform::Value::Dictionary& properties);
    // The same in amperes, sign as reported.
    static double registryCurrent(const platform::Value::Dictionary& properties);
    // The registry current signed by the service's state: 0 while on the adapter with a
    // drain candidacy pending but not confirmed; positive on the adapter when not
    // draining; negative otherwise.
    static double stateSignedRegistryCurrent(const platform::Value::Dictionary& properties, const ServiceState& state);

    static Sample sample(const platform::Value::Dictionary& properties, const ServiceState& state,
                         const SmcReadings& smc);
};

} // namespace battery
