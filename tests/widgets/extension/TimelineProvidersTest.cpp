/*
 * Checks at which moments a widget's timeline gets entries and what the providers put into them.
 * The first test calls timelineEntryDates directly and compares offsets in seconds from kNow. The
 * others go through the providers with a fixture whose clock is fixed and whose loader returns a
 * snapshot the test can replace. They separate timelines, which read the stored snapshot, from
 * gallery previews and placeholders, which show the sample.
 */
#include "ExtensionTestData.h"

#include "widgets/extension/TimelineProviders.h"

#include <gtest/gtest.h>

using namespace widgetext;

using namespace exttest;

namespace {

// Turns dates into seconds after kNow, so that the expected values can be written as threshold
// minus age plus one.
std::vector<qint64> offsets(const std::vector<QDateTime>& dates)
{
    std::vector<qint64> out;
    for (const QDateTime& d : dates)
        out.push_back(kNow.secsTo(d));
    return out;
}

// Both arguments are ages in seconds, and a negative age lies in the future. Equal ages give known
// devices with equal keys.
widgetmodel::WidgetSnapshot writtenAgo(qint64 seconds, std::vector<qint64> knownSeenAgo = {})
{
    widgetmodel::WidgetSnapshot s = snapshot();
    s.generatedAt = kNow.addSecs(-seconds);
    for (qint64 ago : knownSeenAgo)
        s.knownDevices.push_back(known(QStringLiteral("k%1").arg(ago), QStringLiteral("K"), kNow.addSecs(-ago)));
    return s;
}

TEST(TimelineEntryDatesTest, EntriesFallOneSecondAfterEachThresholdWithinTheWindow)
{
    std::vector<qint64> tenDevices;
    for (int i = 0; i < 10; ++i)
        tenDevices.push_back(i * 5);
    struct Case {
        const char* name;
        std::optional<widgetmodel::WidgetSnapshot> snapshot;
        std::vector<qint64> expected;
    };
    // The expected offsets follow from 1500 s and 3600 s for the snapshot, and 300 s and 1800 s
    // for a known device. In the second row the snapshot gives 1500 − 100 + 1 = 1401 and 3600 −
    // 100 + 1 = 3501, and the device seen 200 s ago gives 101 and 1601. The one seen 4000 s ago
    // has passed both and adds nothing.
    const Case cases[] = {
        {"no snapshot: now only", std::nullopt, {0}},
        {"fresh snapshot and two known devices", writtenAgo(100, {200, 4000}), {0, 101, 1401, 1601, 3501}},
        {"aging snapshot: the stale moment", writtenAgo(2000), {0, 1601}},
        {"every threshold passed", writtenAgo(3700), {0}},
        // 1500 − 1496 + 1 = 5 s after now is dropped; 1500 − 1495 + 1 = 6 s is kept.
        {"a candidate 5 s after now is dropped", writtenAgo(1496), {0, 2105}},
        {"one 6 s after now is kept", writtenAgo(1495), {0, 6, 2106}},
        // Two devices seen at once, and a device whose gone moment meets the snapshot's aging one.
        // (seen 300 s ago: gone at now + 1500, with the snapshot's aging moment).
        {"shared moments give one entry", writtenAgo(0, {200, 200, 300}), {0, 101, 1501, 1601, 3601}},
        {"a lastSeen beyond 48 hours adds nothing", writtenAgo(0, {-200000}), {0, 1501, 3601}},
        {"22 candidates: now and the 11 earliest",
         writtenAgo(0, tenDevices),
         {0, 256, 261, 266, 271, 276, 281, 286, 291, 296, 301, 1501}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offsets(timelineEntryDates(c.snapshot, kNow, kTimelineEntryLimit)), c.expected) << c.name;
    // Now is kept even when the limit leaves no room for it, so the list is not empty.
    EXPECT_EQ(offsets(timelineEntryDates(writtenAgo(0), kNow, 0)), std::vector<qint64>{0}) << "limit below 1";
}

// The loader captures this and reads stored when it is called, so a test can change or reset
// stored after the services are built.
struct ProviderFixture : ::testing::Test {
    std::optional<widgetmodel::WidgetSnapshot> stored = writtenAgo(100);
    ExtensionServices services{[] { return kNow; }, [this] { return stored; }, {}};
};

TEST_F(ProviderFixture, TimelinePolicyIsAtEndWithFutureEntriesElseAfterHalfAnHour)
{
    MacBatteryWidgetIntent intent;
    intent.gauge = widgetmodel::WidgetMacGaugeStyle::ring;
    const auto timeline = MacBatteryProvider::timeline(intent, {true}, services);
    // A snapshot 100 s old without known devices gives entries at 0, 1401 and 3501 s.
    ASSERT_EQ(timeline.entries.size(), 3u);
    EXPECT_EQ(timeline.policy.kind, TimelineReloadPolicy::Kind::atEnd);
    for (const auto& entry : timeline.entries) {
        EXPECT_EQ(entry.snapshot, stored) << "a timeline always reads the file, preview or not";
        EXPECT_EQ(entry.config.gauge, widgetmodel::WidgetMacGaugeStyle::ring);
        EXPECT_FALSE(entry.isPlaceholder);
    }

    // With nothing stored there is no threshold to wait for. The only entry is now, so the policy
    // has to name a time itself: 1800 s later.
    stored.reset();
    const auto empty = DeviceProvider::timeline({}, {}, services);
    ASSERT_EQ(empty.entries.size(), 1u);
    EXPECT_EQ(empty.entries[0].date, kNow);
    EXPECT_EQ(empty.entries[0].snapshot, std::nullopt);
    EXPECT_EQ(empty.policy, (TimelineReloadPolicy{TimelineReloadPolicy::Kind::after, kNow.addSecs(1800)}));
}

TEST_F(ProviderFixture, PreviewAndPlaceholderShowTheSampleWithTheDefaultConfiguration)
{
    BatteriesWidgetIntent intent;
    intent.style = widgetmodel::WidgetLayoutStyle::bars;
    intent.appearance = WidgetAppearanceOption::monochrome;
    // Replaces the loader with one that fails the test as soon as it is called. The empty return
    // value is there only to give the lambda its type.
    services.load = [] {
        ADD_FAILURE() << "previews and placeholders read no file";
        return std::optional<widgetmodel::WidgetSnapshot>();
    };
    // The intent differs from the defaults in style and appearance, so the checks below also show
    // that a preview ignores the intent.
    const auto preview = BatteriesProvider::snapshot(intent, {true}, services);
    EXPECT_EQ(preview.snapshot, widgetmodel::WidgetSnapshot::sample(kNow));
    EXPECT_EQ(preview.config, widgetmodel::WidgetBatteriesConfig::defaults());
    EXPECT_FALSE(preview.isPlaceholder);

    // The placeholder has the same content as the preview and is told apart only by its
    // isPlaceholder flag.
    const auto placeholder = BatteriesProviderLegacy::placeholder({}, services);
    EXPECT_EQ(placeholder.snapshot, widgetmodel::WidgetSnapshot::sample(kNow));
    EXPECT_EQ(placeholder.config, widgetmodel::WidgetBatteriesConfig::defaults());
    EXPECT_TRUE(placeholder.isPlaceholder);
}

TEST_F(ProviderFixture, ASnapshotRequestOutsideTheGalleryUsesTheFileAndTheIntent)
{
    BatteriesWidgetIntent intent;
    intent.style = widgetmodel::WidgetLayoutStyle::bars;
    // The same call as for a preview, but with the flag false: now both the stored snapshot and
    // the chosen style reach the entry.
    const auto entry = BatteriesProvider::snapshot(intent, {false}, services);
    EXPECT_EQ(entry.snapshot, stored);
    EXPECT_EQ(entry.config.style, widgetmodel::WidgetLayoutStyle::bars);
}

} // namespace
