#pragma once

#include "energy/EnergyDataActions.h"
#include "ui/energy/EnergyDataDebugView.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace energyui {

// A window of its own hosting one energy data panel, until the About page presents it as its sheet: made fresh on
// each opening, so every opening starts from new figures and no message, and closed (and freed) by the panel's
// close button or Escape. Main thread only.
class EnergyDataPanelWindow final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        energy::EnergyStore& store;
        const platform::SystemInfo& system;
        platform::BackgroundWork& work;
        platform::Scheduler& scheduler;
        platform::SavePanel& savePanel;
        platform::FileRevealer& fileRevealer;
        platform::UserDefaults& defaults;
        std::function<QDateTime()> clock;
    };

    explicit EnergyDataPanelWindow(Dependencies dependencies, QWidget* parent = nullptr);
    ~EnergyDataPanelWindow() override;

    EnergyDataDebugView& panel() const { return *panel_; }

private:
    std::unique_ptr<energy::EnergyDataActions> actions_;
    EnergyDataDebugView* panel_ = nullptr;
};

} // namespace energyui
