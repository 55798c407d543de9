/*
 * Checks the controls with which the user picks the menu bar icon: the preview, the pop-up list
 * and the clickable row. The preview tests ask for the sample view that belongs to given inputs
 * and a colour scheme, and compare rendered images where the look itself matters. The list and the
 * row are driven as a user would drive them, through the menu and through mouse events, while
 * callbacks record what is reported.
 */
#include "ui/kit/PopUpButton.h"
#include "ui/menubar/MenuBarIconPicker.h"
#include "ui/menubar/MenuBarIconPreviewView.h"
#include "ui/menubar/MenuBarIconSelectionRow.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

using namespace menubar;
using namespace kit;

namespace {

using Inputs = MenuBarIconPreviewView::Inputs;

TEST(MenuBarIconPreview, TheLogoIsWhiteUnlessBlackIsChosen)
{
    // Runs in both schemes because the preview's automatic logo must not follow them.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Inputs inputs;
        inputs.iconType = MenuBarIconType::staticLogo;
        // The sample is a variant. Asking for the wrong view throws, so this also checks which
        // kind of icon was built.
        const auto automatic = std::get<StaticLogoIconView>(MenuBarIconPreviewView::sample(inputs, scheme));
        EXPECT_EQ(automatic.logoColor, StaticLogoColor::white);
        EXPECT_EQ(automatic.iconSize, 16);
        inputs.logoColor = StaticLogoColor::black;
        EXPECT_EQ(std::get<StaticLogoIconView>(MenuBarIconPreviewView::sample(inputs, scheme)).logoColor,
                  StaticLogoColor::black);
    }
}

TEST(MenuBarIconPreview, BatteryStylesShowTheFixedSampleAndAutoLooksLikeLight)
{
    for (const MenuBarIconType style : {MenuBarIconType::batteryIndicator, MenuBarIconType::minimal}) {
        Inputs inputs;
        inputs.iconType = style;
        inputs.showText = false;
        const auto icon = std::get<BatteryIconView>(MenuBarIconPreviewView::sample(inputs, ColorScheme::dark));
        // The level and the states are a fixed sample; nothing in the inputs set here supplies
        // them.
        EXPECT_EQ(icon.batteryLevel, 75);
        EXPECT_FALSE(icon.isCharging || icon.isDischarging || icon.isLowPowerMode);
        EXPECT_FALSE(icon.showText);
        EXPECT_FALSE(icon.timeRemaining.has_value());

        inputs.showText = true;
        // Copied after the text is switched on, so the two inputs differ in their appearance
        // alone.
        Inputs light = inputs;
        light.appearance = BatteryIconAppearance::light;
        // Whole images are compared, under the dark scheme, where following the scheme would make
        // automatic differ from light.
        EXPECT_EQ(MenuBarIconPreviewView::render(inputs, ColorScheme::dark, {32, 32}, 2),
                  MenuBarIconPreviewView::render(light, ColorScheme::dark, {32, 32}, 2));
    }
}

TEST(MenuBarIconPicker, ListsTheStylesInOrderAndReportsAChoiceAtOnce)
{
    MenuBarIconPicker picker(MenuBarIconType::batteryIndicator);
    PopUpButton* combo = picker.comboBox();
    // Ends the test on a wrong count, since the rows are read by index below.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), displayName(MenuBarIconType::batteryIndicator));
    EXPECT_EQ(combo->itemText(1), displayName(MenuBarIconType::minimal));
    EXPECT_EQ(combo->itemText(2), displayName(MenuBarIconType::staticLogo));

    // Keeps each reported value in order, so one comparison at the end shows both what was
    // reported and how often.
    std::vector<MenuBarIconType> chosen;
    QObject::connect(&picker, &MenuBarIconPicker::valueChanged, [&chosen](MenuBarIconType t) { chosen.push_back(t); });
    EXPECT_EQ(combo->itemDescription(2), description(MenuBarIconType::staticLogo)) << "the menu's second line";
    combo->showMenu();
    // The menu is used through its pointer next, so the test stops here if opening it created
    // none.
    ASSERT_NE(combo->menu(), nullptr);
    combo->menu()->choose(2);
    EXPECT_EQ(picker.value(), MenuBarIconType::staticLogo);
    // Setting the value from code moves the list to row 1 but sends no signal, so the record still
    // holds just the user's choice. An echo here would make a caller handle its own change again.
    picker.setValue(MenuBarIconType::minimal);
    EXPECT_EQ(chosen, std::vector<MenuBarIconType>{MenuBarIconType::staticLogo}) << "setValue does not echo";
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST(MenuBarIconSelectionRow, TheWholeRowIsTheTargetAndTheLastHasNoBottomPadding)
{
    int selected = 0;
    MenuBarIconSelectionRow row(MenuBarIconType::minimal, false, false, [&selected] { ++selected; });
    MenuBarIconSelectionRow last(MenuBarIconType::staticLogo, true, true, [] {});
    EXPECT_EQ(row.padding(), QMargins(12, 10, 12, 10));
    EXPECT_EQ(last.padding(), QMargins(12, 10, 12, 0));
    // The missing bottom padding must show in the row's height: 10 points less, the amount taken
    // from the margins.
    EXPECT_EQ(row.sizeHint().height() - last.sizeHint().height(), 10);

    // No layout manages the row in this test, so it needs a size before a point inside it makes
    // sense.
    row.resize(360, row.sizeHint().height());
    const QPointF middle(200, row.height() / 2.0);
    // A click takes a press followed by a release. On release no button is held any more, hence
    // the empty button state.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, middle, row.mapToGlobal(middle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &event);
    }
    // Exactly one call, so press and release do not each count as a selection.
    EXPECT_EQ(selected, 1) << "the empty middle of the row clicks too";
}

} // namespace
