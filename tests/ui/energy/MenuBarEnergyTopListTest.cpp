/*
 * Checks how the list opens and closes. The stored setting decides: header clicks and the
 * shortcut's notification write it, and the list also follows a write or removal made elsewhere.
 * Nothing is fed to the fake sampler, so an open body shows the empty state. The last test draws
 * the list in a panel and compares pictures by ink, height and lightness instead of by exact
 * pixels.
 */
#include "ui/energy/MenuBarEnergyTopList.h"

#include "fakes/FakeEnergySamplerService.h"
#include "foundation/KeyboardShortcut.h"
#include "platform/UserDefaults.h"
#include "support/PictureChecks.h"
#include "support/SectionPanel.h"
#include "support/TempHome.h"
#include "ui/kit/SectionDragFlag.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace foundation;
using namespace kit;
using namespace energyui;

namespace {

class MenuBarEnergyTopListTest : public testing::Test {
protected:
    std::unique_ptr<MenuBarEnergyTopList> make()
    {
        // The list is returned unshown, unlike a list in the panel, so a test that asks for
        // isVisible() has to call show() itself.
        return std::make_unique<MenuBarEnergyTopList>(sampler, defaults, notifications, 3);
    }
    // An empty result means that the key is absent, which the tests keep apart from a stored
    // false.
    std::optional<platform::Value> stored() const { return defaults.object(QStringLiteral("menuBarEnergyExpanded")); }
    // Goes through the same notification centre that the list was given. The tests check the
    // result right after the post, so the list has to react before post() returns.
    void toggleByShortcut() { notifications.post(QString::fromLatin1(ambrelShortcutToggleEnergyApps)); }

    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    platform::NotificationCenter notifications;
    FakeEnergySamplerService sampler;
};

TEST_F(MenuBarEnergyTopListTest, StartsFromTheStoredSettingWithoutAnimation)
{
    auto fresh = make();
    EXPECT_FALSE(fresh->isExpanded()) << "collapsed on a fresh installation";
    EXPECT_EQ(fresh->title(), QStringLiteral("Apps Using Significant Energy"));
    EXPECT_EQ(fresh->topN(), 3);

    defaults.set(QStringLiteral("menuBarEnergyExpanded"), platform::Value(true));
    auto remembered = make();
    EXPECT_TRUE(remembered->isExpanded());
    // A list that is built open has made no transition, so there is nothing to animate when it
    // first appears.
    EXPECT_EQ(remembered->lastTransition(), std::nullopt);
}

TEST_F(MenuBarEnergyTopListTest, HeaderAndShortcutFlipTheStoredSettingSpringingOpenAndClosingAtOnce)
{
    const std::pair<const char*, std::function<void(MenuBarEnergyTopList&)>> ways[] = {
        {"header click", [](MenuBarEnergyTopList& list) { list.header()->click(); }},
        {"shortcut", [this](MenuBarEnergyTopList&) { toggleByShortcut(); }},
    };
    for (const auto& [name, toggle] : ways) {
        SCOPED_TRACE(name);
        // The first way ends with a stored false. Removing the key makes each way start from an
        // absent setting, which has to toggle to true just as false would.
        defaults.removeObject(QStringLiteral("menuBarEnergyExpanded"));
        auto list = make();
        toggle(*list);
        EXPECT_EQ(stored(), platform::Value(true));
        EXPECT_TRUE(list->isExpanded());
        EXPECT_EQ(list->lastTransition(), Motion::sectionExpand());
        toggle(*list);
        EXPECT_EQ(stored(), platform::Value(false));
        EXPECT_FALSE(list->isExpanded());
        // Closing has to clear the earlier expand motion, not just leave it unused: an empty
        // transition is how a change without animation is told.
        EXPECT_EQ(list->lastTransition(), std::nullopt);
    }
}

TEST_F(MenuBarEnergyTopListTest, FollowsTheSettingWrittenElsewhere)
{
    auto list = make();
    defaults.set(QStringLiteral("menuBarEnergyExpanded"), platform::Value(true));
    EXPECT_TRUE(list->isExpanded());
    // Removing the key is not the same as writing false, yet the list has to hear of it and fall
    // back to collapsed.
    defaults.removeObject(QStringLiteral("menuBarEnergyExpanded"));
    EXPECT_FALSE(list->isExpanded());
}

TEST_F(MenuBarEnergyTopListTest, HeaderClicksWaitForTheDragToEndWhileTheShortcutStillActs)
{
    auto list = make();
    SectionDragFlag drag;
    list->setSectionDragFlag(&drag);
    drag.beginDrag();
    list->header()->click();
    EXPECT_FALSE(list->isExpanded());
    // The click is dropped before it reaches the setting, so it can't take effect later when the
    // drag ends.
    EXPECT_EQ(stored(), std::nullopt) << "nothing written";
    // The drag is still on here, so this shows that the shortcut's path doesn't depend on the
    // flag.
    toggleByShortcut();
    EXPECT_TRUE(list->isExpanded());
}

TEST_F(MenuBarEnergyTopListTest, WithoutASampleTheBodyShowsTheEmptyState)
{
    auto list = make();
    // Opened before it is shown; the body is visible only once both have happened.
    list->toggleExpanded();
    list->show();
    EXPECT_TRUE(list->body()->isVisible());
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("emptyTitle"))->text(),
              QStringLiteral("Nothing using significant energy right now."));
    EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("collecting"))->isVisible());
}

// Drawn in the panel: the list shows ink over the material, is taller open than closed, and the dark appearance
// draws it dark.
TEST_F(MenuBarEnergyTopListTest, PictureShowsTheListGrowingOpenInEitherAppearance)
{
    QImage pictures[2][2]; // [dark][expanded]
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool expanded : {false, true}) {
            // Written before the list is built, so the picture shows the final state and not a
            // frame of the opening.
            defaults.set(QStringLiteral("menuBarEnergyExpanded"), platform::Value(expanded));
            SectionPanel panel(scheme);
            panel.add(new MenuBarEnergyTopList(sampler, defaults, notifications, 3, &panel.window()));
            const QImage picture = panel.picture();
            EXPECT_GT(inkShare(SectionPanel::sections(picture), SectionPanel::backdrop(picture)), 0.01)
                << "nothing drawn, expanded " << expanded;
            // The comparison serves as the index: false is 0 for light, true is 1 for dark.
            pictures[scheme == ColorScheme::dark][expanded] = picture;
        }
    }
    for (const int dark : {0, 1})
        EXPECT_GT(pictures[dark][1].height(), pictures[dark][0].height() + 40) << "dark " << dark;
    for (const int expanded : {0, 1})
        EXPECT_LT(meanLightness(pictures[1][expanded]), meanLightness(pictures[0][expanded]) - 60);
}

} // namespace
