/*
 * Pins down the report as a value: how two reports compare and hash, and what its JSON form
 * accepts. The tests start from one filled-in sample, change a single thing and compare the result
 * with a fresh sample. Decoding yields an empty optional for bad input, not a partly filled
 * report.
 */
#include "ui/report/WrappedReport.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using namespace report;

namespace {

WrappedReport sample()
{
    WrappedReport report;
    report.year = 2025;
    report.totalEnergyJoules = 615600.5;
    report.activeDays = 200;
    report.chargeCycles = 12;
    report.peakHourOfDay = 15;
    report.peakMonth = 4;
    report.topApps = {{"com.a", "A", 4000, 120, 30}, {"com.b", "B", 1000, 30, 12}};
    report.batteryHealth = {87, 305, 6000, 5200};
    return report;
}

TEST(WrappedReportTest, EqualityIsFieldByFieldWithTheAppsInOrder)
{
    WrappedReport swapped = sample();
    std::swap(swapped.topApps[0], swapped.topApps[1]);
    EXPECT_NE(swapped, sample());

    WrappedReport positive = sample();
    WrappedReport negative = sample();
    // The two zeros compare equal, so their hashes must match as well, or a hash container would
    // treat equal reports as different keys.
    positive.totalEnergyJoules = 0.0;
    negative.totalEnergyJoules = -0.0;
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(qHash(positive), qHash(negative));

    WrappedReport notANumber = sample();
    // NaN differs from itself, so a report holding one is unequal even to itself.
    notANumber.totalEnergyJoules = std::nan("");
    EXPECT_NE(notANumber, notANumber);
}

TEST(WrappedReportTest, JsonRoundTripsUnderTheFieldNames)
{
    const QJsonObject json = sample().toJson();
    // QJsonObject returns its keys sorted, hence the alphabetical lists.
    EXPECT_EQ(json.keys(), (QStringList{"activeDays", "batteryHealth", "chargeCycles", "peakHourOfDay", "peakMonth",
                                        "schemaVersion", "topApps", "totalEnergyJoules", "year"}));
    EXPECT_EQ(json.value("topApps").toArray().at(0).toObject().keys(),
              (QStringList{"activeDays", "batteryMinutesAttributed", "bundleId", "displayName", "totalEnergyJoules"}));
    EXPECT_EQ(WrappedReport::fromJson(json), sample());

    WrappedReport empty = sample();
    // An empty list is still written as [], because decoding refuses a report that lacks the key.
    empty.topApps.clear();
    EXPECT_EQ(empty.toJson().value("topApps"), QJsonArray());
    EXPECT_EQ(WrappedReport::fromJson(empty.toJson()), empty);
}

TEST(WrappedReportTest, DecodingNeedsEveryKeyWithItsTypeAndIgnoresOthers)
{
    QJsonObject extra = sample().toJson();
    extra.insert("sharedAt", "never");
    EXPECT_EQ(WrappedReport::fromJson(extra), sample());

    // Applies one change to a fresh copy, so no case affects the next.
    const auto broken = [](auto change) {
        QJsonObject json = sample().toJson();
        change(json);
        return WrappedReport::fromJson(json);
    };
    EXPECT_EQ(broken([](QJsonObject& j) { j.remove("peakMonth"); }), std::nullopt);
    // A number with a fraction is refused for an integer field, not rounded.
    EXPECT_EQ(broken([](QJsonObject& j) { j.insert("year", 2025.5); }), std::nullopt);
    EXPECT_EQ(broken([](QJsonObject& j) { j.insert("totalEnergyJoules", "615 kJ"); }), std::nullopt);
    EXPECT_EQ(broken([](QJsonObject& j) {
                  QJsonObject health = j.value("batteryHealth").toObject();
                  health.remove("cycleCount");
                  // value() returned a copy, so the changed object has to be put back.
                  j.insert("batteryHealth", health);
              }),
              std::nullopt);
    // One entry that is not an object spoils the whole report.
    EXPECT_EQ(broken([](QJsonObject& j) { j.insert("topApps", QJsonArray{1}); }), std::nullopt);
}

} // namespace
