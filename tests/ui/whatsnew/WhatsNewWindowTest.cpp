/*
 * Checks the "what's new" sheet from its row list up to the manager that opens it in a window.
 * Small builders make versions, sections and items, which the tests turn into rows, hand to a view
 * directly or pass to the manager's show. Tests that look at the fade-in, or at the settled
 * picture after it, set up a manual scheduler and an animation clock first, so that time moves
 * when they say so. The window tests follow one path: show stores an action, closing by the title
 * bar, the Continue button or close() runs it, and the manager then holds no window unless the
 * action opened another.
 */
#include "WhatsNewFixture.h"

#include "support/AnimationTestClock.h"
#include "support/PictureChecks.h"
#include "ui/kit/WindowControls.h"
#include "ui/whatsnew/FloatingPanelWindow.h"
#include "ui/whatsnew/WhatsNewView.h"
#include "ui/whatsnew/WhatsNewWindowManager.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace whatsnew;
using namespace kit;

namespace {

using testing::ElementsAre;

// The default target is the one these tests expect to be visible; an item given mas alone is
// expected to be neither counted nor listed. Every call makes a new id, so items with equal titles
// still differ.
WhatsNewItem item(const char* title, std::set<WhatsNewTarget> targets = {WhatsNewTarget::direct})
{
    return WhatsNewItem{QUuid::createUuid(),        QStringLiteral("sparkles"),  QColor(Qt::green),
                        QString::fromLatin1(title), QStringLiteral("About it."), std::move(targets)};
}

// Items and sections are taken by value and moved in, so a caller can pass temporaries or keep its
// own copy. The number goes through Latin-1 and must stay within it.
WhatsNewVersion version(const char* number, std::vector<WhatsNewItem> items, std::vector<WhatsNewSection> sections = {})
{
    return WhatsNewVersion{QUuid::createUuid(), QString::fromLatin1(number), QStringLiteral("Title"), {},
                           std::move(items),    std::move(sections)};
}

WhatsNewSection section(const char* number, std::vector<WhatsNewItem> items)
{
    return WhatsNewSection{QUuid::createUuid(), QString::fromLatin1(number), std::move(items)};
}

// What the sheet's list shows, as "item: <title>" and "divider: <label>".
QStringList described(const std::vector<WhatsNewSheetRow>& rows)
{
    QStringList out;
    // The kind decides which field is read, and the prefix keeps it in the text: an item titled
    // "b" gives "item: b", which can never equal a divider.
    for (const WhatsNewSheetRow& row : rows)
        out << (row.kind == WhatsNewSheetRow::Kind::item ? QStringLiteral("item: ") + row.item.title
                                                         : QStringLiteral("divider: ") + row.label);
    return out;
}

// Both events are delivered synchronously, so whatever the click causes has happened when this
// returns. The widget must survive the press, because the release goes to the same reference.
void click(QWidget& widget, QPointF at)
{
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release carries no held buttons, since Qt reports the state after the event there, while
    // the press already counts the left button as down.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

TEST(WhatsNewWindow, HeightGrowsSeventyPointsAnItemWithinItsBounds)
{
    struct Case {
        int items;
        int height;
    };
    // The values fit 610 plus 70 for each item beyond three, cut off at 760: five items give 610 +
    // 2 * 70 = 750, and six would give 820 but stop at the limit. None at all still gets 610.
    for (const Case& c : {Case{0, 610}, Case{3, 610}, Case{4, 680}, Case{5, 750}, Case{6, 760}, Case{66, 760}})
        EXPECT_EQ(WhatsNewWindowManager::windowHeight(c.items), c.height) << c.items;

    // A merged sheet of three releases with 4, 3 and 2 visible items counts 9.
    const WhatsNewVersion merged =
        version("1.6.2", {item("a"), item("b"), item("c"), item("d"), item("hidden", {WhatsNewTarget::mas})},
                {section("1.6.1", {item("e"), item("f"), item("g")}), section("1.6", {item("h"), item("i")})});
    EXPECT_EQ(merged.totalVisibleItemCount(), 9);
    WhatsNewWindowManager manager;
    manager.show(merged, {});
    ASSERT_NE(manager.window(), nullptr);
    // Nine items would ask for 610 + 6 * 70 = 1030 points, so this also shows that the manager
    // applies the upper limit to the merged count.
    EXPECT_EQ(manager.window()->size(), QSize(480, 760));
    EXPECT_TRUE(manager.window()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(WhatsNewSheet, ListsVisibleItemsThenEachNonEmptySectionUnderItsDivider)
{
    struct Case {
        const char* name;
        WhatsNewVersion version;
        QStringList rows;
    };
    const Case cases[] = {
        {"no sections, no divider",
         version("1.6.2", {item("a"), item("mas only", {WhatsNewTarget::mas})}),
         {QStringLiteral("item: a")}},
        {"a section with nothing visible adds nothing",
         version("1.6.2", {item("a")},
                 {section("1.5.5", {item("x", {WhatsNewTarget::mas})}), section("1.5.4", {item("b")})}),
         {QStringLiteral("item: a"), QStringLiteral("divider: Also new in 1.5.4"), QStringLiteral("item: b")}},
        {"a merged record without items of its own starts with a divider",
         version("1.6.2", {item("x", {WhatsNewTarget::mas})}, {section("1.5.5", {item("b"), item("c")})}),
         {QStringLiteral("divider: Also new in 1.5.5"), QStringLiteral("item: b"), QStringLiteral("item: c")}},
        {"nothing visible at all", version("1.6.2", {}), {}},
    };
    // Comparing whole lists checks the order as well as the content, and a failure prints the rows
    // as readable text.
    for (const Case& c : cases)
        EXPECT_EQ(described(whatsNewSheetRows(c.version)), c.rows) << c.name;
    EXPECT_EQ(whatsNewSubtitle(QStringLiteral("1.6.2")), QStringLiteral("Version 1.6.2"));
}

TEST(WhatsNewSheet, HeaderAndButtonFadeInFirstAndTheListJoinsLater)
{
    platform::ManualScheduler scheduler;
    AnimationTestClock clock(scheduler);
    // The view takes its height from the caller and does not need the manager; here it also gets
    // an empty action.
    WhatsNewView view(version("1.6.2", {item("a")}, {section("1.6.1", {item("b")})}), 610, {});
    EXPECT_EQ(view.size(), QSize(480, 610));
    // Two rows but one divider: the version's own item stands without a heading, and only the
    // section brings one.
    EXPECT_EQ(view.findChildren<WhatsNewFeatureRow*>().size(), 2);
    EXPECT_EQ(view.findChildren<WhatsNewSectionDivider*>().size(), 1);
    EXPECT_EQ(view.animationProgress(), 0);
    view.show();
    // 190 ms is just short of the list's 200 ms delay, so the header must have moved while the
    // list is still fully transparent.
    clock.advance(std::chrono::milliseconds(190));
    EXPECT_GT(view.animationProgress(), 0);
    EXPECT_EQ(view.featuresOpacity(), 0) << "the list waits 0.2 s";
    // At 610 ms in total the header has finished and the list has not. The last step, to 710 ms,
    // has to complete it, so a changed duration or delay means new steps here.
    clock.advance(std::chrono::milliseconds(420));
    EXPECT_EQ(view.animationProgress(), 1);
    EXPECT_LT(view.featuresOpacity(), 1);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(view.featuresOpacity(), 1);
}

// Separate counts let a test tell which of two actions ran, not just how many runs there were.
struct Counters {
    int first = 0;
    int second = 0;
};

TEST(WhatsNewWindow, AReplacedWindowDropsItsActionAndEachCloseRunsTheActionOnce)
{
    platform::ManualScheduler scheduler;
    AnimationTestClock clock(scheduler);
    WhatsNewWindowManager manager;
    Counters runs;
    manager.show(version("1.6.1", {item("a")}), [&runs] { ++runs.first; });
    // A QPointer turns null when its window is deleted, so the check below holds whether the
    // replaced window is hidden or already gone.
    QPointer<FloatingPanelWindow> first = manager.window();
    manager.show(version("1.6.2", {item("b")}), [&runs] { ++runs.second; });
    EXPECT_NE(manager.window(), first);
    EXPECT_FALSE(first && first->isVisible()) << "one window at a time";
    EXPECT_EQ(runs.first, 0) << "the replaced window's action never runs";

    // The title bar's close button.
    ASSERT_NE(manager.window(), nullptr);
    auto* controls = manager.window()->findChild<WindowControls*>();
    ASSERT_NE(controls, nullptr);
    // The click goes through real mouse events at the centre of the close button's area. The
    // checks that follow run without an event loop turn, so the manager has to let go of window
    // and action during the close itself.
    click(*controls, WindowControls::closeRect().center());
    EXPECT_EQ(runs.second, 1);
    EXPECT_EQ(manager.window(), nullptr);
    EXPECT_FALSE(manager.hasDismissCallback());

    // "Continue" closes the window; a second close and the old sheet's dismissal do nothing.
    Counters again;
    manager.show(version("1.6.2", {item("c")}), [&again] { ++again.first; });
    WhatsNewView* view = manager.view();
    // The view and button pointers do not notice deletion. After the first click they may be
    // stale, so the tracked window is asked before the button is touched again.
    QPointer<FloatingPanelWindow> window = manager.window();
    auto* button = view->findChild<QAbstractButton*>(QStringLiteral("whatsNewContinue"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(again.first, 1);
    if (window) window->close();
    if (window) button->click();
    EXPECT_EQ(again.first, 1);
    EXPECT_EQ(manager.window(), nullptr);
}

TEST(WhatsNewWindow, AnActionMayOpenTheNextWindow)
{
    WhatsNewWindowManager manager;
    int opened = 0;
    // The action calls show while the first window is still closing. Were the manager to clear its
    // window and action after running the action, it would wipe out the ones just stored.
    manager.show(version("1.6.1", {item("a")}), [&] {
        ++opened;
        manager.show(version("1.6.2", {item("b")}), [&opened] { ++opened; });
    });
    manager.window()->close();
    ASSERT_NE(manager.window(), nullptr);
    EXPECT_EQ(manager.view()->version().version, QStringLiteral("1.6.2"));
    manager.window()->close();
    // One run for each window: the first action adds one and opens the second window, whose own
    // action adds the other.
    EXPECT_EQ(opened, 2);
}

TEST(WhatsNewSheet, ShowsTheMergedSheetOfTheTable)
{
    WhatsNewFixture f;
    // The result is dereferenced unchecked, so the fixture's table must keep giving a sheet for
    // 1.5.6.
    const WhatsNewVersion sheet = *f.manager->previewVersion(QStringLiteral("1.5.6"));
    WhatsNewView view(sheet, WhatsNewWindowManager::windowHeight(sheet.totalVisibleItemCount()), {});
    // Title and subtitle carry different numbers here, 1.6 and 1.6.2, so a view that filled one
    // from the other would fail.
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("whatsNewTitle"))->text(),
              QStringLiteral("What's New in Ambrel 1.6"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("whatsNewSubtitle"))->text(), QStringLiteral("Version 1.6.2"));
    QStringList dividers;
    for (auto* divider : view.findChildren<WhatsNewSectionDivider*>())
        dividers << divider->findChild<QLabel*>(QStringLiteral("label"))->text();
    // The order counts: the newer release's section comes first.
    EXPECT_THAT(dividers, ElementsAre("Also new in 1.6.2", "Also new in 1.6.1"));
    // 760 is the height limit, which the manager's rule reaches from six visible items on.
    EXPECT_EQ(view.height(), 760);
}

TEST(WhatsNewSheet, AListTooLongForItsAreaFadesOutAtTheEdgeMoreOfItLiesBeyond)
{
    platform::ManualScheduler scheduler;
    AnimationTestClock clock(scheduler);
    std::vector<WhatsNewItem> items;
    for (const char* title : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"})
        items.push_back(item(title));
    // Shorter than the window the manager would open for eight items, so the list must scroll.
    WhatsNewView view(version("1.6.2", items), 520, {});
    view.show();
    // The fade-in must be over before pixels are measured, or half-transparent rows would pass for
    // faded edges.
    clock.settle();
    auto* list = view.findChild<QScrollArea*>(QStringLiteral("whatsNewList"));
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    // Without overflow the three scroll positions below would all be 0 and the cases would
    // contradict each other.
    ASSERT_GT(bar->maximum(), 0) << "the rows overflow the list";

    // A corner pixel of the view gives the bare panel colour that ink is measured against.
    const QColor panel = view.grab(QRect(0, 0, 1, 1)).toImage().pixelColor(0, 0);
    // The list's top and bottom edges, in 4-point strips inside its viewport.
    const auto edgeInk = [&](bool bottom) {
        // The viewport is mapped into the view's coordinates because the view is what gets
        // grabbed.
        const QRect viewport(list->viewport()->mapTo(&view, QPoint(0, 0)), list->viewport()->size());
        // QRect's bottom is the last row inside it, so a strip of four starts three above: with a
        // bottom of 299 it covers 296 to 299.
        const QRect strip(viewport.left(), bottom ? viewport.bottom() - 3 : viewport.top(), viewport.width(), 4);
        return inkShare(view.grab(strip).toImage(), panel, 8);
    };
    struct Case {
        const char* name;
        int position;
        bool topFaded, bottomFaded;
    };
    // A false flag skips the check for that edge, so the test says nothing about how much ink lies
    // at an end of the list.
    for (const Case& c : {Case{"at the top", 0, false, true}, Case{"half way", bar->maximum() / 2, true, true},
                          Case{"at the end", bar->maximum(), true, false}}) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.position);
        if (c.topFaded) {
            EXPECT_LT(edgeInk(false), 0.01) << "the rows above fade into the panel";
        }
        if (c.bottomFaded) {
            EXPECT_LT(edgeInk(true), 0.01) << "the rows below fade into the panel";
        }
    }
    bar->setValue(0);
    const QRect firstRow(view.findChildren<WhatsNewFeatureRow*>().front()->mapTo(&view, QPoint(0, 0)),
                         view.findChildren<WhatsNewFeatureRow*>().front()->size());
    // The counterpart of the checks above: a list that painted nothing would pass them all, but it
    // fails here.
    EXPECT_GT(inkShare(view.grab(firstRow).toImage(), panel, 8), 0.02) << "a row away from the edges is untouched";
}

} // namespace
