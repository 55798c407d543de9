/*
 * Drives the insight card as a widget and checks its colours, its quit confirmation, which parts
 * are visible, its growth with long text and how its icon is painted. The interaction tests build
 * a finding whose callbacks count their runs, press child widgets looked up by object name, then
 * compare the counters with the card's own state. Those object names are therefore part of what
 * the tests rely on. Visibility is checked after the card is shown, because a child of a hidden
 * window never reports itself visible.
 */
#include "ui/energy/EnergyInsightCard.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace kit;
using namespace energyui;

namespace {

// A dominator whose See details and Quit are counted.
struct Counted {
    int details = 0;
    int quits = 0;

    // Both callbacks capture `this`, so the counter has to outlive the finding and the card that
    // holds it. The tests declare it before the card, which makes the card go first. An empty
    // `otherApps` stands for the case where the app itself is running.
    EnergyInsight insight(QStringList otherApps = {})
    {
        EnergyInsight insight;
        insight.id = QStringLiteral("dominator-com.example.orbit");
        insight.severity = EnergyInsight::Severity::critical;
        insight.icon = QStringLiteral("flame.fill");
        insight.iconColor = SystemColor::orange;
        insight.title = QStringLiteral("Orbit is dominating your battery");
        insight.detail = QStringLiteral("70% of your apps' total energy in the last 24h.");
        insight.appBundleId = QStringLiteral("com.example.orbit");
        // The fields are filled by position: label, symbol, destructive flag, callback, other
        // apps. The flag is what separates the action that runs at once from the one that asks
        // first.
        insight.primaryAction = EnergyInsightAction{
            QStringLiteral("See details"), QStringLiteral("chart.bar.xaxis"), false, [this] { ++details; }, {}};
        insight.secondaryAction = EnergyInsightAction{QStringLiteral("Quit"), QStringLiteral("xmark.circle"), true,
                                                      [this] { ++quits; }, std::move(otherApps)};
        return insight;
    }
};

// The type must match as well as the name. A miss is recorded as a failure but the null pointer is
// still returned, so a test that wants to stop there needs its own ASSERT.
template <typename T> T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(EnergyInsightCardTest, OnlyThePrimaryCardIsTintedAndItsFillFollowsTheSeverity)
{
    const QColor orange = systemColor(SystemColor::orange, ColorScheme::light);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, ColorScheme::light);
    struct Case {
        EnergyInsight::Severity severity;
        bool primary;
        QColor fill;
        QColor outline;
    };
    // On the primary card the fill depends on severity, going from 0.10 to 0.07 of the tint and
    // then to 0.06 of the neutral label colour, while the outline stays at 0.25 of the tint. On
    // the other cards critical and info give the same neutral pair, although the finding still
    // carries an orange icon.
    const Case cases[] = {
        {EnergyInsight::Severity::critical, true, withOpacity(orange, 0.10), withOpacity(orange, 0.25)},
        {EnergyInsight::Severity::warning, true, withOpacity(orange, 0.07), withOpacity(orange, 0.25)},
        {EnergyInsight::Severity::info, true, withOpacity(secondary, 0.06), withOpacity(orange, 0.25)},
        {EnergyInsight::Severity::critical, false, withOpacity(secondary, 0.05), withOpacity(secondary, 0.18)},
        {EnergyInsight::Severity::info, false, withOpacity(secondary, 0.05), withOpacity(secondary, 0.18)},
    };
    for (const Case& c : cases) {
        EnergyInsight insight;
        insight.severity = c.severity;
        insight.iconColor = SystemColor::orange;
        const auto colors = EnergyInsightCard::colors(insight, c.primary, ColorScheme::light);
        SCOPED_TRACE(testing::Message() << "severity " << static_cast<int>(c.severity) << " primary " << c.primary);
        EXPECT_EQ(colors.fill, c.fill);
        EXPECT_EQ(colors.outline, c.outline);
        EXPECT_EQ(colors.primaryButtonText, withOpacity(c.primary ? orange : secondary, 0.85));
        EXPECT_EQ(colors.secondaryButtonText, secondary) << "the secondary button never takes the tint";
        // Only the alpha is compared, since the colour behind a fully transparent fill can't be
        // seen.
        EXPECT_EQ(colors.secondaryButtonFill.alpha(), 0);
    }
}

TEST(EnergyInsightCardTest, QuitRunsOnlyAfterTheConfirmationAndCancelDropsIt)
{
    Counted counted;
    EnergyInsightCard card(counted.insight(), true);
    card.show();
    // These pointers are used again after cancelling and confirming, so the card has to keep the
    // same child widgets and toggle them instead of recreating them.
    auto* quit = child<QAbstractButton>(card, "secondaryAction");
    auto* confirmation = child<QWidget>(card, "quitConfirmation");
    EXPECT_FALSE(confirmation->isVisible());

    quit->click();
    EXPECT_EQ(counted.quits, 0) << "a destructive action never runs on its press";
    EXPECT_TRUE(card.isConfirmingQuit());
    EXPECT_TRUE(confirmation->isVisible());
    EXPECT_EQ(child<QLabel>(card, "confirmationTitle")->text(), QStringLiteral("Quit this app?"));
    EXPECT_FALSE(child<QLabel>(card, "confirmationApps")->isVisible()) << "the app itself runs";

    child<QAbstractButton>(card, "cancelQuit")->click();
    EXPECT_EQ(counted.quits, 0);
    EXPECT_FALSE(card.isConfirmingQuit());
    EXPECT_FALSE(confirmation->isVisible());

    quit->click();
    EXPECT_TRUE(card.isConfirmingQuit()) << "a second press asks again";
    child<QAbstractButton>(card, "confirmQuit")->click();
    EXPECT_EQ(counted.quits, 1);
    EXPECT_FALSE(card.isConfirmingQuit());

    // click() also works on a hidden button, so hiding the confirmation isn't enough: the pending
    // action has to be cleared, or this press would bring the count to 2.
    child<QAbstractButton>(card, "confirmQuit")->click();
    EXPECT_EQ(counted.quits, 1) << "nothing pending any more";
}

TEST(EnergyInsightCardTest, SeeDetailsRunsAtOnce)
{
    Counted counted;
    EnergyInsightCard card(counted.insight(), false);
    child<QAbstractButton>(card, "primaryAction")->click();
    EXPECT_EQ(counted.details, 1);
    EXPECT_FALSE(card.isConfirmingQuit());
}

TEST(EnergyInsightCardTest, TheConfirmationNamesTheRelatedAppsThatWouldQuitInstead)
{
    Counted counted;
    EnergyInsightCard card(counted.insight({QStringLiteral("Orbit Helper"), QStringLiteral("Orbit Agent")}), true);
    card.show();
    child<QAbstractButton>(card, "secondaryAction")->click();
    auto* apps = child<QLabel>(card, "confirmationApps");
    EXPECT_TRUE(apps->isVisible());
    EXPECT_EQ(apps->text(), QStringLiteral("This will quit: Orbit Helper, Orbit Agent"));
}

// The card is never shown here, so the test asks isConfirmingQuit() and not for visibility.
TEST(EnergyInsightCardTest, AnOpenConfirmationSurvivesARebuiltInsightOfTheSameId)
{
    Counted first;
    EnergyInsightCard card(first.insight(), false);
    child<QAbstractButton>(card, "secondaryAction")->click();

    // A second counter with the same insight id tells the two callbacks apart: a count in `first`
    // proves the card kept the action from when the question was asked.
    Counted rebuilt;
    EnergyInsight again = rebuilt.insight();
    again.secondaryAction.reset(); // the app stopped meanwhile
    // The primary flag changes from false to true in the same call, which shows that the update is
    // applied even while the open question is kept.
    card.setInsight(std::move(again), true);
    EXPECT_TRUE(card.isConfirmingQuit());
    EXPECT_TRUE(card.isPrimary());
    child<QAbstractButton>(card, "confirmQuit")->click();
    EXPECT_EQ(first.quits, 1) << "the action the user was asked about";
}

TEST(EnergyInsightCardTest, AFindingWithoutActionsShowsNoButtonsAndNoAppIcon)
{
    EnergyInsight quiet;
    quiet.id = QString::fromLatin1(EnergyInsight::kAllQuietId);
    quiet.icon = QStringLiteral("leaf.fill");
    quiet.title = QStringLiteral("Your Mac is running efficiently");
    quiet.detail = QStringLiteral("No single app is dominating energy use over the last 24h.");
    EnergyInsightCard card(quiet, true);
    card.show();
    EXPECT_FALSE(child<QWidget>(card, "buttonRow")->isVisible());
    EXPECT_FALSE(child<QWidget>(card, "appIcon")->isVisible());

    Counted counted;
    EnergyInsight notRunning = counted.insight();
    notRunning.secondaryAction.reset();
    // The same visible card goes from no buttons to one, so setInsight() has to show parts again
    // as well as hide them. Without a secondary action only that button stays hidden, not the
    // whole row.
    card.setInsight(std::move(notRunning), true);
    EXPECT_TRUE(child<QWidget>(card, "primaryAction")->isVisible());
    EXPECT_FALSE(child<QWidget>(card, "secondaryAction")->isVisible());
    EXPECT_TRUE(child<QWidget>(card, "appIcon")->isVisible());
}

TEST(EnergyInsightCardTest, ALongDetailWrapsAndTheCardGrows)
{
    Counted counted;
    EnergyInsight insight = counted.insight();
    EnergyInsightCard shortCard(insight, true);
    // The 47 characters become 376, too long for one line at a width of 400. The short card was
    // built before this change, and the margin of 30 asks for more than a rounding difference.
    insight.detail = insight.detail.repeated(8);
    EnergyInsightCard longCard(insight, true);
    EXPECT_GT(longCard.heightForWidth(400), shortCard.heightForWidth(400) + 30);
}

} // namespace

namespace {

// The app's icon beside the title is a filled tile whatever is known of the app: an outline alone reads as a checkbox.
TEST(EnergyInsightCardTest, TheAppIconIsAFilledTileWithOrWithoutABundleOnDisk)
{
    struct Case {
        const char* name;
        std::optional<QString> path;
    };
    for (const Case& c : {Case{"a bundle on disk", QStringLiteral("/Applications/Orbit.app")},
                          Case{"no bundle on disk", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        Counted counted;
        EnergyInsight insight = counted.insight();
        insight.appPath = c.path;
        EnergyInsightCard card(insight, false);
        card.resize(420, card.sizeHint().height());
        auto* icon = child<QWidget>(card, "appIcon");
        ASSERT_NE(icon, nullptr);
        // Drawn alone on a clear image, so only the icon's own ink counts.
        QImage picture(icon->size() * 2, QImage::Format_ARGB32_Premultiplied);
        // The image has twice the icon's logical size, and the ratio of 2 lets painting use
        // logical coordinates and still fill it.
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background out of the
        // image, which would otherwise count as ink.
        icon->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // The middle half of the icon, where an outlined square is empty.
        const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2, picture.height() / 2);
        int opaque = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                opaque += picture.pixelColor(x, y).alpha() > 200 ? 1 : 0;
        // An icon 16 units wide would give a 32 pixel image and a middle of 16 by 16, so more than
        // 192 of its 256 pixels must be nearly opaque. The slack leaves room for a glyph or soft
        // edges.
        EXPECT_GT(opaque, middle.width() * middle.height() * 3 / 4);
    }
}

} // namespace
