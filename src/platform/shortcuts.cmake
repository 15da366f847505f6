# System-wide keyboard shortcuts: their stored form, X11 key grabs and the recorder control.
find_package(PkgConfig REQUIRED)
# The grabs go through Qt's own X connection: xcb for the requests, xcb-keysyms to find the key codes of a
# symbol, xcb-xkb to have a held key reported once.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xkb)

target_sources(platform PRIVATE
    GlobalShortcut.h GlobalShortcut.cpp
    GlobalShortcutStore.h GlobalShortcutStore.cpp
    GlobalShortcuts.h GlobalShortcuts.cpp
    GlobalShortcutRecorder.h GlobalShortcutRecorder.cpp
)
target_link_libraries(platform PUBLIC PkgConfig::XCB)
