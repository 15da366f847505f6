#include "capture/ScreenRegionSelectionController.h"
#include "capture/ScreenSelectionPanel.h"
#include "capture/ScreenSelectionView.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The off-screen display of these tests: "left" 800 x 600 at the origin, "right" 640 x 480 beside it.
constexpr QPointF onLeft(100, 100);
constexpr QPointF onRight(900, 300);

class ScreenRegionSelectionTest : public ::testing::Test {
protected:
    ScreenRegionSelectionTest() { EXPECT_EQ(QGuiApplication::screens().size(), 2); }
    ~ScreenRegionSelectionTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void select() {
        controller.selectRegion([this](std::optional<QRectF> region) {
            panelsShownOnResult = visiblePanels().size();
            results.push_back(region);
        });
        // The window system sizes the full-screen panels in its own time.
        QCoreApplication::processEvents();
    }

    static QList<ScreenSelectionPanel*> visiblePanels() {
        QList<ScreenSelectionPanel*> panels;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<ScreenSelectionPanel*>(widget); panel && panel->isVisible())
                panels.append(panel);
        return panels;
    }
    static ScreenSelectionView* viewAt(QPointF global) {
        for (ScreenSelectionPanel* panel : visiblePanels())
            if (QRectF(panel->geometry()).contains(global))
                return panel->view();
        return nullptr;
    }

    // Like the window system, sends the whole drag to the view where it began.
    void mouse(QEvent::Type type, QPointF global) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, dragView->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(dragView, &event);
    }
    void press(QPointF global) {
        dragView = viewAt(global);
        mouse(QEvent::MouseButtonPress, global);
    }
    void drag(QPointF from, QPointF to) {
        press(from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // Straight to the controller, at positions finer than mouse events carry.
    static void dragExactly(QPointF from, QPointF to) {
        ScreenSelectionView* view = viewAt(from);
        emit view->mousePressed(from);
        emit view->mouseDragged(to);
        emit view->mouseReleased(to);
    }

    ManualScheduler scheduler;
    ScreenRegionSelectionController controller{scheduler};
    std::vector<std::optional<QRectF>> results;
    qsizetype panelsShownOnResult = -1;
    ScreenSelectionView* dragView = nullptr;
};

TEST_F(ScreenRegionSelectionTest, ReturnsTheDraggedRectangleWhenItIsAtLeastSixBySix) {
    struct Case {
        const char* name;
        QPointF from;
        QPointF to;
        std::optional<QRectF> region;
    };
    const Case cases[] = {
        {"click", onLeft, onLeft, std::nullopt},
        {"six by six", onLeft, onLeft + QPointF(6, 6), QRectF(onLeft, QSizeF(6, 6))},
        {"too narrow", onLeft, onLeft + QPointF(5.9, 200), std::nullopt},
        {"too low", onLeft, onLeft + QPointF(200, 5.9), std::nullopt},
        {"down and right", QPointF(100.5, 120.25), QPointF(300, 300), QRectF(100.5, 120.25, 199.5, 179.75)},
        {"up and left", QPointF(300, 300), QPointF(100.5, 120.25), QRectF(100.5, 120.25, 199.5, 179.75)},
        {"across screens", QPointF(700, 100), onRight, QRectF(700, 100, 200, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        select();
        dragExactly(c.from, c.to);
        scheduler.runPending();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.region);
    }
}

TEST_F(ScreenRegionSelectionTest, CoversEveryScreenAndAnswersOnALaterTurnAfterThePanelsAreGone) {
    select();
    QList<QPointer<ScreenSelectionPanel>> panels;
    for (ScreenSelectionPanel* panel : visiblePanels())
        panels.append(panel);
    ASSERT_EQ(panels.size(), 2);
    for (QScreen* screen : QGuiApplication::screens()) {
        ScreenSelectionView* view = viewAt(screen->geometry().center());
        ASSERT_NE(view, nullptr);
        // Placed by the window system, full screen on its own screen: nothing else could be trusted on
        // Wayland.
        EXPECT_TRUE(view->window()->isFullScreen());
        EXPECT_EQ(view->window()->windowHandle()->screen(), screen);
        EXPECT_EQ(view->window()->geometry(), screen->geometry());
        EXPECT_TRUE(view->window()->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    }

    // The release lands on the view where the drag began, at a position on the other screen.
    drag(onLeft, onRight);
    EXPECT_TRUE(results.empty());
    scheduler.runPending();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QRectF(onLeft, onRight));
    EXPECT_EQ(panelsShownOnResult, 0);

    // A release after the end is not a second answer.
    scheduler.runPending();
    EXPECT_EQ(results.size(), 1u);

    // The panels are thrown away; the next selection makes new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<ScreenSelectionPanel>& panel : panels)
        EXPECT_TRUE(panel.isNull());
    select();
    EXPECT_EQ(visiblePanels().size(), 2);
}

TEST_F(ScreenRegionSelectionTest, ReleaseWithoutAPressCancels) {
    select();
    dragView = viewAt(onLeft);
    mouse(QEvent::MouseButtonRelease, onLeft);
    scheduler.runPending();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::nullopt);
}

TEST_F(ScreenRegionSelectionTest, AModalWindowOfTheProgramLeavesTheMouseToThePanelsOfEveryScreen) {
    QWidget alert;
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    for (const QPointF start : {onLeft, onRight}) {
        SCOPED_TRACE(start.x());
        results.clear();
        select();
        QWidget* panel = viewAt(start)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        // Through the window system, where a window blocked by a modal one gets no mouse.
        QWindow* window = panel->windowHandle();
        const QPoint from = panel->mapFromGlobal(start.toPoint());
        const QPoint to = from + QPoint(40, 30);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        scheduler.runPending();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].has_value()) << "the drag was a selection";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Stands for any other window of the program that is given keys.
class KeyRecorder final : public QWidget {
public:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    QList<int> keys;
};

TEST_F(ScreenRegionSelectionTest, EscapeAnywhereCancelsWhileOtherKeysPassOn) {
    KeyRecorder otherWindow;
    select();
    QTest::keyClick(viewAt(onLeft), Qt::Key_A);
    QTest::keyClick(&otherWindow, Qt::Key_B);
    press(onLeft);
    scheduler.runPending();
    EXPECT_TRUE(results.empty());

    QTest::keyClick(&otherWindow, Qt::Key_Escape);
    scheduler.runPending();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::nullopt);
    EXPECT_EQ(panelsShownOnResult, 0);

    // Once the selection has ended, Escape is the other window's again.
    QTest::keyClick(&otherWindow, Qt::Key_Escape);
    EXPECT_EQ(otherWindow.keys, QList<int>({Qt::Key_B, Qt::Key_Escape}));
}

TEST_F(ScreenRegionSelectionTest, SecondSelectionWhilePendingGetsNothingAndTheFirstGoesOn) {
    select();
    select();
    scheduler.runPending();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::nullopt);
    EXPECT_EQ(visiblePanels().size(), 2);

    drag(onLeft, onLeft + QPointF(50, 50));
    scheduler.runPending();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], QRectF(onLeft, QSizeF(50, 50)));
}

// What the view paints over its panel, which itself paints nothing: it is translucent.
QImage shown(QWidget* view) {
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Dimmed: black at 0.32; the hole: clear; the outline: white at 0.95, 2 pixels wide, inside the hole.
void expectDimmed(const QImage& image, QPoint point) {
    EXPECT_EQ(image.pixelColor(point), QColor::fromRgb(0, 0, 0, 82)) << point.x() << "," << point.y();
}
void expectClear(const QImage& image, QPoint point) {
    EXPECT_EQ(qAlpha(image.pixel(point)), 0) << point.x() << "," << point.y();
}
void expectOutline(const QImage& image, QPoint point) {
    EXPECT_EQ(image.pixelColor(point), QColor::fromRgb(255, 255, 255, 242)) << point.x() << "," << point.y();
}

TEST_F(ScreenRegionSelectionTest, EveryScreenDimsAndCutsOutItsPartOfTheGrowingSelection) {
    select();
    ScreenSelectionView* left = viewAt(onLeft);
    ScreenSelectionView* right = viewAt(onRight);
    press(QPointF(700, 100));
    QImage leftImage = shown(left);
    expectDimmed(leftImage, QPoint(700, 100));
    expectDimmed(shown(right), QPoint(10, 150));

    mouse(QEvent::MouseMove, QPointF(750, 200));
    leftImage = shown(left);
    expectOutline(leftImage, QPoint(700, 150));
    expectOutline(leftImage, QPoint(701, 150));
    expectClear(leftImage, QPoint(702, 150));
    expectOutline(leftImage, QPoint(749, 150));
    expectDimmed(leftImage, QPoint(750, 150));
    expectDimmed(shown(right), QPoint(10, 150));

    // Across the boundary each screen shows its part, outlined where it ends.
    mouse(QEvent::MouseMove, onRight);
    leftImage = shown(left);
    const QImage rightImage = shown(right);
    expectClear(leftImage, QPoint(750, 200));
    expectOutline(leftImage, QPoint(799, 200));
    expectDimmed(leftImage, QPoint(750, 50));
    expectOutline(rightImage, QPoint(0, 200));
    expectClear(rightImage, QPoint(50, 200));
    expectOutline(rightImage, QPoint(99, 200));
    expectDimmed(rightImage, QPoint(100, 200));
    expectDimmed(rightImage, QPoint(50, 350));
}

// A window system that gives the panel less than its screen (a tiling compositor that ignores full screen)
// shows the whole screen's picture shrunk into it: positions on the panel stand for that picture's.
TEST_F(ScreenRegionSelectionTest, APanelGivenLessThanItsScreenMapsThroughThePicturesScale) {
    select();
    ScreenSelectionView* right = viewAt(onRight);
    right->window()->setWindowState(Qt::WindowNoState);
    right->window()->setGeometry(QRect(QPoint(800, 0), QSize(320, 480)));
    ASSERT_EQ(right->size(), QSize(320, 480));

    const auto send = [right](QEvent::Type type, QPointF local) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, right->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(right, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(80, 120));
    send(QEvent::MouseMove, QPointF(240, 360));
    // The hole is drawn where the picture shows the selection.
    const QImage image = shown(right);
    expectClear(image, QPoint(160, 240));
    expectDimmed(image, QPoint(40, 240));
    expectDimmed(image, QPoint(280, 240));
    send(QEvent::MouseButtonRelease, QPointF(240, 360));
    scheduler.runPending();

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], QRectF(960, 120, 320, 240));
}

} // namespace
