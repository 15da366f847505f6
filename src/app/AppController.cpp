/*
 * Coordinates the application around its open documents. The constructor reads the menu bar icon
 * setting, defines the two global shortcuts with initial bindings and carries an older stored hot
 * key over. It also forwards recent-file and document-registry changes. startAppShellIfNeeded runs
 * once to make the tray item, enable the shortcuts, react to activation and idle passes, and
 * restore open files or show the welcome window. The welcome, settings and keyboard controls
 * windows are made on first use. The tray count is the sum of working items over all open
 * documents.
 */
#include "app/AppController.h"

#include "app/KeyboardControlsPanelController.h"
#include "app/PreferencesView.h"
#include "app/StatusItemController.h"
#include "app/WelcomeWindowController.h"
#include "core/Scheduler.h"
#include "platform/ActiveWindow.h"
#include "platform/Alerts.h"
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSettings>

namespace {

const QString showMenuBarIconKey = QStringLiteral("showMenuBarIcon");
const QString legacyHotKeyKey = QStringLiteral("globalHotKey");
// Control-Option-Space and Control-Option-S.
constexpr GlobalShortcut initialTogglePanelShortcut{49, CarbonModifier::control | CarbonModifier::option};
constexpr GlobalShortcut initialCaptureShortcut{1, CarbonModifier::control | CarbonModifier::option};

} // namespace

const QString AppController::togglePanelShortcutName = QStringLiteral("togglePanel");
const QString AppController::captureScreenTaskShortcutName = QStringLiteral("captureScreenTask");

// The icon setting accepts a real Boolean or the strings "true" and "false". For example, a stored
// "false" hides the icon, while "yes" or no value shows it. The shortcuts are defined before the
// migration, which checks for a stored binding of the same name.
AppController::AppController(QSettings& userDefaults, const Services& services, QObject* parent)
    : QObject(parent), m_userDefaults(userDefaults), m_services(services), m_recentFiles(userDefaults),
      m_documents(services.document, userDefaults, this) {
    const QVariant stored = m_userDefaults.value(showMenuBarIconKey);
    // Only a stored Boolean counts; anything else reads as the default.
    m_showMenuBarIcon =
        stored.typeId() == QMetaType::Bool || stored.toString() == u"true" || stored.toString() == u"false"
            ? stored.toBool()
            : true;
    if (GlobalShortcuts* shortcuts = m_services.globalShortcuts) {
        shortcuts->define(togglePanelShortcutName, initialTogglePanelShortcut);
        shortcuts->define(captureScreenTaskShortcutName, initialCaptureShortcut);
    }
    migratePersistedHotKeyIfNeeded();
    connect(&m_recentFiles, &RecentFiles::changed, this, &AppController::changed);
    connect(&m_documents, &DocumentRegistry::documentOpened, this, &AppController::followDocument);
    connect(&m_documents, &DocumentRegistry::documentClosed, this, [this] {
        updateMenuBarCount();
        persistOpenDocuments();
    });
    connect(&m_documents, &DocumentRegistry::activeDocumentChanged, this, &AppController::changed);
}

// An older setting kept the show-or-hide shortcut as a key code and modifier names.
void AppController::migratePersistedHotKeyIfNeeded() {
    GlobalShortcuts* shortcuts = m_services.globalShortcuts;
    // Nothing is migrated without a shortcut service or when the panel shortcut already has a
    // binding.
    if (!shortcuts || shortcuts->shortcut(togglePanelShortcutName))
        return;
    const QVariant legacy = m_userDefaults.value(legacyHotKeyKey);
    if (legacy.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap values = legacy.toMap();
    const QVariant keyCode = values.value(QStringLiteral("keyCode"));
    const QVariant modifiers = values.value(QStringLiteral("modifiers"));
    // The old value must be a map with an integer keyCode and a list of modifier names; otherwise
    // the old entry stays untouched.
    const bool isInteger = keyCode.typeId() == QMetaType::Int || keyCode.typeId() == QMetaType::LongLong;
    if (!isInteger ||
        (modifiers.typeId() != QMetaType::QStringList && modifiers.typeId() != QMetaType::QVariantList))
        return;
    static const QHash<QString, int> flags = {{QStringLiteral("command"), CarbonModifier::command},
                                              {QStringLiteral("shift"), CarbonModifier::shift},
                                              {QStringLiteral("option"), CarbonModifier::option},
                                              {QStringLiteral("control"), CarbonModifier::control}};
    int combined = 0;
    // For example, modifiers ["control", "option"] with keyCode 12 give control|option on key 12.
    for (const QVariant& name : modifiers.toList()) {
        // One entry that is not a string stops the whole migration.
        if (name.typeId() != QMetaType::QString)
            return;
        // Unknown names add 0 through QHash::value's default.
        combined |= flags.value(name.toString());
    }
    // With no known modifier the old entry is kept and nothing is bound.
    if (combined == 0)
        return;
    shortcuts->setShortcut(togglePanelShortcutName, GlobalShortcut{keyCode.toInt(), combined});
    // The old key is removed only after the new binding is set.
    m_userDefaults.remove(legacyHotKeyKey);
}

// The handler is connected before the shortcuts are enabled. Each triggered name is dispatched to
// its action, and unknown names are ignored.
void AppController::registerGlobalShortcuts() {
    GlobalShortcuts* shortcuts = m_services.globalShortcuts;
    if (!shortcuts)
        return;
    connect(shortcuts, &GlobalShortcuts::triggered, this, [this](const QString& name) {
        if (name == togglePanelShortcutName)
            togglePanel();
        else if (name == captureScreenTaskShortcutName)
            captureTaskFromScreen();
    });
    shortcuts->enable(togglePanelShortcutName);
    shortcuts->enable(captureScreenTaskShortcutName);
}

GlobalShortcutStatus AppController::globalShortcutStatus(const QString& name) const {
    // Without a shortcut service, the status shows the text for no binding.
    return m_services.globalShortcuts ? m_services.globalShortcuts->status(name)
                                      : GlobalShortcutStatus{globalShortcutDisplayText(std::nullopt)};
}

AppController::~AppController() {
    delete m_settingsWindow;
}

void AppController::startAppShellIfNeeded() {
    if (m_hasStartedShell)
        return;
    // Set first so that a second call does nothing.
    m_hasStartedShell = true;
    m_statusItemController = std::make_unique<StatusItemController>();
    connect(m_statusItemController.get(), &StatusItemController::toggleRequested, this,
            &AppController::togglePanel);
    m_statusItemController->setVisible(m_showMenuBarIcon);
    // Made before the first count update, so that count reaches the tray item.
    updateMenuBarCount();
    registerGlobalShortcuts();
    subscribeToApplication();
    // The welcome window is shown only when no open files could be restored.
    if (!restoreOpenDocumentsIfPossible())
        showWelcomeWindow();
}

void AppController::subscribeToApplication() {
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only becoming active matters; other state changes are ignored.
        if (state != Qt::ApplicationActive)
            return;
        if (VeskDocumentController* active = activeDocumentController())
            active->handleSafeSyncPoint();
        // A shortcut another program held may be free by now; without a restart it would stay dead.
        if (m_services.globalShortcuts)
            m_services.globalShortcuts->retryRefusedGrabs();
    });
    // After each pass of the event loop; it writes only when the list of open files changed.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { persistOpenDocuments(); });
}

void AppController::togglePanel() {
    // If any panel is in front, every panel is hidden. Otherwise they are all shown, and with no
    // documents the welcome window is toggled instead.
    const QList<DocumentContext> contexts = orderedDocumentContexts();
    const bool isFrontmost =
        std::any_of(contexts.begin(), contexts.end(), [](const DocumentContext& context) {
            return context.panelController->isPanelFrontmost();
        });
    if (isFrontmost) {
        for (const DocumentContext& context : contexts)
            context.panelController->hidePanel();
    } else if (!contexts.isEmpty()) {
        showAllWindows();
    } else {
        welcomeWindowController().toggleWindow();
    }
}

void AppController::showAllWindows() {
    if (m_documents.isEmpty()) {
        welcomeWindowController().showWindow();
        return;
    }
    // Shown in orderedActiveLast order, so the active document's panel is shown last.
    for (const DocumentContext& context : m_documents.orderedActiveLast())
        context.panelController->showPanel();
}

// MARK: - Tray

QString AppController::nextCountDescription(qsizetype count) {
    // For example, 1 gives "1 task in Next across open files" and 3 gives "3 tasks in Next across
    // open files".
    return QStringLiteral("%1 %2 in Next across open files").arg(count).arg(count == 1 ? u"task" : u"tasks");
}

void AppController::postMenuBarCountUpdate() {
    // Runs the count through the document scheduler with this object as context, not in the
    // current call.
    m_services.document.scheduler.post(this, [this] { updateMenuBarCount(); });
}

void AppController::updateMenuBarCount() {
    qsizetype count = 0;
    // Counts every open document, but the result goes out only once the tray item exists.
    for (const DocumentContext& context : m_documents.ordered())
        count += context.documentController->sessionController().workingItemIDs().size();
    if (m_statusItemController)
        m_statusItemController->updateCount(count, nextCountDescription(count));
}

void AppController::setShowMenuBarIcon(bool show) {
    m_showMenuBarIcon = show;
    // Saved at once. Before the shell starts there is no tray item yet, and startAppShellIfNeeded
    // applies the value when it makes one.
    m_userDefaults.setValue(showMenuBarIconKey, show);
    if (m_statusItemController)
        m_statusItemController->setVisible(show);
    emit changed();
}

WelcomeWindowController& AppController::welcomeWindowController() {
    // Made on first use; its two requests are connected once here.
    if (!m_welcomeWindowController) {
        m_welcomeWindowController = std::make_unique<WelcomeWindowController>();
        connect(m_welcomeWindowController.get(), &WelcomeWindowController::newFileRequested, this,
                &AppController::createNewVeskFile);
        connect(m_welcomeWindowController.get(), &WelcomeWindowController::openFileRequested, this,
                qOverload<>(&AppController::openFile));
    }
    return *m_welcomeWindowController;
}

void AppController::showWelcomeWindow() {
    // Clears the active document before the welcome window shows.
    setActiveDocumentController(nullptr);
    welcomeWindowController().showWindow();
}

void AppController::showSettings() {
    // Made on the first request and reused afterwards; this object deletes it in its destructor.
    if (!m_settingsWindow)
        m_settingsWindow = new PreferencesView(*this, m_services.globalShortcuts);
    ActiveWindow::bringToFront(m_settingsWindow);
}

QWidget* AppController::settingsWindow() const {
    return m_settingsWindow;
}

void AppController::toggleKeyboardControls() {
    keyboardControlsPanelController().togglePanel();
}

KeyboardControlsPanelController& AppController::keyboardControlsPanelController() {
    if (!m_keyboardControlsPanelController) {
        // The callbacks read the shortcut status each time they are called, so changed bindings
        // show without making the panel again.
        m_keyboardControlsPanelController = std::make_unique<KeyboardControlsPanelController>(
            [this] { return globalShortcutStatus(togglePanelShortcutName); },
            [this] { return globalShortcutStatus(captureScreenTaskShortcutName); });
    }
    return *m_keyboardControlsPanelController;
}

bool AppController::canCaptureTaskFromScreen() const {
    const VeskDocumentController* active = activeDocumentController();
    // Needs an active document that allows capture, and is off while a capture is already running.
    return active && active->canCaptureTaskFromScreen() && !m_isTaskCaptureInProgress;
}
