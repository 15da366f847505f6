// Other programs' changes to the file: watching it, the safe sync points, the recovery alerts and their
// two ways out.
#include "core/document/FileSystemError.h"
#include "document/VeskDocumentController.h"
#include "platform/Alerts.h"
#include "platform/FileAttributes.h"
#include "platform/FilePanels.h"
#include "platform/PresentedFileObserver.h"
#include "platform/SecurityScopedAccess.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

const QString conflictText =
    QStringLiteral("This file changed outside Vesk. Reload from disk to discard Vesk’s "
                   "current session, or save the current session to a new file.");
const QString reloadFromDiskButton = QStringLiteral("Reload from Disk");
const QString saveToNewFileButton = QStringLiteral("Save to New File…");
const QString closeWithoutSavingButton = QStringLiteral("Close Without Saving");
const QString cancelButton = QStringLiteral("Cancel");
// Short beside the time a person takes to turn to the list, long beside the few system calls of a look.
constexpr std::chrono::milliseconds takenOutLookInterval{100};
const QString unsavedChangesTitle = QStringLiteral("This list has changes that aren’t in its file");
const QString unsavedChangesText =
    QStringLiteral("“%1” no longer matches this list, so its changes weren’t saved. Save them to a new file, "
                   "or close the window and lose them.");

// Keeps the recovery-alert flag raised for the alert and the action chosen in it.
class RecoveryAlertScope {
public:
    explicit RecoveryAlertScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RecoveryAlertScope() { m_flag = false; }

private:
    bool& m_flag;
};

// Where nothing is, there is no file to be the same as.
bool isSameExistingFile(const QFileInfo& a, const QFileInfo& b) {
    return a.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

// "list copy.vesk" beside "list.vesk", then "list copy 2.vesk" and on while those are taken.
QString unusedCopyPath(const QString& path) {
    const QFileInfo original(path);
    const QString suffix = original.suffix().isEmpty() ? QStringLiteral("vesk") : original.suffix();
    const QString base = original.fileName().chopped(std::min(original.fileName().size(), suffix.size() + 1));
    for (int number = 1;; ++number) {
        const QString name = base + QStringLiteral(" copy") +
                             (number > 1 ? u' ' + QString::number(number) : QString()) + u'.' + suffix;
        const QString candidate = original.dir().filePath(name);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

// MARK: - Watching the file

void VeskDocumentController::refreshCurrentFileObservation(const QString& path) {
    if (m_fileObserver && m_fileObserver->presentedItemURL() == path)
        return;
    tearDownFileObservation();
    m_fileObserver = m_filePresenters.makeObserver(path);
    connect(m_fileObserver.get(), &PresentedFileObserver::changed, this,
            &VeskDocumentController::handleChangeNotice);
    connect(m_fileObserver.get(), &PresentedFileObserver::moved, this,
            &VeskDocumentController::handlePresentedItemMove);
}

// A program that had the file open when a save took it out writes into the file taken out. Once it has, its
// text goes back in the list's place, which is then changed outside; until then it is looked at again often
// enough that the person sees the change as soon as they would have seen that program's own save.
void VeskDocumentController::lookAtTakenOutFiles() {
    m_takenOutLook.cancel();
    if (m_takenOut.isEmpty())
        return;
    if (m_lastPersistedIdentity && m_takenOut.putBackWhatWasWritten(*m_lastPersistedIdentity))
        handleChangeNotice();
    if (!m_takenOut.isEmpty())
        m_takenOutLook = m_scheduler.after(takenOutLookInterval, this, [this] { lookAtTakenOutFiles(); });
}

void VeskDocumentController::tearDownFileObservation() {
    m_fileObserver.reset();
}

// Vesk's own saves are reported too; the file they left is recognised and the notice is no change.
void VeskDocumentController::handleChangeNotice() {
    if (m_selectedFileURL) {
        try {
            if (isAsLastPersisted(FileAttributes::of(*m_selectedFileURL)))
                return;
        } catch (const FileSystemError&) {
            // Gone or unreadable: that is a change, which the next sync point reports.
        }
    }
    if (m_syncState == SyncState::inSync && !hasLocalSessionDivergence())
        transition(SyncState::externallyModifiedReloadable);
}

bool VeskDocumentController::hasLocalSessionDivergence() const {
    if (!m_lastPersistedLists)
        return false;
    if (m_sessionController.isTextEditingActive())
        return true;
    return m_sessionController.currentDocument() != m_lastPersistedLists->document();
}

// MARK: - Safe sync points

void VeskDocumentController::handleSafeSyncPoint() {
    if (!hasCurrentFile())
        return;
    followPendingMove();
    resolveExternalChangesIfNeeded();
}

void VeskDocumentController::resolveExternalChangesIfNeeded() {
    if (!m_selectedFileURL || blocksEditing(m_syncState) || m_isPresentingRecoveryAlert)
        return;
    lookAtTakenOutFiles();
    const QString path = *m_selectedFileURL;
    try {
        const FileState file = currentFileState(path);
        if (!file.contents || isLastPersistedText(*file.contents)) {
            if (m_syncState == SyncState::externallyModifiedReloadable)
                transition(SyncState::inSync);
            return;
        }
        if (hasLocalSessionDivergence()) {
            transition(SyncState::externallyModifiedConflicted, conflictText);
            presentConflictAlertIfNeeded(std::nullopt);
            return;
        }
        transition(SyncState::externallyModifiedReloadable);
        adoptSnapshot(loadStrictSnapshot(path), path);
    } catch (const UserFacingError& error) {
        handleExternalResolutionFailure(error);
    }
}

// MARK: - Failures

// A change that would make the list too large to open again is not written; the file keeps its text and the
// session keeps the change, still editable, so that it can be undone or shortened and then saved.
void VeskDocumentController::handleSaveFailure(const UserFacingError& error) {
    const auto* system = dynamic_cast<const FileSystemError*>(&error);
    if (system && system->isTooLarge())
        return presentErrorAlert(error.description());
    const auto* access = dynamic_cast<const FileAccessError*>(&error);
    if (access && access->errorCase() == FileAccessError::Case::conflict) {
        transition(SyncState::externallyModifiedConflicted, error.description());
        presentConflictAlertIfNeeded(error.description());
        return;
    }
    const bool unwritable = access && access->errorCase() == FileAccessError::Case::unwritable;
    transition(unwritable ? SyncState::unwritable : SyncState::unavailable, error.description());
    presentUnavailableAlertIfNeeded(error.description());
}

void VeskDocumentController::handleExternalResolutionFailure(const UserFacingError& error) {
    transition(SyncState::unavailable, error.description());
    presentUnavailableAlertIfNeeded(error.description());
}

// MARK: - Recovery alerts

void VeskDocumentController::presentConflictAlertIfNeeded(const std::optional<QString>& messageOverride) {
    if (m_isPresentingRecoveryAlert)
        return;
    RecoveryAlertScope scope(m_isPresentingRecoveryAlert);
    // Return must not throw the session away: it may be a key typed for the task list just before the alert.
    const int answer = m_alerts.runModal({fileProblemTitle,
                                          messageOverride.value_or(conflictText),
                                          {reloadFromDiskButton, saveToNewFileButton, cancelButton},
                                          2});
    if (answer == 0)
        reloadFromDiskDiscardingCurrentSession();
    else if (answer == 1)
        saveRecoveryDocumentToNewFile();
}

void VeskDocumentController::presentUnavailableAlertIfNeeded(const QString& message) {
    if (m_isPresentingRecoveryAlert)
        return;
    RecoveryAlertScope scope(m_isPresentingRecoveryAlert);
    if (m_alerts.runModal({fileProblemTitle, message, {saveToNewFileButton, cancelButton}}) == 0)
        saveRecoveryDocumentToNewFile();
}

// MARK: - The blocked state's ways out

void VeskDocumentController::reloadFromDisk() {
    if (m_isPresentingRecoveryAlert || !blocksEditing(m_syncState))
        return;
    RecoveryAlertScope scope(m_isPresentingRecoveryAlert);
    reloadFromDiskDiscardingCurrentSession();
}

void VeskDocumentController::saveToNewFile() {
    if (m_isPresentingRecoveryAlert || !blocksEditing(m_syncState))
        return;
    RecoveryAlertScope scope(m_isPresentingRecoveryAlert);
    saveRecoveryDocumentToNewFile();
}

bool VeskDocumentController::holdsChangesNotOnDisk() const {
    if (!blocksEditing(m_syncState))
        return false;
    // Gone, unreadable, no longer a list, or a write that failed: the file holds nothing of the session.
    if (m_syncState == SyncState::unavailable || !m_lastPersistedLists)
        return true;
    return m_sessionController.recoveryDocument() != m_lastPersistedLists->document();
}

bool VeskDocumentController::confirmClose() {
    if (m_isPresentingRecoveryAlert)
        return false;
    if (!holdsChangesNotOnDisk())
        return true;
    RecoveryAlertScope scope(m_isPresentingRecoveryAlert);
    const QString name = m_selectedFileURL ? QFileInfo(*m_selectedFileURL).fileName() : QString();
    const int answer = m_alerts.runModal({unsavedChangesTitle,
                                          unsavedChangesText.arg(name),
                                          {saveToNewFileButton, closeWithoutSavingButton, cancelButton},
                                          2});
    if (answer == 1)
        return true;
    if (answer != 0)
        return false;
    saveRecoveryDocumentToNewFile();
    return m_syncState == SyncState::inSync;
}

void VeskDocumentController::reloadFromDiskDiscardingCurrentSession() {
    if (!m_selectedFileURL)
        return;
    const QString path = *m_selectedFileURL;
    try {
        adoptSnapshot(loadStrictSnapshot(path), path);
    } catch (const UserFacingError& error) {
        transition(SyncState::unavailable, error.description());
        presentErrorAlert(error.description());
    }
}

void VeskDocumentController::saveRecoveryDocumentToNewFile() {
    const std::optional<QString> path = chooseRecoveryLocation();
    if (!path)
        return;
    const DocumentService::VeskDocument document = m_sessionController.recoveryDocument();
    const QByteArray bytes = m_documentService.serialize(document).toUtf8();
    FileIdentity saved;
    try {
        saved = m_documentService.save(bytes, *path);
    } catch (const UserFacingError& error) {
        presentErrorAlert(error.description());
        return;
    }
    loadSession(document);
    applyPersistedSnapshot(bytes, *path, saved);
    updateCurrentFileURL(*path, false);
}

// The session is rescued into a new file beside the old one; the file it could not be kept in sync with, or
// one that cannot be written, is refused, and the user is asked again. Once nothing is at the list's own
// path any more, putting the list back there is the natural way out.
std::optional<QString> VeskDocumentController::chooseRecoveryLocation() {
    QString suggested = m_selectedFileURL ? unusedCopyPath(*m_selectedFileURL) : QStringLiteral("Vesk.vesk");
    while (const std::optional<QString> path = m_filePanels.chooseNewTaskListLocation(suggested)) {
        const std::optional<QString> refusal = recoveryLocationRefusal(*path);
        if (!refusal)
            return path;
        m_alerts.runModal({fileProblemTitle, *refusal, {}});
        suggested = *path;
    }
    return std::nullopt;
}

std::optional<QString> VeskDocumentController::recoveryLocationRefusal(const QString& path) const {
    const QFileInfo target(path);
    const QString name = target.fileName();
    if (m_selectedFileURL && isSameExistingFile(target, QFileInfo(*m_selectedFileURL)))
        return QStringLiteral(
                   "“%1” is the file this task list couldn’t be kept in sync with. Choose a new name.")
            .arg(name);
    if (target.exists() && !FileAttributes::of(path).isWritable())
        return QStringLiteral("“%1” is read-only. Choose another name.").arg(name);
    return std::nullopt;
}

// MARK: - Moves

// A move notice alone does not tell a rename from a save that set the file aside as a backup, whose new file
// may take the name at any later moment. The document keeps its path until its next safe sync point or save
// and follows the file then, unless a file took the old name: that is a change of the path, which the check
// that follows finds.
void VeskDocumentController::handlePresentedItemMove(const QString& path) {
    m_pendingMove = path;
}

void VeskDocumentController::followPendingMove() {
    const std::optional<QString> movedTo = std::exchange(m_pendingMove, std::nullopt);
    if (!movedTo || !m_selectedFileURL || QFileInfo::exists(*m_selectedFileURL))
        return;
    adoptMovedFileURL(*movedTo);
    refreshCurrentFileObservation(*movedTo);
    emit selectedFileURLChanged(*movedTo);
}

void VeskDocumentController::adoptMovedFileURL(const QString& path) {
    if (m_securityScopedAccess.startAccessing(path)) {
        if (m_activeSecurityScopedURL)
            m_securityScopedAccess.stopAccessing(*m_activeSecurityScopedURL);
        m_activeSecurityScopedURL = path;
    }
    setFileURL(path);
}
