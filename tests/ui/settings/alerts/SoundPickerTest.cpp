/*
 * Checks the sound picker from its text rules up to the live widget: how a name is cut for the
 * label, which sections and check marks a file name leads to, and what a choice sets off. In the
 * fixture the test is the host: the picker reads and writes bound through a binding, and writes
 * and callbacks are noted in events so that their order can be compared. A choice writes the
 * binding, calls the host and then starts the preview. The host may destroy the picker in the
 * middle step.
 */
#include "AlertsPageFixture.h"

#include "ui/kit/PopUpMenu.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

using namespace battery;
using namespace alertspage;
using namespace kit;

namespace {

// Counting QString units would go wrong here: the family emoji takes 8 of them, so "abcdefghijk"
// with it has 19 units but 12 clusters, and stays whole.
TEST(SoundPickerLabel, CutsAfterTwelveGraphemeClusters)
{
    const QString family = QString::fromUtf8("👨‍👩‍👧"); // five code points, one character on screen
    // Two units but one cluster, so thirteen of them are cut after 24 units, never between a
    // letter and its accent.
    const QString accented = QString::fromUtf8("e\u0301");          // e and a combining acute accent
    const struct {
        const char* name;
        // A cut name can end up longer than its input: 13 characters become 12 plus three full
        // stops, 15 in all.
        QString input;
        QString expected;
    } cases[] = {
        {"empty stays empty", QString(), QString()},
        {"twelve characters stay whole", QStringLiteral("Twelve chars"), QStringLiteral("Twelve chars")},
        {"thirteen are cut to twelve and three full stops", QStringLiteral("Robo Go Sleep"),
         QStringLiteral("Robo Go Slee...")},
        {"an emoji of many code points counts once", QStringLiteral("abcdefghijk") + family,
         QStringLiteral("abcdefghijk") + family},
        {"an emoji past the cut goes whole", QStringLiteral("abcdefghijkl") + family,
         QStringLiteral("abcdefghijkl...")},
        {"combining marks stay with their letter", accented.repeated(13), accented.repeated(12) + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundPickerLabel(c.input), c.expected) << c.name;
}

class SoundPickerTest : public ::testing::Test {
protected:
    SoundRegistry& registry() { return *fixture.harness.registry; }

    // Imports a file of this name and then reloads the registry's custom sounds, so that the
    // sections and lookups made afterwards include it.
    AlertSound imported(const QString& fileName)
    {
        auto sound = fixture.harness.customSounds->importSound(fixture.importable(fileName));
        EXPECT_TRUE(sound);
        registry().reloadCustomSounds();
        return sound.value();
    }

    // The entries whose check mark is on, by name.
    QStringList checkedNames(const QString& selected)
    {
        QStringList names;
        for (const auto& section : soundPickerSections(registry(), selected))
            for (const auto& entry : section.entries)
                if (entry.checked) names << entry.sound.name;
        return names;
    }

    // The picker belongs to the fixture. A second call replaces it and leaves the earlier pointer
    // dangling.
    CompactSoundDropdown* makePicker()
    {
        // The getter reads bound at the time of the call, so a test may set bound directly to
        // stand for a change made by the host.
        picker = std::make_unique<CompactSoundDropdown>(
            CompactSoundDropdown::Binding{[this] { return bound; },
                                          [this](const QString& value) {
                                              bound = value;
                                              events << "set " + value;
                                          }},
            [this](const AlertSound& sound) {
                // The host already sees the new value, and the preview has not started yet.
                events << "selected " + sound.name + " bound=" + bound +
                              " plays=" + QString::number(fixture.played().size());
            },
            registry(), *fixture.player);
        return picker.get();
    }

    AlertsPageFixture fixture;
    QString bound;
    QStringList events;
    // Declared last and so destroyed first, because its callbacks use bound, events and fixture.
    std::unique_ptr<CompactSoundDropdown> picker;
};

// An empty name and an unknown one share the label "No Sound", but only the empty one ticks that
// entry. The unknown file ticks nothing, so the menu does not claim a choice that was not made.
TEST_F(SoundPickerTest, BoundFileNameDecidesTheLabelAndTheCheckMarks)
{
    const struct {
        const char* name;
        QString selected;
        QString label;
        QStringList checked;
    } cases[] = {
        {"empty: No Sound", QString(), QStringLiteral("No Sound"), {QStringLiteral("No Sound")}},
        {"unknown file: No Sound, nothing checked", QStringLiteral("gone.wav"), QStringLiteral("No Sound"), {}},
        {"a built-in sound",
         QStringLiteral("ambrel-warning.wav"),
         QStringLiteral("Ambrel Warni..."),
         {QStringLiteral("Ambrel Warning")}},
        {"compared exactly", QStringLiteral("Ambrel-Warning.wav"), QStringLiteral("No Sound"), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundPickerLabel(soundPickerCurrentSound(registry(), c.selected).name), c.label) << c.name;
        EXPECT_EQ(checkedNames(c.selected), c.checked) << c.name;
    }
}

TEST_F(SoundPickerTest, SectionsFollowCategoryOrderAndCustomAppearsOnlyWithImports)
{
    // Builds the sections anew on each call, so the same lambda shows the headings before and
    // after the import.
    auto headings = [this] {
        QStringList list;
        for (const auto& section : soundPickerSections(registry(), QString()))
            list << section.heading;
        return list;
    };
    EXPECT_EQ(headings(), (QStringList{"Success", "Alert", "No Sound"}));
    const auto sections = soundPickerSections(registry(), QString());
    // Stops the test here if the section is empty, since calling front() on an empty list is
    // undefined.
    ASSERT_FALSE(sections[2].entries.empty());
    EXPECT_EQ(sections[2].entries.front().sound.id, AlertSound::noSound().id);

    const AlertSound door = imported(QStringLiteral("Door Bell.wav"));
    EXPECT_EQ(headings(), (QStringList{"Success", "Alert", "No Sound", "Custom Sounds"}));
    // The name shown is the file name without its extension, with the space kept.
    EXPECT_EQ(checkedNames(door.filename), QStringList{"Door Bell"});
}

TEST_F(SoundPickerTest, ChoosingSetsTheBindingThenTellsTheHostThenPlays)
{
    CompactSoundDropdown* dropdown = makePicker();
    const AlertSound warning = *registry().soundForFilename(QStringLiteral("ambrel-warning.wav"));

    dropdown->choose(warning);
    // The same sound again is not skipped: the binding, the host and the preview each run a second
    // time. The count noted in the callback is 0 and then 1, so each time the host hears of the
    // choice before its own preview starts.
    dropdown->choose(warning);
    EXPECT_EQ(events,
              (QStringList{"set ambrel-warning.wav", "selected Ambrel Warning bound=ambrel-warning.wav plays=0",
                           "set ambrel-warning.wav", "selected Ambrel Warning bound=ambrel-warning.wav plays=1"}));
    EXPECT_EQ(fixture.played(), (QStringList{"play ambrel-warning.wav", "play ambrel-warning.wav"}));
    EXPECT_EQ(dropdown->labelText(), QStringLiteral("Ambrel Warni..."));

    // Only the test's own notes are cleared. The plays go on counting, so the next callback sees
    // the 2 from before and No Sound must leave it there.
    events.clear();
    dropdown->choose(AlertSound::noSound());
    EXPECT_EQ(events, (QStringList{"set ", "selected No Sound bound= plays=2"}));
    EXPECT_EQ(fixture.played().size(), 2) << "No Sound plays nothing";
    EXPECT_EQ(dropdown->labelText(), QStringLiteral("No Sound"));
}

TEST_F(SoundPickerTest, MenuShowsHeadingsNamesVerbatimAndChoosesOnTrigger)
{
    // Qt reads a single & in menu text as the mark of a shortcut key and would hide it, so this
    // name shows whether the text is passed through unchanged.
    const AlertSound rock = imported(QStringLiteral("Rock & Roll.wav"));
    bound = rock.filename;
    CompactSoundDropdown* dropdown = makePicker();

    dropdown->openMenu();
    // A QPointer turns null if the menu is deleted, which lets the test look at it again after the
    // choice.
    QPointer<PopUpMenu> menu = dropdown->menu();
    ASSERT_NE(menu, nullptr);
    QStringList headings;
    int rockEntry = -1;
    for (int row = 0; row < menu->count(); ++row) {
        const PopUpItem& item = menu->items()[row];
        if (item.kind == PopUpItem::Kind::heading) {
            EXPECT_FALSE(item.isChoosable());
            headings << item.text;
            continue;
        }
        // Found by the sound's id in the item's data, not by its text, so the entry to choose does
        // not depend on how the name is shown.
        if (item.kind == PopUpItem::Kind::item && item.data.toUuid() == rock.id) rockEntry = row;
    }
    EXPECT_EQ(headings, (QStringList{"Success", "Alert", "No Sound", "Custom Sounds"}));
    ASSERT_GE(menu->checkedIndex(), 0);
    EXPECT_EQ(menu->items()[menu->checkedIndex()].text, QStringLiteral("Rock & Roll")) << "the name as it is";
    ASSERT_GE(rockEntry, 0);

    // Emptied so that the check below can pass only if the choice itself wrote the file name back.
    bound.clear();
    menu->choose(rockEntry);
    EXPECT_EQ(bound, rock.filename);
    EXPECT_EQ(fixture.played(), QStringList{"play " + rock.filename});
    // The menu may be deleted or merely hidden by now; both count as closed.
    EXPECT_TRUE(!menu || !menu->isVisible()) << "closed by the choice";
}

TEST_F(SoundPickerTest, HostMayDestroyThePickerFromItsCallback)
{
    CompactSoundDropdown* dropdown = makePicker();
    dropdown->openMenu();
    QPointer<PopUpMenu> menu = dropdown->menu();
    const AlertSound warning = *registry().soundForFilename(QStringLiteral("ambrel-warning.wav"));
    // Replaces the first picker while its menu is still open, so that picker is destroyed here and
    // dropdown must not be used again.
    picker = std::make_unique<CompactSoundDropdown>(
        CompactSoundDropdown::Binding{[this] { return bound; }, [this](const QString& value) { bound = value; }},
        [this](const AlertSound&) { picker.reset(); }, registry(), *fixture.player);

    // The host's callback resets picker while choose is still running on that object. After the
    // callback, choose can no longer rely on the widget's own members, yet it still has to start
    // the preview.
    picker->choose(warning);
    EXPECT_EQ(picker, nullptr);
    EXPECT_EQ(fixture.played(), QStringList{"play ambrel-warning.wav"}) << "the preview still plays";
    // The first picker's menu may or may not have gone with it, so it is closed only if the
    // QPointer still holds it.
    if (menu) menu->close();
}

} // namespace
