/*
 * Walks the nine-card Wrapped deck by key, button and direct call, and checks what the current
 * card shows. The step runs from 0 at the intro to 8 at the share card and changes at once, while
 * opacities, fades and counters follow on a manual clock that the tests advance. The tests build
 * their decks from the sample report or an altered copy and look up widgets by object name.
 * Settings go to a defaults file in a temporary home, and closing is observed through a counter.
 */
#include "ui/report/AmbrelWrappedView.h"
#include "platform/ManualScheduler.h"
#include "tests/support/AnimationTestClock.h"
#include "tests/ui/report/ReportTestSupport.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/report/WrappedSampleReport.h"
#include "ui/report/WrappedSettingKeys.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace report;
using namespace kit;

namespace {

using namespace std::chrono_literals;

// The decks hold pointers to the styles and defaults kept here and a callback that captures the
// fixture. They are locals of the test body, so they are gone before these members are destroyed.
class AmbrelWrappedViewTest : public testing::Test {
protected:
    // The deck is shown straight away because isVisible() is false for a child of a hidden window,
    // which would make the button checks meaningless. The callback merely counts, so the deck
    // stays usable after it has been dismissed.
    std::unique_ptr<AmbrelWrappedView> makeDeck(const WrappedReport& report = wrappedSampleReport(),
                                                const char* locale = "en")
    {
        auto deck = std::make_unique<AmbrelWrappedView>(
            report, [this] { ++dismissals; },
            AmbrelWrappedView::Context{&styles, &defaults, nullptr, QLocale(QString::fromLatin1(locale))});
        deck->resize(820, 600);
        deck->show();
        return deck;
    }

    // Delivers the key directly and synchronously to the deck, so the tests do not depend on
    // keyboard focus or window activation.
    static void press(QWidget& deck, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&deck, &event);
    }

    // The search is limited to the current card's frame, because cards share object names:
    // wrappedKicker exists on the intro and on the energy card alike.
    template <typename T = QWidget> static T* inCard(const AmbrelWrappedView& deck, const char* name)
    {
        return deck.currentCardFrame()->findChild<T*>(QString::fromLatin1(name));
    }

    // A missing widget yields a marker text instead of a null access, so a test can tell an absent
    // label from an empty one.
    static QString cardText(const AmbrelWrappedView& deck, const char* name)
    {
        const auto* text = inCard<ReportText>(deck, name);
        return text ? text->text() : QStringLiteral("<none>");
    }

    static QColor color(SystemColor c) { return systemColor(c, ColorScheme::light); }

    ReportTables english;
    platform::ManualScheduler scheduler;
    AnimationTestClock clock{scheduler};
    // The defaults file is placed inside this directory by the next initializer, so home has to
    // stay declared before defaults, just as the scheduler precedes its clock.
    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    WrappedCardStyles styles;
    int dismissals = 0;
};

TEST_F(AmbrelWrappedViewTest, ANewDeckShowsTheIntroWithAYellowNext)
{
    auto deck = makeDeck();
    EXPECT_EQ(deck->card(), WrappedCard::intro);
    EXPECT_EQ(deck->segmentOpacity(0), 0.85);
    // The first of nine segments is lit at 0.85 and the other eight rest at 0.15.
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(deck->segmentOpacity(i), 0.15) << i;
    EXPECT_FALSE(deck->findChild<QAbstractButton*>("wrappedBack")->isVisible());
    const auto* next = deck->findChild<QAbstractButton*>("wrappedNext");
    EXPECT_EQ(next->text(), "Next");
    EXPECT_EQ(deck->tint(), color(SystemColor::yellow));
    EXPECT_EQ(cardText(*deck, "wrappedKicker"), "AMBREL WRAPPED");
    EXPECT_EQ(cardText(*deck, "wrappedYear"), "2026");
}

// Eight presses lead from step 0 to step 8. The ninth calls the dismiss callback and leaves the
// step where it is, and the Done button does the same.
TEST_F(AmbrelWrappedViewTest, ReturnWalksToTheShareCardAndThenCloses)
{
    auto deck = makeDeck();
    for (int i = 1; i <= 8; ++i) {
        press(*deck, Qt::Key_Return);
        EXPECT_EQ(deck->step(), i);
    }
    // The step is already 8, but the segments are animated and reach 0.85 once the clock has run
    // out.
    clock.settle();
    EXPECT_EQ(deck->card(), WrappedCard::share);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(deck->segmentOpacity(i), 0.85) << i;
    EXPECT_EQ(deck->findChild<QAbstractButton*>("wrappedNext")->text(), "Done");
    EXPECT_EQ(deck->tint(), color(SystemColor::teal));
    EXPECT_EQ(dismissals, 0);

    press(*deck, Qt::Key_Return);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(deck->step(), 8);
    deck->findChild<QAbstractButton*>("wrappedNext")->click();
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(deck->step(), 8);
}

TEST_F(AmbrelWrappedViewTest, LeftArrowGoesBackAndTheBackButtonFadesOnTheIntro)
{
    auto deck = makeDeck();
    // Going back from the first card must neither move below step 0 nor close the deck.
    press(*deck, Qt::Key_Left);
    EXPECT_EQ(deck->step(), 0);

    press(*deck, Qt::Key_Return);
    clock.settle();
    auto* back = deck->findChild<QAbstractButton*>("wrappedBack");
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(deck->tint(), color(SystemColor::orange));
    EXPECT_EQ(cardText(*deck, "wrappedKicker"), "TOTAL ENERGY");

    press(*deck, Qt::Key_Left);
    EXPECT_EQ(deck->step(), 0);
    // The step is already 0 at this point. The button outlives the change by its fade and is
    // hidden at the end of it.
    clock.advance(100ms);
    EXPECT_TRUE(back->isVisible()) << "fades rather than vanishing";
    clock.settle();
    EXPECT_FALSE(back->isVisible());
    EXPECT_NEAR(deck->segmentOpacity(1), 0.15, 1e-9);
}

TEST_F(AmbrelWrappedViewTest, TheCloseButtonDismissesOnAnyCard)
{
    auto deck = makeDeck();
    auto* close = deck->findChild<QAbstractButton*>("wrappedClose");
    // Closing is tried on the intro and again two cards later. It reports to the callback and does
    // not move the deck, so the step ends at 2.
    close->click();
    deck->next();
    deck->next();
    close->click();
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(deck->step(), 2);
}

// The rows correspond to 50,000 J per charge. 525,000 J is 10.5 charges, shown as 11: ten symbols
// and an overflow of +1. 61,700,000 J gives 1,234 charges and an overflow of 1,234 - 10 = 1,224,
// which is written without a thousands separator, unlike the line below it. Zero joules still
// count as one charge.
TEST_F(AmbrelWrappedViewTest, TheEnergyCardShowsOneChargeAtLeastAndTenPhonesAtMost)
{
    struct Case {
        double joules;
        int symbols;
        QString overflow;
        QString line;
    };
    const Case cases[] = {
        {0, 1, "<none>", "Full iPhone charges: 1"},
        {500000, 10, "<none>", "Full iPhone charges: 10"},
        {525000, 10, "+1", "Full iPhone charges: 11"},
        {61700000, 10, "+1224", "Full iPhone charges: 1,234"},
    };
    for (const Case& c : cases) {
        WrappedReport report = wrappedSampleReport();
        report.totalEnergyJoules = c.joules;
        auto deck = makeDeck(report);
        deck->next();
        EXPECT_EQ(deck->currentCardFrame()->findChildren<QWidget*>("wrappedChargeSymbol").size(), c.symbols)
            << c.joules;
        EXPECT_EQ(cardText(*deck, "wrappedChargeOverflow"), c.overflow) << c.joules;
        EXPECT_EQ(cardText(*deck, "wrappedChargesLine"), c.line) << c.joules;
    }
}

TEST_F(AmbrelWrappedViewTest, ACardShownAgainPlaysItsEntranceFromTheStart)
{
    auto deck = makeDeck();
    deck->next();
    auto* count = inCard<CountUp>(*deck, "wrappedEnergyCount");
    ASSERT_TRUE(count);
    // Read before the clock moves, so the counter still stands at its starting value.
    EXPECT_EQ(count->text(), "0.0");
    clock.settle();
    EXPECT_EQ(count->text(), "31.4");
    deck->next();
    clock.settle();
    deck->back();
    // Looked up afresh after returning, so the check does not rely on the first counter having
    // survived the card changes.
    auto* again = inCard<CountUp>(*deck, "wrappedEnergyCount");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), "0.0");
    clock.advance(200ms); // still waiting out its 0.15 s delay and barely started
    // 200 ms less the 150 ms delay leaves 50 ms of counting, so the value must be under half of
    // 31.4. A card that kept its finished state would already show the full number.
    EXPECT_LT(again->shown(), 31.4 / 2);
    clock.settle();
    EXPECT_EQ(again->text(), "31.4");
}

// An empty app list does not remove the card: the deck still stops there at step 2, just without
// the icon and the name.
TEST_F(AmbrelWrappedViewTest, TheTopDrainerCardIsEmptyWithoutApps)
{
    WrappedReport report = wrappedSampleReport();
    report.topApps.clear();
    auto deck = makeDeck(report);
    deck->next();
    deck->next();
    EXPECT_EQ(deck->card(), WrappedCard::topDrainer);
    EXPECT_EQ(inCard(*deck, "wrappedTopDrainerIcon"), nullptr);
    EXPECT_EQ(cardText(*deck, "wrappedTopDrainerName"), "<none>");

    auto full = makeDeck();
    full->next();
    full->next();
    EXPECT_EQ(cardText(*full, "wrappedTopDrainerName"), "Cursor");
    EXPECT_EQ(cardText(*full, "wrappedTopDrainerDetail"), "It drank 306 hours of battery across 240 days. Clingy.");
}

TEST_F(AmbrelWrappedViewTest, TheLaterCardsFollowTheReportAndTheLocale)
{
    WrappedReport report = wrappedSampleReport();
    // Month 13 is out of range and comes out as December. The five-digit year checks that years
    // are not grouped, as a German number would otherwise read 12.026.
    report.peakMonth = 13;
    report.year = 12026;
    auto deck = makeDeck(report, "de");
    EXPECT_EQ(cardText(*deck, "wrappedYear"), "12026");
    for (int i = 0; i < 5; ++i)
        deck->next();
    EXPECT_EQ(cardText(*deck, "wrappedMonthName"), "Dezember");
    deck->next();
    EXPECT_EQ(deck->currentCardFrame()->findChildren<LeaderboardRow*>().size(), 5);
    deck->next();
    EXPECT_EQ(cardText(*deck, "wrappedHealthTitle"), "Healthy");
    // The locale affects numbers and month names, hence 5.279 with a point as the thousands
    // separator, while the words stay English.
    EXPECT_EQ(cardText(*deck, "wrappedHealthCycles"), QStringLiteral("312 cycles \u00B7 5.279 of 6.068 mAh"));
}

TEST_F(AmbrelWrappedViewTest, TheShareSwitchStoresTheOptInAndTheNoteFollowsIt)
{
    auto deck = makeDeck();
    // Eight steps reach the share card. The clock need not run, since the step and the card's
    // widgets change immediately.
    for (int i = 0; i < 8; ++i)
        deck->next();
    auto* toggle = inCard<SettingsSwitch>(*deck, "wrappedShareSwitch");
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(cardText(*deck, "wrappedShareNote"), "You can change this anytime in Settings.");
    toggle->click();
    EXPECT_TRUE(report::kShareOptIn.readFrom(defaults));
    EXPECT_EQ(cardText(*deck, "wrappedShareNote"),
              "Thank you. Your data will be queued for the next anonymous upload.");

    // A second deck on the same defaults has to start with the switch on, which shows that the
    // choice is read from storage and not kept in the first view.
    auto later = makeDeck();
    for (int i = 0; i < 8; ++i)
        later->next();
    EXPECT_TRUE(inCard<SettingsSwitch>(*later, "wrappedShareSwitch")->isChecked());
}

} // namespace
