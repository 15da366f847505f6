/*
 * Lets the user drag a rectangle across all screens. selectRegion covers every screen with a
 * ScreenSelectionPanel, and the views' mouse signals drive a drag whose rectangle, in screen
 * coordinates, is mirrored to every view. Releasing the mouse, or Escape caught by an
 * application-wide event filter, calls finish, which tears the panels down and posts the
 * continuation through the scheduler, so the completion never runs inside selectRegion or inside a
 * panel's event. Only one selection runs at a time, with m_continuation serving as the busy flag.
 */
#include "capture/ScreenRegionSelectionController.h"

#include "capture/ScreenSelectionPanel.h"
#include "capture/ScreenSelectionView.h"
#include "core/Scheduler.h"
#include "platform/capture/DesktopCompositing.h"
#include "platform/capture/Screenshotter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

ScreenRegionSelectionController::ScreenRegionSelectionController(Scheduler& scheduler,
                                                                 Screenshotter* frozenScreen, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_frozenScreen(frozenScreen) {}

ScreenRegionSelectionController::~ScreenRegionSelectionController() {
    removeKeyMonitor();
}

void ScreenRegionSelectionController::selectRegion(std::function<void(std::optional<QRectF>)> completion) {
    // A selection already in progress, or no screens, is answered with nullopt, posted rather than
    // called inside this call.
    if (m_continuation || QGuiApplication::screens().isEmpty()) {
        m_scheduler.post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    m_continuation = std::move(completion);
    presentOverlays();
}

// For example, from (50, 80) to (10, 20) gives top-left (10, 20) and bottom-right (50, 80), so a
// drag in any direction yields a non-negative size.
QRectF ScreenRegionSelectionController::normalizedRect(QPointF from, QPointF to) {
    return QRectF(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                  QPointF(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
}

void ScreenRegionSelectionController::presentOverlays() {
    // Read once, so every panel in this selection chooses its backdrop the same way.
    const bool desktopShowsThrough = DesktopCompositing::isActive();
    for (QScreen* screen : QGuiApplication::screens()) {
        m_windows.push_back(makePanel(screen, desktopShowsThrough));
        m_selectionViews.push_back(m_windows.back()->view());
    }
    qApp->installEventFilter(this);
    m_keyMonitor = true;
    // All panels are made, backdrops grabbed included, before any is presented, so no screen's
    // picture shows an overlay.
    for (const auto& panel : m_windows)
        panel->present();
    // front() needs at least one screen, which selectRegion's empty-list check provides.
    m_windows.front()->activateWindow();
    ScreenSelectionView* firstView = m_selectionViews.front();
    firstView->setFocus();
    // Escape must reach the selection even when the window manager keeps the focus elsewhere.
    firstView->grabKeyboard();
}

std::unique_ptr<ScreenSelectionPanel> ScreenRegionSelectionController::makePanel(QScreen* screen,
                                                                                 bool desktopShowsThrough) {
    auto panel = std::make_unique<ScreenSelectionPanel>(screen);
    ScreenSelectionView* view = panel->view();
    connect(view, &ScreenSelectionView::mousePressed, this, &ScreenRegionSelectionController::beginSelection);
    connect(view, &ScreenSelectionView::mouseDragged, this,
            &ScreenRegionSelectionController::updateSelection);
    connect(view, &ScreenSelectionView::mouseReleased, this,
            &ScreenRegionSelectionController::completeSelection);
    // Without a compositor a translucent window shows black: the panel shows a picture of the screen,
    // taken before any panel covers it, instead.
    if (m_frozenScreen)
        setFrozenBackdrop(view, screen);
    else if (!desktopShowsThrough)
        view->setBackdrop(screen->grabWindow(0));
    return panel;
}

void ScreenRegionSelectionController::setFrozenBackdrop(ScreenSelectionView* view, QScreen* screen) {
    try {
        view->setBackdrop(QPixmap::fromImage(m_frozenScreen->captureImage(screen->geometry())));
    } catch (const Screenshotter::Error&) {
        // A screen the picture does not show is only dimmed; nothing on it can be captured anyway.
    }
}

void ScreenRegionSelectionController::beginSelection(QPointF point) {
    m_dragStart = point;
    // A press starts a zero-size rectangle at the press point, which replaces any earlier one.
    updateDisplayedSelection(QRectF(point, QSizeF(0, 0)));
}

void ScreenRegionSelectionController::updateSelection(QPointF point) {
    // Drags without a prior press are ignored.
    if (m_dragStart)
        updateDisplayedSelection(normalizedRect(*m_dragStart, point));
}

void ScreenRegionSelectionController::completeSelection(QPointF point) {
    // A release with no press is treated as a cancel.
    if (!m_dragStart)
        return finish(std::nullopt);
    const QRectF rect = normalizedRect(*m_dragStart, point);
    // Both sides must reach minimumSelectionSize; a click or a thin drag counts as a cancel.
    const bool largeEnough = rect.width() >= minimumSelectionSize && rect.height() >= minimumSelectionSize;
    finish(largeEnough ? std::optional(rect) : std::nullopt);
}

void ScreenRegionSelectionController::updateDisplayedSelection(const QRectF& rect) {
    for (ScreenSelectionView* view : m_selectionViews)
        view->setSelectionRectInScreen(rect);
}

void ScreenRegionSelectionController::finish(std::optional<QRectF> rect) {
    // A second call after the selection ended, such as Escape arriving after the release, does
    // nothing.
    if (!m_continuation)
        return;
    auto continuation = std::exchange(m_continuation, nullptr);
    m_dragStart.reset();
    removeKeyMonitor();
    m_selectionViews.front()->releaseKeyboard();
    for (auto& panel : m_windows) {
        panel->hide();
        // This may run inside one of the panel's own mouse events.
        panel.release()->deleteLater();
    }
    m_windows.clear();
    m_selectionViews.clear();
    m_scheduler.post([continuation = std::move(continuation), rect] { continuation(rect); });
}

void ScreenRegionSelectionController::removeKeyMonitor() {
    if (!m_keyMonitor)
        return;
    qApp->removeEventFilter(this);
    m_keyMonitor = false;
}

bool ScreenRegionSelectionController::eventFilter(QObject*, QEvent* event) {
    // Escape anywhere in the application cancels the selection and is consumed; every other event
    // passes on.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    finish(std::nullopt);
    return true;
}
