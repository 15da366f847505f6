// The open documents: making, opening, creating and closing them, their tabs and the active document.
#include "app/AppController.h"
#include "app/WelcomeWindowController.h"
#include "core/Scheduler.h"
#include "panel/DocumentWindow.h"
#include "platform/Alerts.h"
#include "platform/FilePanels.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString fileProblemTitle = QStringLiteral("Vesk hit a file problem");
}

DocumentContext AppController::makeDocumentContext() {
    auto document = std::make_shared<VeskDocumentController>(m_services.document);
    const QUuid id = document->id();
    QPointer<AppController> self(this);
    std::weak_ptr<VeskDocumentController> weakDocument = document;
    connect(document.get(), &VeskDocumentController::selectedFileURLChanged, this,
            [this, changedDocument = document.get()](const std::optional<QString>& path) {
                if (path)
                    persistOpenDocuments();
                if (m_activeDocumentController == changedDocument)
                    emit changed();
            });
    auto panel =
        std::make_shared<VeskPanelController>(*document, m_services.document.scheduler, m_userDefaults);
    connect(panel.get(), &VeskPanelController::becameKey, this, [this, keyDocument = document.get()] {
        setActiveDocumentController(keyDocument);
        keyDocument->handleSafeSyncPoint();
    });
    connect(panel.get(), &VeskPanelController::tabOrderChanged, this, [this] { persistOpenDocuments(); });
    connect(panel.get(), &VeskPanelController::closeRequested, this, [this, id] { closeDocumentWindow(id); });
    const DocumentContext context{document, panel};
    m_documentContexts.insert(id, context);
    m_documentContextOrder.removeAll(id);
    m_documentContextOrder.append(id);

    // The tray's count follows on a later pass of the event loop, and only when the number changed; the
    // menus follow every change of the active document's session at once.
    SessionController& session = document->sessionController();
    auto lastCount = std::make_shared<qsizetype>(-1);
    const auto countChanged = [self, &session, lastCount] {
        const qsizetype count = session.workingItemIDs().size();
        if (!self || count == *lastCount)
            return;
        *lastCount = count;
        self->m_services.document.scheduler.post([self] {
            if (self)
                self->updateMenuBarCount();
        });
    };
    countChanged();
    QList<QMetaObject::Connection>& subscriptions = m_documentSubscriptions[id];
    subscriptions.append(connect(&session, &SessionController::changed, this, [self, weakDocument] {
        const auto document = weakDocument.lock();
        if (self && document && self->m_activeDocumentController == document.get())
            emit self->changed();
    }));
    subscriptions.append(connect(&session, &SessionController::changed, this, countChanged));
    return context;
}

std::optional<DocumentContext> AppController::documentContext(const QString& path) const {
    for (const DocumentContext& context : m_documentContexts) {
        if (context.documentController->selectedFileURL() == path)
            return context;
    }
    return std::nullopt;
}

QList<DocumentContext> AppController::orderedDocumentContexts() const {
    QList<DocumentContext> contexts;
    for (const QUuid& id : m_documentContextOrder) {
        if (const auto found = m_documentContexts.constFind(id); found != m_documentContexts.constEnd())
            contexts.append(found.value());
    }
    return contexts;
}

QList<DocumentContext> AppController::contextsForShowAll() const {
    const QList<DocumentContext> ordered = orderedDocumentContexts();
    if (!m_activeDocumentController || !m_documentContexts.contains(m_activeDocumentController->id()))
        return ordered;
    QList<DocumentContext> contexts;
    for (const DocumentContext& context : ordered) {
        if (context.documentController.get() != m_activeDocumentController)
            contexts.append(context);
    }
    contexts.append(m_documentContexts.value(m_activeDocumentController->id()));
    return contexts;
}

void AppController::setActiveDocumentController(VeskDocumentController* document) {
    if (m_activeDocumentController == document)
        return;
    m_activeDocumentController = document;
    emit changed();
}

SessionController* AppController::activeSessionController() const {
    return m_activeDocumentController ? &m_activeDocumentController->sessionController() : nullptr;
}

bool AppController::hasCurrentFile() const {
    return m_activeDocumentController && m_activeDocumentController->hasCurrentFile();
}

std::optional<QString> AppController::activeFileURL() const {
    return m_activeDocumentController ? m_activeDocumentController->selectedFileURL() : std::nullopt;
}

void AppController::presentErrorAlert(const QString& message) {
    m_services.document.alerts.runModal({fileProblemTitle, message, {}});
}

// MARK: - Create, open, close

void AppController::createNewVeskFile() {
    const auto path = m_services.document.filePanels.chooseNewTaskListLocation(
        QDir(filePanelStartFolder()).filePath(QStringLiteral("Vesk.vesk")));
    if (!path)
        return;
    m_lastFilePanelFolder = QFileInfo(*path).absolutePath();
    const DocumentContext context = makeDocumentContext();
    try {
        context.documentController->createNewDocument(*path);
    } catch (const UserFacingError& error) {
        closeDocumentWindow(context.documentController->id());
        presentErrorAlert(error.description());
        return;
    }
    m_recentFiles.record(*path);
    persistOpenDocuments();
    setActiveDocumentController(context.documentController.get());
    revealDocumentContext(context);
}

void AppController::openFile() {
    if (const auto path = m_services.document.filePanels.chooseTaskListToOpen(filePanelStartFolder())) {
        m_lastFilePanelFolder = QFileInfo(*path).absolutePath();
        openFile(*path);
    }
}

// The folder of the list in front, else the one a panel was last used in, else home.
QString AppController::filePanelStartFolder() const {
    if (const auto path = activeFileURL())
        return QFileInfo(*path).absolutePath();
    return m_lastFilePanelFolder.value_or(QDir::homePath());
}

bool AppController::openFile(const QString& path, bool keepingExistingAccess) {
    if (const auto open = documentContext(path)) {
        m_recentFiles.record(path);
        setActiveDocumentController(open->documentController.get());
        revealDocumentContext(*open);
        return true;
    }
    const DocumentContext context = makeDocumentContext();
    try {
        context.documentController->loadRecognizedDocument(path, keepingExistingAccess);
    } catch (const UserFacingError& error) {
        closeDocumentWindow(context.documentController->id());
        presentErrorAlert(error.description());
        return false;
    }
    tabContextIntoExistingWindowIfPossible(context);
    m_recentFiles.record(path);
    persistOpenDocuments();
    setActiveDocumentController(context.documentController.get());
    revealDocumentContext(context);
    return true;
}

bool AppController::openFiles(const QStringList& paths) {
    bool anyOpened = false;
    for (const QString& path : paths)
        anyOpened = openFile(path) || anyOpened;
    return anyOpened;
}

void AppController::tabContextIntoExistingWindowIfPossible(const DocumentContext& context) {
    const QList<DocumentContext> ordered = orderedDocumentContexts();
    const auto host = std::find_if(ordered.rbegin(), ordered.rend(), [&](const DocumentContext& candidate) {
        return candidate.documentController->id() != context.documentController->id();
    });
    if (host == ordered.rend())
        return;
    host->panelController->showPanel();
    context.panelController->showPanel();
    host->panelController->insertTabbedWindow(*context.panelController,
                                              host->panelController->tabbedWindowsInDisplayOrder().size());
}

void AppController::revealDocumentContext(const DocumentContext& context) {
    const bool welcomeWasVisible = welcomeWindowController().isVisible();
    context.panelController->showPanel();
    if (!welcomeWasVisible)
        return;
    QPointer<AppController> self(this);
    std::weak_ptr<VeskPanelController> panel = context.panelController;
    m_services.document.scheduler.post([self, panel] {
        const auto shownPanel = panel.lock();
        if (!self || !shownPanel)
            return;
        self->welcomeWindowController().hideWindow();
        shownPanel->showPanel();
    });
}

void AppController::closeDocumentWindow(const QUuid& id) {
    const DocumentContext context = m_documentContexts.take(id);
    if (!context.documentController)
        return;
    m_documentContextOrder.removeAll(id);
    context.documentController->prepareForDisposal();
    if (m_activeDocumentController == context.documentController.get()) {
        const QList<DocumentContext> remaining = orderedDocumentContexts();
        setActiveDocumentController(remaining.isEmpty() ? nullptr
                                                        : remaining.first().documentController.get());
    }
    for (const QMetaObject::Connection& subscription : m_documentSubscriptions.take(id))
        disconnect(subscription);
    updateMenuBarCount();
    context.panelController->closePanel();
    persistOpenDocuments();
}
