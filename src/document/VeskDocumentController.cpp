#include "document/VeskDocumentController.h"

#include "core/document/DiskReader.h"
#include "core/document/FileChangedError.h"
#include "core/document/FileSystemError.h"
#include "platform/Alerts.h"
#include "platform/FileAttributes.h"
#include "platform/HeapPages.h"
#include "platform/PresentedFileObserver.h"
#include "platform/SecurityScopedAccess.h"

#include <QDir>
#include <QFileInfo>

const QString VeskDocumentController::fileProblemTitle = QStringLiteral("Vesk hit a file problem");

namespace {

const QString noLongerAvailable = QStringLiteral("The backing file is no longer available.");
const QString noLongerReadable = QStringLiteral("The backing file can no longer be read.");
const QString noPermissionToSave = QStringLiteral("You don’t have permission to save this file anymore.");
const QString onReadOnlyFileSystem = QStringLiteral("The backing file is on a read-only file system.");
const QString cannotBeChanged = QStringLiteral("The backing file can no longer be changed.");
const QString wontOverwrite =
    QStringLiteral("This file changed outside Vesk, and Vesk won’t overwrite those external changes.");
const QString keptByInterruptedSave =
    QStringLiteral("A newer copy of this list was kept when saving it was interrupted, and “%1” is damaged. "
                   "Restore writes that copy back to the file.");
const QString restore = QStringLiteral("Restore");
const QString cancel = QStringLiteral("Cancel");
// Longer than a long list takes to be shown after it is loaded, so that making its file text ahead does not
// hold the window back.
constexpr std::chrono::milliseconds fileTextPreparationDelay{1000};

QString unwritableDescription(FileAttributes::WriteRefusal refusal) {
    switch (refusal) {
    case FileAttributes::WriteRefusal::readOnlyFileSystem:
        return onReadOnlyFileSystem;
    case FileAttributes::WriteRefusal::immutable:
        return cannotBeChanged;
    case FileAttributes::WriteRefusal::none:
    case FileAttributes::WriteRefusal::permission:
        break;
    }
    return noPermissionToSave;
}

} // namespace

VeskDocumentController::FileAccessError::FileAccessError(Case errorCase, const QString& description)
    : UserFacingError(description), m_case(errorCase) {}

VeskDocumentController::FileAccessError VeskDocumentController::FileAccessError::unreadableAsVesk() {
    return FileAccessError(
        Case::unreadableAsVesk,
        QStringLiteral("The backing file changed and Vesk can no longer read it as a Vesk document."));
}

// Opening a file for the first time, nothing about it changed: it never was a task list.
VeskDocumentController::FileAccessError
VeskDocumentController::FileAccessError::notATaskList(const QString& path) {
    return FileAccessError(
        Case::unreadableAsVesk,
        QStringLiteral("“%1” isn’t a Vesk task list.").arg(FileSystemError::displayName(path)));
}

bool VeskDocumentController::blocksEditing(SyncState state) {
    return state == SyncState::externallyModifiedConflicted || state == SyncState::unavailable ||
           state == SyncState::unwritable;
}

VeskDocumentController::VeskDocumentController(const Services& services,
                                               std::optional<DocumentService> documentService,
                                               QObject* parent)
    : QObject(parent), m_id(QUuid::createUuid()),
      m_documentService(documentService.value_or(DocumentService())),
      m_securityScopedAccess(services.securityScopedAccess), m_filePresenters(services.filePresenters),
      m_alerts(services.alerts), m_filePanels(services.filePanels),
      m_sessionController(services.scheduler, services.pasteboard, services.linkOpener),
      m_scheduler(services.scheduler) {
    // The session is a member: it goes with this controller and never calls it afterwards.
    m_sessionController.onCommittedChange = [this] { saveCurrentSessionIfPossible(); };
    m_sessionController.setEditingBlocked(false);
}

VeskDocumentController::~VeskDocumentController() = default;

void VeskDocumentController::transition(SyncState state, const QString& blockedReason) {
    m_syncState = state;
    m_blockedReason = blocksEditing(state) ? blockedReason : QString();
    m_sessionController.setEditingBlocked(blocksEditing(state));
    emit changed();
}

// MARK: - Loading and creating

VeskDocumentController::LoadedSnapshot VeskDocumentController::loadStrictSnapshot(const QString& path,
                                                                                  bool opening) const {
    DiskReader::FileContents file = DiskReader::read(path);
    const QString contents = m_documentService.decodedContents(file.bytes, path);
    if (!m_documentService.isRecognizableVeskFile(contents))
        throw opening ? FileAccessError::notATaskList(path) : FileAccessError::unreadableAsVesk();
    return {m_documentService.loadRecognizableDocument(contents), std::move(file.bytes), file.identity};
}

// The session and the record of the file both take what one read of the file found.
void VeskDocumentController::adoptSnapshot(const LoadedSnapshot& snapshot, const QString& path) {
    loadSession(snapshot.document);
    applyPersistedSnapshot(snapshot.bytes, path, snapshot.identity);
}

// A save cut short may have damaged the file and kept its newest text elsewhere; the user decides whether
// that text goes back into the file. What such saves left goes once the file is whole.
void VeskDocumentController::offerTextKeptByInterruptedSave(const QString& path) {
    const std::optional<QString> kept = m_documentService.textKeptByInterruptedSave(path);
    if (kept && m_alerts.runModal({fileProblemTitle,
                                   keptByInterruptedSave.arg(QFileInfo(path).fileName()),
                                   {restore, cancel},
                                   1}) == 0)
        m_documentService.save(*kept, path);
    m_documentService.removeInterruptedSaveLeftovers(path);
}

void VeskDocumentController::loadRecognizedDocument(const QString& path, bool keepingExistingAccess) {
    offerTextKeptByInterruptedSave(path);
    adoptSnapshot(loadStrictSnapshot(path, true), path);
    updateCurrentFileURL(path, keepingExistingAccess);
}

void VeskDocumentController::createNewDocument(const QString& path) {
    const DocumentService::TemplateDocument newFile = m_documentService.loadBundledTemplateDocument();
    const QByteArray bytes = newFile.contents.toUtf8();
    const FileIdentity saved = m_documentService.save(bytes, path);
    loadSession(newFile.document);
    applyPersistedSnapshot(bytes, path, saved);
    updateCurrentFileURL(path, false);
}

void VeskDocumentController::presentErrorAlert(const QString& message) {
    m_alerts.runModal({fileProblemTitle, message, {}});
}

// The first save after a load writes every task of the file text again, which takes a long list's first
// change far longer than later ones. That text is made ahead instead, once the list has had time to be shown.
void VeskDocumentController::loadSession(const DocumentService::VeskDocument& document) {
    m_sessionController.load(document);
    m_fileTextPreparation.cancel();
    m_fileTextPreparation = m_scheduler.after(fileTextPreparationDelay, this, [this] { prepareFileText(); });
}

// A file written as Vesk writes it holds the very bytes made ahead; then one copy of them is kept.
void VeskDocumentController::prepareFileText() {
    const QByteArray text = m_fileText.bytes(m_sessionController.lists());
    if (m_lastPersistedBytes == text)
        m_lastPersistedBytes = text;
    // What the load needed for a moment, such as the file's whole text decoded, is free now, but the
    // allocator keeps its pages for the process until told to give them back.
    HeapPages::returnFreePages();
}

// The file now holds the session's lists as they are; `identity` is the file's as the save or load left it.
void VeskDocumentController::applyPersistedSnapshot(const QByteArray& bytes, const QString& path,
                                                    const FileIdentity& identity) {
    m_lastPersistedLists = m_sessionController.lists();
    m_lastPersistedBytes = bytes;
    m_lastPersistedIdentity = identity;
    transition(SyncState::inSync);
    refreshCurrentFileObservation(path);
}

void VeskDocumentController::setFileURL(const QString& path) {
    m_selectedFileURL = path;
    m_documentColor = documentColor(path);
    emit changed();
}

void VeskDocumentController::updateCurrentFileURL(const QString& path, bool keepingExistingAccess) {
    if (m_activeSecurityScopedURL != path) {
        if (m_activeSecurityScopedURL)
            m_securityScopedAccess.stopAccessing(*m_activeSecurityScopedURL);
        const bool holdsAccess = keepingExistingAccess || m_securityScopedAccess.startAccessing(path);
        m_activeSecurityScopedURL = holdsAccess ? std::optional(path) : std::nullopt;
    }
    m_pendingMove.reset();
    setFileURL(path);
    refreshCurrentFileObservation(path);
    emit selectedFileURLChanged(path);
}

void VeskDocumentController::prepareForDisposal() {
    tearDownFileObservation();
    if (m_activeSecurityScopedURL)
        m_securityScopedAccess.stopAccessing(*m_activeSecurityScopedURL);
    m_activeSecurityScopedURL.reset();
}

// MARK: - Saving

void VeskDocumentController::saveCurrentSessionIfPossible() {
    if (!m_selectedFileURL || m_isPresentingRecoveryAlert || blocksEditing(m_syncState))
        return;
    followPendingMove();
    const QString path = *m_selectedFileURL;
    try {
        const FileIdentity lastSeen = prepareForSave(path);
        const QByteArray bytes = m_fileText.bytes(m_sessionController.lists());
        applyPersistedSnapshot(bytes, path, m_documentService.save(bytes, path, lastSeen, &m_takenOut));
        lookAtTakenOutFiles();
    } catch (const FileChangedError&) {
        // Another program saved the file while this save was under way.
        handleSaveFailure(FileAccessError(FileAccessError::Case::conflict, wontOverwrite));
    } catch (const UserFacingError& error) {
        handleSaveFailure(error);
    }
}

// Gives the identity of the file found, which a save may then replace.
FileIdentity VeskDocumentController::prepareForSave(const QString& path) {
    lookAtTakenOutFiles();
    const FileState file = currentFileState(path);
    if (file.writeRefusal != FileAttributes::WriteRefusal::none)
        throw FileAccessError(FileAccessError::Case::unwritable, unwritableDescription(file.writeRefusal));
    if (!file.contents || isLastPersistedText(*file.contents))
        return file.identity;
    if (hasLocalSessionDivergence())
        throw FileAccessError(FileAccessError::Case::conflict, wontOverwrite);
    // The save may replace only the file whose text the session now holds.
    const LoadedSnapshot snapshot = loadStrictSnapshot(path);
    adoptSnapshot(snapshot, path);
    return snapshot.identity;
}

VeskDocumentController::FileState VeskDocumentController::currentFileState(const QString& path) const {
    const FileAttributes attributes = FileAttributes::of(path);
    if (!attributes.isRegularFile)
        throw FileAccessError(FileAccessError::Case::unavailable, noLongerAvailable);
    if (!attributes.isReadable)
        throw FileAccessError(FileAccessError::Case::unavailable, noLongerReadable);
    if (isAsLastPersisted(attributes))
        return {attributes.identity, std::nullopt, attributes.writeRefusal};
    try {
        const DiskReader::FileContents file = DiskReader::read(path);
        return {file.identity, m_documentService.decodedContents(file.bytes, path), attributes.writeRefusal};
    } catch (const FileSystemError& error) {
        throw FileAccessError(FileAccessError::Case::unavailable,
                              error.isNoSuchFile() ? noLongerAvailable : noLongerReadable);
    }
}

// Decoded as the file's bytes are when read, so that a byte-order mark alone is no change.
bool VeskDocumentController::isLastPersistedText(const QString& contents) const {
    return !m_lastPersistedBytes ||
           m_documentService.decodedContents(*m_lastPersistedBytes, *m_selectedFileURL) == contents;
}

bool VeskDocumentController::isAsLastPersisted(const FileAttributes& attributes) const {
    return m_lastPersistedIdentity && *m_lastPersistedIdentity == attributes.identity;
}

// MARK: - Capture gate

bool VeskDocumentController::canCreateNewItem() const {
    return hasCurrentFile() && !m_sessionController.editingBlocked() &&
           !m_sessionController.hasActiveTaskTransition();
}

bool VeskDocumentController::canCaptureTaskFromScreen() const {
    return canCreateNewItem() && !m_sessionController.isTextEditingActive();
}

bool VeskDocumentController::prepareForCapturedTaskInsertion() {
    if (!m_selectedFileURL || blocksEditing(m_syncState) || m_isPresentingRecoveryAlert)
        return false;
    followPendingMove();
    try {
        prepareForSave(*m_selectedFileURL);
    } catch (const UserFacingError& error) {
        handleSaveFailure(error);
        return false;
    }
    return !blocksEditing(m_syncState);
}

// MARK: - Colour

quint64 VeskDocumentController::stableHash(const QString& text) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

SystemColor VeskDocumentController::documentColor(const QString& path) {
    static constexpr SystemColor palette[] = {SystemColor::red,  SystemColor::green,  SystemColor::teal,
                                              SystemColor::blue, SystemColor::indigo, SystemColor::purple};
    // "." and ".." resolved, links not followed.
    const QString standardized = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return palette[stableHash(standardized.toLower()) % std::size(palette)];
}
