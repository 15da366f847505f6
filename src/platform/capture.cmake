# Desktop services of the screen capture (screen access, screenshots, text recognition, the log).
find_package(PkgConfig REQUIRED)
# Neither library ships a CMake package.
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
# Asks the X server whether a compositing manager runs.
pkg_check_modules(CAPTURE_X11 REQUIRED IMPORTED_TARGET xcb x11)
# The recognizer turns the library's OpenMP threads off for its own thread.
find_package(OpenMP REQUIRED COMPONENTS CXX)

target_sources(platform PRIVATE
    CommandRunner.h CommandRunner.cpp
    ScreenAccess.h X11ScreenAccess.h X11ScreenAccess.cpp PortalScreenAccess.h
    Screenshotter.h QtScreenshotter.h QtScreenshotter.cpp
    ScreenSnapshotSource.h PortalScreenshotter.h PortalScreenshotter.cpp
    TextRecognizer.h TesseractTextRecognizer.h TesseractTextRecognizer.cpp
    PreparedTextImage.h PreparedTextImage.cpp
    SystemLog.h SystemLog.cpp SyslogSystemLog.h SyslogSystemLog.cpp
    DesktopCompositing.h DesktopCompositing.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::TESSERACT OpenMP::OpenMP_CXX PkgConfig::CAPTURE_X11)
