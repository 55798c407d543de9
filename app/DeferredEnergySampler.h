#pragma once

#include "energy/EnergySamplerService.h"

#include <functional>
#include <memory>

namespace app {

// The energy sampler as the views see it, made (with the energy store it writes to, which opening creates or
// migrates) only when it starts, or is asked for a sample: views that hold it before then read it as not available
// with nothing sampled, as they would the sampler before its start. From then on it mirrors the real sampler's
// published state. Main thread only.
class DeferredEnergySampler final : public energy::EnergySamplerService {
public:
    using Make = std::function<std::unique_ptr<energy::EnergySamplerService>()>;

    explicit DeferredEnergySampler(Make make, QObject* parent = nullptr);
    ~DeferredEnergySampler() override;

    // Interface: EnergySamplerService
    void start(battery::BatteryService& battery) override;
    void sampleNow() override;

    // Null until the first start() or sampleNow().
    energy::EnergySamplerService* sampler() const { return sampler_.get(); }

private:
    energy::EnergySamplerService& made();

    Make make_;
    std::unique_ptr<energy::EnergySamplerService> sampler_;
};

} // namespace app
