/*
 * Checks the preview shown with an alert's settings: where its pill sits, what its test button
 * sends and how it is painted. The first two tests pin down previewPillRect and previewTestToast
 * on their own, and the panel tests then use those functions for their expected values. Toasts and
 * sounds are read from lists the fixture keeps, so a click can be checked at once. The panel shows
 * the alert it was last given, and setAlert stands for an edit.
 */
#include "ui/settings/alerts/IntegratedPreviewPanel.h"

#include "AlertsPageFixture.h"
#include "ui/kit/PushButton.h"
#include "ui/overlays/OverlayWindow.h"
#include "ui/settings/alerts/ScaledToast.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace battery;
using namespace overlays;
using namespace alertspage;

namespace {

// Each call makes a new id, so two alerts made with the same arguments are still different alerts.
// A low battery alert is red, which the glow test below relies on when it looks for a red edge.
BatteryAlert makeAlert(AlertType type, std::int64_t percentage, AlertPosition position = AlertPosition::top)
{
    BatteryAlert alert;
    alert.id = QUuid::createUuid();
    alert.type = type;
    alert.percentage = percentage;
    alert.position = position;
    alert.color = type == AlertType::charged ? AlertColor::green : AlertColor::red;
    return alert;
}

TEST(PreviewPillRect, CentresAcrossAndSitsAtThePosition)
{
    // The pill is 136 by 36. Across 300 it starts at (300 - 136) / 2 = 82, and centred in 180 it
    // starts at (180 - 36) / 2 = 72. On a width of 100 the left edge is (100 - 136) / 2 = -18: the
    // pill stays centred and is not clamped to the screen.
    const struct {
        const char* name;
        double width;
        AlertPosition position;
        QRectF expected;
    } cases[] = {
        {"top: 16 pt below the top", 300, AlertPosition::top, QRectF(82, 16, 136, 36)},
        {"center: centred down the 180 pt screen", 300, AlertPosition::center, QRectF(82, 72, 136, 36)},
        {"a screen narrower than the pill", 100, AlertPosition::top, QRectF(-18, 16, 136, 36)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewPillRect(c.width, c.position), c.expected);
    }
}

TEST(PreviewTestToast, TakesTheChargingLookFromTheType)
{
    // The toast's level is the alert's own percentage, not a battery reading: a charged alert at
    // 80 gives level 80 with charging on, and the other types give 15 with charging off.
    for (const AlertType type : allAlertTypes) {
        BatteryAlert alert = makeAlert(type, type == AlertType::charged ? 80 : 15, AlertPosition::center);
        alert.showGlow = true;
        ToastContent expected;
        expected.alert = alert;
        expected.level = alert.percentage;
        expected.isCharging = type == AlertType::charged;
        expected.alertType = type;
        EXPECT_EQ(previewTestToast(alert), expected) << rawValue(type).toStdString();
    }
}

class IntegratedPreviewPanelTest : public ::testing::Test {
protected:
    // Skips entries without a filename, since they have nothing to play. It returns an empty
    // string if none is left, which the caller has to check.
    QString builtInSound() const
    {
        for (const AlertSound& sound : fixture.harness.registry->availableSounds())
            if (!sound.filename.isEmpty()) return sound.filename;
        return {};
    }

    // Must stay above services, which is initialised by calling makeServices() on it; members are
    // initialised in the order they are declared.
    AlertsPageFixture fixture;
    AlertsPageServices& services = fixture.makeServices();
};

TEST_F(IntegratedPreviewPanelTest, PillFollowsTheTypeNotTheCallersChargingFlag)
{
    // The second argument is the caller's charging flag. Both panels get the one that contradicts
    // their type, so a panel that used it would fail.
    IntegratedPreviewPanel charged(makeAlert(AlertType::charged, 80), false, services);
    EXPECT_TRUE(charged.pill()->isCharging());
    IntegratedPreviewPanel low(makeAlert(AlertType::lowBattery, 15), true, services);
    EXPECT_FALSE(low.pill()->isCharging());

    // An edit rebuilds the pill for the new alert.
    low.setAlert(makeAlert(AlertType::charged, 90));
    EXPECT_TRUE(low.pill()->isCharging());
    EXPECT_EQ(low.pill()->alert().percentage, 90);
}

TEST_F(IntegratedPreviewPanelTest, TestToastsAndPlaysOnlyAKnownSound)
{
    const QString known = builtInSound();
    ASSERT_FALSE(known.isEmpty());
    const struct {
        const char* name;
        QString filename;
        // The last case expects 0 because the filename has to match exactly; it tests this as long
        // as the built-in name has a lower-case letter to change.
        qsizetype plays;
    } cases[] = {
        {"a built-in sound", known, 1},
        {"no sound", QString(), 0},
        {"an unknown file", QStringLiteral("gone.wav"), 0},
        {"a name that differs only in case", known.toUpper(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture outlives each case, so toasts and sounds from the case before would spoil
        // the counts.
        fixture.toasts.clear();
        fixture.audio->events.clear();
        BatteryAlert alert = makeAlert(AlertType::lowBattery, 15);
        alert.soundFilename = c.filename;
        IntegratedPreviewPanel panel(alert, false, services);
        panel.testButton()->click();
        // The toast is expected in every case: an unknown sound or none at all silences the test
        // but does not stop it.
        ASSERT_EQ(fixture.toasts.size(), 1u);
        EXPECT_EQ(fixture.toasts.front(), previewTestToast(alert));
        EXPECT_EQ(fixture.played().size(), c.plays) << fixture.played().join(u'|').toStdString();
    }
}

TEST_F(IntegratedPreviewPanelTest, TestingTwiceHandsBothToastsToThePresenter)
{
    BatteryAlert alert = makeAlert(AlertType::charged, 80);
    IntegratedPreviewPanel panel(alert, false, services);
    panel.testButton()->click();
    alert.percentage = 85; // an unsaved edit
    panel.setAlert(alert);
    panel.testButton()->click();
    ASSERT_EQ(fixture.toasts.size(), 2u);
    // The first toast keeps 80 although the alert has since changed to 85, so each click hands
    // over a copy, and the second does not replace the first.
    EXPECT_EQ(fixture.toasts[0].level, 80);
    EXPECT_EQ(fixture.toasts[1].level, 85);
}

TEST_F(IntegratedPreviewPanelTest, RendersThePillAtItsPlaceAndTheGlowOnlyWhenAsked)
{
    QDir().mkpath(QStringLiteral(AMBREL_TEST_OUTPUT_DIR));
    const struct {
        const char* file;
        AlertPosition position;
        bool glow;
        // The same tops as in the pill table above: 16 at the top, and (180 - 36) / 2 = 72 at the
        // centre.
        int pillTop;
    } cases[] = {
        {"preview-panel-top.png", AlertPosition::top, false, 16},
        {"preview-panel-center-glow.png", AlertPosition::center, true, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BatteryAlert alert = makeAlert(AlertType::lowBattery, 15, c.position);
        alert.showGlow = c.glow;
        IntegratedPreviewPanel panel(alert, false, services);
        panel.resize(420, panel.sizeHint().height());
        // Grabbing paints the panel into an image without a window on screen.
        const QImage image = panel.grab().toImage();
        image.save(QStringLiteral(AMBREL_TEST_OUTPUT_DIR "/") + QString::fromUtf8(c.file));

        const QRect screen = panel.screenRect();
        // The expected centre position holds only for a preview screen of this height.
        EXPECT_EQ(screen.height(), 180);
        const QRect pill = panel.pill()->geometry();
        EXPECT_EQ(pill.top(), c.pillTop);
        // Widget geometry is in whole pixels while the computed rectangle is not: a screen 301
        // wide would give (301 - 136) / 2 = 82.5, hence the tolerance of half a pixel.
        EXPECT_NEAR(pill.left(), previewPillRect(screen.width(), c.position).left(), 0.5);

        // The screen's left edge, half-way down: the red outline with glow, the dark background without.
        const QColor edge = image.pixelColor(screen.left(), screen.center().y());
        // Red is compared with blue and not with an exact colour, so a blended outline still
        // passes. Without glow, a low red value is enough to show that no outline was painted.
        if (c.glow)
            EXPECT_GT(edge.red(), edge.blue() + 60) << edge.name().toStdString();
        else
            EXPECT_LT(edge.red(), 60) << edge.name().toStdString();
    }
}

} // namespace
