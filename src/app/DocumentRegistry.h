#pragma once

#include "app/DocumentContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <optional>

class QSettings;
class ShellCommands;

// The open files, in the order they were opened, and the active one. It makes each file's document and
// window and owns them until the file closes. A window that becomes key makes its document the active one,
// and a window asked to close closes its file. Main thread only.
class DocumentRegistry final : public QObject {
    Q_OBJECT

public:
    // The shell's commands reach every window's list; null where no shell runs.
    DocumentRegistry(const VeskDocumentController::Services& services, QSettings& userDefaults,
                     ShellCommands* shellCommands, QObject* parent = nullptr);
    // Closes the windows and stops watching the files without announcing anything: the files stay the ones
    // that reopen at the next start.
    ~DocumentRegistry() override;

    // A document with its window, not shown yet, last in the order.
    DocumentContext makeDocument();
    // Stops watching the file, closes the window and lets both go; the first remaining document becomes the
    // active one when the closed one was.
    void close(const QUuid& id);

    QList<DocumentContext> ordered() const;
    // The order with the active document moved last, the way the windows come forward.
    QList<DocumentContext> orderedActiveLast() const;
    std::optional<DocumentContext> find(const QUuid& id) const;
    // The document of the file at the path, however the path reaches the file.
    std::optional<DocumentContext> findFile(const QString& path) const;
    bool isEmpty() const { return m_openFiles.isEmpty(); }

    VeskDocumentController* active() const { return m_active; }
    void setActive(VeskDocumentController* document);

signals:
    void documentOpened(const DocumentContext& context);
    // Once its window is closed and before the document goes.
    void documentClosed(const QUuid& id);
    void activeDocumentChanged(VeskDocumentController* document);

private:
    class OpenFile;

    const VeskDocumentController::Services m_services;
    QSettings& m_userDefaults;
    ShellCommands* m_shellCommands;
    QList<OpenFile*> m_openFiles;
    QPointer<VeskDocumentController> m_active;
};
