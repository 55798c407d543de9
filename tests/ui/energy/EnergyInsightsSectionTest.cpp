#include "ui/energy/EnergyInsightsSection.h"

#include "ScriptedSampler.h"
#include "fakes/FakeWorkspace.h"
#include "foundation/AppTerminator.h"
#include "foundation/LogManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "support/LogLines.h"
#include "support/TempHome.h"
#include "ui/energy/EnergyInsightCard.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace energy;
using namespace foundation;
using namespace energyui;

namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

EnergyAppAggregate aggregate(const char* bundleId, double share)
{
    EnergyAppAggregate row;
    row.bundleId = QString::fromLatin1(bundleId);
    row.displayName = QString::fromLatin1(bundleId);
    row.share = share;
    return row;
}

class EnergyInsightsSectionTest : public testing::Test {
protected:
    EnergyInsightsSectionTest()
    {
        LogManager::Environment environment;
        const QString folder = home.paths().applicationSupport();
        environment.applicationSupportFolder = [folder] { return std::optional<QString>(folder); };
        logger = std::make_unique<LogManager>(std::move(environment));
        terminator = std::make_unique<AppTerminator>(workspace, scheduler, *logger);
        section =
            std::make_unique<EnergyInsightsSection>(EnergyInsightsSection::Dependencies{*terminator, workspace, work},
                                                    [this](const QString& id) { opened.push_back(id); });
    }
    ~EnergyInsightsSectionTest() override
    {
        section.reset();
        work.waitUntilIdle();
    }

    // The workspace's calls made on the worker, and their answers handed back.
    void settle()
    {
        work.waitUntilIdle();
        scheduler.runPending();
    }
    void advance(platform::Duration by)
    {
        scheduler.advance(by);
        settle();
    }
    std::vector<QString> cardIds() const
    {
        std::vector<QString> ids;
        for (const EnergyInsightCard* card : section->cards())
            ids.push_back(card->insight().id);
        return ids;
    }
    QAbstractButton* button(EnergyInsightCard* card, const char* name)
    {
        return card->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    testing_support::TempHome home;
    std::unique_ptr<LogManager> logger;
    platform::ManualScheduler scheduler;
    FakeWorkspace workspace;
    std::unique_ptr<AppTerminator> terminator;
    platform::BackgroundWork work{scheduler};
    std::vector<QString> opened;
    std::unique_ptr<EnergyInsightsSection> section;
};

TEST_F(EnergyInsightsSectionTest, HiddenWithoutFindingsAndTheFirstOfTwoCardsIsPrimary)
{
    section->setInputs({aggregate("a", 0.3), aggregate("b", 0.2)}, {}, EnergyTimeWindow::last24h);
    settle();
    EXPECT_TRUE(section->isHidden());
    EXPECT_THAT(section->cards(), IsEmpty());

    section->setInputs({aggregate("a", 0.5), aggregate("b", 0.2)}, {liveRow("a", 0.8)}, EnergyTimeWindow::last24h);
    settle();
    EXPECT_FALSE(section->isHidden());
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("insightsTitle"))->text(), QStringLiteral("INSIGHTS"));
    EXPECT_THAT(cardIds(), ElementsAre(QStringLiteral("dominator-a"), QStringLiteral("spike-a")));
    EXPECT_TRUE(section->cards()[0]->isPrimary());
    EXPECT_FALSE(section->cards()[1]->isPrimary());

    // See details goes to the page's open-app action.
    button(section->cards()[0], "primaryAction")->click();
    EXPECT_THAT(opened, ElementsAre(QStringLiteral("a")));
}

TEST_F(EnergyInsightsSectionTest, ACardKeepsItsConfirmationWhileItsIdSurvivesAndBecomesPrimary)
{
    workspace.addApp(QStringLiteral("a"));
    section->setInputs({aggregate("a", 0.5), aggregate("b", 0.2)}, {liveRow("a", 0.8)}, EnergyTimeWindow::last24h);
    settle();
    EnergyInsightCard* spike = section->cards()[1];
    button(spike, "secondaryAction")->click();
    ASSERT_TRUE(spike->isConfirmingQuit());

    // The window's share falls below the dominator's: only the spike is left, on the same card.
    section->setInputs({aggregate("a", 0.3), aggregate("b", 0.2)}, {liveRow("a", 0.8)}, EnergyTimeWindow::last24h);
    settle();
    ASSERT_THAT(cardIds(), ElementsAre(QStringLiteral("spike-a")));
    EXPECT_EQ(section->cards()[0], spike);
    EXPECT_TRUE(spike->isPrimary());
    EXPECT_TRUE(spike->isConfirmingQuit());

    // Gone and back: a fresh card without the old question.
    section->setInputs({aggregate("a", 0.3), aggregate("b", 0.2)}, {}, EnergyTimeWindow::last24h);
    section->setInputs({aggregate("a", 0.3), aggregate("b", 0.2)}, {liveRow("a", 0.8)}, EnergyTimeWindow::last24h);
    settle();
    ASSERT_EQ(section->cards().size(), 1u);
    EXPECT_FALSE(section->cards()[0]->isConfirmingQuit());
}

TEST_F(EnergyInsightsSectionTest, RebuildsOnlyWhenAnInputChanges)
{
    const std::vector<EnergyAppAggregate> rows{aggregate("a", 0.5)};
    section->setInputs(rows, {}, EnergyTimeWindow::last24h);
    settle();
    const int builds = section->buildCount();
    section->setInputs(rows, {}, EnergyTimeWindow::last24h);
    settle();
    EXPECT_EQ(section->buildCount(), builds) << "same inputs: no build, no workspace query";
    section->setInputs(rows, {}, EnergyTimeWindow::last7d);
    settle();
    EXPECT_GT(section->buildCount(), builds);
    EXPECT_THAT(section->cards()[0]->insight().detail.toStdString(), testing::HasSubstr("last 7d"));
}

TEST_F(EnergyInsightsSectionTest, QuitAppearsOnceTheSnapshotShowsTheAppRunningAndAStaleSnapshotIsDropped)
{
    const std::vector<EnergyAppAggregate> rows{aggregate("a", 0.5)};
    section->setInputs(rows, {}, EnergyTimeWindow::last24h);
    settle();
    EXPECT_FALSE(section->cards()[0]->insight().secondaryAction) << "not running";

    // The app starts; the next change of the inputs asks again and the answer adds Quit.
    workspace.addApp(QStringLiteral("a"));
    section->setInputs(rows, {}, EnergyTimeWindow::last7d);
    EXPECT_FALSE(section->cards()[0]->insight().secondaryAction) << "until the snapshot arrives";
    settle();
    EXPECT_TRUE(section->cards()[0]->insight().secondaryAction);

    // Two changes before either answer: only the newer answer rebuilds.
    const int builds = section->buildCount();
    section->setInputs(rows, {}, EnergyTimeWindow::last30d);
    section->setInputs(rows, {}, EnergyTimeWindow::last24h);
    settle();
    EXPECT_EQ(section->buildCount(), builds + 3);
}

TEST_F(EnergyInsightsSectionTest, ConfirmedQuitAsksPolitelyThenForcesAnAppThatIgnoresItAfterOneAndAHalfSeconds)
{
    const std::int64_t pid = workspace.addApp(QStringLiteral("a"), FakeWorkspace::OnTerminate::ignore);
    section->setInputs({aggregate("a", 0.7)}, {}, EnergyTimeWindow::last24h);
    settle();
    EnergyInsightCard* card = section->cards()[0];
    ASSERT_TRUE(card->insight().secondaryAction);

    button(card, "secondaryAction")->click();
    button(card, "cancelQuit")->click();
    settle();
    EXPECT_THAT(workspace.politeRequests(), IsEmpty()) << "cancel leaves the app alone";

    button(card, "secondaryAction")->click();
    button(card, "confirmQuit")->click();
    settle();
    EXPECT_THAT(workspace.politeRequests(), ElementsAre(pid));
    advance(1499ms);
    EXPECT_THAT(workspace.forcedRequests(), IsEmpty());
    advance(1ms);
    EXPECT_THAT(workspace.forcedRequests(), ElementsAre(pid));
    EXPECT_THAT(testing_support::loggedMessageVector(*logger),
                Contains(QStringLiteral("⚡️ AppTerminator: force-quitting a")));
}

} // namespace
