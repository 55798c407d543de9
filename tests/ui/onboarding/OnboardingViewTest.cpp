/*
 * Drives a real OnboardingView and reads the outcome back from the view, its pages and the
 * fixture. Choices made on the pages end up in the view's temporary values, which outlive the
 * pages themselves, and the tests check that nothing is stored, registered or finished before
 * Finish. OnboardingFixture records what leaves the view, such as events, opened addresses and
 * login item registrations. Animations run on the fixture's clock: tests that look at a state
 * halfway through set the duration factor to 1 and then advance the clock by hand. The last part
 * measures the labels of the menu bar card in each language.
 */
#include "ui/onboarding/OnboardingView.h"

#include "OnboardingFixture.h"
#include "support/PictureChecks.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/onboarding/AmbrelAlertSetupPage.h"
#include "ui/onboarding/AmbrelCompletionPage.h"
#include "ui/onboarding/AmbrelOnboardingButtonStyle.h"
#include "ui/onboarding/AmbrelWelcomePage.h"
#include "ui/onboarding/OnboardingActionsCard.h"
#include "ui/onboarding/OnboardingAlertEditor.h"
#include "ui/onboarding/OnboardingRules.h"
#include "ui/onboarding/OnboardingStatusCard.h"
#include "ui/onboarding/StartAtLoginNudgePopover.h"
#include "ui/settings/alerts/IntegratedPreviewPanel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace foundation;

using namespace battery;
using namespace menubar;
using namespace onboarding;
using namespace alertspage;
using namespace kit;

namespace {

using namespace std::chrono_literals;

class OnboardingViewTest : public testing::Test {
protected:
    // The view is shown before each test body runs, because isVisible() is false for any widget
    // whose window is hidden, and the pages do part of their work on appearing.
    OnboardingViewTest() : view(f.makeView()) { view->show(); }

    // Null while there is no popover, and also when its content is of another type, so callers
    // have to check before use.
    StartAtLoginNudgePopover* nudge() const
    {
        AnchoredPopover* popover = view->completionPage()->actionsCard()->nudge();
        return popover ? qobject_cast<StartAtLoginNudgePopover*>(popover->content()) : nullptr;
    }
    // Expects the view to be on page 0. Two steps reach page 2; a third call would already be a
    // Finish. A failed ASSERT leaves only this helper, not the test that called it.
    void toLastPage()
    {
        view->nextOrFinish();
        view->nextOrFinish();
        ASSERT_EQ(view->currentPage(), 2);
    }

    // The order of these two members matters: the fixture must exist before makeView() is called
    // on it, and since members are destroyed in reverse, the view goes before the fixture it was
    // made from.
    OnboardingFixture f;
    std::unique_ptr<OnboardingView> view;
};

TEST_F(OnboardingViewTest, ButtonsMoveOnePageAtATimeAndTheLastOneFinishes)
{
    // Kept for the last line of the test, which shows that paging back and forth left the stored
    // alerts as they were.
    const std::vector<BatteryAlert> stored = f.store().batteryAlerts();
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_FALSE(view->backButton()->isVisible()) << "no Back on the first page";
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(view->primaryButton()->trailingSymbol(), "arrow.forward"_sym);
    // Both buttons are measured in the view's coordinates: the right edge of the primary one lies
    // 40 from the right, and the left edge of Back, checked on the next page, 40 from the left.
    const int right = view->width() - 40;
    EXPECT_EQ(view->primaryButton()->mapTo(view.get(), QPoint(view->primaryButton()->width(), 0)).x(), right)
        << "Next stays at the right edge";

    view->nextOrFinish();
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_EQ(view->backButton()->mapTo(view.get(), QPoint(0, 0)).x(), 40);
    // The pages lie side by side on the strip, so page n is shown at an offset of minus n pager
    // widths. No waiting is needed here, because this test leaves the fixture's duration factor
    // alone.
    EXPECT_DOUBLE_EQ(view->stripOffset(), -view->pager()->width());

    view->nextOrFinish();
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Finish"));
    EXPECT_EQ(view->primaryButton()->trailingSymbol(), "checkmark"_sym);
    view->goToPreviousPage();
    EXPECT_EQ(view->currentPage(), 1);
    // Called twice from page 1: the first call reaches page 0, the second must have no effect.
    view->goToPreviousPage();
    view->goToPreviousPage();
    EXPECT_EQ(view->currentPage(), 0) << "Back never goes before the first page";
    EXPECT_TRUE(f.events.isEmpty()) << "paging stores and finishes nothing";
    EXPECT_EQ(f.store().batteryAlerts(), stored);
}

TEST_F(OnboardingViewTest, TheStripFollowsADragAndTurnsOnlyBeyondFiftyPoints)
{
    // Gives animations their full length; without it the state halfway back could not be observed.
    f.clock.clock().setDurationFactor(1);
    view->nextOrFinish();
    // Lets the page turn come to rest, so that the drag starts from exactly one page width.
    f.clock.settle();
    const double pageWidth = view->pager()->width();
    // Both drag calls take the whole distance since the press, not the step since the last call,
    // which is why -40 is passed twice.
    view->dragChanged(-40);
    EXPECT_DOUBLE_EQ(view->stripOffset(), -pageWidth - 40) << "the strip follows the pointer at once";
    view->dragEnded(-40);
    EXPECT_EQ(view->currentPage(), 1);
    // The drag offset is cleared at once although the strip is still on its way back; the
    // remaining distance belongs to the animation.
    EXPECT_EQ(view->dragOffset(), 0);
    // Half of the 0.3 s, so the strip must lie strictly between the dragged position and its
    // resting place.
    f.clock.advance(150ms);
    EXPECT_GT(view->stripOffset(), -pageWidth - 40);
    EXPECT_LT(view->stripOffset(), -pageWidth) << "it goes back over 0.3 s";
    f.clock.settle();
    EXPECT_DOUBLE_EQ(view->stripOffset(), -pageWidth);

    // One point beyond the limit of 50, so the strip moves on to page 2 instead of going back.
    view->dragChanged(-51);
    view->dragEnded(-51);
    EXPECT_EQ(view->currentPage(), 2);
    f.clock.settle();
    EXPECT_DOUBLE_EQ(view->stripOffset(), -2 * pageWidth);

    // A real drag of the pointer over the strip.
    QWidget* strip = view->welcomePage()->parentWidget();
    // The strip is shifted by two page widths by now. Mapping a point of the pager through global
    // coordinates gives the strip position that is visible there.
    const QPoint start = strip->mapFromGlobal(view->pager()->mapToGlobal(QPoint(400, 200)));
    // The events are sent straight to the strip, so no child widget under the pointer can take
    // them first.
    QMouseEvent press(QEvent::MouseButtonPress, start, strip->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &press);
    // As in real Qt events, a move names no button that caused it but lists the left one as held;
    // the release names the left button and lists none as held.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(120, 0), strip->mapToGlobal(start + QPoint(120, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPoint(120, 0), strip->mapToGlobal(start + QPoint(120, 0)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &release);
    EXPECT_EQ(view->currentPage(), 1) << "a swipe to the right goes back";
}

// One fixture at a time: each owns the process's animation clock.
TEST(OnboardingNudge, TheFirstFinishWithStartAtLoginOffOffersTheNudgeOnce)
{
    struct Case {
        const char* name;
        bool accept;
        bool openAtLogin;
    };
    for (const Case c : {Case{"accepted", true, true}, Case{"declined", false, false}}) {
        SCOPED_TRACE(c.name);
        // Declared before the pager, so at the end of each pass the pager is destroyed first and
        // the fixture second, before the next pass builds its own.
        OnboardingFixture fixture;
        auto pager = fixture.makeView();
        pager->show();
        // The first two calls lead to the last page; the third is the first Finish and brings up
        // the nudge.
        pager->nextOrFinish();
        pager->nextOrFinish();
        pager->nextOrFinish();
        EXPECT_TRUE(pager->showStartAtLoginNudge());
        EXPECT_TRUE(pager->hasShownStartAtLoginNudge());
        EXPECT_TRUE(fixture.events.isEmpty()) << "the first Finish does not finish";
        AnchoredPopover* popover = pager->completionPage()->actionsCard()->nudge();
        ASSERT_NE(popover, nullptr);
        auto* content = qobject_cast<StartAtLoginNudgePopover*>(popover->content());
        ASSERT_NE(content, nullptr);
        (c.accept ? content->enableButton() : content->notNowButton())->click();
        EXPECT_FALSE(pager->showStartAtLoginNudge());
        EXPECT_FALSE(pager->completionPage()->actionsCard()->isNudgeShown());
        // The answer goes into the view's temporary choice, and the switch on the card has to show
        // the same value.
        EXPECT_EQ(pager->tempOpenAtLogin(), c.openAtLogin);
        EXPECT_EQ(pager->completionPage()->actionsCard()->startAtLoginSwitch()->isChecked(), c.openAtLogin);
        EXPECT_TRUE(fixture.events.isEmpty()) << "neither answer finishes";

        // Finishes in both cases, for different reasons: after accepting, the choice is on; after
        // declining, the nudge has already been shown.
        pager->nextOrFinish();
        EXPECT_EQ(fixture.events.last(), QStringLiteral("complete"));
        // The registration is counted only after the pending work has run, so this has to come
        // before the check.
        fixture.settleWork();
        EXPECT_EQ(fixture.loginItem.registrations, c.openAtLogin ? 1 : 0);
    }
}

TEST_F(OnboardingViewTest, WithStartAtLoginOnTheFirstFinishFinishes)
{
    toLastPage();
    view->completionPage()->actionsCard()->startAtLoginSwitch()->click();
    EXPECT_TRUE(view->tempOpenAtLogin());
    EXPECT_EQ(f.loginItem.registrations, 0) << "the switch registers nothing";
    // The same case as finishStep(true, false): with the choice already on, there is nothing to
    // offer.
    view->nextOrFinish();
    EXPECT_FALSE(view->hasShownStartAtLoginNudge());
    EXPECT_EQ(f.events.last(), QStringLiteral("complete"));
}

TEST_F(OnboardingViewTest, AClickOutsideTheNudgeClosesItAndLeavesTheChoice)
{
    toLastPage();
    view->nextOrFinish();
    AnchoredPopover* popover = view->completionPage()->actionsCard()->nudge();
    ASSERT_NE(popover, nullptr);
    // Closes the popover with neither answer clicked, so the view has to notice the closing itself
    // and clear its flag, while the choice stays off.
    popover->close();
    EXPECT_FALSE(view->showStartAtLoginNudge());
    EXPECT_FALSE(view->tempOpenAtLogin());
    EXPECT_TRUE(f.events.isEmpty());
}

TEST_F(OnboardingViewTest, ALanguageChangeRebuildsThePagesAndKeepsThePagerState)
{
    toLastPage();
    view->completionPage()->actionsCard()->startAtLoginSwitch()->click();
    view->completionPage()->toggleTelemetry();
    // A QPointer turns null when its widget is deleted, which proves that the old page is gone. A
    // plain pointer would dangle, so after a language change pages and cards have to be fetched
    // from the view again.
    QPointer<AmbrelCompletionPage> before = view->completionPage();
    const auto alerts = view->tempAlerts();

    view->chooseLanguage(AppLanguage::de);
    EXPECT_EQ(f.localization.language(), AppLanguage::de);
    EXPECT_TRUE(before.isNull()) << "the pages were built afresh";
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_TRUE(view->tempOpenAtLogin()) << "the start-at-login choice survives the rebuild";
    // The new switch starts from the view's value; the old switch that was clicked no longer
    // exists.
    EXPECT_TRUE(view->completionPage()->actionsCard()->startAtLoginSwitch()->isChecked());
    EXPECT_TRUE(view->tempTelemetryOptIn());
    EXPECT_EQ(view->tempAlerts(), alerts);
    EXPECT_EQ(view->languageMenuLabel(), QStringLiteral("Deutsch"));
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Fertig"));
    EXPECT_EQ(view->locale().language(), QLocale::German) << "dates and numbers follow the in-app language";

    view->openLanguageMenu();
    ASSERT_NE(view->languageMenu(), nullptr);
    EXPECT_EQ(view->languageMenu()->checkedIndex(), 2) << "Match System, English, then Deutsch";
    // Row 0 is the system choice. The button then shows the name of the language in effect, not
    // the title of the row.
    view->languageMenu()->choose(0);
    EXPECT_EQ(f.localization.language(), AppLanguage::system);
    EXPECT_EQ(view->languageMenuLabel(), QStringLiteral("English")) << "the system's effective language";
}

TEST_F(OnboardingViewTest, TheSetupPageSelectsTheFirstAlertAndItsRowEditsOnlyThatAlert)
{
    AmbrelAlertSetupPage* page = view->alertSetupPage();
    // Must stop the test on failure, since rows 0 and 2 are accessed by index below.
    ASSERT_EQ(page->rows().size(), 3u);
    ASSERT_TRUE(page->selectedAlertId().has_value());
    EXPECT_EQ(*page->selectedAlertId(), view->tempAlerts()[0].id) << "the 3 % alert is open on appear";
    ASSERT_NE(page->preview(), nullptr);
    EXPECT_EQ(page->preview()->alert(), view->tempAlerts()[0]);
    EXPECT_EQ(page->contentOpacity(), 1);

    // The 15 % row: yellow, which the low-battery swatches (red, orange) do not offer.
    OnboardingAlertEditor* fifteen = page->rows()[2];
    EXPECT_TRUE(fifteen->swatches().empty()) << "collapsed";
    page->select(view->tempAlerts()[2].id);
    EXPECT_TRUE(fifteen->isSelected());
    EXPECT_FALSE(page->rows()[0]->isSelected()) << "one row open at a time";
    // A snapshot of the swatches at this moment. After a colour is picked they have to be read
    // again, as is done below for the ring.
    const auto swatches = fifteen->swatches();
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(swatches[0].color, AlertColor::red);
    EXPECT_EQ(swatches[1].color, AlertColor::orange);
    // A ring marks the alert's current colour. Yellow is not among the offered ones, so neither
    // swatch has it.
    EXPECT_FALSE(swatches[0].ringed || swatches[1].ringed);

    // A copy, not a reference, so that the edits below can be compared with the earlier state.
    const std::vector<BatteryAlert> before = view->tempAlerts();
    fifteen->pickColor(AlertColor::orange);
    // deliverAt takes a position along the slider, here a little under a quarter of its width. The
    // exact percentage is left open: the test asks only for 1 to 100 and builds the expected title
    // from whatever came out.
    fifteen->slider()->deliverAt(fifteen->slider()->width() * 0.237);
    fifteen->glowSwitch()->click();
    const BatteryAlert edited = view->tempAlerts()[2];
    EXPECT_EQ(edited.color, AlertColor::orange);
    EXPECT_TRUE(fifteen->swatches()[1].ringed);
    EXPECT_GE(edited.percentage, 1);
    EXPECT_LE(edited.percentage, 100);
    EXPECT_EQ(fifteen->titleText(), QString::number(edited.percentage) + QStringLiteral("% Battery Alert"));
    EXPECT_TRUE(edited.showGlow);
    // From here on the fields the row does not offer for editing are compared. The id matters
    // most, because the selection refers to alerts by it.
    EXPECT_EQ(edited.id, before[2].id);
    EXPECT_EQ(edited.type, before[2].type);
    EXPECT_EQ(edited.position, before[2].position);
    EXPECT_EQ(edited.soundFilename, before[2].soundFilename);
    EXPECT_EQ(view->tempAlerts()[0], before[0]) << "the other rows are untouched";
    EXPECT_EQ(view->tempAlerts()[1], before[1]);
    EXPECT_EQ(page->preview()->alert(), edited) << "the preview follows the edit at once";

    // Positions outside the slider are clamped: left of it gives 1, three widths to the right
    // gives 100.
    fifteen->slider()->deliverAt(-30);
    EXPECT_EQ(view->tempAlerts()[2].percentage, 1) << "never below 1 %";
    fifteen->slider()->deliverAt(fifteen->slider()->width() * 3);
    EXPECT_EQ(view->tempAlerts()[2].percentage, 100);
    page->select(view->tempAlerts()[0].id);
    EXPECT_EQ(view->tempAlerts()[2].percentage, 100) << "collapsing keeps the values";
    EXPECT_TRUE(f.events.isEmpty());
}

TEST_F(OnboardingViewTest, AnEmptyListShowsThePlaceholderAndSelectsNothing)
{
    std::vector<BatteryAlert> none;
    // Built on its own because the view starts with the three default alerts. The empty list is
    // declared first and therefore outlives the page.
    AmbrelAlertSetupPage page(none, *f.battery, *f.alerts.services);
    page.resize(950, 500);
    page.show();
    EXPECT_TRUE(page.rows().empty());
    EXPECT_FALSE(page.selectedAlertId().has_value());
    EXPECT_TRUE(page.showsPlaceholder());
}

TEST_F(OnboardingViewTest, TheCompletionPageKeepsTheChoiceAndStoresOnlyAMissingIconStyle)
{
    EXPECT_EQ(f.defaults().stringForKey(kMenuBarIconTypeSetting.key()), QStringLiteral("logo"))
        << "nothing answered for the key, so the page stored the logo style";

    AmbrelCompletionPage* page = view->completionPage();
    EXPECT_EQ(page->contentOpacity(), 1);
    // Delayed work runs on the harness scheduler and animations on the fixture's clock. Both have
    // to move on, the scheduler first, before the checkmark can be expected at full size.
    f.harness().scheduler.advance(300ms);
    f.clock.settle();
    EXPECT_EQ(page->checkmarkScale(), 1);

    // Read instead of assumed, so the test holds whichever way the switch starts.
    const bool before = view->tempTelemetryOptIn();
    // Found by object name; renaming the label in the page makes the ASSERT below fail.
    auto* label = page->findChild<QLabel*>(QStringLiteral("telemetryLabel"));
    ASSERT_NE(label, nullptr);
    // A tap needs both halves: press and release are sent to the same point inside the label.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
    QCoreApplication::sendEvent(label, &release);
    EXPECT_NE(view->tempTelemetryOptIn(), before) << "a tap on the label flips the switch";
    EXPECT_EQ(page->telemetrySwitch()->isChecked(), view->tempTelemetryOptIn());
    page->toggleTelemetry();
    EXPECT_EQ(view->tempTelemetryOptIn(), before) << "two taps leave it as it was";
    EXPECT_FALSE(f.defaults().contains(QStringLiteral("telemetryEnabled"))) << "nothing stored before Finish";

    // The status card shows the 15 % alert on battery at 50 %.
    EXPECT_EQ(page->statusCard()->alertLineText(), QStringLiteral("15% Low Battery Alert"));
}

TEST(OnboardingIconStyle, AStyleTheKeyAlreadyAnswersIsLeftAsItIs)
{
    OnboardingFixture styled;
    // Has to be stored before the view is made and shown, because the completion page settles the
    // icon style during that time.
    styled.defaults().set(kMenuBarIconTypeSetting.key(), QStringLiteral("minimal"));
    auto pager = styled.makeView();
    pager->show();
    EXPECT_EQ(styled.defaults().stringForKey(kMenuBarIconTypeSetting.key()), QStringLiteral("minimal"));
}

TEST_F(OnboardingViewTest, TheMakerRowOpensItsAddressAndABadAddressNothing)
{
    OnboardingActionsCard* card = view->completionPage()->actionsCard();
    static_cast<QAbstractButton*>(card->profileButton())->click();
    EXPECT_THAT(f.opened, testing::ElementsAre(QUrl(QStringLiteral("https://x.com/tarnwick"))));

    for (const char* address : {"", "not a url", "https://"}) {
        SCOPED_TRACE(address);
        // This card reports to the same list as the fixture's own card, so the size still being 1
        // after the loop proves that none of the addresses was opened.
        OnboardingActionsCard bad({}, QString::fromLatin1(address), [&](const QUrl& url) { f.opened << url; });
        bad.openProfile();
    }
    EXPECT_EQ(f.opened.size(), 1);
}

TEST(OnboardingButtonStyle, PrimaryIsBlackOnWhiteAndSecondaryWhiteOnAFaintCapsule)
{
    using Style = AmbrelOnboardingButtonStyle::Style;
    const auto primary = AmbrelOnboardingButtonStyle::look(Style::primary);
    EXPECT_EQ(primary.foreground, QColor(Qt::black));
    EXPECT_EQ(primary.fill, QColor(Qt::white));
    // An alpha of 0 means the primary button has no visible outline, whatever its stroke colour
    // is.
    EXPECT_EQ(primary.stroke.alpha(), 0);
    const auto secondary = AmbrelOnboardingButtonStyle::look(Style::secondary);
    EXPECT_EQ(secondary.foreground, QColor(Qt::white));
    EXPECT_EQ(secondary.fill, withOpacity(Qt::white, 0.1));
    EXPECT_EQ(secondary.stroke, withOpacity(Qt::white, 0.2));
}

TEST_F(OnboardingViewTest, APressShrinksAButtonOverATenthOfASecondAndAReleaseRestoresIt)
{
    f.clock.clock().setDurationFactor(1);
    AmbrelOnboardingButton button(QStringLiteral("Next"), AmbrelOnboardingButton::Style::primary);
    button.resize(button.sizeHint());
    button.show();
    // The signals are emitted directly, without mouse events, so the test covers the scaling alone
    // and not how a click is recognised.
    Q_EMIT button.pressed();
    // Halfway through the 0.1 s, so the scale must lie strictly between 1 and 0.95.
    f.clock.advance(50ms);
    EXPECT_LT(button.drawnScale(), 1.0);
    EXPECT_GT(button.drawnScale(), 0.95);
    // 50 + 60 = 110 ms, just past the end, so the exact final value can be expected.
    f.clock.advance(60ms);
    EXPECT_DOUBLE_EQ(button.drawnScale(), 0.95);
    Q_EMIT button.released();
    f.clock.settle();
    EXPECT_DOUBLE_EQ(button.drawnScale(), 1.0);
}

TEST_F(OnboardingViewTest, TheWelcomePageEntersWithItsSpringAndDelayedFade)
{
    f.clock.clock().setDurationFactor(1);
    // A separate page, because those of the fixture's view were already shown before the full
    // duration was set.
    AmbrelWelcomePage page;
    page.resize(950, 500);
    // The starting values hold before show(): the entrance begins with the page appearing, not
    // with its construction.
    EXPECT_DOUBLE_EQ(page.logoScale(), 0.8);
    EXPECT_DOUBLE_EQ(page.textOpacity(), 0);
    page.show();
    // Still within the 0.3 s delay of the texts, while the logo's spring is already moving.
    f.clock.advance(250ms);
    EXPECT_GT(page.logoScale(), 0.8);
    EXPECT_DOUBLE_EQ(page.textOpacity(), 0) << "the texts wait 0.3 s";
    // 750 ms in all, so the fade has been due for 450 ms. Only a value above 0 is asked for, which
    // leaves the length of the fade open.
    f.clock.advance(500ms);
    EXPECT_GT(page.textOpacity(), 0);
    f.clock.settle();
    EXPECT_DOUBLE_EQ(page.logoScale(), 1);
    EXPECT_DOUBLE_EQ(page.textOpacity(), 1);
    // show() has already brought the page in. Starting the entrance over would put the logo back
    // to 0.8.
    page.appear();
    EXPECT_DOUBLE_EQ(page.logoScale(), 1) << "a second appear changes nothing";
}

TEST_F(OnboardingViewTest, SavesItsPagesForALook)
{
    struct Shot {
        const char* file;
        QWidget* page;
        QString title; // a label the page shows; the welcome page paints its texts itself
    };
    // The order has to match that of the pages, since the loop below moves on by one page per
    // shot.
    const Shot shots[] = {
        {"onboarding-welcome.png", view->welcomePage(), QString()},
        {"onboarding-alerts.png", view->alertSetupPage(), QStringLiteral("Setup Battery Alerts")},
        {"onboarding-complete.png", view->completionPage(), QStringLiteral("You're All Set!")},
    };
    std::vector<QImage> shown;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        // shown is empty only on the first pass, so the welcome page is taken without a step; each
        // later pass steps once before its picture.
        if (!shown.empty()) view->nextOrFinish();
        ASSERT_TRUE(saveShot(*view, shot.file));
        QWidget* pager = view->pager();
        EXPECT_EQ(QRect(shot.page->mapTo(pager, QPoint(0, 0)), shot.page->size()), pager->rect())
            << "the page fills the pager";
        if (!shot.title.isEmpty()) {
            const QList<QLabel*> labels = shot.page->findChildren<QLabel*>();
            // A label counts only if it is visible and lies wholly within the pager; the same text
            // on a page that is scrolled away would not do.
            const auto title = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) {
                return label->text() == shot.title && label->isVisible() &&
                       pager->rect().contains(QRect(label->mapTo(pager, QPoint(0, 0)), label->size()));
            });
            EXPECT_NE(title, labels.end()) << "its title is shown inside the pager";
        }
        // Only the pager's area is grabbed, so the buttons around it add nothing to the two shares
        // measured below.
        const QImage picture = view->grab(QRect(pager->mapTo(view.get(), QPoint(0, 0)), pager->size())).toImage();
        // The top left pixel is taken as the background colour, and more than 2 % of the picture
        // has to differ from it.
        EXPECT_GT(inkShare(picture, picture.pixelColor(0, 0)), 0.02) << "something is drawn over the background";
        for (const QImage& earlier : shown)
            EXPECT_GT(differingShare(picture, earlier), 0.05) << "each shot shows another page";
        shown.push_back(picture);
    }
}

} // namespace

namespace {

// A text is whole when its label has the room its text needs (the height of its wrapped lines, or its one line's
// width) and lies inside the card.
testing::AssertionResult showsWhole(const QLabel& label, const QWidget& card)
{
    // The label may be nested deeper in the card, so its rectangle is mapped into the card's
    // coordinates before the two are compared.
    const QRect given(label.mapTo(&card, QPoint(0, 0)), label.size());
    if (!card.rect().contains(given))
        return testing::AssertionFailure() << "runs past the card's edge: " << given.right() << " of " << card.width();
    // heightForWidth gives the height the wrapped text takes at the label's present width, so a
    // label that is wide enough but too low is caught here.
    if (label.wordWrap() && label.height() < label.heightForWidth(label.width()))
        return testing::AssertionFailure()
               << "its wrapped lines need " << label.heightForWidth(label.width()) << " pt, given " << label.height();
    // Measured with the label's own font and compared with its contents rectangle, since margins
    // take room away from the text.
    const int oneLine = QFontMetrics(label.font()).horizontalAdvance(label.text());
    if (!label.wordWrap() && label.contentsRect().width() < oneLine)
        return testing::AssertionFailure() << "cut: needs " << oneLine << " pt, given " << label.width();
    return testing::AssertionSuccess();
}

TEST_F(OnboardingViewTest, TheMenuBarCardShowsEveryTextWholeInEveryLanguage)
{
    toLastPage();
    for (AppLanguage language : AppLanguage::allCases()) {
        // The system choice shows one of the other languages, which have their own turn in this
        // loop.
        if (language == AppLanguage::system) continue;
        SCOPED_TRACE(language.rawValue().toStdString());
        view->chooseLanguage(language);
        // Layout requests are posted events, and handling one can post the next, so the queue is
        // emptied several times before sizes are measured.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        // Looked up anew for every language, because the change deletes the page that held the
        // previous card.
        const auto* card = view->completionPage()->findChild<QWidget*>(QStringLiteral("MenuBarPreviewCard"));
        ASSERT_NE(card, nullptr);
        int steps = 0;
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            // isVisibleTo asks whether the label would show if the card did, so a label hidden
            // within the card is skipped whatever the state of the card's parents.
            if (label->text().isEmpty() || !label->isVisibleTo(card)) continue;
            steps += label->objectName().startsWith(QStringLiteral("step")) ? 1 : 0;
            EXPECT_TRUE(showsWhole(*label, *card)) << label->text().toStdString();
        }
        // Also guards the loop itself: if the labels were renamed or not found, nothing would be
        // measured and the test would otherwise pass.
        EXPECT_EQ(steps, 4) << "two steps of two lines each";
    }
}

} // namespace
