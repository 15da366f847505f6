#pragma once

#include <QImage>
#include <optional>

// An image on the desktop's clipboard.
class ImageClipboard {
public:
    virtual ~ImageClipboard() = default;
    // Nothing when the clipboard holds no image; a null image when it holds one that cannot be read.
    virtual std::optional<QImage> image() const = 0;
};
