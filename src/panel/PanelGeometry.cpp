/*
 * Turns the list's content width into the widths a row and its text may take, and gives the gap
 * above each section's header.
 */
#include "panel/PanelGeometry.h"

#include <algorithm>

namespace PanelGeometry {

std::optional<double> availableSelectionContentWidth(double scrollContentWidth) {
    const double available = scrollContentWidth - 2 * listSidePadding;
    return available > 0 ? std::optional(available) : std::nullopt;
}

// Rows lose 12 of padding on each side, then the 8-wide icon and 10 of spacing. A content width of
// 400 leaves 376, so the text gets 376 - 24 - 8 - 10 = 334. A width of 150 leaves 126 and then 84,
// which is raised to 120.
std::optional<double> displayContentWidth(double scrollContentWidth) {
    const auto available = availableSelectionContentWidth(scrollContentWidth);
    if (!available)
        return std::nullopt;
    return std::max(minimumContentWidth, *available - 2 * rowPadding - iconWidth - iconTextSpacing);
}

// The working section's header sits flush at the top; every other section's header gets 18 above
// it.
double headerTopPadding(TaskSection section) {
    return section == TaskSection::working ? 0 : 18;
}

} // namespace PanelGeometry
