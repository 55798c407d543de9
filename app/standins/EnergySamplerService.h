#pragma once

#include <QtCore/QObject>

class BatteryService;
class LogManager;

// The per-app energy sampler. This machine has no system-statistics library, so the sampler stands down
// at start, as it does on a Mac where the library is missing. One per process; main thread only.
class EnergySamplerService final : public QObject {
    Q_OBJECT
public:
    // Developer switches of the energy store; start-up removes both before the sampler starts.
    static constexpr const char* kUseFakeEnergyDataKey = "ambrel_useFakeEnergyData";
    static constexpr const char* kForceEmptyEnergyDataKey = "ambrel_forceEmptyEnergyData";

    explicit EnergySamplerService(LogManager& log, QObject* parent = nullptr) : QObject(parent), log_(log) {}

    // Acts once only.
    void start(BatteryService& battery);
    bool isStarted() const { return battery_ != nullptr; }

private:
    LogManager& log_;
    BatteryService* battery_ = nullptr;
};
