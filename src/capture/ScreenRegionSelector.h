#pragma once

#include <QRectF>
#include <functional>
#include <optional>

// Lets the user choose a rectangle of the desktop.
class ScreenRegionSelector {
public:
    virtual ~ScreenRegionSelector() = default;

    // `completion` runs exactly once, on a later turn of the main queue, with the rectangle in global
    // coordinates, or with nothing when the user cancelled or no selection could start.
    virtual void selectRegion(std::function<void(std::optional<QRectF>)> completion) = 0;
};
