/*
 * Builds the dashboard page over the fixture's store and sampler and checks which parts show, what
 * they say and how clicks act. Data goes from the store through the page's model to the cards and
 * sections; a click on a window button or a row goes back to the model, and the page follows its
 * change. After a load is asked for, settle() has to run before the new rows can be checked. One
 * test holds the page's posted passes to watch the sections fill, and the last one compares
 * pictures of a Sparkline on its own.
 */
#include "ui/energy/EnergyDashboardView.h"

#include "support/ForwardingScheduler.h"
#include "tests/support/AnimationTestClock.h"
#include "tests/ui/energy/EnergyDashboardFixture.h"
#include "ui/energy/EnergyDashboardCards.h"
#include "ui/energy/EnergyDashboardRow.h"
#include "ui/kit/DeveloperSettingKeys.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

#include <memory>

using namespace energy;
using namespace kit;
using namespace energyui;

namespace {

// The view is declared last, so it is destroyed before the clock and before the base fixture's
// store, sampler and scheduler.
class EnergyDashboardViewTest : public EnergyDashboardFixture {
protected:
    // Made and shown on demand, so each test sets the sampler and the switches first.
    EnergyDashboardView& page(EnergyDashboardView::DetailFactory detail = {})
    {
        // The detail factory is optional; with the default empty one the page never leaves the
        // dashboard for a detail page.
        view = std::make_unique<EnergyDashboardView>(EnergyDashboardView::Dependencies{
            reads, sampler, scheduler, defaults, insightDependencies(), std::move(detail)});
        view->resize(720, 900);
        // Showing the page is what starts the model's load and timer, so it has to come before
        // settle().
        view->show();
        settle();
        return *view;
    }

    // True when neither the widget nor a parent below the window is hidden, whether or not the
    // window itself is on the screen.
    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }

    AnimationTestClock clock{scheduler};
    std::unique_ptr<EnergyDashboardView> view;
};

TEST_F(EnergyDashboardViewTest, UnavailableSamplerShowsOnlyTheUnavailableState)
{
    sampler.setAvailable(false);
    EnergyDashboardView& v = page();
    EXPECT_EQ(v.state(), energydashboard::PageState::unavailable);
    EXPECT_TRUE(shown(v.unavailableState()));
    EXPECT_FALSE(shown(v.historyLabel())) << "no header";
    EXPECT_FALSE(shown(v.windowButtons().front())) << "no window selector";
    // The page follows the sampler's change by itself; no settle() is needed in between.
    sampler.setAvailable(true);
    EXPECT_FALSE(shown(v.unavailableState()));
    EXPECT_TRUE(shown(v.dashboardContent()));
}

TEST_F(EnergyDashboardViewTest, EmptyDatabaseWithoutLiveRowsShowsTheEmptyStateUnderTheHeader)
{
    // With nothing stored and no live rows the header stays, while the cards give way to the empty
    // state.
    setForceEmpty(true);
    EnergyDashboardView& v = page();
    EXPECT_EQ(v.historyLabel()->text(), QStringLiteral("Collecting data…"));
    EXPECT_FALSE(shown(v.appsTrackedLabel()));
    EXPECT_EQ(v.windowButtons().size(), 3u);
    EXPECT_TRUE(shown(v.windowButtons().front()));
    EXPECT_TRUE(shown(v.emptyState()));
    EXPECT_FALSE(shown(v.rightNowCard()));
}

TEST_F(EnergyDashboardViewTest, LiveRowsWithoutStoredRowsShowTheCardsAndTheListsOwnEmptyText)
{
    setForceEmpty(true);
    // Bars are measured against the first row's share, 0.4: y gets 0.2 / 0.4 = 0.5, and z with 0.5
    // / 0.4 = 1.25 is cut to 1.
    sampler.setLiveTop({live("x", 0.4), live("y", 0.2), live("z", 0.5)});
    sampler.setLastSampleAt(scheduler.now().addSecs(-5));
    EnergyDashboardView& v = page();
    EXPECT_FALSE(shown(v.emptyState()));
    EXPECT_TRUE(shown(v.rightNowCard()));
    EXPECT_EQ(v.rightNowCard()->header()->trailingText(), QStringLiteral("5s ago"));
    const std::vector<RightNowRow*> rows = v.rightNowCard()->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[1]->barFraction(), 0.5);
    EXPECT_DOUBLE_EQ(rows[2]->barFraction(), 1) << "a later larger share is clamped to a full bar";
    // Live rows fill only the card for the current moment; the parts fed by stored rows say that
    // they have none.
    EXPECT_TRUE(v.topDrainersCard()->showsPlaceholder());
    EXPECT_TRUE(shown(v.consumersEmptyText()));
    EXPECT_TRUE(v.consumerRows().empty());
}

TEST_F(EnergyDashboardViewTest, TheWindowSelectorReloadsAndTheHeaderFollows)
{
    EnergyDashboardView& v = page();
    EXPECT_EQ(v.historyLabel()->text(), QStringLiteral("3 days of history collected"));
    EXPECT_EQ(v.appsTrackedLabel()->text(), QStringLiteral("1 app tracked in the last 24h"));
    EXPECT_TRUE(v.windowButtons()[0]->isChecked());

    // The buttons stand in the order of the windows: 0 is the last 24 hours, 1 the last 7 days.
    const auto generation = v.model().generation();
    v.windowButtons()[1]->click();
    // The click alone asks for the load, once; the texts follow after settle().
    EXPECT_EQ(v.model().generation(), generation + 1);
    EXPECT_TRUE(v.windowButtons()[1]->isChecked());
    EXPECT_FALSE(v.windowButtons()[0]->isChecked());
    settle();
    EXPECT_EQ(v.appsTrackedLabel()->text(), QStringLiteral("2 apps tracked in the last 7d"));
    EXPECT_EQ(v.topDrainersCard()->header()->title(), QStringLiteral("TOP DRAINERS · 7D"));
    ASSERT_EQ(v.consumerRows().size(), 2u);
    // A divider separates a row from the next one, so it depends on the row's place and has to be
    // renewed when the list changes.
    EXPECT_TRUE(v.consumerRows()[0]->showsDivider());
    EXPECT_FALSE(v.consumerRows()[1]->showsDivider()) << "no divider under the last row";
}

TEST_F(EnergyDashboardViewTest, ChoosingAnAppShowsItsDetailWhileItIsAmongTheRows)
{
    // Records each call of the factory, which shows how often a detail page is made.
    std::vector<QString> made;
    EnergyDashboardView& v = page([&made](const EnergyAppAggregate& app, EnergyDashboardView&, QWidget* parent) {
        made.push_back(app.bundleId);
        // Made as a child of the given parent, so Qt deletes it with that parent.
        auto* detail = new QLabel(app.displayName, parent);
        detail->setObjectName(QStringLiteral("probeDetail"));
        return detail;
    });
    v.setWindow(EnergyTimeWindow::last7d);
    settle();
    ASSERT_EQ(v.topDrainersCard()->rows().size(), 2u);
    // The 7-day rows put com.b first, so this click selects it.
    v.topDrainersCard()->rows()[0]->click();
    EXPECT_EQ(v.model().selectedBundleId(), QStringLiteral("com.b"));
    EXPECT_EQ(v.state(), energydashboard::PageState::detail);
    ASSERT_NE(v.detailPage(), nullptr);
    EXPECT_TRUE(shown(v.detailPage()));
    EXPECT_FALSE(shown(v.historyLabel()));

    // B is not among the last day's rows: the dashboard returns with the selection kept, and comes back with 7d.
    v.setWindow(EnergyTimeWindow::last24h);
    settle();
    EXPECT_EQ(v.state(), energydashboard::PageState::dashboard);
    EXPECT_TRUE(shown(v.historyLabel()));
    EXPECT_EQ(v.model().selectedBundleId(), QStringLiteral("com.b"));
    ASSERT_EQ(v.consumerRows().size(), 1u) << "the list shrinks with the rows";
    EXPECT_EQ(v.consumerRows()[0]->row().bundleId, QStringLiteral("com.a"));
    EXPECT_FALSE(v.consumerRows()[0]->showsDivider());
    v.setWindow(EnergyTimeWindow::last7d);
    settle();
    EXPECT_EQ(v.state(), energydashboard::PageState::detail);
    // The factory ran again when com.b came back among the rows: the detail page is made anew, not
    // kept while the dashboard shows.
    EXPECT_EQ(made, (std::vector<QString>{"com.b", "com.b"}));

    // The way back.
    v.model().selectApp(std::nullopt);
    // Clearing the selection needs no load, so the header is back without settle().
    EXPECT_TRUE(shown(v.historyLabel()));
}

TEST_F(EnergyDashboardViewTest, WithoutADetailPageTheDashboardStaysAndTheRowsStillSelect)
{
    // Without a factory a click still sets the model's selection, but there is no page to show for
    // it.
    EnergyDashboardView& v = page();
    ASSERT_EQ(v.consumerRows().size(), 1u);
    v.consumerRows()[0]->click();
    EXPECT_EQ(v.model().selectedBundleId(), QStringLiteral("com.a"));
    EXPECT_TRUE(shown(v.dashboardContent()));
    EXPECT_EQ(v.detailPage(), nullptr);
}

TEST_F(EnergyDashboardViewTest, DeveloperModeListsEveryRowWithItsCount)
{
    // Two apps in the 7-day window, both above 1 %.
    EnergyDashboardView& v = page();
    v.setWindow(EnergyTimeWindow::last7d);
    settle();
    ASSERT_EQ(v.consumerRows().size(), 2u);
    // Nothing is below 1 % yet, so there is nothing to explain.
    EXPECT_FALSE(shown(v.consumersFooter()));
    // A third app far below 1 %.
    store.queue().sync([&] {
        // sync() returns only when the app and its sample are written, so the reload that follows
        // finds them.
        store.upsertApp("com.c", "C", QString("/Applications/C.app"), scheduler.now());
        store.insertSamples(scheduler.now().addSecs(-30), 60, true, {{"com.c", {}, 0.01, {}}});
    });
    // Asked for by hand, since the sampler was not told of the new sample.
    v.model().reload();
    settle();
    EXPECT_EQ(v.consumerRows().size(), 2u);
    EXPECT_EQ(v.consumersFooter()->text(), QStringLiteral("Only apps above 1% of total are shown."));
    EXPECT_TRUE(shown(v.consumersFooter()));

    // Written to the defaults the page was given; the page takes the switch up without another
    // call.
    developersettings::kDeveloperModeVisible.writeTo(defaults, true);
    settle();
    EXPECT_EQ(v.consumerRows().size(), 3u);
    EXPECT_EQ(v.consumersFooter()->text(), QStringLiteral("Developer mode: showing all 3 tracked apps"));
}

// The test's scheduler, except that the page's posted passes wait until the test steps them one at a time.
class SteppedPosts final : public testing_support::ForwardingScheduler {
public:
    using ForwardingScheduler::ForwardingScheduler;
    // Only post() is held back; the other calls keep the behaviour of the forwarding base class.
    void post(platform::Task task) override { held_.push_back(std::move(task)); }
    // Runs the oldest held pass; answers whether there was one.
    bool step()
    {
        if (held_.empty()) return false;
        // Taken out of the list before it runs, because a pass may post the next one: the append
        // can move the vector's storage, and the erase has to hit this pass and not a later one.
        platform::Task task = std::move(held_.front());
        held_.erase(held_.begin());
        task();
        return true;
    }

private:
    // In the order of posting, with the oldest in front.
    std::vector<platform::Task> held_;
};

TEST_F(EnergyDashboardViewTest, ALoadFillsTheCardsAtOnceAndTheSectionsOnePassAtATime)
{
    // Ten more apps join com.a, which makes 11 rows in the 24-hour window. Their impacts run from
    // 10 to 19, all different, so the order among them is settled.
    store.queue().sync([&] {
        for (int i = 0; i < 10; ++i) {
            const QString id = QStringLiteral("com.many%1").arg(i);
            store.upsertApp(id, "Many", QString("/Applications/Many.app"), scheduler.now());
            store.insertSamples(scheduler.now().addSecs(-30), 60, true, {{id, {}, 10.0 + i, {}}});
        }
    });
    // Declared before the view, so it outlives it. page() is not used here because it hands over
    // the fixture's own scheduler, which would run the passes within settle().
    SteppedPosts stepped(scheduler);
    EnergyDashboardView v(
        EnergyDashboardView::Dependencies{reads, sampler, stepped, defaults, insightDependencies(), {}});
    v.resize(720, 900);
    v.show();
    settle();
    ASSERT_EQ(v.model().rows().size(), 11u);
    EXPECT_EQ(v.topDrainersCard()->rows().size(), 5u) << "the cards take the load at once";
    // The two are the insights and the list of consumers; each still waits for its passes.
    EXPECT_EQ(v.sectionsPending(), 2);
    EXPECT_EQ(v.insightsSection()->buildCount(), 0);
    EXPECT_TRUE(v.consumerRows().empty());
    // The list already takes the rows' height, so the page is laid out at its final size once.
    const auto* list = v.findChild<QWidget*>(QStringLiteral("consumersList"));
    ASSERT_NE(list, nullptr);
    // 11 rows at kHeight each, kept free before a single row exists.
    EXPECT_EQ(list->minimumHeight(), 11 * EnergyDashboardRow::kHeight);

    ASSERT_TRUE(stepped.step());
    EXPECT_EQ(v.insightsSection()->buildCount(), 1) << "the insights first";
    EXPECT_TRUE(v.consumerRows().empty());
    std::vector<std::size_t> rowsAfterEachPass;
    // Notes the length of the list after each pass, until no pass is left.
    while (stepped.step())
        rowsAfterEachPass.push_back(v.consumerRows().size());
    ASSERT_GE(rowsAfterEachPass.size(), 2u) << "the rows come over several passes";
    EXPECT_GT(rowsAfterEachPass.front(), 0u);
    EXPECT_EQ(rowsAfterEachPass.back(), 11u);
    EXPECT_EQ(v.sectionsPending(), 0);
    // New rows show on Qt's next turn of its loop, and only then take room in the layout.
    QCoreApplication::sendPostedEvents();
    // Compares what the layout asks for with the height kept earlier; if they differed, the page
    // would move as the rows appeared.
    EXPECT_EQ(list->layout()->sizeHint().height(), list->minimumHeight()) << "the rows fill what was kept for them";
    const std::vector<EnergyDashboardRow*> rows = v.consumerRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->row().bundleId, v.model().rows()[i].bundleId);
        // Rows are added over several passes, so a row that was last for a while must get its
        // divider once another follows.
        EXPECT_EQ(rows[i]->showsDivider(), i + 1 < rows.size()) << i;
    }
    settle();
    EXPECT_FALSE(stepped.step()) << "a whole page posts nothing more";

    // The rows the list has take a reload's figures together, in its one pass after the insights'.
    store.queue().sync([&] {
        // An impact of 400, against at most 19 in the other apps' single samples, moves com.a to
        // the front.
        store.insertSamples(scheduler.now().addSecs(-20), 60, true, {{"com.a", {}, 400.0, {}}});
    });
    v.model().reload();
    settle();
    // One pass for the insights and one for the list: the 11 row widgets are there already, so
    // only their contents change.
    ASSERT_TRUE(stepped.step());
    ASSERT_TRUE(stepped.step());
    EXPECT_FALSE(stepped.step());
    EXPECT_EQ(v.consumerRows().front()->row().bundleId, QStringLiteral("com.a"));
    EXPECT_EQ(v.consumerRows().size(), 11u);
    EXPECT_EQ(v.sectionsPending(), 0);
}

TEST_F(EnergyDashboardViewTest, LeavingThePageStopsItsTimer)
{
    EnergyDashboardView& v = page();
    EXPECT_TRUE(v.model().isRefreshTimerActive());
    // Hiding the page hides its model too, which stops the timer.
    v.hide();
    EXPECT_FALSE(v.model().isRefreshTimerActive());
}

} // namespace

TEST(SparklineTest, ItsKeptPictureFollowsItsValuesAndItsSize)
{
    // Drawn fresh at each size, as a line must be once its kept picture is dropped.
    const auto fresh = [](std::vector<double> values, int width) {
        // A new object on each call, so no picture from an earlier size or earlier values can be
        // reused.
        Sparkline line(std::move(values));
        line.resize(width, 28);
        return line.grab().toImage();
    };
    // Shown, so that a grab paints from the kept picture: a hidden widget takes its pending resize at every grab.
    Sparkline line({1, 5, 2});
    line.resize(120, 28);
    line.show();
    // QImage compares pixel by pixel. This grab also makes the kept picture that the next two
    // changes have to replace.
    EXPECT_EQ(line.grab().toImage(), fresh({1, 5, 2}, 120));
    line.setValues({5, 1, 4});
    EXPECT_EQ(line.grab().toImage(), fresh({5, 1, 4}, 120)) << "new values";
    line.resize(70, 28);
    EXPECT_EQ(line.grab().toImage(), fresh({5, 1, 4}, 70)) << "a new size";
    // Without this check the comparisons above would also pass for a line that paints nothing.
    EXPECT_NE(fresh({5, 1, 4}, 120), fresh({1, 5, 2}, 120)) << "the case tells the lines apart";
}
