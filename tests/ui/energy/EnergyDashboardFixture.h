#pragma once

#include "energy/EnergyReads.h"
#include "energy/EnergyStore.h"
#include "foundation/AppTerminator.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/fakes/FakeEnergySamplerService.h"
#include "tests/fakes/FakeWorkspace.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestLogEnvironment.h"
#include "tests/ui/energy/EnergyDashboardTestSupport.h"
#include "ui/energy/EnergyInsightsSection.h"

#include <gtest/gtest.h>

// A real energy store in a temporary home with two apps: A sampled in the last hour (every window holds it) and B
// three days ago (only the 7- and 30-day windows do), the reads over it, and a sampler the test publishes through.
class EnergyDashboardFixture : public testing::Test {
protected:
    EnergyDashboardFixture()
        : log(testing_support::testLogEnvironment(home.paths().applicationSupport())),
          store(home.paths(), log, [this] { return scheduler.now(); }),
          defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))),
          reads(store, defaults, scheduler, [this] { return scheduler.now(); }), terminator(workspace, scheduler, log)
    {
        const QDateTime now = scheduler.now();
        store.queue().sync([&] {
            store.upsertApp("com.a", "A", QString("/Applications/A.app"), now);
            store.upsertApp("com.b", "B", QString("/Applications/B.app"), now);
            for (int i = 1; i <= 5; ++i)
                store.insertSamples(now.addSecs(-60 * i), 60, true, {{"com.a", {}, double(i), {}}});
            store.insertSamples(now.addDays(-3), 60, true, {{"com.b", {}, 50.0, {}}});
        });
        sampler.setAvailable(true);
    }

    // Runs the background worker, the store's queue and the main loop until nothing more is delivered.
    void settle()
    {
        do {
            work.waitUntilIdle();
            store.queue().sync([] {});
        } while (scheduler.runPending() > 0);
    }

    void setForceEmpty(bool empty) { energy::EnergySamplerService::kForceEmptyEnergyData.writeTo(defaults, empty); }

    energyui::EnergyInsightsSection::Dependencies insightDependencies() { return {terminator, workspace, work}; }

    static energy::LiveEnergyRow live(const char* id, double share)
    {
        return {QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), std::nullopt, share * 100, share};
    }

    EnglishTables english;
    testing_support::TempHome home;
    platform::ManualScheduler scheduler;
    foundation::LogManager log;
    energy::EnergyStore store;
    platform::UserDefaults defaults;
    energy::EnergyReads reads;
    FakeEnergySamplerService sampler;
    FakeWorkspace workspace;
    platform::BackgroundWork work{scheduler};
    foundation::AppTerminator terminator;
};
