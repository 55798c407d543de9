// The App Usage page's findings over a real `ambrel-sim`: an app that takes most of the simulated Mac's energy
// dominates the window the application's own sampler and store report, and quitting it from its card, once
// confirmed, forces it after 1.5 s when it ignores the polite request.

#include "integration/InProcessApp.h"
#include "integration/SystemProcesses.h"

#include "energy/EnergyReads.h"
#include "foundation/AppTerminator.h"
#include "ui/energy/EnergyInsightCard.h"
#include "ui/energy/EnergyInsightsSection.h"

#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

using namespace energy;
using namespace energyui;

namespace {

using testing_support::InProcessApp;
using testing_support::SystemHome;

class EnergyInsightsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(home_.startSimulator(sim_, QString::fromLatin1(testing_support::kTestScenario)));
    }
    void TearDown() override { testing_support::stop(sim_); }

    SystemHome home_;
    QProcess sim_;
};

TEST_F(EnergyInsightsEndToEndTest, AnAppTakingMostEnergyDominatesAndItsConfirmedQuitForcesItAfterOneAndAHalfSeconds)
{
    const QString hog = QStringLiteral("com.example.hog");
    // 60 W against the default apps' dozen: most of the energy. It runs, and ignores a polite quit.
    ASSERT_EQ(home_.simulator(
                  {QStringLiteral("apps"), QStringLiteral("add"), QStringLiteral("Hog"), hog, QStringLiteral("60")}),
              0);
    ASSERT_EQ(home_.simulator({QStringLiteral("set"), QStringLiteral("apps.list"),
                               QStringLiteral(R"([{"pid": 900, "bundleIdentifier": "com.example.hog", "name": "Hog",
                                                  "bundlePath": "/Applications/Hog.app", "ignoresQuit": true}])")}),
              0);

    InProcessApp ambrel(home_);
    ASSERT_TRUE(ambrel.error.isEmpty()) << ambrel.error.toStdString();
    EnergySamplerService& sampler = ambrel.shared->energySampler();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return !sampler.liveTop().empty() && sampler.liveTop().front().bundleId == hog; }, 30000))
        << "no sample led by the hog\n"
        << home_.logTail();

    // The window's rows as the page reads them: from the store the sampler wrote.
    std::optional<std::vector<EnergyAppAggregate>> rows;
    const auto owner = std::make_shared<int>(0);
    ambrel.shared->energyReads().fetchTopApps(
        EnergyTimeWindow::last24h, 50, owner,
        [&](std::vector<EnergyAppAggregate> answer) { rows = std::move(answer); });
    ASSERT_TRUE(testing_support::waitFor([&] { return rows.has_value(); }, 10000));
    ASSERT_FALSE(rows->empty());
    EXPECT_EQ(rows->front().bundleId, hog);

    EnergyInsightsSection section(
        {ambrel.shared->appTerminator(), ambrel.machine->workspace(), ambrel.machine->backgroundWork()},
        [](const QString&) {});
    section.setInputs(*rows, sampler.liveTop(), EnergyTimeWindow::last24h);
    section.show();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return !section.cards().empty() && section.cards().front()->insight().secondaryAction; }, 10000))
        << "no Quit on the first card";
    EnergyInsightCard* card = section.cards().front();
    EXPECT_EQ(card->insight().id, QStringLiteral("dominator-") + hog);
    EXPECT_EQ(card->insight().severity, EnergyInsight::Severity::critical);

    card->findChild<QAbstractButton*>(QStringLiteral("secondaryAction"))->click();
    EXPECT_TRUE(card->isConfirmingQuit());
    card->findChild<QAbstractButton*>(QStringLiteral("confirmQuit"))->click();
    EXPECT_TRUE(home_.waitForLogLine(QStringLiteral("⚡️ AppTerminator: force-quitting com.example.hog"), 10000))
        << home_.logTail();
}

} // namespace
