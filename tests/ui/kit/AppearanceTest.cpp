/*
 * Covers how a chosen appearance is stored, applied to the whole application or pinned to one
 * window, and how a wallpaper change is signalled. The application's scheme is shared by the
 * process, so the test that changes it ends on the automatic choice. Window pins are applied from
 * work queued on a manual scheduler, so those tests call runPending() before they look at the
 * result.
 */
#include "platform/ManualScheduler.h"
#include "ui/kit/AppAppearance.h"
#include "ui/kit/WallpaperHelper.h"
#include "ui/kit/WindowAppearancePinner.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(AppAppearance, RawValuesNameExactlyThreeCases)
{
    const std::array<std::pair<AppAppearance, const char*>, 3> cases{
        {{AppAppearance::automatic, "auto"}, {AppAppearance::light, "light"}, {AppAppearance::dark, "dark"}}};
    // Checked in both directions, because a stored value that does not read back to the same case
    // would lose the user's choice.
    for (const auto& [appearance, raw] : cases) {
        EXPECT_EQ(rawValue(appearance), QString::fromLatin1(raw));
        EXPECT_EQ(appAppearanceFromRaw(QString::fromLatin1(raw)), appearance);
    }
    EXPECT_EQ(allAppAppearances().front(), AppAppearance::automatic);
    // Parsing is case-sensitive and takes the stored spelling alone: "auto" is valid, while the
    // enumerator's own name "automatic" is not. Unknown and empty texts give no value, so the
    // caller has to choose the fallback.
    EXPECT_FALSE(appAppearanceFromRaw(u"Dark").has_value());
    EXPECT_FALSE(appAppearanceFromRaw(u"automatic").has_value());
    EXPECT_FALSE(appAppearanceFromRaw(u"").has_value());
}

TEST(AppAppearance, DisplayNamesAreTheirLocalizationKeys)
{
    EXPECT_EQ(displayName(AppAppearance::automatic), QStringLiteral("Auto"));
    EXPECT_EQ(displayName(AppAppearance::light), QStringLiteral("Light"));
    EXPECT_EQ(displayName(AppAppearance::dark), QStringLiteral("Dark"));
}

TEST(AppAppearance, ApplyingAChoiceSetsTheApplicationsSchemeAndAutoRestoresIt)
{
    // Read before anything is applied, since automatic must lead back to this scheme and not to a
    // fixed one. It also leaves the application as the following tests expect it.
    const ColorScheme before = applicationColorScheme();

    applyAppAppearance(AppAppearance::dark);
    EXPECT_EQ(applicationColorScheme(), ColorScheme::dark);
    applyAppAppearance(AppAppearance::light);
    EXPECT_EQ(applicationColorScheme(), ColorScheme::light);
    applyAppAppearance(AppAppearance::automatic);
    EXPECT_EQ(applicationColorScheme(), before);
}

class WindowAppearancePinnerTest : public ::testing::Test {
protected:
    // Declared before the window, so it outlives the pinners that the window owns and that were
    // given a reference to it.
    platform::ManualScheduler scheduler;
    QWidget window;
};

TEST_F(WindowAppearancePinnerTest, PinsItsWindowOnALaterTurn)
{
    auto* pinner = new WindowAppearancePinner(scheduler, ColorScheme::dark, &window);

    // Constructing the pinner must leave its window untouched until the scheduler has had a turn.
    EXPECT_FALSE(pinnedColorScheme(&window).has_value());
    scheduler.runPending();
    EXPECT_EQ(pinnedColorScheme(&window), ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(pinner), ColorScheme::dark);
}

TEST_F(WindowAppearancePinnerTest, WithoutAnAppearanceTheWindowFollowsTheSystemAgain)
{
    auto* pinner = new WindowAppearancePinner(scheduler, ColorScheme::dark, &window);
    scheduler.runPending();

    // An empty appearance removes the pin and does not set one equal to the current scheme, so the
    // window goes back to following the application.
    pinner->setAppearance(std::nullopt);
    scheduler.runPending();

    EXPECT_FALSE(pinnedColorScheme(&window).has_value());
    EXPECT_EQ(colorSchemeOf(&window), applicationColorScheme());
}

TEST_F(WindowAppearancePinnerTest, DoesNothingWithoutAWindowOrOnceGone)
{
    // This pinner has no parent and so no window to pin; its turn must pass without pinning the
    // pinner itself.
    WindowAppearancePinner loose(scheduler, ColorScheme::dark);
    auto* gone = new WindowAppearancePinner(scheduler, ColorScheme::dark, &window);
    // Deleted before its queued turn comes, so running the scheduler must neither touch the
    // destroyed pinner nor pin the window.
    delete gone;

    scheduler.runPending();

    EXPECT_FALSE(pinnedColorScheme(&loose).has_value());
    EXPECT_FALSE(pinnedColorScheme(&window).has_value());
}

TEST(WallpaperHelper, StartsEmptyAndSignalsRealChangesOnly)
{
    WallpaperHelper helper;
    int changes = 0;
    QObject::connect(&helper, &WallpaperHelper::currentWallpaperChanged, [&] { ++changes; });
    EXPECT_FALSE(helper.currentWallpaper().has_value());

    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    helper.setCurrentWallpaper(picture);
    // Setting the same picture again must stay silent. The first picture and the final clearing
    // make the two signals counted below.
    helper.setCurrentWallpaper(picture);
    helper.setCurrentWallpaper(std::nullopt);

    EXPECT_EQ(changes, 2);
}

} // namespace
