/*
 * Starts the application shell with a chosen last-seen version, moves its scheduler forward by
 * hand and checks whether the release notes open. Settings are written between start and launch,
 * so that launch finds them. Dismissing the sheet, by its title bar or its button, must store the
 * running version, and a further start on the same harness then shows nothing.
 */
#include "ShellHarness.h"

#include "foundation/OnboardingSettingKeys.h"
#include "ui/whatsnew/FloatingPanelWindow.h"
#include "ui/whatsnew/WhatsNewManager.h"
#include "ui/whatsnew/WhatsNewView.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"

#include <QtWidgets/QAbstractButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace app;
using namespace foundation;
using namespace whatsnew;

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// This build runs 1.6.2 (the project's version).
void homeOfAnUpdatedUser(ShellRun& run, const QString& lastSeen)
{
    onboardingsettings::kHasCompletedOnboarding.writeTo(run.defaults(), true);
    WhatsNewManager::kLastSeenVersion.writeTo(run.defaults(), lastSeen);
}

TEST(WhatsNewAtLaunch, AnUpdatedUserGetsTheMergedSheetOnceAndClosingItCountsAsSeen)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    homeOfAnUpdatedUser(run, QStringLiteral("1.5.6"));
    run.launch();
    WhatsNewWindowManager& window = run.shared->whatsNewWindow();
    // Launching alone must not open the sheet; it appears once the scheduler has passed the delay.
    EXPECT_EQ(window.window(), nullptr);
    run.scheduler.advance(MenuBarServices::kWhatsNewDelay);
    ASSERT_NE(window.view(), nullptr);
    const WhatsNewVersion& sheet = window.view()->version();
    EXPECT_EQ(sheet.title, QStringLiteral("What's New in Ambrel 1.6"));
    EXPECT_EQ(sheet.version, QStringLiteral("1.6.2"));
    QStringList sections;
    for (const WhatsNewSection& section : sheet.extraSections)
        sections << section.version;
    // Notes newer than the last seen 1.5.6 are merged, newest first.
    EXPECT_THAT(sections, ElementsAre("1.6.2", "1.6.1"));

    // Reads off the launch's lines, so the next read holds just what closing wrote.
    run.newLogLines();
    window.window()->close(); // by its title bar
    EXPECT_THAT(run.newLogLines(), Contains(QStringLiteral("Marked What's New as seen for version 1.6.2")));
    EXPECT_EQ(WhatsNewManager::kLastSeenVersion.readFrom(run.defaults()), QStringLiteral("1.6.2"));
    run.scheduler.advance(MenuBarServices::kReviewRequestDelay);
    EXPECT_THAT(run.newLogLines(), Contains(QStringLiteral("📝 Requested App Store review after What's New")));

    // Nothing is seeded for this second start: it depends on the 1.6.2 stored by the first.
    ShellRun& next = shell.start();
    next.launch();
    next.scheduler.advance(std::chrono::seconds(3));
    EXPECT_EQ(next.shared->whatsNewWindow().window(), nullptr) << "shown once per update";
}

TEST(WhatsNewAtLaunch, ContinueCountsAsSeenAndANewUserGetsNothing)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    // From 1.6.1 there is a single step to 1.6.2, so no extra sections are merged.
    homeOfAnUpdatedUser(run, QStringLiteral("1.6.1"));
    run.launch();
    run.scheduler.advance(MenuBarServices::kWhatsNewDelay);
    ASSERT_NE(run.shared->whatsNewWindow().view(), nullptr);
    EXPECT_TRUE(run.shared->whatsNewWindow().view()->version().extraSections.empty());
    run.shared->whatsNewWindow().view()->findChild<QAbstractButton*>(QStringLiteral("whatsNewContinue"))->click();
    EXPECT_EQ(run.shared->whatsNewWindow().window(), nullptr);
    EXPECT_EQ(WhatsNewManager::kLastSeenVersion.readFrom(run.defaults()), QStringLiteral("1.6.2"));

    // Onboarding done but nothing ever seen: a new user is not shown old notes.
    ShellHarness fresh;
    // A separate harness keeps the version stored above out of this run.
    ShellRun& newUser = fresh.start();
    onboardingsettings::kHasCompletedOnboarding.writeTo(newUser.defaults(), true);
    newUser.launch();
    newUser.scheduler.advance(std::chrono::seconds(3));
    EXPECT_EQ(newUser.shared->whatsNewWindow().window(), nullptr);
}

} // namespace
