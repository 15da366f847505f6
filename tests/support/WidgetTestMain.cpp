// Entry point of the tests that need a QApplication: an off-screen display and a private runtime folder,
// so they run anywhere without touching the user's session.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    char runtimeFolder[] = "/tmp/vesk-test-runtime-XXXXXX";
    if (::mkdtemp(runtimeFolder))
        qputenv("XDG_RUNTIME_DIR", runtimeFolder);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ::rmdir(runtimeFolder);
    return result;
}
