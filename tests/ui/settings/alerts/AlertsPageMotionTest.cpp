/*
 * Steps the Alerts page's animations by hand on the harness's scheduler and reads their progress
 * at half time and at the end. Each test is one body run over a table whose rows build a widget
 * and supply small functions to drive or read it, so different widgets are held to the same
 * timing. A widget must be built after makeServices(), and its motion started before the clock is
 * advanced.
 */
#include "AlertsPageFixture.h"
#include "support/AnimationTestClock.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/settings/SettingsPlateButton.h"
#include "ui/settings/alerts/CustomSoundsSection.h"
#include "ui/settings/alerts/ModernAlertCard.h"
#include "ui/settings/alerts/PowerSourceSettingsRow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace battery;

using namespace std::chrono_literals;
using namespace settings;
using namespace alertspage;
using namespace kit;

namespace {

// The Alerts page's motions on the manual scheduler, over the page's real services.
class AlertsPageMotionTest : public ::testing::Test {
protected:
    // Delivers the event at once and without a real pointer, so the fade has been started by the
    // time the caller advances the clock.
    static void hover(QWidget* widget, bool inside)
    {
        QEvent event(inside ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Has to stay above the clock, which is built from this fixture's scheduler and is destroyed
    // before it.
    AlertsPageFixture f;
    AnimationTestClock clock{f.harness.scheduler};
};

TEST_F(AlertsPageMotionTest, HoverFillsFadeOverATenthOfASecondBothWays)
{
    // The function reads the widget through a raw pointer, so it may be called only while this
    // struct still owns the widget.
    struct Hoverable {
        std::unique_ptr<QWidget> widget;
        std::function<double()> amount;
    };
    struct Case {
        const char* what;
        std::function<Hoverable()> make;
    };
    const AlertsPageServices& services = f.makeServices();
    const Case cases[] = {
        {"a plate button",
         [] {
             auto button =
                 std::make_unique<SettingsPlateButton>(QStringLiteral("Add"), SettingsPlateButton::Look{"plus"_sym});
             // Taken before the move, which leaves the unique_ptr empty; the button itself stays
             // at the same address.
             auto* raw = button.get();
             return Hoverable{std::move(button), [raw] { return raw->hoverAmount(); }};
         }},
        {"an imported sound's row",
         [&services] {
             const AlertSound sound{QUuid::createUuid(), QStringLiteral("Chime"), QStringLiteral("chime.wav")};
             auto row = std::make_unique<CustomSoundRow>(
                 sound, [] {}, services);
             auto* raw = row.get();
             return Hoverable{std::move(row), [raw] { return raw->hoverAmount(); }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hoverable subject = c.make();
        subject.widget->show();
        hover(subject.widget.get(), true);
        // Half of the 100 ms fade, so the amount should be 0.5; the second 50 ms must land on
        // exactly 1.
        clock.advance(50ms);
        EXPECT_NEAR(subject.amount(), 0.5, 1e-3) << "half way at half the time";
        clock.advance(50ms);
        EXPECT_DOUBLE_EQ(subject.amount(), 1);

        hover(subject.widget.get(), false);
        clock.advance(50ms);
        EXPECT_NEAR(subject.amount(), 0.5, 1e-3);
        clock.settle();
        EXPECT_DOUBLE_EQ(subject.amount(), 0);
        EXPECT_FALSE(clock.clock().isTicking()) << "nothing left ticking once the fade is over";
    }
}

// The alert card's editor and a power-source row's sound line fold open and closed: the box is half open at half the
// duration, the parts are gone for the owner the moment it closes, and the folded view stays on screen until the end.
TEST_F(AlertsPageMotionTest, EditorAndSoundLineFoldOverTheirDurations)
{
    struct Folding {
        std::unique_ptr<QWidget> widget;
        // Not owned here: it is a child found inside the widget and goes away with it.
        FoldingBox* fold;
        std::function<void(bool)> toggle;
        std::function<bool()> partsShown; // as the owner sees them
    };
    struct Case {
        const char* what;
        platform::Duration duration;
        bool rebuiltEachOpening; // then the closing view takes no clicks and goes once folded
        std::function<Folding()> make;
    };
    // Made before the services, because makeServices() creates a manager only if there is none,
    // and the row's bindings below need this one.
    AlertManager& manager = f.harness.makeManager();
    manager.setPowerSourceAlert({false, false, QString(), QString()});
    const AlertsPageServices& services = f.makeServices();
    const Case cases[] = {
        {"the alert card's editor", 250ms, true,
         [&services] {
             auto card =
                 std::make_unique<ModernAlertCard>(low(20), false, false, ModernAlertCard::Callbacks{}, services);
             auto* raw = card.get();
             // The owner's view of the editor is the pointer being non-null, which is separate
             // from whether the folding view is still on screen.
             return Folding{std::move(card), raw->findChild<FoldingBox*>(),
                            [raw](bool open) { raw->setExpanded(open); }, [raw] { return raw->editor() != nullptr; }};
         }},
        {"the plugged-in sound line", 200ms, false,
         [&manager, &services] {
             auto row = std::make_unique<PowerSourceSettingsRow>(
                 PowerSourceSettingsRow::Fields{
                     "bolt.fill"_sym, Qt::yellow, QStringLiteral("Plugged In"), QString(),
                     PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::pluggedInEnabled),
                     PowerSourceSettingsRow::bindingTo(manager, &PowerSourceAlert::pluggedInSoundFilename)},
                 services);
             auto* raw = row.get();
             return Folding{std::move(row), raw->findChild<FoldingBox*>(),
                            [raw](bool open) {
                                // A click flips the switch, so it is sent only when the state
                                // differs from the one asked for; otherwise a request to open
                                // could close the line.
                                if (raw->enabledSwitch()->isChecked() != open) raw->enabledSwitch()->click();
                            },
                            [raw] { return raw->isSoundLineShown(); }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folding subject = c.make();
        ASSERT_NE(subject.fold, nullptr);
        subject.widget->resize(700, 100);
        subject.widget->show();
        // Measured before the first opening, as the height the widget must return to exactly after
        // folding.
        const int closedHeight = subject.widget->sizeHint().height();

        subject.toggle(true);
        EXPECT_TRUE(subject.partsShown());
        // 125 ms for the editor and 100 ms for the sound line, each the middle of its own fold.
        // The size hint must already have grown, so the surroundings move along with the fold.
        clock.advance(c.duration / 2);
        EXPECT_NEAR(subject.fold->openAmount(), 0.5, 1e-3);
        const int halfHeight = subject.widget->sizeHint().height();
        EXPECT_GT(halfHeight, closedHeight);
        clock.settle();
        EXPECT_DOUBLE_EQ(subject.fold->openAmount(), 1);
        EXPECT_GT(subject.widget->sizeHint().height(), halfHeight);

        subject.toggle(false);
        EXPECT_FALSE(subject.partsShown());
        // Picked up while the closing view still exists. The QPointer turns null by itself when
        // the view is destroyed, which the last check relies on.
        const QPointer<QWidget> folded = subject.fold->content();
        ASSERT_FALSE(folded.isNull());
        clock.advance(c.duration / 2);
        EXPECT_TRUE(folded->isVisible()) << "the view folds away as it stood";
        // A view that is built anew at each opening must ignore the mouse while it folds away,
        // since its owner has already let go of it. The sound line is kept and goes on taking
        // clicks.
        EXPECT_EQ(folded->testAttribute(Qt::WA_TransparentForMouseEvents), c.rebuiltEachOpening);
        clock.settle();
        EXPECT_TRUE(subject.fold->isHidden());
        EXPECT_EQ(subject.widget->sizeHint().height(), closedHeight);
        EXPECT_FALSE(clock.clock().isTicking());
        // No event loop runs in the test, so deferred deletions have to be delivered by hand.
        // Without this the editor's view would still exist at the check below, which expects it
        // gone for the editor and kept for the sound line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(folded.isNull(), c.rebuiltEachOpening);
    }
}

} // namespace
