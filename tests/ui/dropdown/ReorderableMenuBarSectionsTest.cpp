/*
 * Checks drag reordering at two levels: first the model alone, then the widget built on it. The
 * model tests feed in frames and pointer travel by hand, and read back the target index, the
 * offsets and a log of what the model asked of its view. The widget tests send mouse events to
 * real sections and look at the stored defaults, haptics, cursor and swallowed clicks. Both levels
 * run on a manual scheduler, so the quarter second in which the drag flag outlives a drop passes
 * only when a test advances it.
 */
#include "ui/dropdown/ReorderableMenuBarSections.h"

#include "platform/HapticFeedback.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/SectionDragModel.h"
#include "ui/kit/Card.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/SectionDragFlag.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace kit;
using namespace dropdown;

namespace {

using namespace std::chrono_literals;
using S = MenuBarSection;
using Order = std::vector<MenuBarSection>;
using Transition = SectionDragEffects::Transition;

constexpr S battery = S::batteryInfo;
constexpr S energy = S::energyApps;
constexpr S devices = S::connectedDevices;

// All three sections visible, 100, 80 and 60 points high, stacked from the top.
void showThreeSections(SectionDragModel& m)
{
    m.setVisible({battery, energy, devices}, false);
    m.recordFrame(battery, QRectF(0, 0, 300, 100));
    m.recordFrame(energy, QRectF(0, 100, 300, 80));
    m.recordFrame(devices, QRectF(0, 180, 300, 60));
}

QString patternName(platform::HapticPattern pattern)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // pattern added later. Until it has a name here, such a pattern would be logged as an empty
    // string.
    switch (pattern) {
    case platform::HapticPattern::generic:
        return QStringLiteral("generic");
    case platform::HapticPattern::alignment:
        return QStringLiteral("alignment");
    case platform::HapticPattern::levelChange:
        return QStringLiteral("levelChange");
    }
    return {};
}

QString orderText(const Order& order)
{
    // Raw values joined by commas, the same form in which the widget stores an order, such as
    // "energy,battery,devices".
    QStringList raw;
    for (const S s : order)
        raw << rawValue(s);
    return raw.join(QLatin1Char(','));
}

// What the model asked of its view, in order.
class RecordingEffects final : public SectionDragEffects {
public:
    QStringList log;
    std::vector<Order> saved;

    // Picks the haptic entries out of the mixed log by their prefix and keeps their order, so a
    // test can count haptics without listing the presentations and cursor calls between them.
    QStringList haptics() const { return log.filter(QStringLiteral("haptic ")); }

    void performHaptic(platform::HapticPattern pattern) override
    {
        log << QStringLiteral("haptic ") + patternName(pattern);
    }
    void pushClosedHandCursor() override { log << QStringLiteral("push"); }
    void popCursor() override { log << QStringLiteral("pop"); }
    void saveOrder(const Order& order) override
    {
        // Kept twice: saved holds the order itself for comparison, and the log entry shows where
        // the save falls among the other calls.
        saved.push_back(order);
        log << QStringLiteral("save ") + orderText(order);
    }
    void presentationChanged(Transition transition) override
    {
        // Indexed by the enum's integer value, so the table must hold one name for each
        // Transition, in the order of those values starting at 0.
        static const char* names[] = {"immediate", "lift", "makeWay", "settle"};
        log << QStringLiteral("present %1").arg(QLatin1String(names[static_cast<int>(transition)]));
    }
};

// Sections stacked from y = 0, 300 points wide, with these heights.
class SectionDragModelTest : public testing::Test {
protected:
    // Frames are recorded before the sections become visible, while showThreeSections does it the
    // other way round. The model has to accept both orders. Sections left out of heights are
    // hidden and unmeasured.
    void layOut(const std::vector<std::pair<S, double>>& heights)
    {
        std::set<S> visible;
        double y = 0;
        for (const auto& [section, height] : heights) {
            visible.insert(section);
            model.recordFrame(section, QRectF(0, y, 300, height));
            y += height;
        }
        model.setVisible(visible, false);
    }
    // A point 20 below the section's top, inside the band that lifts. The frame is dereferenced
    // unchecked, so the section must have been measured first.
    QPointF grip(S section) const { return model.frame(section)->topLeft() + QPointF(150, 20); }
    // ty is the whole travel since the press, not a step from the last call: 41 followed by 0
    // brings the section back to where it began.
    void drag(S section, double ty) { model.handleDragChanged(section, grip(section), ty); }

    // The model is constructed from the scheduler, effects and flag, so they must stay declared
    // above it. That also destroys the model before the things it was given.
    platform::ManualScheduler scheduler;
    RecordingEffects effects;
    SectionDragFlag flag;
    SectionDragModel model{{battery, energy, devices}, false, scheduler, effects, flag};
};

// The band runs from 10 to 54 points below the section's top, both included, and across the full
// width with both edges. Battery's frame starts at y = 100 here, so a press at y = 110 lifts
// because it is 10 below the section, not because of its distance from the panel's top.
TEST_F(SectionDragModelTest, OnlyAPressInTheGripBandLifts)
{
    struct Case {
        const char* name;
        QPointF offsetFromTopLeft;
        bool lifts;
    };
    const Case cases[] = {
        {"9 below the top", {150, 9}, false},     {"10 below the top", {150, 10}, true},
        {"54 below the top", {150, 54}, true},    {"55 below the top", {150, 55}, false},
        {"the left edge", {0, 30}, true},         {"the right edge", {300, 30}, true},
        {"left of the section", {-1, 30}, false}, {"right of the section", {301, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own model, log and flag. The cases that lift never drop, and a drag
        // left open would otherwise carry over into the next row.
        RecordingEffects fresh;
        SectionDragFlag freshFlag;
        SectionDragModel m({battery, energy, devices}, false, scheduler, fresh, freshFlag);
        m.setVisible({battery, energy}, false);
        m.recordFrame(battery, QRectF(0, 100, 300, 100));
        m.recordFrame(energy, QRectF(0, 200, 300, 80));
        m.handleDragChanged(battery, QPointF(0, 100) + c.offsetFromTopLeft, 8);
        EXPECT_EQ(m.dragged().has_value(), c.lifts);
        EXPECT_EQ(freshFlag.isDraggingSection(), c.lifts);
        // A refused press leaves the log empty, and startsWith is false for an empty list, so one
        // comparison covers both outcomes.
        EXPECT_EQ(fresh.log.startsWith(QStringLiteral("present lift")), c.lifts);
    }
}

TEST_F(SectionDragModelTest, NoLiftWithOneVisibleSectionOrWithoutAFrame)
{
    // The press and the travel would both be enough for a lift. Only the lack of a second visible
    // section to trade places with prevents it.
    layOut({{battery, 100}});
    drag(battery, 30);
    EXPECT_FALSE(model.dragged());

    model.setVisible({battery, energy}, false); // energy never measured
    // With battery ending at y = 100, this point is 20 below where energy would begin. The press
    // would therefore be in the band if energy had a frame.
    model.handleDragChanged(energy, QPointF(150, 120), 30);
    EXPECT_FALSE(model.dragged());
    EXPECT_TRUE(effects.log.isEmpty());
}

// A section follows the pointer one to one as far as the heights of its neighbours in that
// direction add up, and by 18 percent beyond. Battery has 80 + 60 = 140 below it, so a travel of
// 200 gives 140 + 60 * 0.18 = 150.8. Devices has nothing below, so 50 gives 9.
TEST_F(SectionDragModelTest, LiftThenFollowsWithOvershootDampedTo18Percent)
{
    struct Case {
        const char* name;
        S section;
        double ty;
        double dragY;
    };
    const Case cases[] = {
        {"top section up 40, nothing above", battery, -40, -7.2},
        {"top section down within the rest", battery, 120, 120},
        {"top section down 200 past 140 below", battery, 200, 140 + 60 * 0.18},
        {"middle section up past the 100 above", energy, -150, -100 - 50 * 0.18},
        {"bottom section down 50, nothing below", devices, 50, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEffects fresh;
        SectionDragFlag freshFlag;
        SectionDragModel m({battery, energy, devices}, false, scheduler, fresh, freshFlag);
        showThreeSections(m);
        m.handleDragChanged(c.section, m.frame(c.section)->topLeft() + QPointF(10, 10), c.ty);
        EXPECT_NEAR(m.dragY(), c.dragY, 1e-9);
        EXPECT_EQ(m.offset(c.section), m.dragY());
        // Only the first three entries are compared, because a long first move can also change the
        // target and add entries after the lift.
        EXPECT_EQ(fresh.log.mid(0, 3), (QStringList{"present lift", "haptic generic", "push"}));
    }
}

TEST_F(SectionDragModelTest, PassingTakesStrictlyMoreThanHalfTheNextHeight)
{
    // Energy is 80 high, so the threshold is 40: a travel of 40 leaves the target at 0 and 41
    // makes it 1. Energy then moves up by battery's height of 100, not by its own.
    layOut({{battery, 100}, {energy, 80}});
    drag(battery, 40);
    EXPECT_EQ(model.targetIndex(), 0);
    EXPECT_TRUE(model.siblingOffsets().empty());
    EXPECT_TRUE(effects.haptics() == QStringList{"haptic generic"});

    // Frames measured during the drag are ignored: the heights stay those from before it.
    model.recordFrame(energy, QRectF(0, 100, 300, 10));
    drag(battery, 41);
    EXPECT_EQ(model.targetIndex(), 1);
    EXPECT_EQ(model.siblingOffsets(), (std::map<S, double>{{energy, -100}}));
    EXPECT_EQ(effects.log.back(), QStringLiteral("present makeWay"));
    // The target is still 1, so no second alignment haptic follows. It marks a change of target,
    // not a move.
    drag(battery, 42);
    EXPECT_EQ(effects.haptics(), (QStringList{"haptic generic", "haptic alignment"}));
}

TEST_F(SectionDragModelTest, TheLandingWalkSkipsSectionsOfAtMostOnePoint)
{
    // Energy is passed over, so only half of devices counts: 30 stays at 0 and 31 lands at 2. If
    // the 1-point section counted, devices would need more than 1 + 30 = 31, and a travel of 31
    // would stop at index 1.
    layOut({{battery, 100}, {energy, 1}, {devices, 60}});
    drag(battery, 30);
    EXPECT_EQ(model.computeTargetIndex(0), 0);
    drag(battery, 31);
    EXPECT_EQ(model.computeTargetIndex(0), 2);
    // Making way moves everything between by the dragged height, the skipped section too.
    EXPECT_EQ(model.makeWayOffsets(0, 2), (std::map<S, double>{{energy, -100}, {devices, -100}}));
    // Upwards the sign turns: devices is 60 high, so the sections it passes move down by 60.
    EXPECT_EQ(model.makeWayOffsets(2, 0), (std::map<S, double>{{battery, 60}, {energy, 60}}));
    EXPECT_TRUE(model.makeWayOffsets(1, 1).empty());
}

TEST_F(SectionDragModelTest, ADropInPlaceStoresNothingAndPlaysNoDropHaptic)
{
    layOut({{battery, 100}, {energy, 80}});
    // The target goes to 1 and back to 0, which plays two alignment haptics after the generic one
    // of the lift. A drop that stored something would add another generic.
    drag(battery, 41);
    drag(battery, 0);
    model.endDrag(battery);
    EXPECT_TRUE(effects.saved.empty());
    EXPECT_EQ(effects.haptics(), (QStringList{"haptic generic", "haptic alignment", "haptic alignment"}));
    EXPECT_EQ(effects.log.back(), QStringLiteral("pop"));
    EXPECT_FALSE(model.dragged());
    // After the drop nothing is dragged any more, but the section is still remembered and keeps
    // the lifted z index, so it stays above its siblings.
    EXPECT_EQ(model.lastDragged(), battery);
    EXPECT_EQ(model.zIndex(battery), SectionDragModel::kLiftedZIndex);
}

TEST_F(SectionDragModelTest, ADropAboveAHiddenSectionStoresTheMergedOrder)
{
    layOut({{battery, 100}, {energy, 80}}); // devices hidden
    // Battery is 100 high, so going up past it takes more than 50.
    drag(energy, -51);
    ASSERT_EQ(model.targetIndex(), 0);
    // Drops the entries of the lift and the move, so the list compared below holds only what
    // endDrag does.
    effects.log.clear();
    model.endDrag(energy);
    EXPECT_EQ(effects.saved, (std::vector<Order>{{energy, battery, devices}}));
    EXPECT_EQ(model.fullOrder(), (Order{energy, battery, devices}));
    EXPECT_EQ(model.orderedVisible(), (Order{energy, battery}));
    // The sequence matters: the new order is first presented without animation, then saved, and
    // only afterwards does the section settle into its slot. The hidden devices section keeps its
    // place at the end of the saved order.
    EXPECT_EQ(effects.log, (QStringList{"present immediate", "save energy,battery,devices", "haptic generic",
                                        "present settle", "pop"}));
    EXPECT_EQ(model.dragY(), 0);
    EXPECT_TRUE(model.siblingOffsets().empty());
}

TEST_F(SectionDragModelTest, TheCommitKeepsTheDroppedSectionWhereThePointerLeftIt)
{
    // Recorded at the commit: energy's new slot is 100 higher, so its offset becomes -51 + 100.
    struct AtCommit final : SectionDragEffects {
        // The spy has to exist before the model that is built on it, so this pointer is filled in
        // afterwards, and before the drop that calls saveOrder.
        const SectionDragModel* m = nullptr;
        std::optional<double> offset;
        void performHaptic(platform::HapticPattern) override {}
        void pushClosedHandCursor() override {}
        void popCursor() override {}
        // saveOrder runs after the reorder and before the settling resets the offset to 0, so this
        // is the moment at which the carried-over offset can be read. If no save came, the
        // optional would stay empty and the comparison with 49 would fail.
        void saveOrder(const Order&) override { offset = m->offset(energy); }
        void presentationChanged(Transition) override {}
    } spy;
    SectionDragModel m({battery, energy, devices}, false, scheduler, spy, flag);
    spy.m = &m;
    m.setVisible({battery, energy}, false);
    m.recordFrame(battery, QRectF(0, 0, 300, 100));
    m.recordFrame(energy, QRectF(0, 100, 300, 80));
    m.handleDragChanged(energy, QPointF(10, 120), -51);
    m.endDrag(energy);
    EXPECT_EQ(spy.offset, 49);
}

TEST_F(SectionDragModelTest, TheFlagStaysSetUntilAQuarterSecondAfterTheLastDrop)
{
    layOut({{battery, 100}, {energy, 80}});
    drag(battery, 20);
    EXPECT_TRUE(flag.isDraggingSection());
    model.endDrag(battery);
    // The two steps pin the delay to exactly 250 ms: still set at 249, cleared at 250.
    scheduler.advance(249ms);
    EXPECT_TRUE(flag.isDraggingSection());
    scheduler.advance(1ms);
    EXPECT_FALSE(flag.isDraggingSection());

    // A drag begun inside the quarter second outlives the earlier drop's reset.
    drag(battery, 20);
    model.endDrag(battery);
    scheduler.advance(100ms);
    drag(battery, 20);
    // This is 300 ms after the earlier drop, past the 250 ms at which its reset was due. The flag
    // must still be set because the second drag has not ended.
    scheduler.advance(200ms);
    EXPECT_TRUE(flag.isDraggingSection());
    model.endDrag(battery);
    scheduler.advance(249ms);
    EXPECT_TRUE(flag.isDraggingSection());
    scheduler.advance(1ms);
    EXPECT_FALSE(flag.isDraggingSection());
}

// Cancelling and hiding the dragged section must leave the same state: nothing dragged, no
// offsets, nothing saved and the cursor popped exactly once, so that pushes and pops stay
// balanced.
TEST_F(SectionDragModelTest, ACancelledDragEndsCleanly)
{
    struct Case {
        const char* name;
        std::function<void(SectionDragModel&)> cancel;
    };
    const Case cases[] = {
        {"cancelled", [](SectionDragModel& m) { m.cancelDrag(); }},
        {"the dragged section hidden",
         [](SectionDragModel& m) {
             m.setVisible({energy, devices}, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEffects fresh;
        SectionDragFlag freshFlag;
        SectionDragModel m({battery, energy, devices}, false, scheduler, fresh, freshFlag);
        showThreeSections(m);
        // 60 is more than half of energy's 80, so by now there is a target, a sibling offset and a
        // pushed cursor for the cancel to clear.
        m.handleDragChanged(battery, QPointF(10, 20), 60);
        c.cancel(m);
        EXPECT_FALSE(m.dragged());
        EXPECT_EQ(m.dragY(), 0);
        EXPECT_FALSE(m.targetIndex());
        EXPECT_TRUE(m.siblingOffsets().empty());
        EXPECT_FALSE(m.isCursorPushed());
        EXPECT_EQ(fresh.log.count(QStringLiteral("pop")), 1);
        EXPECT_TRUE(fresh.saved.empty());
        // The gesture's late end changes nothing more.
        m.endDrag(battery);
        EXPECT_EQ(fresh.log.count(QStringLiteral("pop")), 1);
        // A cancel lowers the flag with the same delay as a drop, and the late endDrag does not
        // cut it short.
        EXPECT_TRUE(freshFlag.isDraggingSection());
        scheduler.advance(250ms);
        EXPECT_FALSE(freshFlag.isDraggingSection());
    }
}

TEST_F(SectionDragModelTest, ALateResetNeverClearsANewerDrag)
{
    // The cancel at 0 ms would reset the flag at 250 ms, but energy is lifted at 100 ms and the
    // check comes at 300 ms. The second cancel, at 300 ms, starts a full quarter second of its
    // own, which ends at 550 ms.
    layOut({{battery, 100}, {energy, 80}});
    drag(battery, 20);
    model.cancelDrag();
    scheduler.advance(100ms);
    drag(energy, -20); // a new lift inside the quarter second
    scheduler.advance(200ms);
    EXPECT_TRUE(flag.isDraggingSection());
    model.cancelDrag();
    scheduler.advance(249ms);
    EXPECT_TRUE(flag.isDraggingSection());
    scheduler.advance(1ms);
    EXPECT_FALSE(flag.isDraggingSection());
}

// --- the widget ---------------------------------------------------------------------------------------------------

class RecordingHaptics final : public platform::HapticFeedback {
public:
    QStringList performed;
    void perform(platform::HapticPattern pattern) override { performed << patternName(pattern); }
};

// A plain section of a fixed height that counts the releases it receives.
class PlainSection final : public QWidget {
public:
    PlainSection(int height, QWidget* parent) : QWidget(parent) { setFixedHeight(height); }
    int releases = 0;
    int releasesInside = 0; // a click, for a header

protected:
    // A release beyond the section's rectangle raises releases but not releasesInside. That
    // difference lets a test tell a press that was merely ended from a real click.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        ++releases;
        if (rect().contains(event->position().toPoint())) ++releasesInside;
    }
};

class ReorderableMenuBarSectionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // This first resize only settles the width. The height depends on the sections, so it is
        // asked for again once they are set, when it comes to 100 + 80 + 60 = 240.
        view.resize(300, view.heightForWidth(300));
        view.setSections({battery, energy, devices}, false);
        view.resize(300, view.heightForWidth(300));
        view.show();
    }
    // The cast is unchecked and holds because this fixture's factory builds nothing but
    // PlainSection widgets.
    PlainSection* section(S s) const { return static_cast<PlainSection*>(view.sectionWidget(s)); }
    // Mouse events at a fixed global point, whichever way the section has moved since.
    void at(QTest::MouseAction action, S s, QPoint global)
    {
        PlainSection* w = section(s);
        const QPoint local = w->mapFromGlobal(global);
        if (action == QTest::MousePress) QTest::mousePress(w, Qt::LeftButton, {}, local);
        if (action == QTest::MouseMove) QTest::mouseMove(w, local);
        if (action == QTest::MouseRelease) QTest::mouseRelease(w, Qt::LeftButton, {}, local);
    }

    // A store of its own for each test, so an order saved by one cannot show up in another. The
    // directory is declared first and so is removed last, after the view and the defaults are
    // gone.
    QTemporaryDir dir;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), dir.filePath(QStringLiteral("d.json"))};
    platform::ManualScheduler scheduler;
    RecordingHaptics haptics;
    // Must stay above the view, whose factory reads it. A section without an entry would make at()
    // throw.
    std::map<S, int> heights{{battery, 100}, {energy, 80}, {devices, 60}};
    ReorderableMenuBarSections view{defaults, scheduler, haptics,
                                    [this](S s, QWidget* parent) { return new PlainSection(heights.at(s), parent); }};
};

TEST_F(ReorderableMenuBarSectionsTest, StacksSectionsOneUnderTheOtherInTheUsersOrder)
{
    EXPECT_EQ(view.heightForWidth(300), 100 + 80 + 60);
    EXPECT_EQ(section(battery)->mapTo(&view, QPoint()), QPoint(0, 0));
    EXPECT_EQ(section(energy)->mapTo(&view, QPoint()), QPoint(0, 100));
    EXPECT_EQ(section(devices)->mapTo(&view, QPoint()), QPoint(0, 180));

    // Hidden sections keep their views; devices first without a custom order.
    QWidget* energyView = section(energy);
    view.setSections({energy, devices}, true);
    EXPECT_EQ(view.orderedVisible(), (Order{devices, energy}));
    EXPECT_EQ(view.heightForWidth(300), 60 + 80);
    EXPECT_FALSE(section(battery)->isVisibleTo(&view));
    view.setSections({battery, energy, devices}, false);
    EXPECT_EQ(section(energy), energyView);
}

TEST_F(ReorderableMenuBarSectionsTest, DraggingTheTopSectionBelowTheNextStoresTheNewOrder)
{
    const QPoint start = section(battery)->mapToGlobal(QPoint(150, 20));
    at(QTest::MousePress, battery, start);
    at(QTest::MouseMove, battery, start + QPoint(0, 5)); // under the 8 points: no drag yet
    EXPECT_FALSE(view.isDraggingSection());
    at(QTest::MouseMove, battery, start + QPoint(0, 20));
    EXPECT_TRUE(view.isDraggingSection());
    // An assertion that stops the test, since the next line dereferences the cursor. The override
    // cursor belongs to the whole application, so the check for null after the release also guards
    // the tests that follow.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    at(QTest::MouseMove, battery, start + QPoint(0, 60));
    at(QTest::MouseRelease, battery, start + QPoint(0, 60));

    EXPECT_EQ(defaults.stringForKey(QString::fromLatin1(kMenuBarSectionOrder.name)),
              QStringLiteral("energy,battery,devices"));
    EXPECT_TRUE(defaults.boolForKey(QString::fromLatin1(kMenuBarSectionOrderUserReordered.name)));
    EXPECT_EQ(view.orderedVisible(), (Order{energy, battery, devices}));
    // Generic for the lift at 20, alignment when 60 passes half of energy's 80, and generic again
    // for a drop that changed the order.
    EXPECT_EQ(haptics.performed, (QStringList{"generic", "alignment", "generic"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Once lifted, the section's press was ended outside it and the real release withheld: no click.
    EXPECT_EQ(section(battery)->releases, 1);
    EXPECT_EQ(section(battery)->releasesInside, 0);
    EXPECT_TRUE(view.isDraggingSection());
    scheduler.advance(250ms);
    EXPECT_FALSE(view.isDraggingSection());
}

TEST_F(ReorderableMenuBarSectionsTest, AnOrderWrittenByAnotherProcessIsShownAtOnce)
{
    // A second defaults object on the same domain and file plays the other process. Reloading the
    // first one is all it takes: the view must follow without a turn of the event loop or the
    // scheduler.
    platform::UserDefaults theirs(defaults.domain(), defaults.filePath());
    theirs.set(QString::fromLatin1(kMenuBarSectionOrder.name),
               platform::Value(QStringLiteral("devices,battery,energy")));
    defaults.reload();
    EXPECT_EQ(view.orderedVisible(), (Order{devices, battery, energy}));
    EXPECT_EQ(section(devices)->mapTo(&view, QPoint()), QPoint(0, 0));
    EXPECT_EQ(section(battery)->mapTo(&view, QPoint()), QPoint(0, 60));
}

TEST_F(ReorderableMenuBarSectionsTest, AClickInTheGripBandReachesTheSection)
{
    // The press is in the band but nothing moves, so no drag begins and the section gets its own
    // release. Nothing is stored and no haptic plays.
    const QPoint start = section(energy)->mapToGlobal(QPoint(150, 20));
    at(QTest::MousePress, energy, start);
    at(QTest::MouseRelease, energy, start);
    EXPECT_EQ(section(energy)->releasesInside, 1);
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(kMenuBarSectionOrder.name)));
    EXPECT_TRUE(haptics.performed.isEmpty());
}

TEST_F(ReorderableMenuBarSectionsTest, HidingThePanelMidDragEndsTheDrag)
{
    const QPoint start = section(battery)->mapToGlobal(QPoint(150, 20));
    at(QTest::MousePress, battery, start);
    // Far enough to pass energy as well, so a normal release here would have stored a new order.
    // Hiding must end the drag without storing it.
    at(QTest::MouseMove, battery, start + QPoint(0, 60));
    ASSERT_TRUE(view.dragModel().dragged());
    view.hide();
    EXPECT_FALSE(view.dragModel().dragged());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(kMenuBarSectionOrder.name)));
    scheduler.advance(250ms);
    EXPECT_FALSE(view.isDraggingSection());
}

// The view's flag reaches the cards it holds, directly or inside a section, and no other view's.
TEST(ReorderableMenuBarSectionsCardsTest, TheHeldCardsSwallowHeaderClicksOnlyWhileThisViewDrags)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), dir.filePath(QStringLiteral("d.json")));
    platform::ManualScheduler scheduler;
    RecordingHaptics haptics;
    const auto makeViews = [&] {
        return std::make_unique<ReorderableMenuBarSections>(
            defaults, scheduler, haptics, [](S s, QWidget* parent) -> QWidget* {
                // Battery's widget is itself a card, while energy's card sits inside a plain
                // wrapper, so both depths at which the flag must arrive are covered.
                if (s == battery) return new CollapsibleSectionCard(parent);
                auto* wrapper = new QWidget(parent);
                (new QVBoxLayout(wrapper))->addWidget(new CollapsibleSectionCard(wrapper));
                return wrapper;
            });
    };
    // The two views share defaults, scheduler and haptics. Only their drag flags keep them apart.
    auto view = makeViews();
    auto other = makeViews();
    for (ReorderableMenuBarSections* v : {view.get(), other.get()}) {
        v->setSections({battery, energy}, false);
        v->resize(300, v->heightForWidth(300));
        v->show();
    }
    int activations = 0;
    for (ReorderableMenuBarSections* v : {view.get(), other.get()}) {
        // findChildren searches the whole tree, so it also finds the card inside the wrapper: two
        // cards for each view.
        for (auto* card : v->findChildren<CollapsibleSectionCard*>())
            QObject::connect(card, &CollapsibleSectionCard::headerActivated, [&] { ++activations; });
    }
    const auto clickHeaders = [](ReorderableMenuBarSections& v) {
        for (auto* card : v.findChildren<CollapsibleSectionCard*>())
            card->header()->click();
    };

    QWidget* top = view->sectionWidget(battery);
    const QPoint start = top->mapToGlobal(QPoint(150, 20));
    QTest::mousePress(top, Qt::LeftButton, {}, top->mapFromGlobal(start));
    QTest::mouseMove(top, top->mapFromGlobal(start + QPoint(0, 20)));
    ASSERT_TRUE(view->isDraggingSection());
    clickHeaders(*view);
    EXPECT_EQ(activations, 0) << "both cards of the dragging view swallow the click";
    clickHeaders(*other);
    EXPECT_EQ(activations, 2) << "another view's cards are not held by this drag";

    QTest::mouseRelease(top, Qt::LeftButton, {}, top->mapFromGlobal(start + QPoint(0, 20)));
    // Without this the flag would still be set after the release and the view would go on
    // swallowing clicks. The final count is 2 from the other view plus 2 from this one, so the
    // release itself must not have activated a header.
    scheduler.advance(250ms);
    clickHeaders(*view);
    EXPECT_EQ(activations, 4);
}

// Writes a picture to look at and compares it with nothing. The test fails only if the slot is not
// found or the image cannot be saved.
TEST(ReorderableMenuBarSectionsLookTest, LiftedCardScreenshot)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), dir.filePath(QStringLiteral("d.json")));
    platform::ManualScheduler scheduler;
    RecordingHaptics haptics;
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xe9, 0xe9, 0xee));
    window.setPalette(palette);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 0, 12, 12);
    // The layout hands the view to the window, which deletes it. The window is declared after the
    // defaults, scheduler and haptics, so the view goes before the objects it was given.
    auto* view = new ReorderableMenuBarSections(defaults, scheduler, haptics, [](S s, QWidget* parent) {
        auto* card = new Card(parent);
        card->contentLayout()->addWidget(new QLabel(rawValue(s), card));
        card->setFixedHeight(s == battery ? 90 : 70);
        return card;
    });
    layout->addWidget(view);
    view->setSections({battery, energy, devices}, false);
    window.resize(320, window.sizeHint().height());
    window.show();
    auto* slot = view->findChild<ReorderableSectionSlot*>(QStringLiteral("section.energy"));
    ASSERT_NE(slot, nullptr);
    // The lifted look is set on the slot directly, without a gesture, so the picture does not
    // depend on timing. The offset moves energy up over battery's card, and raise() makes it paint
    // on top there.
    slot->setLift(1);
    slot->setOffset(-30);
    slot->raise();
    // Saving an image does not create missing directories, so the output directory is made first.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(window.grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/ReorderableMenuBarSections-lifted.png")));
}

} // namespace
