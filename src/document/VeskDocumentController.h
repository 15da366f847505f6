#pragma once

#include "core/Scheduler.h"
#include "core/UserFacingError.h"
#include "core/document/DocumentService.h"
#include "core/document/TakenOutFile.h"
#include "core/session/SessionController.h"
#include "core/session/SessionFileText.h"
#include "platform/FileAttributes.h"
#include "platform/SystemColors.h"

#include <QObject>
#include <QUuid>
#include <memory>

class Alerts;
class FilePanels;
class FilePresenters;
class LinkOpener;
class Pasteboard;
class PresentedFileObserver;
class SecurityScopedAccess;

// Stands behind one document window: owns its session, knows its file, writes the whole file after every
// committed change, watches the file for other programs' changes and stops editing, with an alert, when
// saving would lose something. Main thread only; file reads and writes happen inside the calls.
class VeskDocumentController final : public QObject {
    Q_OBJECT

public:
    enum class SyncState {
        inSync,
        externallyModifiedReloadable,
        externallyModifiedConflicted,
        unavailable,
        unwritable
    };
    static bool blocksEditing(SyncState state);

    class FileAccessError : public UserFacingError {
    public:
        enum class Case { conflict, unavailable, unwritable, unreadableAsVesk };
        FileAccessError(Case errorCase, const QString& description);
        static FileAccessError unreadableAsVesk();
        static FileAccessError notATaskList(const QString& path);
        Case errorCase() const { return m_case; }

    private:
        Case m_case;
    };

    // The desktop services a document needs.
    struct Services {
        Scheduler& scheduler;
        Pasteboard& pasteboard;
        LinkOpener& linkOpener;
        SecurityScopedAccess& securityScopedAccess;
        FilePresenters& filePresenters;
        Alerts& alerts;
        FilePanels& filePanels;
    };

    explicit VeskDocumentController(const Services& services,
                                    std::optional<DocumentService> documentService = std::nullopt,
                                    QObject* parent = nullptr);
    ~VeskDocumentController() override;

    const QUuid& id() const { return m_id; }
    SessionController& sessionController() { return m_sessionController; }
    const SessionController& sessionController() const { return m_sessionController; }

    const std::optional<QString>& selectedFileURL() const { return m_selectedFileURL; }
    SystemColor documentColor() const { return m_documentColor; }
    SyncState syncState() const { return m_syncState; }
    // What happened to the file, in the words of the alert that blocked editing; empty while not blocked.
    const QString& blockedReason() const { return m_blockedReason; }
    bool hasCurrentFile() const { return m_selectedFileURL.has_value(); }

    bool canCreateNewItem() const;
    bool canCaptureTaskFromScreen() const;
    bool prepareForCapturedTaskInsertion();

    // Both throw UserFacingError and leave the controller as it was when they fail.
    void createNewDocument(const QString& path);
    void loadRecognizedDocument(const QString& path, bool keepingExistingAccess);
    void prepareForDisposal();
    void handleSafeSyncPoint();

    // While the state blocks editing: the two ways back to a list that is saved.
    void reloadFromDisk();
    void saveToNewFile();
    // Whether closing the window would lose what the session holds: it can no longer be saved, and its file
    // does not hold it.
    bool holdsChangesNotOnDisk() const;
    // Asked before the window closes: what is not on disk is saved to a new file, or given up, only when the
    // user says so. False keeps the window open.
    bool confirmClose();

    // The colour a file gets, the same for a path in every run whatever the case of its letters.
    static SystemColor documentColor(const QString& path);
    static quint64 stableHash(const QString& text);

signals:
    // Emitted after every change of the file, its colour or the sync state.
    void changed();
    // The new path, whenever the file is set or follows a move.
    void selectedFileURLChanged(const std::optional<QString>& path);

private:
    // The title of every file-problem alert.
    static const QString fileProblemTitle;

    struct LoadedSnapshot {
        DocumentService::VeskDocument document;
        QByteArray bytes;
        FileIdentity identity;
    };
    struct FileState {
        // Of the file the contents were read from, when they were.
        FileIdentity identity;
        // None when the file is still the one this controller last wrote or read: nothing to compare.
        std::optional<QString> contents;
        FileAttributes::WriteRefusal writeRefusal;
    };

    // Loading and saving.
    void saveCurrentSessionIfPossible();
    FileIdentity prepareForSave(const QString& path);
    void loadSession(const DocumentService::VeskDocument& document);
    void prepareFileText();
    void applyPersistedSnapshot(const QByteArray& bytes, const QString& path, const FileIdentity& identity);
    void adoptSnapshot(const LoadedSnapshot& snapshot, const QString& path);
    bool isLastPersistedText(const QString& contents) const;
    void updateCurrentFileURL(const QString& path, bool keepingExistingAccess);
    // `opening` when the file is opened, not read again.
    LoadedSnapshot loadStrictSnapshot(const QString& path, bool opening = false) const;
    void offerTextKeptByInterruptedSave(const QString& path);
    FileState currentFileState(const QString& path) const;
    bool isAsLastPersisted(const FileAttributes& attributes) const;
    void presentErrorAlert(const QString& message);
    void transition(SyncState state, const QString& blockedReason = {});
    void setFileURL(const QString& path);

    // Outside changes.
    void resolveExternalChangesIfNeeded();
    bool hasLocalSessionDivergence() const;
    void handleSaveFailure(const UserFacingError& error);
    void handleExternalResolutionFailure(const UserFacingError& error);
    void lookAtTakenOutFiles();
    void refreshCurrentFileObservation(const QString& path);
    void tearDownFileObservation();
    void handleChangeNotice();
    void presentConflictAlertIfNeeded(const std::optional<QString>& messageOverride);
    void presentUnavailableAlertIfNeeded(const QString& message);
    void reloadFromDiskDiscardingCurrentSession();
    void saveRecoveryDocumentToNewFile();
    std::optional<QString> chooseRecoveryLocation();
    std::optional<QString> recoveryLocationRefusal(const QString& path) const;
    void handlePresentedItemMove(const QString& path);
    void followPendingMove();
    void adoptMovedFileURL(const QString& path);

    const QUuid m_id;
    const DocumentService m_documentService;
    SecurityScopedAccess& m_securityScopedAccess;
    FilePresenters& m_filePresenters;
    Alerts& m_alerts;
    FilePanels& m_filePanels;
    SessionController m_sessionController;

    std::optional<QString> m_selectedFileURL;
    SystemColor m_documentColor = SystemColor::blue;
    SyncState m_syncState = SyncState::inSync;
    QString m_blockedReason;
    std::optional<QString> m_activeSecurityScopedURL;
    std::unique_ptr<PresentedFileObserver> m_fileObserver;
    // The session's lists and the file's bytes as the last save or load left them. The tasks are compared
    // and the bytes decoded only when the file changed outside, so a save keeps them without that cost.
    std::optional<SessionLists> m_lastPersistedLists;
    std::optional<QByteArray> m_lastPersistedBytes;
    SessionFileText m_fileText;
    Scheduler& m_scheduler;
    Scheduler::Handle m_fileTextPreparation;
    // The file as the last save or load left it; a file that still has it changed in nobody's hands since.
    std::optional<FileIdentity> m_lastPersistedIdentity;
    bool m_isPresentingRecoveryAlert = false;
    // Where the file was last reported to have moved, until the next safe sync point or save decides.
    std::optional<QString> m_pendingMove;
    // Files saves took out of the list's place while another program had them open for writing, and the
    // next look at them.
    TakenOutFiles m_takenOut;
    Scheduler::Handle m_takenOutLook;
};
