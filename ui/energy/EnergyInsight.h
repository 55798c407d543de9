#pragma once

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "platform/Workspace.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace energyui {

// One button of a finding. It owns copies of what it acts on (the bundle identifier, the callbacks), so it stays
// valid after the lists it was built from change.
struct EnergyInsightAction {
    QString label;                      // localized
    std::optional<QString> systemImage; // drawn before the label
    // The card asks for confirmation before running perform.
    bool isDestructive = false;
    std::function<void()> perform;
    // For Quit: the running applications it will quit when they are not the app shown but a dotted parent or child
    // of its identifier (the terminator falls back to those), by name; the confirmation names them. Empty when the
    // app itself runs.
    QStringList otherApps;
};

// What the builders know of the running applications, so that they never ask the workspace themselves: a snapshot
// taken off the main thread, and the terminator's quit.
struct EnergyInsightQuitting {
    std::vector<platform::RunningApplication> running;
    std::function<void(const QString& bundleId)> quitApps;
};

// One plain-language finding of the App Usage page: an app dominating the window, an app unusually active now, three
// apps taking most of the energy, or the reassurance that nothing stands out. Texts are localized and filled in at
// creation. Plain value; the builders keep no state and touch no service.
struct EnergyInsight {
    enum class Severity { info, warning, critical };

    // The all-quiet finding's id; "dominator-", "spike-" and "concentration" ids never equal it.
    static constexpr const char* kAllQuietId = "all-quiet";
    // A first aggregate at this share or above dominates; from kCriticalShare on it is critical.
    static constexpr double kDominatorShare = 0.35;
    static constexpr double kCriticalShare = 0.60;
    // The first live row is looked at from this share on, and spikes at this multiple of its window share.
    static constexpr double kSpikeLiveShare = 0.40;
    static constexpr double kSpikeRatio = 1.5;
    // Three apps each below the dominator share that together reach this.
    static constexpr double kConcentrationShare = 0.70;
    // All quiet while the first app stays below this.
    static constexpr double kQuietShare = 0.25;

    QString id;
    Severity severity = Severity::info;
    QString icon; // system symbol name
    kit::SystemColor iconColor = kit::SystemColor::green;
    QString title;
    QString detail;
    std::optional<QString> appBundleId;
    std::optional<QString> appPath;
    std::optional<EnergyInsightAction> primaryAction;
    std::optional<EnergyInsightAction> secondaryAction;

    // The findings for the window's aggregates (highest share first) and the sampler's live rows: at most two, possibly
    // none. A dominator and a spike come first; only without either, the concentration or the all-quiet finding.
    // Comparisons with a share that is not a number are false.
    static std::vector<EnergyInsight> build(const std::vector<energy::EnergyAppAggregate>& aggregates,
                                            const std::vector<energy::LiveEnergyRow>& live,
                                            energy::EnergyTimeWindow window,
                                            const std::function<void(const QString& bundleId)>& openApp,
                                            const EnergyInsightQuitting& quitting);

    // The four builders. Quit is offered only when quitting's snapshot holds an application the terminator would
    // quit for the app.
    static EnergyInsight dominator(const energy::EnergyAppAggregate& aggregate, energy::EnergyTimeWindow window,
                                   const std::function<void(const QString&)>& openApp,
                                   const EnergyInsightQuitting& quitting);
    static EnergyInsight liveSpike(const energy::LiveEnergyRow& row, double ratio,
                                   const std::function<void(const QString&)>& openApp,
                                   const EnergyInsightQuitting& quitting);
    // The first three aggregates; fewer are named as given.
    static EnergyInsight concentration(std::span<const energy::EnergyAppAggregate> firstThree,
                                       energy::EnergyTimeWindow window);
    static EnergyInsight allQuiet(energy::EnergyTimeWindow window);

    // "2.3×" below 10 (one decimal), "12×" from 10 on (the whole part); never localized.
    static QString ratioText(double ratio);
};

} // namespace energyui
