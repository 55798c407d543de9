/*
 * Checks the header shown when there is no battery: the look of its capsule, the fitting of a long
 * label and the explainer that a click opens or closes. The view reads its open state from
 * defaults when it is built, and a click writes the new state back, so a second view over the same
 * store continues where the first stopped. The tests use this to stand in for a relaunch and to
 * render the open header without clicking.
 */
#include "ui/dropdown/NoBatteryHeaderView.h"

#include "DropdownTestEnvironment.h"
#include "support/PictureChecks.h"
#include "support/TempHome.h"
#include "ui/kit/Card.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace kit;
using namespace dropdown;

namespace {

const QString kKey = QString::fromLatin1(NoBatteryHeaderView::kExpanded.name);

TEST(NoBatteryHeaderRules, CapsuleLookFollowsTheStateAndTheAppearance)
{
    const QColor green = QColor(4, 187, 102);
    const QColor lightPrimary = systemColor(SystemColor::label, ColorScheme::light);
    const QColor darkPrimary = systemColor(SystemColor::label, ColorScheme::dark);
    // Opening swaps the outlined symbol for the filled one, while the green is the same in both
    // looks. Text and background follow the appearance.
    EXPECT_EQ(noBatteryCapsuleLook(false, ColorScheme::light),
              (NoBatteryCapsuleLook{"info.circle"_sym, green, withOpacity(lightPrimary, 0.65),
                                    withOpacity(lightPrimary, 0.06)}));
    EXPECT_EQ(noBatteryCapsuleLook(true, ColorScheme::dark),
              (NoBatteryCapsuleLook{"info.circle.fill"_sym, green,
                                    systemColor(SystemColor::secondaryLabel, ColorScheme::dark),
                                    withOpacity(darkPrimary, 0.1)}));
}

TEST(NoBatteryHeaderRules, ALongLabelShrinksTo85PercentBeforeItIsCut)
{
    const QString text = QStringLiteral("Kein eingebauter Akku vorhanden");
    const qreal natural = QFontMetricsF(systemFont(10.5, FontWeight::medium)).horizontalAdvance(text);

    EXPECT_EQ(fitLine(text, 10.5, FontWeight::medium, natural + 1, 0.85), (FittedLine{10.5, text}));

    // At 0.9 of the natural width the font shrinks in proportion, from 10.5 to about 9.45. That is
    // above the limit of 10.5 * 0.85 = 8.925, so the text stays whole.
    const FittedLine shrunk = fitLine(text, 10.5, FontWeight::medium, natural * 0.9, 0.85);
    EXPECT_NEAR(shrunk.pointSize, 10.5 * 0.9, 0.01);
    EXPECT_EQ(shrunk.text, text) << "a shrink within the limit keeps every letter";

    // Half the width would need 5.25 points. The size stops at 8.925 instead and the rest is cut,
    // ending in the ellipsis U+2026.
    const FittedLine cut = fitLine(text, 10.5, FontWeight::medium, natural * 0.5, 0.85);
    EXPECT_DOUBLE_EQ(cut.pointSize, 10.5 * 0.85);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
}

class NoBatteryHeaderViewTest : public testing::Test {
protected:
    std::unique_ptr<NoBatteryHeaderView> make() { return std::make_unique<NoBatteryHeaderView>(defaults); }
    static QAbstractButton* capsule(NoBatteryHeaderView& view)
    {
        return view.findChild<QAbstractButton*>(QStringLiteral("capsule"));
    }
    static QLabel* explainer(NoBatteryHeaderView& view) { return view.findChild<QLabel*>(QStringLiteral("explainer")); }
    static qreal explainerOpacity(NoBatteryHeaderView& view)
    {
        // The cast is unchecked, so it relies on the explainer carrying an opacity effect as its
        // graphics effect. Another kind of effect there would make this undefined behaviour.
        return static_cast<QGraphicsOpacityEffect*>(explainer(view)->graphicsEffect())->opacity();
    }

    testing_support::TempHome home;
    // home comes first because the store's path is taken from it, and it is destroyed after the
    // store.
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
};

TEST_F(NoBatteryHeaderViewTest, ExplainerStateIsStoredAndOutlivesARelaunch)
{
    auto view = make();
    EXPECT_FALSE(view->isExpanded()) << "closed on first run";
    // The view is not shown in this test, so isVisible would be false for its children in either
    // state. isHidden tells whether the label itself was hidden.
    EXPECT_TRUE(explainer(*view)->isHidden());
    EXPECT_FALSE(defaults.contains(kKey)) << "showing the header writes nothing";

    capsule(*view)->click();
    EXPECT_TRUE(view->isExpanded());
    EXPECT_EQ(defaults.object(kKey), platform::Value(true));
    EXPECT_FALSE(explainer(*view)->isHidden());
    // Read straight after the click with no events run, so the fade has had no time to advance.
    EXPECT_DOUBLE_EQ(explainerOpacity(*view), 0) << "opening fades in from clear";

    // The new view is built before the assignment destroys the old one, so the state has to be in
    // defaults since the click; saving it on destruction would be too late.
    view = make();
    EXPECT_TRUE(view->isExpanded()) << "the next dropdown shows the state last chosen";
    EXPECT_FALSE(explainer(*view)->isHidden());

    capsule(*view)->click();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_TRUE(explainer(*view)->isHidden()) << "closing removes the text at once, without a fade";
    // Closing stores false and does not remove the key, so after the first click the key stays
    // present.
    EXPECT_EQ(defaults.object(kKey), platform::Value(false));
}

TEST_F(NoBatteryHeaderViewTest, CapsuleExplainsItselfInItsTooltipInBothStates)
{
    auto view = make();
    EXPECT_EQ(capsule(*view)->toolTip(), NoBatteryHeaderView::explainerText());
    capsule(*view)->click();
    EXPECT_EQ(capsule(*view)->toolTip(), NoBatteryHeaderView::explainerText());
    EXPECT_EQ(explainer(*view)->text(), NoBatteryHeaderView::explainerText());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("appName"))->text(), QStringLiteral("Ambrel"));
}

// The header on the dropdown's card in a 320-point panel, drawn at twice the point size.
QImage panelPicture(platform::UserDefaults& defaults, ColorScheme scheme)
{
    QWidget window;
    setWindowColorScheme(&window, scheme);
    auto* material = new VisualEffectView(VisualEffectMaterial::menu, VisualEffectBlendingMode::behindWindow, &window);
    auto* layout = new QVBoxLayout(material);
    layout->setContentsMargins(12, 12, 12, 12);
    Card::Style style;
    style.padding = QMargins(12, 12, 12, 12);
    auto* card = new Card(style, material);
    card->contentLayout()->addWidget(new NoBatteryHeaderView(defaults, card));
    layout->addWidget(card);
    (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    window.layout()->addWidget(material);
    window.setFixedWidth(320);
    window.adjustSize();
    window.show();
    QApplication::processEvents();
    return DropdownTestEnvironment::picture(window);
}

// The panel grows when the header opens, draws over its material in every state, and dark when dark.
TEST_F(NoBatteryHeaderViewTest, PictureGrowsOpenAndFollowsTheAppearance)
{
    const QImage closed = panelPicture(defaults, ColorScheme::light);
    // Set in the store directly; the views built by the next two calls open from it. The first
    // picture was taken with no key stored, hence closed.
    defaults.set(kKey, platform::Value(true));
    const QImage open = panelPicture(defaults, ColorScheme::light);
    const QImage openDark = panelPicture(defaults, ColorScheme::dark);
    for (const QImage* picture : {&closed, &open, &openDark}) {
        EXPECT_EQ(picture->width(), 640);
        // The material in the left margin, halfway down, is what the card is drawn over.
        EXPECT_GT(inkShare(*picture, picture->pixelColor(12, picture->height() / 2)), 0.03);
    }
    // Heights are in pixels at twice the size, so the open header has to add more than 10 points.
    EXPECT_GT(open.height(), closed.height() + 20);
    EXPECT_EQ(openDark.height(), open.height());
    EXPECT_LT(meanLightness(openDark), meanLightness(open) - 60);
}

} // namespace
