#pragma once

#include "app/DocumentRegistry.h"
#include "app/RecentFiles.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "panel/ShellCommands.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class Alerts;
class FilePanels;
class FilePresenters;
class LinkOpener;
class Pasteboard;
class QSettings;
class Scheduler;
class SecurityScopedAccess;
class GlobalShortcuts;
struct GlobalShortcutStatus;
class ImageClipboard;
class CapturedTaskText;
class KeyboardControlsPanelController;
class PreferencesView;
class StatusItemController;
class WelcomeWindowController;

// The one controller of the running program: opening, creating and closing files, the files reopened at
// launch, showing and hiding the windows, the count of Next tasks in the tray, and the capture and clipboard
// commands. The open documents are kept by a DocumentRegistry and the recent files by RecentFiles; this
// class answers for both to the menus. Main thread only.
class AppController final : public QObject, public ShellCommands {
    Q_OBJECT

public:
    struct Services {
        // What every open document needs; the scheduler and the alerts serve the shell as well.
        VeskDocumentController::Services document;
        // The system-wide shortcuts; none where the program runs without them (tests).
        GlobalShortcuts* globalShortcuts = nullptr;
        // The screen capture engine and the clipboard's images; none where they are not needed (tests).
        ScreenCaptureCoordinator* screenCaptureCoordinator = nullptr;
        ImageClipboard* imageClipboard = nullptr;
    };

    // The names of the two system-wide shortcuts.
    static const QString togglePanelShortcutName;
    static const QString captureScreenTaskShortcutName;

    AppController(QSettings& userDefaults, const Services& services, QObject* parent = nullptr);
    ~AppController() override;

    void startAppShellIfNeeded();
    // The files the shell's start reopens, as found on disk now; none when no files were kept open.
    std::optional<QStringList> storedOpenDocumentPaths() const;
    void togglePanel();
    // Shows every document window, the active one in front; the welcome window when none is open.
    void showAllWindows();
    // Asks about each list whose changes are not in its file, as closing its window asks, then tells that the
    // program leaves (`quitConfirmed`); Cancel keeps it running.
    void quit();

    // Documents.
    void createNewVeskFile();
    void openFile();
    bool openFile(const QString& path, bool keepingExistingAccess = false);
    // Opens the files; one alert tells every one that could not be opened, after `tellOutcome` heard why
    // none could, or nothing when one could. True when one could.
    bool openFiles(const QStringList& paths,
                   const std::function<void(const std::optional<QString>& failure)>& tellOutcome = {});
    void closeDocumentWindow(const QUuid& id) { m_documents.close(id); }
    void setActiveDocumentController(VeskDocumentController* document) { m_documents.setActive(document); }
    VeskDocumentController* activeDocumentController() const { return m_documents.active(); }
    SessionController* activeSessionController() const;
    bool hasCurrentFile() const;
    std::optional<QString> activeFileURL() const;
    // Shows the active list's file in the desktop's file manager.
    void showActiveFileInFileManager();
    QList<DocumentContext> orderedDocumentContexts() const { return m_documents.ordered(); }

    // Recent files.
    const QList<RecentFileEntry>& recentFiles() const { return m_recentFiles.entries(); }
    void openRecentFile(const RecentFileEntry& entry);
    void clearRecentFiles() { m_recentFiles.clear(); }

    // The tray icon.
    bool showMenuBarIcon() const { return m_showMenuBarIcon; }
    void setShowMenuBarIcon(bool show);
    StatusItemController* statusItemController() const { return m_statusItemController.get(); }
    WelcomeWindowController& welcomeWindowController();
    // "3 tasks in Next across open files".
    static QString nextCountDescription(qsizetype count);

    // Capture and clipboard commands.
    bool isTaskCaptureInProgress() const { return m_isTaskCaptureInProgress; }
    bool canCaptureTaskFromScreen() const;
    bool canCreateTaskFromClipboard() const { return canCaptureTaskFromScreen(); }
    void captureTaskFromScreen();
    void createTaskFromClipboard() override;

    // The Settings window, made on first use and kept.
    void showSettings();
    QWidget* settingsWindow() const;

    // The keyboard-controls panel.
    void toggleKeyboardControls() override;
    KeyboardControlsPanelController& keyboardControlsPanelController();

signals:
    // Any change the menus depend on: the active document, its session or file, recent files, busy state.
    void changed();
    // A new top-level window of documents was made; it has no menu bar yet.
    void documentWindowMade(QMainWindow* window);
    // Quit was not cancelled: the program leaves now.
    void quitConfirmed();

private:
    // How a global shortcut stands; "Not set" and nothing more without the shortcuts.
    GlobalShortcutStatus globalShortcutStatus(const QString& name) const;
    // Documents.
    void followDocument(const DocumentContext& context);
    void followSession(VeskDocumentController& document);
    void tabContextIntoExistingWindowIfPossible(const DocumentContext& context);
    void revealDocumentContext(const DocumentContext& context);
    void presentErrorAlert(const QString& message);
    // Opens the file or brings it forward; what went wrong when neither could be done.
    std::optional<QString> problemOpening(const QString& path, bool keepingExistingAccess);
    QString filePanelStartFolder() const;
    void postMenuBarCountUpdate();
    void updateMenuBarCount();
    void showWelcomeWindow();
    void subscribeToApplication();
    void registerGlobalShortcuts();

    // Capture and clipboard commands.
    bool isCaptureDestinationAvailable(const QString& unavailableTitle, const QString& unavailableMessage);
    void finishScreenCapture(const ScreenCaptureCoordinator::Outcome& outcome,
                             const QList<QPointer<QWidget>>& hiddenWindows,
                             const QPointer<QWidget>& keyWindow, std::optional<quint32> frontmost,
                             const QPointer<VeskDocumentController>& destination);
    void presentScreenCaptureMessage(const QString& title, const QString& message);
    void presentScreenCaptureError(const UserFacingError& error, bool isPermissionDenied);
    void presentScreenRecordingReset();
    void presentScreenRecordingResetFailure();
    void openScreenRecordingSettings();
    // Whether the task was added.
    bool insertCapturedTask(const CapturedTaskText& task, VeskDocumentController& destination,
                            const QString& unavailableTitle);
    void recognizeClipboardImage(const QImage& image, QPointer<VeskDocumentController> destination);
    void setTaskCaptureInProgress(bool inProgress);
    void migratePersistedHotKeyIfNeeded();

    // Restore.
    void persistOpenDocuments();
    void storeOpenDocuments(const QStringList& paths);
    QStringList orderedOpenDocumentURLs() const;
    bool restoreOpenDocumentsIfPossible();

    QSettings& m_userDefaults;
    Services m_services;
    RecentFiles m_recentFiles;
    std::unique_ptr<StatusItemController> m_statusItemController;
    std::unique_ptr<WelcomeWindowController> m_welcomeWindowController;
    std::unique_ptr<KeyboardControlsPanelController> m_keyboardControlsPanelController;
    QPointer<PreferencesView> m_settingsWindow;
    bool m_isTaskCaptureInProgress = false;
    std::optional<QString> m_lastFilePanelFolder;
    bool m_hasStartedShell = false;
    bool m_isRestoringOpenDocuments = false;
    QStringList m_lastPersistedOpenDocumentURLs;
    bool m_showMenuBarIcon = true;
    // Last, so that it goes first: the windows close while everything they report to is still there.
    DocumentRegistry m_documents;
};
