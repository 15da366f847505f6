# System-wide keyboard shortcuts: their stored form, X11 key grabs, the desktop portal and the recorder control.
find_package(PkgConfig REQUIRED)
# The grabs go through Qt's own X connection: xcb for the requests, xcb-keysyms to find the key codes of a
# symbol, xcb-xkb to have a held key reported once.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb)

target_sources(platform PRIVATE
    GlobalShortcut.h GlobalShortcut.cpp
    GlobalShortcutStore.h GlobalShortcutStore.cpp
    GlobalShortcuts.h X11GlobalShortcuts.h X11GlobalShortcuts.cpp
    SessionBackends.h SessionBackends.cpp
    GlobalShortcutRecorder.h GlobalShortcutRecorder.cpp
    PortalRequest.h PortalRequest.cpp
    PortalShortcut.h PortalShortcut.cpp
    PortalGlobalShortcuts.h PortalGlobalShortcuts.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::XCB)
