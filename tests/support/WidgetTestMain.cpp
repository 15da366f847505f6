// Entry point of the tests that need a QApplication: an off-screen display with one screen of a common
// laptop's size and a private runtime folder, so they run anywhere without touching the user's session.
// The folder goes with all that the tests and the libraries under them left in it.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VESK_TEST_SCREENS);
    const QTemporaryDir runtimeFolder(QDir::tempPath() + QStringLiteral("/vesk-test-runtime-XXXXXX"));
    if (runtimeFolder.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
