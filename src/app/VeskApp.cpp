#include "app/VeskApp.h"

#include "app/AppController.h"
#include "app/VeskAppDelegate.h"
#include "platform/ClipboardPasteboard.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/DialogFilePanels.h"
#include "platform/InotifyFileObserver.h"
#include "platform/MessageBoxAlerts.h"
#include "platform/QtScheduler.h"

#include <QSettings>
#include <QTimer>

struct VeskApp::Parts {
    QtScheduler scheduler;
    ClipboardPasteboard pasteboard;
    DesktopLinkOpener linkOpener;
    CountingSecurityScopedAccess securityScopedAccess;
    InotifyFilePresenters filePresenters;
    MessageBoxAlerts alerts;
    DialogFilePanels filePanels;
    QSettings userDefaults;
    VeskAppDelegate delegate;
    AppController appController{
        userDefaults,
        {scheduler, pasteboard, linkOpener, securityScopedAccess, filePresenters, alerts, filePanels}};
};

VeskApp::VeskApp() : m_parts(std::make_unique<Parts>()) {}

VeskApp::~VeskApp() = default;

AppController& VeskApp::appController() {
    return m_parts->appController;
}

void VeskApp::start(const QStringList& files) {
    m_parts->appController.startAppShellIfNeeded();
    m_parts->delegate.queueOrOpen(files);
    QTimer::singleShot(0, &m_parts->delegate, [this] { m_parts->delegate.applicationDidFinishLaunching(); });
}
