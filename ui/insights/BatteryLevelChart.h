#pragma once

#include "ui/insights/BatteryInsightsModel.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

// The Battery Level card's chart: the range's samples as bars, the plugged-in runs as bands with strips and
// symbols under the plot, recording gaps as dashed lines, and a hover layer with a rule and a read-out of the bar
// nearest in time. The bars are derived once per change of the four inputs; equal inputs change nothing.
// Main thread.
class BatteryLevelChart final : public QWidget {
    Q_OBJECT

public:
    explicit BatteryLevelChart(QWidget* parent = nullptr);
    ~BatteryLevelChart() override;

    // Ignores inputs equal to the current ones.
    void setInputs(LevelChartInputs inputs);
    const LevelChartInputs& inputs() const { return inputs_; }
    const std::vector<EnergyStore::LevelSample>& bars() const { return bars_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LevelChartInputs inputs_;
    std::vector<EnergyStore::LevelSample> bars_;
};
