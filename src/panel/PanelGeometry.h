#pragma once

#include "core/session/TaskSection.h"

#include <optional>

// The measures of a document window's list. The list is padded 12 left and right and 16 top and bottom;
// rows are padded 12 all round and start with an 8-wide icon 10 before the text, which starts 2 closer.
namespace PanelGeometry {

inline constexpr double listSidePadding = 12;
inline constexpr double listVerticalPadding = 16;
inline constexpr double rowPadding = 12;
inline constexpr double iconWidth = 8;
inline constexpr double iconTextSpacing = 10;
inline constexpr double textLeadingShift = 2;
inline constexpr double highlightInsetX = 4;
inline constexpr double highlightInsetY = 2;
inline constexpr double highlightRadius = 10;
inline constexpr double noteSpacing = 4;
inline constexpr double headerBottomPadding = 10;
inline constexpr double headerSidePadding = 4;
inline constexpr double headerRuleSpacing = 8;
inline constexpr double revealBottomPadding = 16;
// A dragged row grows by 1.8 % over a shadow 8 wide, 3 below it.
inline constexpr double liftGrowth = 0.018;
inline constexpr int liftShadowRadius = 8;
inline constexpr double liftShadowOffset = 3;
inline constexpr double minimumContentWidth = 120;
inline constexpr double unmeasuredContentWidth = 320;

// The width rows may use, once the list has been given a width.
std::optional<double> availableSelectionContentWidth(double scrollContentWidth);
// The width of a row's text: never below 120.
std::optional<double> displayContentWidth(double scrollContentWidth);
double headerTopPadding(TaskSection section);
// Left edge of a row's text, from the left of the list.
inline constexpr double textLeft =
    listSidePadding + rowPadding + iconWidth + iconTextSpacing - textLeadingShift;

} // namespace PanelGeometry
