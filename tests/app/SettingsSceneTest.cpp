#include "app/SettingsScene.h"
#include "ShellHarness.h"
#include "foundation/OnboardingSettingKeys.h"
#include "ui/settings/SettingsWindowView.h"

#include <QtGui/QBackingStore>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace app;
using namespace foundation;
using namespace settings;

namespace {

QSize storedPixels(QWidget& window)
{
    QApplication::processEvents();
    return window.backingStore() ? window.backingStore()->size() : QSize();
}

// The scene's window is made once and reused: closed, it keeps its content on its page and drops only the pixels it
// drew, which the next opening draws again at the window's size.
TEST(SettingsSceneTest, AClosedWindowKeepsItsPageButNotItsPixels)
{
    ShellHarness shell;
    ShellRun& run = shell.start();
    run.defaults().set(QString::fromLatin1(onboardingsettings::kHasCompletedOnboarding.name), true);
    run.launch();
    SettingsScene& scene = *run.app->settingsScene();
    scene.open();
    QWidget* window = scene.window();
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<SettingsWindowView*>();
    ASSERT_NE(view, nullptr);
    view->select(SettingsPage::about);
    EXPECT_EQ(storedPixels(*window), window->size());

    window->close();
    const QSize closed = storedPixels(*window);
    EXPECT_LE(closed.width() * closed.height(), 1);

    scene.open();
    EXPECT_EQ(scene.window(), window);
    EXPECT_EQ(window->findChild<SettingsWindowView*>(), view);
    EXPECT_EQ(view->selectedPage(), SettingsPage::about);
    EXPECT_EQ(storedPixels(*window), window->size());
}

} // namespace
