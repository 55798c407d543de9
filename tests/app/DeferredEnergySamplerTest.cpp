/*
 * Checks a sampler that stands in for another one and creates it through a factory on first need.
 * The factory handed in counts its calls and keeps a raw pointer to the fake it made, so a test
 * can drive the fake and read the results back through the deferred sampler.
 */
#include "app/DeferredEnergySampler.h"

#include "battery/BatteryService.h"
#include "fakes/FakeEnergySamplerService.h"

#include <cstddef>

#include <gtest/gtest.h>

using namespace app;
using namespace energy;
using namespace battery;

namespace {

// The battery is only handed through to the fake, which keeps its address and never uses it.
BatteryService& someBattery()
{
    alignas(BatteryService) static std::byte storage[sizeof(BatteryService)];
    return *reinterpret_cast<BatteryService*>(storage);
}

struct Made {
    int count = 0;
    FakeEnergySamplerService* sampler = nullptr;

    // The returned callable captures this, so the Made has to outlive the sampler that holds it.
    // The pointer is taken before ownership moves out, and it stays null until the factory has
    // run.
    DeferredEnergySampler::Make maker()
    {
        return [this]() -> std::unique_ptr<EnergySamplerService> {
            auto made = std::make_unique<FakeEnergySamplerService>();
            ++count;
            sampler = made.get();
            return made;
        };
    }
};

TEST(DeferredEnergySampler, MakesTheSamplerOnlyWhenItStartsOrIsAskedForASample)
{
    // Either call may come first, and the second must reuse the sampler the first one made, so the
    // count ends at 1 in both orders.
    for (const bool startsFirst : {true, false}) {
        SCOPED_TRACE(startsFirst ? "start first" : "sample first");
        Made made;
        DeferredEnergySampler deferred(made.maker());
        EXPECT_EQ(made.count, 0);
        EXPECT_FALSE(deferred.isAvailable());
        EXPECT_TRUE(deferred.liveTop().empty());

        if (startsFirst) deferred.start(someBattery());
        deferred.sampleNow();
        if (!startsFirst) deferred.start(someBattery());
        EXPECT_EQ(made.count, 1);
        ASSERT_NE(made.sampler, nullptr);
        EXPECT_TRUE(made.sampler->isStarted());
        EXPECT_EQ(made.sampler->sampleNowCalls, 1);
    }
}

TEST(DeferredEnergySampler, PublishesWhatTheRealSamplerPublishes)
{
    Made made;
    DeferredEnergySampler deferred(made.maker());
    int availableChanges = 0;
    QObject::connect(&deferred, &EnergySamplerService::isAvailableChanged, [&] { ++availableChanges; });
    deferred.start(someBattery());

    made.sampler->setAvailable(true);
    made.sampler->setLiveTop(
        {LiveEnergyRow{QStringLiteral("com.example.app"), QStringLiteral("App"), std::nullopt, 12.5, 0.4}});
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 1), Qt::UTC);
    made.sampler->setLastSampleAt(at);

    EXPECT_TRUE(deferred.isAvailable());
    // One change on the fake must reach listeners as one signal, not be repeated by the
    // forwarding.
    EXPECT_EQ(availableChanges, 1);
    ASSERT_EQ(deferred.liveTop().size(), 1u);
    EXPECT_EQ(deferred.liveTop().front().bundleId, QStringLiteral("com.example.app"));
    EXPECT_EQ(deferred.lastSampleAt(), at);
}

} // namespace
