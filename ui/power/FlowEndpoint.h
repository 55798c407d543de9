#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace powerui {

// One source or sink of the power-flow card.
struct FlowEndpoint {
    // "battery", "mac", "battery-drain", "mac-discharge", "placeholder-mac", or a peripheral's id.
    QString id;
    double watts = 0;
    QColor tint;
    QString icon; // a system symbol name
    QString displayName;
    bool isEstimate = false;
    // Feeds power into the flow instead of drawing from it (only "battery-drain").
    bool reversed = false;

    // All seven fields; watts by floating-point equality, so a NaN is never equal.
    bool operator==(const FlowEndpoint&) const = default;
};

} // namespace powerui
