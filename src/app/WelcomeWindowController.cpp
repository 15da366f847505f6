/*
 * Builds and shows the welcome window: a SmallWindow made on the first show and kept, whose
 * content is rebuilt from scratch on every show. showWindow makes the window when the QPointer is
 * null and emits windowMade for it, then swaps in a fresh view from makeWelcomeView and presents
 * it at a fixed size. The view's two buttons re-emit as the controller's newFileRequested and
 * openFileRequested signals. toggleWindow uses isVisible to pick between hiding and showing, and
 * isVisible counts a minimised window as hidden.
 */
#include "app/WelcomeWindowController.h"

#include "app/AppIcons.h"
#include "app/SmallWindow.h"
#include "panel/PanelStyle.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Passed to present on every showing, so the window is given this size each time.
constexpr QSize windowSize(490, 610);

// Returns a new, unparented widget on each call for replaceContent to take; the stretches above
// and below the content centre it vertically.
QWidget* makeWelcomeView(WelcomeWindowController* controller) {
    auto* view = new QWidget;
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(32, 0, 32, 0);
    outer->setSpacing(0);
    outer->addStretch();

    auto* icon = new QLabel;
    // The pixmap is asked for at 80 times the device pixel ratio, truncated to int, and scaled
    // down into the 80-by-80 label, so on a 2x screen a 160-pixel image fills it.
    icon->setPixmap(AppIcons::icon(80 * int(view->devicePixelRatioF())));
    icon->setFixedSize(80, 80);
    icon->setScaledContents(true);
    auto* shadow = new QGraphicsDropShadowEffect(icon);
    // A dark palette gets a stronger shadow, alpha 71 of 255 against 31 on a light one.
    shadow->setColor(QColor(0, 0, 0, PanelStyle::isDark(QApplication::palette()) ? 71 : 31));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    icon->setGraphicsEffect(shadow);
    outer->addWidget(icon, 0, Qt::AlignHCenter);

    auto* headline = new QLabel(QStringLiteral("<b>Vesk</b> is a todo app with no features"));
    headline->setFont(PanelStyle::title3Font());
    headline->setAlignment(Qt::AlignCenter);
    outer->addSpacing(12);
    outer->addWidget(headline);

    auto* hint = new QLabel(QStringLiteral("Start a new file for helpful tips"));
    hint->setAlignment(Qt::AlignCenter);
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, PanelStyle::secondaryLabelColor(hintPalette));
    hint->setPalette(hintPalette);
    outer->addSpacing(10);
    outer->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch();
    auto* newFile = new QPushButton(QStringLiteral("New File"));
    newFile->setDefault(true);
    auto* openFile = new QPushButton(QStringLiteral("Open..."));
    for (QPushButton* button : {newFile, openFile}) {
        button->setMinimumHeight(32);
        button->setMinimumWidth(110);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // The controller is the context object, so these connections end if the controller is
    // destroyed before the buttons.
    QObject::connect(newFile, &QPushButton::clicked, controller, &WelcomeWindowController::newFileRequested);
    QObject::connect(openFile, &QPushButton::clicked, controller,
                     &WelcomeWindowController::openFileRequested);
    outer->addSpacing(32);
    outer->addLayout(buttons);
    outer->addStretch();
    return view;
}

} // namespace

WelcomeWindowController::WelcomeWindowController(QObject* parent) : QObject(parent) {}

WelcomeWindowController::~WelcomeWindowController() {
    delete m_window;
}

void WelcomeWindowController::makeWindow() {
    m_window =
        new SmallWindow(Qt::Dialog, QStringLiteral("Welcome to Vesk"), QStringLiteral("WelcomeWindow"));
    emit windowMade(m_window);
}

void WelcomeWindowController::refreshContent() {
    // A new view on each call means the palette-dependent shadow colour is chosen again at every
    // showing.
    m_window->replaceContent(makeWelcomeView(this));
}

void WelcomeWindowController::showWindow() {
    // The QPointer turns null if the window is destroyed elsewhere, so a new window is made then
    // and windowMade fires again.
    if (!m_window)
        makeWindow();
    refreshContent();
    m_window->present(windowSize);
}

void WelcomeWindowController::hideWindow() {
    if (m_window)
        m_window->hide();
}

void WelcomeWindowController::toggleWindow() {
    if (isVisible())
        hideWindow();
    else
        showWindow();
}

// A minimised window is out of sight: showing it is what a toggle does then.
bool WelcomeWindowController::isVisible() const {
    // The QPointer test makes this false for a window that other code has deleted.
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}
