#pragma once

// Whether the desktop blends translucent windows over what lies beneath them. An X11 session needs a
// compositing manager for that; without one a translucent window shows black.
class DesktopCompositing {
public:
    static bool isActive();
};
