/*
 * Checks which signal the menu bar preferences send when the stored defaults change, whether the
 * write comes from this process or another. The fixture counts the signals while the tests write
 * through a second view of the same file, then reload. A signal is expected only when the value as
 * read has changed, not whenever the stored form has.
 */
#include "app/MenuBarPreferences.h"

#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <vector>

using namespace app;

namespace {

using platform::Value;

class MenuBarPreferencesTest : public ::testing::Test {
protected:
    // Another process's write of the domain, as the app's file watcher then delivers it.
    void writeFromOutside(const char* key, const Value& value)
    {
        // A second object over the same domain and file plays the other process. The fixture's own
        // defaults learn of the write through reload(), which in turn makes the preferences
        // compare and announce.
        platform::UserDefaults theirs(defaults.domain(), defaults.filePath());
        theirs.set(QString::fromLatin1(key), value);
        defaults.reload();
    }

    testing_support::TempHome home;
    platform::UserDefaults defaults{QStringLiteral("io.tarnwick.ambrel"), home.file(QStringLiteral("defaults.json"))};
    MenuBarPreferences preferences{defaults};
    // The announcements, counted; the inserted switch's values in order.
    int image = 0;
    int appearance = 0;
    std::vector<bool> inserted;
    // Declared after the counters, because the lambdas write to them and members are initialised
    // in order of declaration.
    QMetaObject::Connection connections[3] = {
        QObject::connect(&preferences, &MenuBarPreferences::iconImageChanged, [this] { ++image; }),
        QObject::connect(&preferences, &MenuBarPreferences::appAppearanceChanged, [this] { ++appearance; }),
        QObject::connect(&preferences, &MenuBarPreferences::menuBarIconInsertedChanged,
                         [this](bool value) { inserted.push_back(value); }),
    };
};

TEST_F(MenuBarPreferencesTest, EachOutsideWriteReachesTheSignalOfWhatItAffects)
{
    struct Case {
        const char* key;
        Value value;
        // Running totals over the whole table, not per row: the appearance row leaves image at 3
        // and raises appearance from 0 to 1.
        int image, appearance, inserted; // the counts after the write
    };
    const Case cases[] = {
        {"hideMenuBarText", Value(true), 1, 0, 0},      {"menuBarIconType", Value("percentage"), 2, 0, 0},
        {"menuBarDevicePinBars", Value(1), 3, 0, 0},    {"appAppearance", Value("dark"), 3, 1, 0},
        {"menuBarIconInserted", Value(false), 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        writeFromOutside(c.key, c.value);
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(appearance, c.appearance);
        EXPECT_EQ(static_cast<int>(inserted.size()), c.inserted);
    }
    EXPECT_TRUE(preferences.hideMenuBarText());
    EXPECT_TRUE(preferences.menuBarDevicePinBars()) << "a number counts as a Boolean";
    EXPECT_EQ(inserted, std::vector<bool>{false});
}

TEST_F(MenuBarPreferencesTest, TheSameSwitchStoredInAnotherTypeIsNoChange)
{
    // This call causes the one signal expected below. The 0 and the false written next read as the
    // same switch and must add none.
    preferences.setMenuBarIconInserted(false);
    writeFromOutside("menuBarIconInserted", Value(0));
    defaults.set(QStringLiteral("menuBarIconInserted"), Value(false));
    writeFromOutside("showAmbrelIconInMenuBar", Value(true));    // its default
    writeFromOutside("staticLogoColor", Value("auto"));          // the enumerations too: the raw value of the default
    writeFromOutside("menuBarIconSize", Value(QByteArray("2"))); // not text: reads as the default
    EXPECT_EQ(inserted, std::vector<bool>{false});
    // The last three writes all read as the defaults already in force, so no image has to be
    // redrawn for them.
    EXPECT_EQ(image, 0);
}

} // namespace
