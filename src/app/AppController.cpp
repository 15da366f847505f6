#include "app/AppController.h"

#include "app/StatusItemController.h"
#include "app/WelcomeWindowController.h"
#include "core/Scheduler.h"
#include "core/capture/CapturedTaskText.h"
#include "core/session/Pasteboard.h"
#include "platform/Alerts.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSettings>

namespace {
const QString showMenuBarIconKey = QStringLiteral("showMenuBarIcon");
}

AppController::AppController(QSettings& userDefaults, const Services& services, QObject* parent)
    : QObject(parent), m_userDefaults(userDefaults), m_services(services) {
    const QVariant stored = m_userDefaults.value(showMenuBarIconKey);
    // Only a stored Boolean counts; anything else reads as the default.
    m_showMenuBarIcon =
        stored.typeId() == QMetaType::Bool || stored.toString() == u"true" || stored.toString() == u"false"
            ? stored.toBool()
            : true;
    s_shared = this;
    ShellCommands::setShared(this);
    loadRecentFiles();
}

AppController::~AppController() {
    for (const DocumentContext& context : orderedDocumentContexts()) {
        context.panelController->closePanel();
        context.documentController->prepareForDisposal();
    }
    if (ShellCommands::shared() == this)
        ShellCommands::setShared(nullptr);
    if (s_shared == this)
        s_shared = nullptr;
}

void AppController::startAppShellIfNeeded() {
    if (m_hasStartedShell)
        return;
    m_hasStartedShell = true;
    QPointer<AppController> self(this);
    m_statusItemController = std::make_unique<StatusItemController>([self] {
        if (self)
            self->togglePanel();
    });
    m_statusItemController->setVisible(m_showMenuBarIcon);
    updateMenuBarCount();
    subscribeToApplication();
    if (!restoreOpenDocumentsIfPossible())
        showWelcomeWindow();
}

void AppController::subscribeToApplication() {
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_activeDocumentController)
            m_activeDocumentController->handleSafeSyncPoint();
    });
    // After each pass of the event loop; it writes only when the list of open files changed.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { persistOpenDocuments(); });
}

void AppController::togglePanel() {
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
    if (m_documentContexts.isEmpty()) {
        welcomeWindowController().showWindow();
        return;
    }
    for (const DocumentContext& context : contextsForShowAll())
        context.panelController->showPanel();
}

// MARK: - Tray

QString AppController::nextCountDescription(qsizetype count) {
    return QStringLiteral("%1 %2 in Next across open files").arg(count).arg(count == 1 ? u"task" : u"tasks");
}

void AppController::updateMenuBarCount() {
    qsizetype count = 0;
    for (const DocumentContext& context : m_documentContexts)
        count += context.documentController->sessionController().workingItemIDs().size();
    if (m_statusItemController)
        m_statusItemController->updateCount(count, nextCountDescription(count));
}

void AppController::setShowMenuBarIcon(bool show) {
    m_showMenuBarIcon = show;
    m_userDefaults.setValue(showMenuBarIconKey, show);
    if (m_statusItemController)
        m_statusItemController->setVisible(show);
    emit changed();
}

WelcomeWindowController& AppController::welcomeWindowController() {
    if (!m_welcomeWindowController) {
        QPointer<AppController> self(this);
        m_welcomeWindowController = std::make_unique<WelcomeWindowController>(
            [self] {
                if (self)
                    self->createNewVeskFile();
            },
            [self] {
                if (self)
                    self->openFile();
            });
    }
    return *m_welcomeWindowController;
}

void AppController::showWelcomeWindow() {
    setActiveDocumentController(nullptr);
    welcomeWindowController().showWindow();
}

// MARK: - Commands of the document windows

void AppController::createTaskFromClipboard() {
    VeskDocumentController* destination = m_activeDocumentController;
    const auto alert = [this](const QString& title, const QString& message) {
        m_services.alerts.runModal({title, message, {}});
    };
    if (!destination || !destination->canCaptureTaskFromScreen() ||
        !m_documentContexts.contains(destination->id())) {
        alert(QStringLiteral("Clipboard import isn’t available"),
              QStringLiteral(
                  "Open a writable Vesk file and finish any text edit before creating an item from the "
                  "clipboard."));
        return;
    }
    const auto text = m_services.pasteboard.string();
    const auto task = text ? CapturedTaskText::fromText(*text) : std::nullopt;
    if (!task) {
        alert(QStringLiteral("Clipboard import failed"),
              QStringLiteral("Copy some text or an image, then try again."));
        return;
    }
    const QString unavailableTitle = QStringLiteral("Clipboard import wasn’t added");
    if (!destination->canCaptureTaskFromScreen()) {
        alert(unavailableTitle, QStringLiteral("The destination Vesk file can’t be edited right now."));
        return;
    }
    if (!destination->prepareForCapturedTaskInsertion())
        return;
    if (!destination->sessionController().addInboxItem(task->title(), task->note())) {
        alert(unavailableTitle, QStringLiteral("The destination Vesk file can’t be edited right now."));
        return;
    }
    setActiveDocumentController(destination);
    m_documentContexts.value(destination->id()).panelController->showPanel();
}

void AppController::toggleKeyboardControls() {}
