/*
 * Drives a real window manager through showing, closing and dismissing its report window, with
 * in-memory fakes or temporary files behind its services. The fixture's scheduler serves as the
 * clock and as the main-thread queue, and the background work posts back through it, so a test
 * decides when results arrive. Each test builds its manager from the fixture's services, shows a
 * report, then inspects the window and the deck inside it. Deferred deletions have to be delivered
 * by hand, since no event loop runs here.
 */
#include "ui/report/AmbrelWrappedWindowManager.h"
#include "platform/BackgroundWork.h"
#include "platform/ManualScheduler.h"
#include "tests/fakes/FakeWorkspace.h"
#include "tests/support/AnimationTestClock.h"
#include "tests/ui/report/ReportTestSupport.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/report/AmbrelWrappedView.h"
#include "ui/report/WrappedSampleReport.h"
#include "ui/report/WrappedSettingKeys.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

using namespace foundation;

using namespace report;
using namespace kit;

namespace {

class AmbrelWrappedWindowManagerTest : public testing::Test {
protected:
    AmbrelWrappedWindowManager::Services services()
    {
        // The struct carries plain pointers to fixture members. That holds because each manager is
        // a local of a test body and is gone before the fixture is torn down.
        AmbrelWrappedWindowManager::Services s;
        s.defaults = &defaults;
        s.localization = &tables.localization();
        s.workspace = &workspace;
        s.background = &work;
        s.scheduler = &scheduler;
        return s;
    }

    static WrappedReport reportOf(int year)
    {
        WrappedReport report = wrappedSampleReport();
        report.year = year;
        return report;
    }

    // Deletions the window manager asked for.
    static void deliverDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Order matters: the clock and the background work are built on the scheduler, and the
    // defaults file lies in the temporary home, so both sources come first and are destroyed after
    // their users.
    ReportTables tables;
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    FakeWorkspace workspace;
    platform::BackgroundWork work{scheduler};
};

TEST_F(AmbrelWrappedWindowManagerTest, ShowingTwiceKeepsOneWindowWithTheSecondReport)
{
    AmbrelWrappedWindowManager manager(services());
    manager.show(reportOf(2025));
    QWidget* window = manager.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(820, 600));
    EXPECT_EQ(window->windowTitle(), "Ambrel Wrapped");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Leaves the deck on step 1, so the step of 0 checked below proves that the second show starts
    // over.
    manager.deck()->next();

    manager.show(reportOf(2026));
    // A replaced view waiting for its deferred deletion is still a child of the window, and
    // findChildren would count it.
    deliverDeletions();
    EXPECT_EQ(manager.window(), window);
    EXPECT_EQ(window->findChildren<AmbrelWrappedView*>().size(), 1);
    EXPECT_EQ(manager.deck()->report().year, 2026);
    EXPECT_EQ(manager.deck()->step(), 0);
}

TEST_F(AmbrelWrappedWindowManagerTest, AWindowClosedByItsTitleBarComesBackWhereItWas)
{
    AmbrelWrappedWindowManager manager(services());
    manager.show(reportOf(2025));
    QWidget* window = manager.window();
    window->move(40, 50);
    // Closing hides the window without dropping it, which is why the same pointer is valid and the
    // position survives the next show.
    window->close();
    EXPECT_FALSE(window->isVisible());

    manager.show(reportOf(2026));
    EXPECT_EQ(manager.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_EQ(manager.deck()->report().year, 2026);
}

TEST_F(AmbrelWrappedWindowManagerTest, TheDecksDismissalDropsTheWindowAndTheNextShowMakesANewOne)
{
    AmbrelWrappedWindowManager manager(services());
    manager.show(reportOf(2025));
    // A QPointer turns null when the widget is destroyed, where a raw pointer would dangle. The
    // manager forgets the window at once, while the widget itself lives until the deletion is
    // delivered.
    QPointer<QWidget> window = manager.window();
    manager.deck()->findChild<QAbstractButton*>("wrappedClose")->click();
    EXPECT_EQ(manager.window(), nullptr);
    deliverDeletions();
    EXPECT_TRUE(window.isNull());

    manager.show(reportOf(2026));
    ASSERT_TRUE(manager.window());
    EXPECT_TRUE(manager.window()->isVisible());
}

TEST_F(AmbrelWrappedWindowManagerTest, EachShowTakesTheLanguageInEffectThen)
{
    AmbrelWrappedWindowManager manager(services());
    manager.show(reportOf(2025));
    EXPECT_EQ(manager.deck()->locale().language(), QLocale::English);
    // The open deck's locale is not checked here; the following show picks up German.
    tables.localization().setLanguage(AppLanguage::de);
    manager.show(reportOf(2025));
    EXPECT_EQ(manager.deck()->locale().language(), QLocale::German);
}

TEST_F(AmbrelWrappedWindowManagerTest, TheDeckShowsTheStoredShareOptIn)
{
    AmbrelWrappedWindowManager manager(services());
    report::kShareOptIn.writeTo(defaults, true);
    manager.show(reportOf(2025));
    // Eight steps lead from the first card to the ninth, the share card, which holds the switch.
    for (int i = 0; i < 8; ++i)
        manager.deck()->next();
    auto* toggle = manager.deck()->currentCardFrame()->findChild<SettingsSwitch*>("wrappedShareSwitch");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(AmbrelWrappedWindowManagerTest, TheCurrentYearIsTheSchedulersYear)
{
    // Declared before the manager that keeps a pointer to it, so it is destroyed later.
    platform::ManualScheduler past{QDateTime(QDate(2019, 6, 1), QTime(12, 0), Qt::UTC)};
    AmbrelWrappedWindowManager::Services s = services();
    s.scheduler = &past;
    AmbrelWrappedWindowManager manager(s);
    manager.showCurrentYear({});
    ASSERT_TRUE(manager.deck());
    EXPECT_EQ(manager.deck()->report().year, 2019) << "without a store: the report of no history, in the clock's year";

    s.scheduler = nullptr;
    AmbrelWrappedWindowManager clockless(s);
    clockless.showCurrentYear({});
    EXPECT_FALSE(clockless.window()) << "no clock, no year";
}

TEST_F(AmbrelWrappedWindowManagerTest, AppIconsArriveFromTheWorkspaceOffTheMainThread)
{
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    workspace.installBundle("com.apple.dt.Xcode", "/Applications/Xcode.app");
    workspace.setFileIcon("/Applications/Xcode.app", icon);
    AmbrelWrappedWindowManager manager(services());
    manager.show(wrappedSampleReport());
    // Six steps reach the card with the app icons.
    for (int i = 0; i < 6; ++i)
        manager.deck()->next();
    const auto rows = manager.deck()->currentCardFrame()->findChildren<WrappedAppIcon*>();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_FALSE(rows[1]->showsIcon()) << "nothing is asked on the main thread";
    // Both calls are needed, in this order: the first lets the background lookup finish, the
    // second runs the delivery it queued for the main thread.
    work.waitUntilIdle();
    scheduler.runPending();
    EXPECT_FALSE(rows[0]->showsIcon()); // Cursor is not installed: its tile
    EXPECT_TRUE(rows[1]->showsIcon());
}

} // namespace
