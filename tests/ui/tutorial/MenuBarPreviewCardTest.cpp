/*
 * Follows the menu bar preview from stored settings to the sample it draws. Plain tests give a
 * settings struct to menuBarPreviewInputs or read one from a defaults file, while the fixture's
 * tests build a card over live defaults and look at the inputs its preview then holds. The icon
 * type reaches a card through a binding, which either stores into the defaults or goes to a local
 * variable, and several checks rest on that difference. GoogleTest builds the fixture anew for a
 * test, so values stored by one test do not reach the next.
 */
#include "ui/tutorial/MenuBarPreviewCard.h"

#include "foundation/LogManager.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "support/TestLogEnvironment.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/PopUpButton.h"
#include "ui/menubar/MenuBarIconPicker.h"
#include "ui/tutorial/MenuBarHelpPopover.h"
#include "ui/tutorial/RemoveBatteryIconTutorial.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

using namespace foundation;
using namespace menubar;
using namespace tutorial;
using namespace kit;

namespace {

using Inputs = MenuBarIconPreviewView::Inputs;

TEST(MenuBarPreviewInputs, EachStyleReadsItsOwnSettingsAndSize)
{
    // The two styles get opposite values, dark without status colours against light with them, so
    // reading the other style's fields gives a wrong appearance and a wrong colour flag at once.
    MenuBarPreviewSettings settings;
    settings.batteryIconAppearance = BatteryIconAppearance::dark;
    settings.minimalStatusColors = false;
    settings.batteryIndicatorAppearance = BatteryIconAppearance::light;
    settings.batteryIndicatorStatusColors = true;
    MenuBarPreviewSettings large = settings;
    large.menuBarIconSize = MenuBarIconSize::large;

    struct Case {
        const char* name;
        MenuBarIconType type;
        // A reference, so the structs named in the table must outlive it, and a later change to
        // one of them would show through its rows.
        const MenuBarPreviewSettings& settings;
        BatteryIconAppearance appearance;
        bool statusColors;
        double scale;
        double heightScale;
    };
    // Battery at standard size is the one row whose two scales differ, 1.05 against 1.1. The logo
    // row expects dark without status colours, which are the values of batteryIconAppearance and
    // minimalStatusColors, so the logo shares those fields with the minimal style.
    const Case cases[] = {
        {"battery, standard", MenuBarIconType::batteryIndicator, settings, BatteryIconAppearance::light, true, 1.05,
         1.1},
        {"battery, large", MenuBarIconType::batteryIndicator, large, BatteryIconAppearance::light, true, 1.2, 1.2},
        {"minimal, standard", MenuBarIconType::minimal, settings, BatteryIconAppearance::dark, false, 1.0, 1.0},
        {"minimal, large", MenuBarIconType::minimal, large, BatteryIconAppearance::dark, false, 1.14, 1.14},
        {"logo, large", MenuBarIconType::staticLogo, large, BatteryIconAppearance::dark, false, 1.2, 1.2},
    };
    for (const Case& c : cases) {
        const Inputs inputs = menuBarPreviewInputs(c.type, c.settings);
        EXPECT_EQ(inputs.iconType, c.type) << c.name;
        EXPECT_EQ(inputs.appearance, c.appearance) << c.name;
        EXPECT_EQ(inputs.useStatusColors, c.statusColors) << c.name;
        EXPECT_DOUBLE_EQ(inputs.scale, c.scale) << c.name;
        // Asserted rather than expected, because the next line dereferences the optional.
        ASSERT_TRUE(inputs.heightScale.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(*inputs.heightScale, c.heightScale) << c.name;
        EXPECT_TRUE(inputs.showText) << c.name;
    }
    // Set after the loop, since the rows refer to this same object and expect the text to show.
    settings.hideMenuBarText = true;
    EXPECT_FALSE(menuBarPreviewInputs(MenuBarIconType::batteryIndicator, settings).showText);
}

// A text reads as a Boolean as the Mac reads it ("maybe" is false); a text where an enumeration is stored reads as
// the default.
TEST(MenuBarPreviewSettingsRead, MissingOrMistypedValuesReadAsTheMacReadsThem)
{
    testing_support::TempHome home;
    platform::UserDefaults defaults(QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json")));
    EXPECT_EQ(MenuBarPreviewSettings::read(defaults), MenuBarPreviewSettings{});
    defaults.set(QStringLiteral("minimalStatusColors"), platform::Value(QStringLiteral("maybe")));
    defaults.set(QStringLiteral("hideMenuBarText"), platform::Value(true));
    // Text is the right kind of value for this key, as "large" is stored the same way further
    // down, but "huge" names no size and so gives the standard one.
    defaults.set(QStringLiteral("menuBarIconSize"), platform::Value(QStringLiteral("huge")));
    const MenuBarPreviewSettings read = MenuBarPreviewSettings::read(defaults);
    EXPECT_FALSE(read.minimalStatusColors);
    EXPECT_TRUE(read.hideMenuBarText);
    EXPECT_EQ(read.menuBarIconSize, MenuBarIconSize::standard);
}

class MenuBarPreviewCardTest : public ::testing::Test {
protected:
    TutorialEnvironment env() { return TutorialEnvironment{scheduler, log, {15, 2, 0}, QString(), {}}; }
    // Writes through the same defaults object the card was given, so a card that is already alive
    // can notice the change.
    void set(const char* key, platform::Value value) { defaults.set(QString::fromLatin1(key), std::move(value)); }

    // Declared first because log and defaults take their paths from it in their initialisers, and
    // members are built in declaration order.
    testing_support::TempHome home;
    LogManager log{testing_support::testLogEnvironment(home.paths().applicationSupport())};
    platform::ManualScheduler scheduler;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
};

TEST_F(MenuBarPreviewCardTest, SettingsPageSampleFollowsEveryChangeAtOnce)
{
    MenuBarPreviewCard card(MenuBarIconTypeBinding::stored(defaults), false, defaults, env());
    // Nothing is stored yet, and 1.05 is the width scale of the battery indicator at standard
    // size.
    EXPECT_DOUBLE_EQ(card.preview()->inputs().scale, 1.05);

    set("menuBarIconSize", platform::Value(QStringLiteral("large")));
    // Neither an event loop nor the scheduler runs between the write and this check, so the card
    // has to take up the change within the call to set.
    EXPECT_DOUBLE_EQ(card.preview()->inputs().scale, 1.2);
    EXPECT_DOUBLE_EQ(*card.preview()->inputs().heightScale, 1.2);

    set("menuBarIconType", platform::Value(QStringLiteral("minimal")));
    EXPECT_EQ(card.preview()->inputs().iconType, MenuBarIconType::minimal);
    // The large size stored earlier still holds, so changing the type recomputes the scale:
    // minimal at large gives 1.14, not 1.0.
    EXPECT_DOUBLE_EQ(card.preview()->inputs().scale, 1.14);

    set("minimalStatusColors", platform::Value(false));
    set("hideMenuBarText", platform::Value(true));
    EXPECT_FALSE(card.preview()->inputs().useStatusColors);
    EXPECT_FALSE(card.preview()->inputs().showText);
}

TEST_F(MenuBarPreviewCardTest, WithoutTheSelectorNoPickerAndNothingWritten)
{
    MenuBarPreviewCard card(MenuBarIconTypeBinding::stored(defaults), false, defaults, env());
    set("menuBarIconSize", platform::Value(QStringLiteral("large")));
    EXPECT_EQ(card.picker(), nullptr);
    // Asks whether the key is present, not what it reads as. A card that wrote the default type
    // back would read the same and still fail here.
    EXPECT_FALSE(defaults.hasStoredValue(kMenuBarIconTypeSetting.key()));
}

TEST_F(MenuBarPreviewCardTest, OnboardingPickerWritesItsBindingAndTurnsTheSampleIntoTheLogo)
{
    // The binding's two functions capture this variable by reference, so it is declared before the
    // card and outlives it.
    MenuBarIconType choice = MenuBarIconType::batteryIndicator;
    MenuBarPreviewCard card({[&] { return choice; }, [&](MenuBarIconType type) { choice = type; }}, true, defaults,
                            env());
    ASSERT_NE(card.picker(), nullptr);
    PopUpButton* combo = card.picker()->comboBox();
    const int logo = combo->findText(displayName(MenuBarIconType::staticLogo));
    combo->showMenu();
    ASSERT_NE(combo->menu(), nullptr);
    // findText gives -1 when no entry carries the display name. Index 2 is then chosen instead,
    // and the checks below decide whether that was the logo.
    combo->menu()->choose(logo >= 0 ? logo : 2);

    EXPECT_EQ(choice, MenuBarIconType::staticLogo);
    EXPECT_EQ(card.preview()->inputs().iconType, MenuBarIconType::staticLogo);
    EXPECT_EQ(card.preview()->inputs().logoColor, StaticLogoColor::automatic);
    // The pick went through the binding alone, so the key that the stored binding would use stays
    // absent.
    EXPECT_FALSE(defaults.hasStoredValue(kMenuBarIconTypeSetting.key()));
}

TEST_F(MenuBarPreviewCardTest, QuestionMarksOpenTheirPopoversAndClosingClearsTheState)
{
    // Held by pointer so that the test can destroy the card midway.
    auto card = std::make_unique<MenuBarPreviewCard>(MenuBarIconTypeBinding::stored(defaults), false, defaults, env());
    card->resize(310, 220);
    card->show();
    EXPECT_FALSE(card->showingHelpPopover());
    EXPECT_FALSE(card->showingVideoTutorial());

    card->helpButton()->click();
    ASSERT_TRUE(card->showingHelpPopover());
    EXPECT_NE(qobject_cast<MenuBarHelpPopover*>(card->helpPopover()->content()), nullptr);
    // Hiding the popover directly, not through the card, must still clear the card's flag.
    card->helpPopover()->hide();
    EXPECT_FALSE(card->showingHelpPopover());

    card->tutorialButton()->click();
    ASSERT_TRUE(card->showingVideoTutorial());
    EXPECT_NE(qobject_cast<RemoveBatteryIconTutorial*>(card->tutorialPopover()->content()), nullptr);
    // A QPointer becomes null when its object is destroyed. It is taken before the reset, because
    // afterwards there is no card left to ask.
    QPointer<AnchoredPopover> popover = card->tutorialPopover();
    card.reset();
    EXPECT_FALSE(popover) << "the card's popovers go with it";
}

TEST_F(MenuBarPreviewCardTest, Screenshot)
{
    set("menuBarIconType", platform::Value(QStringLiteral("battery")));
    MenuBarPreviewCard card(MenuBarIconTypeBinding::stored(defaults), true, defaults, env());
    card.resize(310, 260);
    card.show();
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(card.grab().save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/menubar-preview.png")));
}

} // namespace
