#pragma once

#include <QtCore/QObject>

class BatteryService;

// The per-app energy sampler. One per process, owned by the process services; main thread only.
class EnergySamplerService : public QObject {
    Q_OBJECT
public:
    // Developer switches of the energy store; start-up removes both before the sampler starts.
    static constexpr const char* kUseFakeEnergyDataKey = "ambrel_useFakeEnergyData";
    static constexpr const char* kForceEmptyEnergyDataKey = "ambrel_forceEmptyEnergyData";

    using QObject::QObject;

    // Starts sampling, or stands down when the Mac cannot be sampled; acts once only. The battery
    // service must outlive this.
    virtual void start(BatteryService& battery) = 0;

    // True once start() found the system-statistics library; the dropdown shows its energy section only then.
    bool isAvailable() const { return isAvailable_; }

Q_SIGNALS:
    void isAvailableChanged(bool value);

protected:
    void setAvailable(bool available)
    {
        if (available == isAvailable_) return;
        isAvailable_ = available;
        Q_EMIT isAvailableChanged(available);
    }

private:
    bool isAvailable_ = false;
};
