#pragma once

#include "energy/EnergyModels.h"
#include "energy/EnergySamplerService.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class AppTerminator;
namespace platform {
class BackgroundWork;
class Workspace;
} // namespace platform

// The App Usage page's INSIGHTS section: the findings built from the window's rows and the sampler's latest tick,
// one card each (the first primary), under a header. Hidden while there are none. Cards keep their own state while
// a rebuild makes an insight of the same id. Main thread; the dependencies must outlive the section.
class EnergyInsightsSection final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        AppTerminator& terminator;
        platform::Workspace& workspace;
        platform::BackgroundWork& work;
    };

    // openApp shows an app's detail on the page.
    EnergyInsightsSection(Dependencies dependencies, std::function<void(const QString& bundleId)> openApp,
                          QWidget* parent = nullptr);
    ~EnergyInsightsSection() override;

    // Rebuilds the insights when any input differs from the last.
    void setInputs(std::vector<EnergyAppAggregate> rows, std::vector<LiveEnergyRow> liveTop, EnergyTimeWindow window);

private:
    Dependencies dependencies_;
    std::function<void(const QString&)> openApp_;
};
