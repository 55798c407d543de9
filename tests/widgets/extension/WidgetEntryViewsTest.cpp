/*
 * Checks what surrounds a widget's content: the refresh button, the link a tap opens, the
 * rendering mode and the background. The reader functions are tested first, with tables that walk
 * along each threshold. One test then draws a whole entry and probes the layout for links, to show
 * that the pieces are put together. The last drives the refresh intent with a fake notification
 * center and a manual scheduler, so that no real time passes.
 */
#include "ExtensionTestData.h"
#include "fakes/FakeDarwinNotifyCenter.h"

#include "platform/ManualScheduler.h"
#include "widgets/extension/RefreshWidgetsIntent.h"
#include "widgets/extension/WidgetEntryViews.h"
#include "widgets/model/WidgetShared.h"

#include <gtest/gtest.h>

using namespace widgetext;
using namespace kit;

using namespace exttest;
namespace reader = WidgetEnvironmentReader;

namespace {

TEST(WidgetEnvironmentReaderTest, AgeDecidesTheButtonAndStaleOrStoppedDecidesTheLink)
{
    struct Case {
        const char* name;
        qint64 age;
        bool appIsRunning;
        bool button;
        const char* link;
    };
    // The button depends on age alone and appears above 1500 s. The link changes above 3600 s or
    // when the app has stopped. So 1501 s gives the button with the usual link, and a stopped app
    // after 60 s gives the other link without the button.
    const Case cases[] = {
        {"1500 s: fresh", 1500, true, false, "ambrel://widget/settings"},
        {"1501 s: aging keeps the link", 1501, true, true, "ambrel://widget/settings"},
        {"3600 s: still aging", 3600, true, true, "ambrel://widget/settings"},
        {"3601 s: stale opens the app", 3601, true, true, "ambrel://widget/open"},
        {"a newer snapshot is fresh", -60, true, false, "ambrel://widget/settings"},
        {"a stopped app, a minute ago", 60, false, false, "ambrel://widget/open"},
    };
    for (const Case& c : cases) {
        widgetmodel::WidgetSnapshot s = snapshot();
        // With a device present the Bluetooth status has no say in the link, which leaves age and
        // appIsRunning to decide it.
        s.devices = {device(QStringLiteral("a"), QStringLiteral("AirPods"))};
        s.appIsRunning = c.appIsRunning;
        s.generatedAt = kNow.addSecs(-c.age);
        const widgetmodel::WidgetFreshness f = reader::freshness(&s, kNow);
        EXPECT_EQ(reader::showsRefreshButton(f), c.button) << c.name;
        EXPECT_EQ(reader::tapURL(&s, f, widgetmodel::WidgetShared::URLs::settings()).toString(),
                  QString::fromLatin1(c.link))
            << c.name;
    }
    // Without a snapshot there is no age to judge, so the result is fresh. The link is then
    // settings even though open was passed in, so the caller's own link is not used.
    EXPECT_EQ(reader::freshness(nullptr, kNow), widgetmodel::WidgetFreshness::fresh);
    EXPECT_EQ(reader::tapURL(nullptr, widgetmodel::WidgetFreshness::fresh, widgetmodel::WidgetShared::URLs::open()),
              widgetmodel::WidgetShared::URLs::settings());
}

TEST(WidgetEnvironmentReaderTest, WithoutDevicesTheBluetoothStatusPicksTheLink)
{
    using B = widgetmodel::WidgetBluetoothStatus;
    struct Case {
        std::optional<B> status;
        bool devices;
        qint64 age;
        const char* link;
    };
    // The rows fix an order of precedence. Staleness is asked first, so 4000 s beats a denied
    // status; then a present device makes the status irrelevant; only then does the status choose.
    // An age of 2000 s is merely aging and doesn't override it.
    const Case cases[] = {
        {B::monitoringOff, false, 0, "ambrel://widget/devices"},
        {B::notDetermined, false, 0, "ambrel://widget/open"},
        {B::denied, false, 0, "ambrel://widget/bluetooth"},
        {B::poweredOff, false, 0, "ambrel://widget/bluetooth"},
        {B::authorized, false, 0, "ambrel://widget/settings"},
        {std::nullopt, false, 0, "ambrel://widget/settings"},
        {B::denied, true, 0, "ambrel://widget/settings"},
        {B::denied, false, 4000, "ambrel://widget/open"}, // age goes first
        {B::monitoringOff, false, 2000, "ambrel://widget/devices"},
    };
    for (const Case& c : cases) {
        widgetmodel::WidgetSnapshot s = snapshot();
        s.bluetoothStatus = c.status;
        s.generatedAt = kNow.addSecs(-c.age);
        if (c.devices) s.devices = {device(QStringLiteral("a"), QStringLiteral("AirPods"))};
        EXPECT_EQ(
            reader::tapURL(&s, reader::freshness(&s, kNow), widgetmodel::WidgetShared::URLs::settings()).toString(),
            QString::fromLatin1(c.link))
            << (c.status ? rawValue(*c.status).toStdString() : "absent") << " devices " << c.devices << " age "
            << c.age;
    }
}

TEST(WidgetEnvironmentReaderTest, MonochromeTurnsOnlyFullColourIntoVibrant)
{
    using M = widgetviews::WidgetRenderContext::Mode;
    struct Case {
        WidgetRenderingMode host;
        bool monochrome;
        M expected;
    };
    // The monochrome choice changes nothing when the host already uses accented or vibrant. A mode
    // that the host reports as other is treated as full colour.
    const Case cases[] = {{WidgetRenderingMode::fullColor, true, M::vibrant},
                          {WidgetRenderingMode::fullColor, false, M::fullColor},
                          {WidgetRenderingMode::accented, true, M::accented},
                          {WidgetRenderingMode::vibrant, true, M::vibrant},
                          {WidgetRenderingMode::other, false, M::fullColor}};
    for (const Case& c : cases) {
        WidgetHostEnvironment host;
        host.renderingMode = c.host;
        // Two steps are checked together: renderContext translates the host's mode, then
        // monochromeRule adjusts the result.
        const widgetviews::WidgetRenderContext context = reader::renderContext(host, kNow, false);
        EXPECT_EQ(context.now, kNow);
        EXPECT_EQ(reader::monochromeRule(context, c.monochrome).mode, c.expected)
            << static_cast<int>(c.host) << " " << c.monochrome;
    }
}

TEST(WidgetEnvironmentReaderTest, BackgroundStyleIsHonouredExactlyFrom26Only)
{
    // The background's dump tells the styles apart; compare each with the theme's own drawing of the style.
    auto drawn = [](const widgetviews::Node& n) { return widgetviews::dump(widgetviews::layout(n, {170, 170})); };
    const platform::OperatingSystemVersion v15{15, 5, 0}, v26{26, 0, 0};
    // The cases below hold pointers to regular and solid, so both must stay alive and unchanged
    // until the loop is done.
    const auto regular = drawn(widgetviews::WidgetTheme::containerBackground(
        widgetviews::WidgetTheme::BackgroundStyle::regular, ColorScheme::light, true));
    const auto solid = drawn(widgetviews::WidgetTheme::background(ColorScheme::light));
    struct Case {
        platform::OperatingSystemVersion os;
        std::optional<QString> style;
        const QJsonObject* expected;
    };
    // From 26 on, only the exact text "solid" selects the solid background; other capitalisation,
    // unknown words and no value at all give regular. Before 26 the result is solid even when
    // "regular" is stored.
    const Case cases[] = {
        {v26, QStringLiteral("solid"), &solid},     {v26, QStringLiteral("Solid"), &regular},
        {v26, QStringLiteral("THICK"), &regular},   {v26, std::nullopt, &regular},
        {v26, QStringLiteral("regular"), &regular}, {v15, QStringLiteral("regular"), &solid},
        {v15, QStringLiteral("clear"), &solid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawn(reader::background(c.os, c.style, ColorScheme::light)), *c.expected)
            << c.os.major << " " << c.style.value_or(QStringLiteral("none")).toStdString();
    // Guards the table above: if the two drawings were equal, its rows would pass whichever style
    // was chosen.
    EXPECT_NE(regular, solid);
}

TEST(WidgetEntryViewTest, AnAgingEntryCarriesTheButtonOverItsContent)
{
    MacBatteryEntry entry{kNow, snapshot(), {}, false};
    // 1501 s is the first whole second at which a snapshot counts as aging, so the button has to
    // appear.
    entry.snapshot->generatedAt = kNow.addSecs(-1501);
    int styleReads = 0;
    // The loader is left empty because the view draws the snapshot already held by the entry. The
    // third function counts how often the style is read.
    ExtensionServices services{[] { return kNow; },
                               {},
                               [&styleReads] {
                                   ++styleReads;
                                   return std::optional<QString>(QStringLiteral("solid"));
                               }};
    const WidgetEntryDrawing modern = macBatteryEntryView(entry, {}, {26, 0, 0}, services);
    EXPECT_TRUE(modern.refreshButton);
    // The point (130, 130) lies near the corner opposite the origin of the 138-point square, where
    // the button covers the content. The point (10, 10) is outside the button and must still lead
    // to the widget's own link.
    const auto tree = widgetviews::layout(modern.content, {138, 138});
    EXPECT_EQ(widgetviews::linkAt(tree, {130, 130}), QString::fromLatin1(kRefreshIntentLink));
    EXPECT_EQ(widgetviews::linkAt(tree, {10, 10}), QStringLiteral("ambrel://widget/settings"));
    EXPECT_EQ(styleReads, 1);
    // The drawing is ignored here; only the unchanged counter matters.
    macBatteryEntryView(entry, {}, {15, 5, 0}, services);
    EXPECT_EQ(styleReads, 1) << "the style is not read before 26";
}

TEST(RefreshWidgetsIntentTest, PostsOncePerCallAndEndsAfter700MillisecondsOfHostTime)
{
    FakeDarwinNotifyCenter notices;
    platform::ManualScheduler scheduler;
    // Keeps the timer handles until the test ends. Being declared after the scheduler, the vector
    // is destroyed before it.
    std::vector<platform::TimerHandle> timers;
    const RefreshWidgetsIntent::HostTimer after = [&](std::int64_t ms, std::function<void()> task) {
        timers.push_back(scheduler.schedule(platform::Duration(ms), std::move(task)));
    };
    int done = 0;
    // The calls follow each other without any time passing. Each one must still post its own
    // notice and finish through its own timer, so nothing is merged.
    for (int i = 0; i < 3; ++i)
        RefreshWidgetsIntent::perform(notices, after, [&done] { ++done; });
    EXPECT_EQ(notices.posts(), QStringList(3, QString::fromLatin1(widgetmodel::kWidgetRefreshRequestedNotice)));
    // Stops one millisecond short of the delay; the further millisecond makes 700 and completes
    // all three calls at once.
    scheduler.advance(std::chrono::milliseconds(699));
    EXPECT_EQ(done, 0);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(done, 3);
}

} // namespace
