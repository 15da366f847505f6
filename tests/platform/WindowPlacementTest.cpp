// Windows kept inside the available area of their screen.
#include "platform/AvailableAreaPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(AvailableAreaPlacement, MovesAFrameInsideTheAreaAndShrinksItOnlyWhereItIsTooLarge) {
    // The area of a 1280 x 800 screen with a 24-pixel panel along its top.
    const QRect area(0, 24, 1280, 776);
    const std::pair<QRect, QRect> cases[] = {
        {QRect(100, 100, 500, 600), QRect(100, 100, 500, 600)},
        {QRect(1000, 100, 500, 600), QRect(780, 100, 500, 600)},
        {QRect(100, -30, 500, 600), QRect(100, 24, 500, 600)},
        {QRect(-50, 500, 500, 600), QRect(0, 200, 500, 600)},
        {QRect(300, 100, 980, 1220), QRect(300, 24, 980, 776)},
        {QRect(-10, -10, 2000, 2000), QRect(0, 24, 1280, 776)},
    };
    for (const auto& [frame, placed] : cases) {
        SCOPED_TRACE(testing::PrintToString(frame.x()) + "," + testing::PrintToString(frame.y()));
        EXPECT_EQ(AvailableAreaPlacement::frameInside(frame, area), placed);
    }
}

TEST(AvailableAreaPlacement, AWindowTooLargeForItsScreenKeepsTheSizeItAsksForUntilTheUserGivesAnother) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto* placement = new AvailableAreaPlacement(&window);
    placement->setPreferredSize(area.size() + QSize(300, 200));
    placement->setMinimumSize(area.size() + QSize(100, 100));
    window.move(area.topLeft() + QPoint(200, 100));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_TRUE(placement->isShrunk());
    EXPECT_LE(window.minimumHeight(), window.height()) << "the minimum size yields too";

    // A later showing on the same screen shrinks it again; once the user resizes it, that is its size.
    placement->setMinimumSize(QSize(300, 200));
    window.hide();
    window.show();
    EXPECT_TRUE(placement->isShrunk());
    window.resize(600, 400);
    EXPECT_FALSE(placement->isShrunk());
    EXPECT_EQ(placement->preferredSize(), QSize(600, 400));
    window.hide();
    window.show();
    EXPECT_EQ(window.size(), QSize(600, 400));
}

} // namespace
