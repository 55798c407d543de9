/*
 * Checks the alert toast preview from its computed look down to its pixels. A table of cases goes
 * through scaledToastLook and is compared field by field, with colours named by role and resolved
 * by colorOf. The compact pill is then compared with the same function's result and held to its
 * fixed size. The last two tests paint into images of two pixels per logical unit and measure how
 * much is drawn, and whether it stays within the capsule.
 */
#include "ui/settings/alerts/ScaledToast.h"

#include "support/PictureChecks.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/overlays/OverlayWindow.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

using namespace battery;
using namespace overlays;
using namespace alertspage;
using namespace kit;

namespace {

// Lets a table row name a colour by its role; alert stands for the colour that is passed in to
// scaledToastLook.
enum class Tint { alert, red, white };

// The one alert colour used for the whole table, so colorOf and the shadow constants agree with
// what the function is given.
const QColor kAlertColor = OverlayWindow::platformColor(AlertColor::orange);

QColor colorOf(Tint tint)
{
    switch (tint) {
    case Tint::alert:
        return kAlertColor;
    case Tint::red:
        return systemColor(SystemColor::red, ColorScheme::dark);
    case Tint::white:
        // White leaves the switch for the return at the end, which also gives a value outside the
        // enum a defined result.
        break;
    }
    return QColor(Qt::white);
}

// One input (level, charging, type) with the look expected for it. The subtitle's colour and the
// shadow's offset are not listed, because the test derives the first from critical and expects the
// same offset in every case.
struct LookCase {
    const char* name;
    std::int64_t level;
    bool charging;
    // Decides the title's wording alone: "Remaining" for low and "Charged" for charged, whether or
    // not the battery is charging.
    AlertType type;
    const char* symbol;
    Tint symbolColor;
    const char* title;
    Tint titleColor;
    const char* subtitle;
    // True for level 4 on battery, but not for 5, nor for 3 while charging. It goes together with
    // a red symbol and title, the larger shadow and the fixed subtitle in place of an estimate.
    bool critical;
    qreal shadowRadius;
    QColor shadowColor;
};

const QColor kRedShadow = withOpacity(systemColor(SystemColor::red, ColorScheme::dark), 0.3);
// Has to stay below kAlertColor, and the table below the shadows: constants in one file are
// initialised from top to bottom, and a later one would be read before it has its value.
const QColor kAlertShadow = withOpacity(kAlertColor, 0.3);
const QColor kBlackShadow = withOpacity(Qt::black, 0.2);

constexpr AlertType low = AlertType::lowBattery;
constexpr AlertType charged = AlertType::charged;

// The estimates on battery fit one rule: hours are level / 20 and minutes are 0.6 × level, both
// rounded down, with 60 minutes shown as 0. So 49 gives 2h and 29.4, "2h 29min"; 19 gives no hours
// and 11.4, "11min"; 100 gives "5h 0min". The jump from 11min at 19 to 1h 12min at 20 is therefore
// expected.
const LookCase kLooks[] = {
    // The critical look and the battery steps by level.
    {"critical at 4", 4, false, low, "battery.0", Tint::red, "4% Remaining", Tint::red, "Connect charger immediately",
     true, 18, kRedShadow},
    {"not critical at 5", 5, false, low, "battery.0", Tint::alert, "5% Remaining", Tint::white, "3min until empty",
     false, 15, kBlackShadow},
    {"30 is the last quarter", 30, false, low, "battery.25", Tint::alert, "30% Remaining", Tint::white,
     "1h 18min until empty", false, 15, kBlackShadow},
    {"31 is half", 31, false, low, "battery.50", Tint::alert, "31% Remaining", Tint::white, "1h 18min until empty",
     false, 15, kBlackShadow},
    {"85 is three quarters", 85, false, low, "battery.75", Tint::alert, "85% Remaining", Tint::white,
     "4h 51min until empty", false, 15, kBlackShadow},
    {"86 is full", 86, false, low, "battery.100", Tint::alert, "86% Remaining", Tint::white, "4h 51min until empty",
     false, 15, kBlackShadow},
    {"charged alert at 100", 100, true, charged, "bolt.fill", Tint::alert, "100% Charged", Tint::alert,
     "1min until full", false, 15, kAlertShadow},
    // The title follows the type, its colour the charging state; a low level while charging is never critical.
    {"charged type not charging", 80, false, charged, "battery.75", Tint::alert, "80% Charged", Tint::white,
     "4h 48min until empty", false, 15, kBlackShadow},
    {"low type while charging", 19, true, low, "bolt.fill", Tint::alert, "19% Remaining", Tint::alert,
     "1h 37min until full", false, 15, kAlertShadow},
    {"charging at 3", 3, true, charged, "bolt.fill", Tint::alert, "3% Charged", Tint::alert, "1h 56min until full",
     false, 15, kAlertShadow},
    // The estimates from the level alone.
    {"19 on battery", 19, false, low, "battery.25", Tint::alert, "19% Remaining", Tint::white, "11min until empty",
     false, 15, kBlackShadow},
    {"20 on battery", 20, false, low, "battery.25", Tint::alert, "20% Remaining", Tint::white, "1h 12min until empty",
     false, 15, kBlackShadow},
    {"49 on battery", 49, false, low, "battery.50", Tint::alert, "49% Remaining", Tint::white, "2h 29min until empty",
     false, 15, kBlackShadow},
    {"50 on battery", 50, false, low, "battery.50", Tint::alert, "50% Remaining", Tint::white, "2h 30min until empty",
     false, 15, kBlackShadow},
    {"100 on battery", 100, false, low, "battery.100", Tint::alert, "100% Remaining", Tint::white,
     "5h 0min until empty", false, 15, kBlackShadow},
    {"5 charging", 5, true, charged, "bolt.fill", Tint::alert, "5% Charged", Tint::alert, "1h 54min until full", false,
     15, kAlertShadow},
    {"20 charging", 20, true, charged, "bolt.fill", Tint::alert, "20% Charged", Tint::alert, "1h 36min until full",
     false, 15, kAlertShadow},
    {"49 charging", 49, true, charged, "bolt.fill", Tint::alert, "49% Charged", Tint::alert, "1h 1min until full",
     false, 15, kAlertShadow},
    {"50 charging is minutes only", 50, true, charged, "bolt.fill", Tint::alert, "50% Charged", Tint::alert,
     "60min until full", false, 15, kAlertShadow},
    {"80 charging", 80, true, charged, "bolt.fill", Tint::alert, "80% Charged", Tint::alert, "24min until full", false,
     15, kAlertShadow},
};

TEST(ScaledToastLook, FollowsLevelChargingAndType)
{
    for (const LookCase& c : kLooks) {
        SCOPED_TRACE(c.name);
        const ScaledToastLook look = scaledToastLook(c.level, c.charging, kAlertColor, c.type);
        EXPECT_EQ(look.symbol.toString(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(look.symbolColor, colorOf(c.symbolColor));
        EXPECT_EQ(look.title, QString::fromUtf8(c.title));
        EXPECT_EQ(look.titleColor, colorOf(c.titleColor));
        // While charging, the expected minutes are 1.2 × (100 − level), rounded down and at least
        // 1. Level 49 gives 61.2, "1h 1min"; level 50 gives exactly 60, which stays "60min"; level
        // 100 gives 0, shown as "1min".
        EXPECT_EQ(look.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(look.isCritical, c.critical);
        // Follows critical alone: even when charging tints the title, the subtitle stays a faded
        // white.
        EXPECT_EQ(look.subtitleColor, c.critical ? withOpacity(colorOf(Tint::red), 0.8) : withOpacity(Qt::white, 0.75));
        EXPECT_EQ(look.shadow.radius, c.shadowRadius);
        EXPECT_EQ(look.shadow.color, c.shadowColor);
        EXPECT_EQ(look.shadow.offset, QPointF(0, 5));
    }
}

TEST(CompactAlertPill, IsTheAlertsToastAtAFixedSize)
{
    // All three are charging, so even 4 has the ordinary look. The nine-digit level makes a very
    // long title, which must not stretch the pill.
    for (const std::int64_t level : {std::int64_t{4}, std::int64_t{80}, std::int64_t{123456789}}) {
        SCOPED_TRACE(level);
        BatteryAlert alert;
        alert.type = AlertType::charged;
        alert.percentage = level;
        alert.color = AlertColor::green;
        CompactAlertPill pill(alert, true);
        // The toast's 340 × 90 frame at a scale of 0.4: 340 × 0.4 = 136 and 90 × 0.4 = 36.
        EXPECT_EQ(pill.size(), QSize(136, 36));
        EXPECT_EQ(pill.sizeHint(), QSize(136, 36));
        const ScaledToastLook look = pill.look();
        // The alert holds an AlertColor while scaledToastLook takes a QColor, so the expected look
        // needs the same conversion through platformColor.
        const ScaledToastLook expected =
            scaledToastLook(level, true, OverlayWindow::platformColor(AlertColor::green), AlertType::charged);
        EXPECT_EQ(look.title, expected.title);
        EXPECT_EQ(look.symbolColor, expected.symbolColor);
    }
}

TEST(CompactAlertPill, DrawsTheCapsuleAndLeavesTheCornersClear)
{
    BatteryAlert alert;
    alert.percentage = 15;
    CompactAlertPill pill(alert, false);
    const QImage image = pill.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "outside the capsule";
    // (68, 18) is the middle of the 136 × 36 pill, which falls on this pixel when the grab has a
    // device pixel ratio of 1.
    EXPECT_GT(image.pixelColor(68, 18).alpha(), 0) << "inside the capsule";
}

// Over the preview's dark screen: each still toast keeps its 340 × 90 frame, draws over most of it, and the
// critical and charged toasts differ.
TEST(ScaledToast, PictureShowsEachToastInItsFrame)
{
    const struct {
        const char* name;
        std::int64_t level;
        bool charging;
        AlertType type;
    } shots[] = {
        {"critical", 4, false, AlertType::lowBattery},
        {"charged", 100, true, AlertType::charged},
    };
    const QColor screen(0x20, 0x20, 0x28);
    std::vector<QImage> pictures;
    for (const auto& shot : shots) {
        ScaledToast toast(shot.level, shot.charging, false, kAlertColor, shot.type);
        EXPECT_EQ(toast.frameRect().size(), QSizeF(340, 90));
        // Twice the size with a ratio of 2 lets the toast paint in its own logical units while
        // each unit covers two pixels each way.
        QImage image(toast.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        // Filled with an opaque colour, so that whatever the toast paints can be told apart by
        // comparing with that colour.
        image.fill(screen);
        toast.render(&image);
        const QRectF frame = toast.frameRect();
        // image.copy takes device pixels, so the frame's corner is doubled and rounded, and 340 ×
        // 90 becomes 680 × 180. The margin around the frame is left out of the share.
        const QRect drawn(QPoint(qRound(frame.x() * 2), qRound(frame.y() * 2)), QSize(680, 180));
        EXPECT_GT(inkShare(image.copy(drawn), screen), 0.5) << shot.name;
        pictures.push_back(image);
    }
    // pictures follows the order of shots: 0 is critical and 1 is charged. Without this check, two
    // identical toasts would pass the test above.
    EXPECT_GT(differingShare(pictures[0], pictures[1]), 0.01);
}

// The body of each copy stays inside its capsule (the shadow is drawn apart): at full size and in the 0.4 pill,
// low, critical and charging, at the levels whose border ends sit over the capsule's rounded ends.
TEST(ScaledToast, NothingOfTheBodyIsDrawnOutsideItsCapsule)
{
    struct Case {
        const char* name;
        std::int64_t level;
        bool charging;
        AlertColor color;
    };
    const Case cases[] = {
        {"critical red at 3", 3, false, AlertColor::red},      {"low yellow at 15", 15, false, AlertColor::yellow},
        {"low orange at 50", 50, false, AlertColor::orange},   {"charging green at 80", 80, true, AlertColor::green},
        {"charging green at 97", 97, true, AlertColor::green},
    };
    // Two device pixels per logical unit, so one device pixel is half a unit wide.
    constexpr qreal kRatio = 2;
    // Pixels whose whole square lies beyond half a pixel outside the capsule must be clear.
    const auto inkOutside = [](const QImage& image, const QRectF& frame) {
        // The capsule grown by 1 / kRatio = 0.5 on each side, which leaves room for the soft
        // pixels along its antialiased edge.
        const QPainterPath reach = capsulePath(frame.adjusted(-1 / kRatio, -1 / kRatio, 1 / kRatio, 1 / kRatio));
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // The logical area of one device pixel: pixel (10, 4) covers the square from (5,
                // 2) to (5.5, 2.5).
                const QRectF square(x / kRatio, y / kRatio, 1 / kRatio, 1 / kRatio);
                // A pixel that touches the grown capsule at all is let through. Beyond it, alpha
                // up to 8 of 255 is ignored as a faint trace, so only visible paint is counted.
                if (!reach.intersects(square) && image.pixelColor(x, y).alpha() > 8) ++outside;
            }
        return outside;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = OverlayWindow::platformColor(c.color);
        // The charging cases use the charged type and the others the low type, the same for the
        // full toast and for the pill.
        const AlertType type = c.charging ? AlertType::charged : AlertType::lowBattery;

        ScaledToast toast(c.level, c.charging, false, color, type);
        QImage full(toast.size() * kRatio, QImage::Format_ARGB32_Premultiplied);
        full.setDevicePixelRatio(kRatio);
        // Has to start transparent, because inkOutside reads any alpha above its threshold as
        // something drawn.
        full.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read; a QImage should not be
            // examined while a painter is still active on it.
            QPainter painter(&full);
            toast.paintBodyInto(painter, toast.frameRect());
        }
        EXPECT_EQ(inkOutside(full, toast.frameRect()), 0) << "at full size";

        BatteryAlert alert;
        alert.type = type;
        alert.percentage = c.level;
        alert.color = c.color;
        CompactAlertPill pill(alert, c.charging);
        // The pill drawn with room around it, where anything it spills would show.
        constexpr int kRoom = 12;
        // 12 units of room on each side: (136 + 24) × 2 = 320 by (36 + 24) × 2 = 120 pixels.
        QImage scaled((pill.size() + QSize(2 * kRoom, 2 * kRoom)) * kRatio, QImage::Format_ARGB32_Premultiplied);
        scaled.setDevicePixelRatio(kRatio);
        scaled.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves out the widget's background, which
        // would otherwise fill the corners of its rectangle and count as ink outside the capsule.
        pill.render(&scaled, QPoint(kRoom, kRoom), QRegion(), QWidget::DrawChildren);
        // The frame is moved by kRoom to match the offset at which the pill was rendered.
        EXPECT_EQ(inkOutside(scaled, QRectF(QPointF(kRoom, kRoom), QSizeF(pill.size()))), 0) << "in the pill";
    }
}

} // namespace
