// The open documents: making, opening, creating and closing them, their tabs and the active document.
#include "app/AppController.h"
#include "app/WelcomeWindowController.h"
#include "core/Scheduler.h"
#include "core/document/FileSystemError.h"
#include "panel/DocumentWindow.h"
#include "platform/Alerts.h"
#include "platform/DesktopWorkspace.h"
#include "platform/FilePanels.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <climits>
#include <memory>
#include <utility>

namespace {
const QString fileProblemTitle = QStringLiteral("Vesk hit a file problem");
}

// The shell's part in a new document: the stored list of open files follows its file and its tab, the menus
// follow its changes while it is the active one, and the tray counts its Next tasks.
void AppController::followDocument(const DocumentContext& context) {
    VeskDocumentController* document = context.documentController;
    connect(document, &VeskDocumentController::selectedFileURLChanged, this,
            [this, document](const std::optional<QString>& path) {
                if (path)
                    persistOpenDocuments();
                if (activeDocumentController() == document)
                    emit changed();
            });
    connect(context.panelController, &VeskPanelController::tabOrderChanged, this,
            &AppController::persistOpenDocuments);
    connect(context.panelController, &VeskPanelController::windowMade, this,
            &AppController::documentWindowMade);
    followSession(*document);
    postMenuBarCountUpdate();
}

// The menus follow at once what their titles and enabling read of the active document's session: its tasks,
// its selection and editing, and its timed moves. The tray's count follows on a later pass of the event
// loop, and only when the number of Next tasks changed.
void AppController::followSession(VeskDocumentController& document) {
    const SessionController& session = document.sessionController();
    const auto refreshMenus = [this, &document] {
        if (activeDocumentController() == &document)
            emit changed();
    };
    session.taskList().connectChanges(this, refreshMenus);
    connect(&session.listSession(), &ListSession::selectionChanged, this, refreshMenus);
    connect(&session.listSession(), &ListSession::editStateChanged, this, refreshMenus);
    connect(&session.timedMoves(), &TimedMoves::transitionsChanged, this, refreshMenus);
    session.taskList().connectSectionChanges(
        this, [this, &session, lastCount = std::make_shared<qsizetype>(session.workingItemIDs().size())] {
            const qsizetype count = session.workingItemIDs().size();
            if (std::exchange(*lastCount, count) != count)
                postMenuBarCountUpdate();
        });
}

SessionController* AppController::activeSessionController() const {
    VeskDocumentController* active = activeDocumentController();
    return active ? &active->sessionController() : nullptr;
}

bool AppController::hasCurrentFile() const {
    const VeskDocumentController* active = activeDocumentController();
    return active && active->hasCurrentFile();
}

std::optional<QString> AppController::activeFileURL() const {
    const VeskDocumentController* active = activeDocumentController();
    return active ? active->selectedFileURL() : std::nullopt;
}

void AppController::showActiveFileInFileManager() {
    const auto path = activeFileURL();
    if (path && !DesktopWorkspace::revealFile(*path))
        m_services.document.alerts.runModal(
            {QStringLiteral("Vesk couldn’t show the file"),
             QStringLiteral("No file manager answered, and the folder “%1” couldn’t be opened.")
                 .arg(QFileInfo(*path).absolutePath()),
             {}});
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
    const DocumentContext context = m_documents.makeDocument();
    try {
        context.documentController->createNewDocument(*path);
    } catch (const UserFacingError& error) {
        closeDocumentWindow(context.documentController->id());
        presentErrorAlert(error.description());
        return;
    }
    m_recentFiles.record(*path);
    persistOpenDocuments();
    setActiveDocumentController(context.documentController);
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
    const std::optional<QString> problem = problemOpening(path, keepingExistingAccess);
    if (problem)
        presentErrorAlert(*problem);
    return !problem;
}

// The windows are not closed first: closed lists would not reopen at the next start. Every other list's
// changes are in its file already.
void AppController::quit() {
    for (const DocumentContext& context : m_documents.ordered()) {
        VeskDocumentController& document = *context.documentController;
        if (!document.holdsChangesNotOnDisk())
            continue;
        // The question is about "this list": its window is the one in front.
        context.panelController->showPanel();
        if (!document.confirmClose())
            return;
    }
    emit quitConfirmed();
}

// One alert tells every file that could not be opened, rather than one alert after another.
bool AppController::openFiles(const QStringList& paths,
                              const std::function<void(const std::optional<QString>& failure)>& tellOutcome) {
    QStringList problems;
    QStringList namedProblems;
    for (const QString& path : paths) {
        if (const std::optional<QString> problem = problemOpening(path, false)) {
            problems.append(*problem);
            namedProblems.append(
                QStringLiteral("“%1”: %2").arg(FileSystemError::displayName(path), *problem));
        }
    }
    const bool opened = problems.size() < paths.size();
    std::optional<QString> message;
    if (problems.size() == 1)
        message = problems.first();
    else if (!problems.isEmpty())
        message = QStringLiteral("%1 files couldn’t be opened.\n\n%2")
                      .arg(problems.size())
                      .arg(namedProblems.join(u'\n'));
    if (tellOutcome)
        tellOutcome(opened ? std::nullopt : message);
    if (message)
        presentErrorAlert(*message);
    return opened;
}

// A path longer than any the system takes is refused before it reaches the file system or a window.
std::optional<QString> AppController::problemOpening(const QString& path, bool keepingExistingAccess) {
    if (QFile::encodeName(path).size() >= PATH_MAX)
        return FileSystemError::fromErrorNumber(FileSystemError::Operation::read, path, ENAMETOOLONG)
            .description();
    if (const auto open = m_documents.findFile(path)) {
        m_recentFiles.record(path);
        setActiveDocumentController(open->documentController);
        revealDocumentContext(*open);
        return std::nullopt;
    }
    const DocumentContext context = m_documents.makeDocument();
    try {
        context.documentController->loadRecognizedDocument(path, keepingExistingAccess);
    } catch (const UserFacingError& error) {
        closeDocumentWindow(context.documentController->id());
        return error.description();
    }
    tabContextIntoExistingWindowIfPossible(context);
    m_recentFiles.record(path);
    persistOpenDocuments();
    setActiveDocumentController(context.documentController);
    revealDocumentContext(context);
    return std::nullopt;
}

void AppController::tabContextIntoExistingWindowIfPossible(const DocumentContext& context) {
    const QList<DocumentContext> ordered = m_documents.ordered();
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
    m_services.document.scheduler.post(this, [this, panel = context.panelController] {
        if (!panel)
            return;
        welcomeWindowController().hideWindow();
        panel->showPanel();
    });
}
