#pragma once

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"
#include "platform/Workspace.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;
namespace foundation {
class AppTerminator;
} // namespace foundation
namespace platform {
class BackgroundWork;
class Workspace;
} // namespace platform

namespace energyui {

class EnergyInsightCard;

// The App Usage page's INSIGHTS section: the findings built from the window's rows and the sampler's latest tick,
// one card each (the first primary), under a header. Hidden while there are none. Cards keep their own state while
// a rebuild makes an insight of the same id. Main thread; the dependencies must outlive the section.
//
// The findings are rebuilt only when an input changes, never on a paint. Whether an app runs (which decides its Quit
// button) comes from a snapshot of the running applications that each change of the inputs asks for on the
// background worker; until it arrives the cards show what the previous snapshot knew, and an answer overtaken by a
// newer request is dropped.
class EnergyInsightsSection final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        foundation::AppTerminator& terminator;
        platform::Workspace& workspace;
        platform::BackgroundWork& work;
    };

    // openApp shows an app's detail on the page.
    EnergyInsightsSection(Dependencies dependencies, std::function<void(const QString& bundleId)> openApp,
                          QWidget* parent = nullptr);
    ~EnergyInsightsSection() override;

    // Rebuilds the insights when any input differs from the last.
    void setInputs(std::vector<energy::EnergyAppAggregate> rows, std::vector<energy::LiveEnergyRow> liveTop,
                   energy::EnergyTimeWindow window);

    // The cards in list order.
    const std::vector<EnergyInsightCard*>& cards() const { return cards_; }
    // How many times the findings were built.
    int buildCount() const { return buildCount_; }

private:
    void rebuild();
    void refreshRunningApps();

    Dependencies dependencies_;
    std::function<void(const QString&)> openApp_;
    bool hasInputs_ = false;
    std::vector<energy::EnergyAppAggregate> rows_;
    std::vector<energy::LiveEnergyRow> liveTop_;
    energy::EnergyTimeWindow window_ = energy::EnergyTimeWindow::last24h;
    std::vector<platform::RunningApplication> running_;
    int runningGeneration_ = 0;
    int buildCount_ = 0;
    QVBoxLayout* cardsLayout_ = nullptr;
    std::vector<EnergyInsightCard*> cards_;
};

} // namespace energyui
