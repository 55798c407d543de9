#pragma once

#include <QtCore/QRectF>

#include <optional>
#include <vector>

namespace platform {

// Where the status items of the menu-bar strip go, in the strip's own coordinates (points, x from
// the strip's left edge). Items are packed right to left from the end of the status area; the first
// item that would reach into the menu titles overflows, and so does every item left of it. An item
// whose horizontal midpoint lies strictly inside the camera housing is hidden under it.
struct MenuBarStripLayout {
    enum class Placement { shown, overflowing, underNotch };

    struct Input {
        double barWidth = 0;
        // Right end of the application's menu titles; items must stay right of it.
        double menuTitlesEnd = 0;
        // Right end of the status area (the clock's left edge).
        double statusAreaEnd = 0;
        // Width of the centred camera housing; 0 for a screen without one.
        double notchWidth = 0;
        // Widths of the items, rightmost first.
        std::vector<double> itemWidths;
    };

    struct Slot {
        QRectF frame; // x and width; y 0, height the bar's
        Placement placement = Placement::shown;

        bool operator==(const Slot&) const = default;
    };

    // Room kept free between the menu titles and the leftmost item.
    static constexpr double kTitleGap = 8.0;

    // One slot per item, in the order of Input::itemWidths.
    static std::vector<Slot> place(const Input& input);
    // The camera housing, or nullopt without one (a width of 0 or less, or wider than the bar).
    static std::optional<QRectF> notchRect(double barWidth, double notchWidth);
};

} // namespace platform
