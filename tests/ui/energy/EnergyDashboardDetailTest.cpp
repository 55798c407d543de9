/*
 * Exercises the detail page inside a real dashboard, from selecting an app in the list to quitting
 * it. page() builds the dashboard over the fixture's store and must come first; open() then
 * selects an app and returns the page that the factory made. Clicks change the page or the
 * dashboard's model at once, while figures and series arrive through background reads and cards
 * move with animations, so tests call settle() for the former and clock.settle() for the latter
 * before looking. The fixture's two apps, one recent and one three days old, make the windows
 * differ.
 */
#include "ui/energy/EnergyDashboardDetail.h"

#include "tests/support/AnimationTestClock.h"
#include "tests/ui/energy/EnergyDashboardFixture.h"
#include "ui/energy/AppEnergyChart.h"
#include "ui/energy/EnergyDashboardView.h"
#include "ui/energy/QuitConfirmation.h"
#include "ui/kit/PushButton.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <memory>

using namespace energy;
using namespace energyui;

namespace {

using energydetail::StatKind;

// The App Usage page over the fixture's store, whose detail factory makes the real detail page.
class EnergyDashboardDetailTest : public EnergyDashboardFixture {
protected:
    // Returns after the first reads are delivered, so the list is filled before a test selects
    // from it.
    EnergyDashboardView& page()
    {
        view = std::make_unique<EnergyDashboardView>(EnergyDashboardView::Dependencies{
            reads, sampler, scheduler, defaults, insightDependencies(),
            [this](const EnergyAppAggregate& app, EnergyDashboardView& dashboard, QWidget* parent) {
                // Counts pages made, which tells a rebuilt page from one that was kept.
                ++pagesMade;
                return new EnergyDashboardDetail({reads, terminator, workspace, work}, app, dashboard, parent);
            }});
        view->resize(760, 1000);
        view->show();
        settle();
        return *view;
    }

    // Needs page() to have run, since it goes through the view. Waits for the reads first and the
    // animations second, and gives null when no detail page is open, which callers check before
    // using it.
    EnergyDashboardDetail* open(const char* bundleId)
    {
        view->selectApp(QString::fromLatin1(bundleId));
        settle();
        clock.settle();
        return qobject_cast<EnergyDashboardDetail*>(view->detailPage());
    }

    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }

    // Reads the expected series straight from the store, on its queue and past the page and its
    // reads. Fixed to app A.
    std::vector<EnergyBucket> storedSeries(EnergyTimeWindow window)
    {
        return store.queue().syncResult([&] { return store.energySeries(QStringLiteral("com.a"), window); });
    }

    // Declared before the view, so it is still there while the view and its animations are
    // destroyed.
    AnimationTestClock clock{scheduler};
    std::unique_ptr<EnergyDashboardView> view;
    int pagesMade = 0;
};

TEST_F(EnergyDashboardDetailTest, BothWaysBackReturnToTheListAndAnotherChoiceBuildsAFreshPage)
{
    EnergyDashboardView& v = page();
    // One round for each back button. The second round opens the same app again, so it also checks
    // that nothing is left over from the first page.
    for (const bool bottom : {false, true}) {
        SCOPED_TRACE(bottom ? "bottom" : "top");
        EnergyDashboardDetail* detail = open("com.a");
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(shown(detail));
        EXPECT_FALSE(shown(v.historyLabel()));
        EXPECT_EQ(detail->expandedStat(), std::nullopt) << "a new page starts with no card open";
        // Opened just before leaving, so that the next round would find an open card if the page
        // or its state were reused.
        detail->statTile(StatKind::peak)->click();

        (bottom ? detail->bottomBackButton() : detail->topBackButton())->click();
        EXPECT_EQ(v.model().selectedBundleId(), std::nullopt);
        EXPECT_TRUE(shown(v.historyLabel()));
        EXPECT_EQ(v.detailPage(), nullptr);
    }
    EXPECT_EQ(pagesMade, 2);
}

TEST_F(EnergyDashboardDetailTest, WindowChipsSetTheDashboardsWindowAndThePageKeepsItsState)
{
    EnergyDashboardView& v = page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    // A's samples are minutes old and B's is three days old, so the last day holds A alone and its
    // share is 1.
    EXPECT_DOUBLE_EQ(detail->aggregate().share, 1.0) << "alone in the last day";
    detail->statTile(StatKind::share)->click();
    ASSERT_EQ(detail->windowTile()->chips().size(), 3u);
    EXPECT_TRUE(detail->windowTile()->chips()[0]->isChecked());

    // Chips run 24 hours, 7 days, 30 days. The model takes the window within the click; the
    // figures follow after settle().
    detail->windowTile()->chips()[1]->click();
    EXPECT_EQ(v.model().window(), EnergyTimeWindow::last7d);
    settle();
    clock.settle();
    // Compares pointers: a rebuilt page would lose the open card checked below.
    ASSERT_EQ(v.detailPage(), detail) << "the same page takes the new window's figures";
    EXPECT_LT(detail->aggregate().share, 1.0) << "B shares the week";
    // Formatted from the aggregate the page now holds, so the tile must have been refreshed along
    // with it.
    EXPECT_EQ(detail->statTile(StatKind::share)->texts().value, formatSharePercent(detail->aggregate().share));
    EXPECT_EQ(detail->expandedStat(), StatKind::share) << "the open card stays open";
    EXPECT_TRUE(detail->statTile(StatKind::share)->isSelected());
    EXPECT_TRUE(detail->windowTile()->chips()[1]->isChecked());
    EXPECT_FALSE(detail->windowTile()->chips()[0]->isChecked());

    // The current chip chooses its window again and stays current.
    detail->windowTile()->chips()[1]->click();
    // A checkable button left to itself would uncheck on this click, leaving no chip marked for
    // the current window.
    EXPECT_TRUE(detail->windowTile()->chips()[1]->isChecked());
    EXPECT_EQ(v.model().window(), EnergyTimeWindow::last7d);
}

TEST_F(EnergyDashboardDetailTest, TheChartShowsTheStoredSeriesOfTheAppAndWindow)
{
    page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->chart()->series(), storedSeries(EnergyTimeWindow::last24h));
    ASSERT_EQ(detail->chart()->series().size(), 24u);
    // 3.00 is the mean of A's five samples, (1 + 2 + 3 + 4 + 5) / 5. The time is left out of the
    // comparison because it depends on the scheduler's clock.
    EXPECT_TRUE(detail->peakLabel()->text().startsWith(QStringLiteral("Peak: 3.00 at ")))
        << detail->peakLabel()->text().toStdString();

    detail->windowTile()->chips()[2]->click();
    settle();
    EXPECT_EQ(detail->chart()->series(), storedSeries(EnergyTimeWindow::last30d));
    // The bucket width changes with the window: 24 buckets for a day, 30 for thirty days.
    EXPECT_EQ(detail->chart()->series().size(), 30u);

    // Forced empty: no marks, no peak text, and hovering chooses nothing.
    setForceEmpty(true);
    // Changing the window is what makes the page read again, so the switch has to be set before
    // this click.
    detail->windowTile()->chips()[0]->click();
    settle();
    EXPECT_TRUE(detail->chart()->series().empty());
    EXPECT_FALSE(shown(detail->peakLabel()));
    const QRectF plot = detail->chart()->proxy()->plotRect();
    // The middle of the plot would pick a bucket if there were one, so an empty result comes from
    // the empty series and not from the position.
    detail->chart()->updateHover(plot.center());
    EXPECT_EQ(detail->chart()->hoverBucket(), std::nullopt);
}

TEST_F(EnergyDashboardDetailTest, HoveringTheChartSelectsTheNearestBucket)
{
    page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    AppEnergyChart* chart = detail->chart();
    const std::vector<EnergyBucket> buckets = chart->series();
    ASSERT_EQ(buckets.size(), 24u);
    const auto proxy = chart->proxy();
    ASSERT_TRUE(proxy);
    const double left = proxy->plotRect().left();
    // Positions from the proxy count from the left edge of the plot, while mouse events count from
    // the chart's edge, hence the added offset.
    const auto xOf = [&](std::size_t i) { return left + *proxy->xForDate(buckets[i].ts); };
    // Sends a real move event and returns after the chart has handled it, so the hover can be read
    // right away. The height stays the same throughout.
    const auto move = [&](double x) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 40), chart->mapToGlobal(QPointF(x, 40)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &event);
    };

    // In order: each pointer position after the one before it.
    const double gap = xOf(9) - xOf(8);
    // The last row depends on the one before it: 3 pixels left of the plot the pointer chooses
    // nothing new, so the last bucket must still be selected. Right of the plot is different and
    // clamps to the last bucket. Exactly between buckets 7 and 8 the earlier one wins, as in the
    // nearest-bucket rule.
    const struct {
        const char* name;
        double x;
        std::size_t expected;
    } cases[] = {
        {"just after a bucket", xOf(5) + 2, 5},
        {"just before a bucket", xOf(12) - 2, 12},
        {"a third of the way to the next", xOf(8) + gap / 3, 8},
        {"two thirds of the way to the next", xOf(8) + gap * 2 / 3, 9},
        {"halfway: the earlier bucket", (xOf(7) + xOf(8)) / 2, 7},
        {"the first bucket", xOf(0), 0},
        {"past the last bucket", proxy->plotRect().right() + 40, buckets.size() - 1},
        {"over the y-axis labels the choice stays", left - 3, buckets.size() - 1},
    };
    for (const auto& c : cases) {
        move(c.x);
        EXPECT_EQ(chart->hoverBucket(), buckets[c.expected]) << c.name;
    }
    EXPECT_FALSE(chart->grab().isNull()) << "the rule, the dot and the read-out draw";

    // A new series leaves the copy until the pointer moves.
    chart->setSeries({});
    // The chart holds the chosen bucket by value and not as an index, so it stays readable after
    // its series is gone.
    EXPECT_EQ(chart->hoverBucket(), buckets.back());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_EQ(chart->hoverBucket(), std::nullopt);
}

TEST_F(EnergyDashboardDetailTest, TilesOpenOneExplanationAtATime)
{
    page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    // Looks the card up afresh on each call because it is replaced as tiles are clicked. An empty
    // text stands for no card.
    const auto cardTitle = [&] {
        QWidget* card = detail->explanationCard();
        return card ? card->findChild<QLabel*>(QStringLiteral("explanationTitle"))->text() : QString();
    };
    EXPECT_EQ(detail->statTile(StatKind::battery)->toolTip(), QStringLiteral("Tap to learn what battery cost means"));

    detail->statTile(StatKind::battery)->click();
    clock.settle();
    EXPECT_TRUE(detail->statTile(StatKind::battery)->isSelected());
    EXPECT_EQ(cardTitle(), QStringLiteral("Battery cost"));
    // Two clicks with no settling between them: the second arrives before the first card's
    // animation has run, and still exactly the last choice may remain.
    detail->statTile(StatKind::share)->click();
    detail->statTile(StatKind::peak)->click();
    clock.settle();
    EXPECT_EQ(detail->expandedStat(), StatKind::peak);
    EXPECT_FALSE(detail->statTile(StatKind::share)->isSelected());
    EXPECT_EQ(cardTitle(), QStringLiteral("Peak score"));

    detail->explanationCard()->findChild<QAbstractButton*>(QStringLiteral("closeExplanation"))->click();
    // The card is looked up again only after the animation, when it must be gone and not merely
    // closed in the state.
    clock.settle();
    EXPECT_EQ(detail->expandedStat(), std::nullopt);
    EXPECT_EQ(detail->explanationCard(), nullptr);
    // Opened and closed without waiting; the state follows the clicks and does not wait for the
    // animation.
    detail->statTile(StatKind::peak)->click();
    detail->statTile(StatKind::peak)->click();
    EXPECT_EQ(detail->expandedStat(), std::nullopt) << "a second tap closes the card";
}

TEST_F(EnergyDashboardDetailTest, QuitShowsWhileTheAppRunsAndQuitsOnlyOnConfirmation)
{
    // Running before the page opens, so the quit button is there from the start. The id is kept to
    // check which process is asked to quit.
    const std::int64_t pid = workspace.addApp(QStringLiteral("com.a"), FakeWorkspace::OnTerminate::obey, "A");
    page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(shown(detail->quitButton()));
    EXPECT_FALSE(shown(detail->quitConfirmation()));

    detail->quitButton()->click();
    EXPECT_TRUE(detail->isConfirmingQuit());
    EXPECT_EQ(detail->quitConfirmation()->findChild<QLabel*>(QStringLiteral("confirmationTitle"))->text(),
              QStringLiteral("Quit A?"));
    EXPECT_EQ(detail->quitConfirmation()->quitButton()->text(), QStringLiteral("Quit A"));
    detail->quitConfirmation()->cancelButton()->click();
    EXPECT_FALSE(detail->isConfirmingQuit());
    // Runs any queued work first, so a quit request that was merely delayed would be seen here.
    settle();
    EXPECT_TRUE(workspace.politeRequests().empty()) << "Cancel quits nothing";

    detail->quitButton()->click();
    detail->quitConfirmation()->quitButton()->click();
    settle();
    // Exactly one request, for this process: the first, cancelled round must not add another.
    EXPECT_EQ(workspace.politeRequests(), std::vector<std::int64_t>{pid});
    EXPECT_EQ(view->detailPage(), detail) << "the page stays open";
}

TEST_F(EnergyDashboardDetailTest, QuitIsAbsentWhileNothingWouldQuitAndNamesRelatedApps)
{
    // Only B's helper runs. It is no relative of A, so A's page has nothing to quit.
    workspace.addApp(QStringLiteral("com.b.helper"), FakeWorkspace::OnTerminate::obey, "B Helper");
    page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(shown(detail->quitButton()));

    // B was sampled three days ago, so the default day window does not hold it; the week has to be
    // loaded before B can be opened.
    view->setWindow(EnergyTimeWindow::last7d);
    settle();
    // Leaves A's page through the model, so that open() starts again from the list.
    view->model().selectApp(std::nullopt);
    detail = open("com.b");
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(shown(detail->quitButton())) << "only a child of B runs";
    detail->quitButton()->click();
    auto* apps = detail->quitConfirmation()->findChild<QLabel*>(QStringLiteral("confirmationApps"));
    EXPECT_TRUE(shown(apps));
    // B itself does not run, so the question names what would quit in its place.
    EXPECT_EQ(apps->text(), QStringLiteral("This will quit: B Helper"));
}

TEST_F(EnergyDashboardDetailTest, TheHelpersPlaceFollowsItsSection)
{
    page();
    EnergyDashboardDetail* detail = open("com.a");
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(shown(detail->helpersContainer())) << "empty until a section is placed";
    auto* section = new QLabel(QStringLiteral("helpers"));
    detail->setHelpersSection(section);
    EXPECT_TRUE(shown(detail->helpersContainer()));
    // Hidden directly, without telling the page: the container has to follow the section's own
    // visibility, or an empty gap would stay behind.
    section->hide();
    EXPECT_FALSE(shown(detail->helpersContainer()));
    section->show();
    EXPECT_TRUE(shown(detail->helpersContainer()));
}

} // namespace
