/*
 * Creates every desktop service the application uses in one Parts struct and wires the
 * single-instance requests and controller signals to them. Parts' members are built in declaration
 * order, so each may use those declared above it: scheduler and settings first, then the session
 * backends, the shortcuts, the screen capture pieces, the controller and last the menus that read
 * it; destruction runs in reverse. start then removes partial recovery copies, reserves heap for
 * the lists about to open, starts the shell and opens the command-line files.
 */
#include "app/VeskApp.h"

#include "app/AppController.h"
#include "app/AppIcons.h"
#include "app/VeskMenus.h"
#include "app/WelcomeWindowController.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "capture/ScreenRegionSelectionController.h"
#include "core/document/RecoveryCopy.h"
#include "platform/ClipboardPasteboard.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/DialogFilePanels.h"
#include "platform/HeapPages.h"
#include "platform/InotifyFileObserver.h"
#include "platform/MessageBoxAlerts.h"
#include "platform/QtScheduler.h"
#include "platform/SingleInstance.h"
#include "platform/capture/SyslogSystemLog.h"
#include "platform/capture/TesseractTextRecognizer.h"
#include "platform/session/SessionBackends.h"
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

struct VeskApp::Parts {
    QtScheduler scheduler;
    ClipboardPasteboard pasteboard;
    DesktopLinkOpener linkOpener;
    CountingSecurityScopedAccess securityScopedAccess;
    InotifyFilePresenters filePresenters;
    MessageBoxAlerts alerts;
    DialogFilePanels filePanels;
    QSettings userDefaults;
    SessionBackends backends{scheduler};
    // The shortcut names registered here are the ones the controller and the settings recorders
    // look up, each with the description shown for it.
    std::unique_ptr<GlobalShortcuts> globalShortcuts = backends.makeGlobalShortcuts(
        userDefaults,
        {{AppController::togglePanelShortcutName, QStringLiteral("Show or hide the Vesk panel")},
         {AppController::captureScreenTaskShortcutName,
          QStringLiteral("Capture screen text as a new item")}});
    SessionBackends::ScreenCapture screenCapture = backends.makeScreenCapture();
    // The region selector gets a screenshotter only when the capture backend offers snapshots;
    // otherwise it gets null.
    ScreenRegionSelectionController regionSelector{
        scheduler, screenCapture.snapshots ? screenCapture.screenshotter.get() : nullptr};
    TesseractTextRecognizer textRecognizer;
    CommandRunner commandRunner;
    SyslogSystemLog log;
    // The coordinator dereferences the capture access and the screenshotter, so both must exist
    // once makeScreenCapture returns.
    ScreenCaptureCoordinator screenCaptureCoordinator{userDefaults,
                                                      {scheduler, *screenCapture.access, regionSelector,
                                                       *screenCapture.screenshotter, textRecognizer,
                                                       commandRunner, log, screenCapture.snapshots}};
    AppController appController{
        userDefaults,
        {{scheduler, pasteboard, linkOpener, securityScopedAccess, filePresenters, alerts, filePanels},
         globalShortcuts.get(),
         &screenCaptureCoordinator,
         &pasteboard}};
    // Declared last so it is built after, and destroyed before, the controller it refers to.
    VeskMenus menus{appController};
};

VeskApp::VeskApp(SingleInstance& instance) : m_parts(std::make_unique<Parts>()) {
    Parts& parts = *m_parts;
    QApplication::setWindowIcon(AppIcons::applicationIcon());
    // Every document window the controller makes gets a menu bar over the shared actions.
    QObject::connect(&parts.appController, &AppController::documentWindowMade, &parts.menus,
                     &VeskMenus::install);
    // Files asked for by later starts go to the controller together with the callback that reports
    // the outcome back.
    QObject::connect(&instance, &SingleInstance::openRequested, &parts.appController,
                     [&parts](const QStringList& paths, const SingleInstance::OpenOutcome& tell) {
                         parts.appController.openFiles(paths, tell);
                     });
    QObject::connect(&instance, &SingleInstance::activationRequested, &parts.appController,
                     &AppController::showAllWindows);
    // The event loop ends with status 0 only after the controller has confirmed the quit.
    QObject::connect(&parts.appController, &AppController::quitConfirmed, qApp,
                     [] { QCoreApplication::exit(0); });
    // The welcome window gets the same menu bar as document windows.
    QObject::connect(&parts.appController.welcomeWindowController(), &WelcomeWindowController::windowMade,
                     &parts.menus, &VeskMenus::install);
}

VeskApp::~VeskApp() = default;

AppController& VeskApp::appController() {
    return m_parts->appController;
}

namespace {

// Before the first list is read, for all the lists the start opens: the reserve follows from their files'
// size, so a start with short lists asks for no more memory than it uses.
void prepareHeapForLists(const QStringList& paths) {
    // QFileInfo gives a size of 0 for a file that does not exist, so such a path adds nothing to
    // the total.
    qint64 listBytes = 0;
    for (const QString& path : paths)
        listBytes += QFileInfo(path).size();
    HeapPages::prepareForStartUp(HeapPages::reserveForLists(listBytes));
}

} // namespace

// Only the one running program gets here, so no recovery copy is being written while the parts left by
// copies cut short are removed.
void VeskApp::start(const QStringList& files) {
    RecoveryCopy::discardAllPartials();
    // The command-line files and the stored open-document paths are summed together, with no
    // stored list counting as empty; a path in both is counted twice.
    prepareHeapForLists(files + m_parts->appController.storedOpenDocumentPaths().value_or(QStringList()));
    m_parts->appController.startAppShellIfNeeded();
    m_parts->appController.openFiles(files);
}
