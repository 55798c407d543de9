#pragma once

#include "ui/insights/model/InsightChoices.h"
#include "ui/kit/SystemColor.h"

#include <QtCore/QString>

#include <vector>

class QWidget;

namespace insights {

// The explainers of the three wear cards: a few sentences on what the number means and a table of bands whose row
// for the present value is highlighted. The tables are fixed lists made afresh on every call; a row is known by its
// position. Main thread.

struct ThresholdRow {
    QString range;  // "80–89%"; the health and cycle ranges are plain, the temperature ones localized
    QString label;  // the tier's name; empty in the cycle table
    QString detail; // one line on what the tier means
    kit::DynamicColor color;
    bool operator==(const ThresholdRow&) const = default;
};

std::vector<ThresholdRow> healthThresholds();
std::vector<ThresholdRow> cycleThresholds();
std::vector<ThresholdRow> temperatureThresholds();

// The explainer panels, tinted as their cards are, their highlighted rows picked from `live`. Each is new on every
// call, so the caller builds one each time the explainer opens and again when `live` changes while it is open.
QWidget* healthExplainer(const InsightBatteryFields& live, kit::SystemColor tint, QWidget* parent = nullptr);
QWidget* cyclesExplainer(const InsightBatteryFields& live, QWidget* parent = nullptr);
QWidget* temperatureExplainer(const InsightBatteryFields& live, QWidget* parent = nullptr);

} // namespace insights
