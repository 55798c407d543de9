#pragma once

#include "energy/EnergySamplerService.h"

class LogManager;

// The sampler on a machine without the system-statistics library: it stands down at start, with the one
// log line a Mac without the library gives. The log must outlive it.
class UnavailableEnergySamplerService final : public EnergySamplerService {
public:
    explicit UnavailableEnergySamplerService(LogManager& log, QObject* parent = nullptr);

    // EnergySamplerService:
    void start(BatteryService& battery) override;

private:
    LogManager& log_;
    bool started_ = false;
};
