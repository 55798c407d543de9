/*
 * Decides which energy insights to show and builds their texts, severity and buttons. build
 * compares the leading window aggregates and the leading live row with thresholds: a dominating
 * app and a live spike come first and may appear together, and the general insights about three
 * apps or a quiet system are considered when neither applies. Since it looks at leading entries,
 * both lists are expected in descending order of share. The result may be empty. Buttons hold
 * copies of the callbacks and bundle id, so they can run after build has returned.
 */
#include "ui/energy/EnergyInsight.h"

#include "foundation/Localized.h"
#include "ui/energy/QuitConfirmation.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace {

// Lower case because the name is placed in the middle of a sentence, as in "the last 24h".
QString windowName(EnergyTimeWindow window)
{
    return window.displayName().toLower();
}

EnergyInsightAction seeDetails(const QString& bundleId, const std::function<void(const QString&)>& openApp)
{
    EnergyInsightAction action;
    action.label = localized(QStringLiteral("See details"), "Energy insight button that opens the app's energy detail");
    action.systemImage = QStringLiteral("chart.bar.xaxis");
    // Captured by value, since the references passed in may be gone when the button is pressed. An
    // empty openApp leaves the button in place, but pressing it does nothing.
    action.perform = [bundleId, openApp] {
        if (openApp) openApp(bundleId);
    };
    return action;
}

// Quit while the snapshot holds what the terminator would quit for bundleId; none otherwise.
std::optional<EnergyInsightAction> quitAction(const QString& bundleId, const EnergyInsightQuitting& quitting)
{
    // An absent result and an empty list mean different things: absent suppresses the button,
    // while an empty list still produces one, with no other apps recorded in the action.
    std::optional<QStringList> others = quitOtherApps(quitting.running, bundleId);
    if (!others) return std::nullopt;
    EnergyInsightAction action;
    action.label = localized(QStringLiteral("Quit"), "Energy insight button that quits the app");
    action.systemImage = QStringLiteral("xmark.circle");
    action.isDestructive = true;
    action.otherApps = std::move(*others);
    action.perform = [bundleId, quit = quitting.quitApps] {
        if (quit) quit(bundleId);
    };
    return action;
}

} // namespace

std::vector<EnergyInsight> EnergyInsight::build(const std::vector<EnergyAppAggregate>& aggregates,
                                                const std::vector<LiveEnergyRow>& live, EnergyTimeWindow window,
                                                const std::function<void(const QString&)>& openApp,
                                                const EnergyInsightQuitting& quitting)
{
    std::vector<EnergyInsight> insights;
    if (!aggregates.empty() && aggregates[0].share >= kDominatorShare)
        insights.push_back(dominator(aggregates[0], window, openApp, quitting));

    // A spike needs the top live app to be found in the window's aggregates as well, for there is
    // otherwise no usual share to compare with. The insight can concern the same app as the
    // dominator above or a different one.
    if (!live.empty() && live[0].share >= kSpikeLiveShare) {
        const LiveEnergyRow& row = live[0];
        for (const EnergyAppAggregate& aggregate : aggregates) {
            if (aggregate.bundleId != row.bundleId) continue;
            // A zero share would make the division below meaningless, so such an app gets no
            // spike. A live share of 0.46 against 0.2 over the window gives a ratio of 2.3, which
            // then has to reach kSpikeRatio.
            if (aggregate.share > 0) {
                const double ratio = row.share / aggregate.share;
                if (ratio >= kSpikeRatio) insights.push_back(liveSpike(row, ratio, openApp, quitting));
            }
            // The first aggregate with this bundle id settles the matter, whether or not it
            // produced an insight.
            break;
        }
    }
    // A finding about one app rules out the general ones below, so "running efficiently" cannot
    // appear beside a warning.
    if (!insights.empty()) return insights;

    // With fewer than three aggregates neither general insight is made, not even the quiet one,
    // and the list is returned empty. This check also makes the three index reads below valid.
    if (aggregates.size() < 3) return insights;
    const double s0 = aggregates[0].share;
    const double s1 = aggregates[1].share;
    const double s2 = aggregates[2].share;
    // All three must stay under the dominator share while their sum reaches the concentration
    // share, so the text speaks of a shared load rather than of one app with two small followers.
    if (s0 < kDominatorShare && s1 < kDominatorShare && s2 < kDominatorShare && s0 + s1 + s2 >= kConcentrationShare) {
        insights.push_back(concentration(std::span(aggregates).first(3), window));
        return insights;
    }
    // Between the two cases lies a gap: a top share of at least kQuietShare without a
    // concentration yields no insight.
    if (s0 < kQuietShare) insights.push_back(allQuiet(window));
    return insights;
}

EnergyInsight EnergyInsight::dominator(const EnergyAppAggregate& aggregate, EnergyTimeWindow window,
                                       const std::function<void(const QString&)>& openApp,
                                       const EnergyInsightQuitting& quitting)
{
    EnergyInsight insight;
    // The bundle id makes the id specific to the app, so it stays the same when the insight is
    // rebuilt for that app.
    insight.id = QStringLiteral("dominator-") + aggregate.bundleId;
    insight.severity = aggregate.share >= kCriticalShare ? Severity::critical : Severity::warning;
    insight.icon = QStringLiteral("flame.fill");
    insight.iconColor = SystemColor::orange;
    insight.title = formatLocalized(localized(QStringLiteral("%@ is dominating your battery"),
                                              "Energy insight title: one app takes most of the energy; the app name"),
                                    {aggregate.displayName});
    const QString share = formatSharePercent(aggregate.share);
    // The battery cost is optional, and one under a minute is treated like a missing one: 0.4
    // minutes leads to the wording with the share alone. The numbered placeholders let a
    // translation reorder the values, but the argument list must keep matching the numbers, and
    // the two texts number them differently.
    if (aggregate.batteryMinutesCost && *aggregate.batteryMinutesCost >= 1.0) {
        insight.detail = formatLocalized(
            localized(QStringLiteral("Cost you %1$@ of battery in the last %2$@ (%3$@ of your apps' energy). If you're "
                                     "not actively using it, closing it could meaningfully extend battery life."),
                      "Energy insight detail: battery minutes, lower-case window name (24h), share percent"),
            {formatBatteryMinutes(*aggregate.batteryMinutesCost), windowName(window), share});
    } else {
        insight.detail = formatLocalized(
            localized(QStringLiteral("%1$@ of your apps' total energy in the last %2$@. If you're not actively using "
                                     "it, closing it could meaningfully extend battery life."),
                      "Energy insight detail without battery cost: share percent, lower-case window name (24h)"),
            {share, windowName(window)});
    }
    insight.appBundleId = aggregate.bundleId;
    insight.appPath = aggregate.appPath;
    insight.primaryAction = seeDetails(aggregate.bundleId, openApp);
    insight.secondaryAction = quitAction(aggregate.bundleId, quitting);
    return insight;
}

// Takes the ratio already computed by build and does not test it again. Unlike the dominator,
// which can be a warning, a spike is critical at whatever ratio it is given.
EnergyInsight EnergyInsight::liveSpike(const LiveEnergyRow& row, double ratio,
                                       const std::function<void(const QString&)>& openApp,
                                       const EnergyInsightQuitting& quitting)
{
    EnergyInsight insight;
    insight.id = QStringLiteral("spike-") + row.bundleId;
    insight.severity = Severity::critical;
    insight.icon = QStringLiteral("exclamationmark.triangle.fill");
    insight.iconColor = SystemColor::orange;
    insight.title = formatLocalized(localized(QStringLiteral("%@ is unusually active right now"),
                                              "Energy insight title: an app draws far more than usual; the app name"),
                                    {row.displayName});
    insight.detail = formatLocalized(
        localized(QStringLiteral("It's drawing about %@ more energy than its typical share. It may be stuck in a loop "
                                 "or doing background work. Restart it if you're not actively using it."),
                  "Energy insight detail of an unusually active app: the ratio, such as 2.3×"),
        {ratioText(ratio)});
    insight.appBundleId = row.bundleId;
    insight.appPath = row.appPath;
    insight.primaryAction = seeDetails(row.bundleId, openApp);
    insight.secondaryAction = quitAction(row.bundleId, quitting);
    return insight;
}

EnergyInsight EnergyInsight::concentration(std::span<const EnergyAppAggregate> firstThree, EnergyTimeWindow window)
{
    EnergyInsight insight;
    insight.id = QStringLiteral("concentration");
    insight.severity = Severity::warning;
    insight.icon = QStringLiteral("rectangle.3.group.fill");
    insight.iconColor = SystemColor::blue;
    insight.title = localized(QStringLiteral("Three apps drive most of your energy use"),
                              "Energy insight title: three apps take most of the energy");
    QStringList names;
    double sum = 0;
    // Taking more elements than a span holds is undefined behaviour, so the count is capped at its
    // size. build passes exactly three; a shorter span would just list fewer names and a smaller
    // sum.
    for (const EnergyAppAggregate& aggregate : firstThree.first(std::min<std::size_t>(firstThree.size(), 3))) {
        names.append(aggregate.displayName);
        sum += aggregate.share;
    }
    insight.detail = formatLocalized(
        localized(QStringLiteral("%1$@ together account for %2$@ of your apps' energy in the last %3$@."),
                  "Energy insight detail: app names joined by commas, share percent, lower-case "
                  "window name (24h)"),
        {names.join(QStringLiteral(", ")), formatSharePercent(sum), windowName(window)});
    // No app id, path or action is set, since the insight concerns several apps and there is no
    // single one to open or quit.
    return insight;
}

EnergyInsight EnergyInsight::allQuiet(EnergyTimeWindow window)
{
    EnergyInsight insight;
    insight.id = QString::fromLatin1(kAllQuietId);
    insight.severity = Severity::info;
    insight.icon = QStringLiteral("leaf.fill");
    insight.iconColor = SystemColor::green;
    insight.title =
        localized(QStringLiteral("Your Mac is running efficiently"), "Energy insight title when no app stands out");
    insight.detail =
        formatLocalized(localized(QStringLiteral("No single app is dominating energy use over the last %@."),
                                  "Energy insight detail when no app stands out: lower-case window name (24h)"),
                        {windowName(window)});
    return insight;
}

QString EnergyInsight::ratioText(double ratio)
{
    // One decimal is kept for small ratios, where it matters: 2.34 reads 2.3×. From 10 on the
    // fraction is cut off rather than rounded, so 12.9 reads 12×.
    if (ratio < 10) return QString::asprintf("%.1f×", ratio);
    // A window share many orders of magnitude below any real one makes a ratio past 64 bits: shown as the largest.
    constexpr double kLimit = 9.2e18;
    // The limit lies just below the largest 64-bit integer, about 9.22e18, because converting a
    // larger double to that type is undefined. The negated comparison also sends infinity and NaN
    // here, as a comparison with NaN is false.
    if (!(ratio < kLimit)) return QString::number(std::numeric_limits<std::int64_t>::max()) + QStringLiteral("×");
    return QString::number(static_cast<std::int64_t>(std::trunc(ratio))) + QStringLiteral("×");
}

} // namespace energyui
