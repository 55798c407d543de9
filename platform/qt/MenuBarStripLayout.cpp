/*
 * Computes the strip's geometry as pure functions without shared state: place() gets the housing
 * from notchRect(), then walks the widths once, moving the right edge leftwards item by item.
 */
#include "platform/qt/MenuBarStripLayout.h"

#include "platform/StatusBar.h"

namespace platform {

std::vector<MenuBarStripLayout::Slot> MenuBarStripLayout::place(const Input& input)
{
    const std::optional<QRectF> notch = notchRect(input.barWidth, input.notchWidth);
    std::vector<Slot> placed;
    placed.reserve(input.itemWidths.size());
    double right = input.statusAreaEnd;
    bool overflowing = false;
    for (const double width : input.itemWidths) {
        // A negative or NaN width fails the comparison and counts as 0, so right never moves back.
        const double w = width > 0 ? width : 0.0;
        Slot slot{QRectF(right - w, 0, w, kMenuBarHeight), Placement::shown};
        // With titles ending at 300, a left edge of 308 still fits and 307 overflows.
        overflowing = overflowing || slot.frame.left() < input.menuTitlesEnd + kTitleGap;
        const double middle = slot.frame.center().x();
        if (overflowing)
            slot.placement = Placement::overflowing;
        else if (notch && middle > notch->left() && middle < notch->right())
            slot.placement = Placement::underNotch;
        placed.push_back(slot);
        right -= w;
    }
    return placed;
}

std::optional<QRectF> MenuBarStripLayout::notchRect(double barWidth, double notchWidth)
{
    // The negated test turns away NaN as well.
    if (!(notchWidth > 0) || notchWidth >= barWidth) return std::nullopt;
    return QRectF((barWidth - notchWidth) / 2.0, 0, notchWidth, kMenuBarHeight);
}

} // namespace platform
