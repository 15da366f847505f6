/*
 * Tests SystemLog::redacted, which fills %n placeholders from an argument list and hides private
 * arguments, and QtScreenshotter, both its pure joining of per-screen grabs and a real grab of a
 * window on screen. The join test needs no display; the grab test shows a widget and waits for it
 * to be exposed.
 */
#include "platform/capture/QtScreenshotter.h"
#include "platform/capture/SystemLog.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SystemLog, RedactsPrivateArgumentsAndInsertsTextsAsTheyAre) {
    using Argument = SystemLog::Argument;
    struct Case {
        QString format;
        QList<Argument> arguments;
        QString message;
    };
    // A public argument is inserted as given and a private one becomes <private>; an argument's
    // own %2 is not expanded again; a % not followed by a number, at the end of the text, or with
    // a number that has no argument stays as it is.
    const Case cases[] = {
        {u"denied for build %1 at %2"_s,
         {SystemLog::publicArgument(u"12"_s), SystemLog::privateArgument(u"/home/me/vesk"_s)},
         u"denied for build 12 at <private>"_s},
        {u"%2 then %1"_s,
         {SystemLog::publicArgument(u"%2"_s), SystemLog::publicArgument(u"b"_s)},
         u"b then %2"_s},
        {u"100% of %1, %3 left as is"_s, {SystemLog::publicArgument(u"a"_s)}, u"100% of a, %3 left as is"_s},
        {u"ends with %"_s, {}, u"ends with %"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLog::redacted(c.format, c.arguments), c.message);
}

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The desktop spans x -100 to 100, 200 by 100. The right screen's 200 by 100 grab covers 100 by
// 50, density 2, so the whole is scaled to 400 by 200: red fills x 0 to 199, blue x 200 to 399
// down to y 99, and white is left beneath the right screen.
TEST(QtScreenshotter, JoinsTheScreenGrabsOfEachScreenAtTheFinestDensity) {
    // A plain screen on the left, a half-height one of double density on the right.
    const QImage joined = QtScreenshotter::joined(QRect(-100, 0, 200, 100),
                                                  {{QRect(-100, 0, 100, 100), filled({100, 100}, Qt::red)},
                                                   {QRect(0, 0, 100, 50), filled({200, 100}, Qt::blue)}});
    ASSERT_EQ(joined.size(), QSize(400, 200));
    EXPECT_EQ(joined.pixelColor(10, 190), QColor(Qt::red));
    EXPECT_EQ(joined.pixelColor(199, 0), QColor(Qt::red));
    EXPECT_EQ(joined.pixelColor(200, 0), QColor(Qt::blue));
    EXPECT_EQ(joined.pixelColor(399, 99), QColor(Qt::blue));
    EXPECT_EQ(joined.pixelColor(300, 100), QColor(Qt::white));
}

TEST(QtScreenshotter, PhotographsWhatTheScreenShows) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0, 128, 64)));
    window.setGeometry(50, 50, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtScreenshotter screenshotter;

    const QImage image = screenshotter.captureImage(QRect(60, 70, 50, 30));
    ASSERT_EQ(image.size(), QSize(50, 30));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 128, 64));
    EXPECT_EQ(image.pixelColor(49, 29), QColor(0, 128, 64));

    try {
        screenshotter.captureImage(QRect(-5000, -5000, 10, 10));
        ADD_FAILURE() << "a region on no screen was photographed";
    } catch (const Screenshotter::Error& error) {
        EXPECT_EQ(error.domain, u"ScreenGrab"_s);
        EXPECT_EQ(error.code, QtScreenshotter::noScreenUnderRegion);
    }
}

} // namespace
