#include "app/DocumentRegistry.h"

#include "core/document/FileSystemError.h"
#include "platform/FileAttributes.h"

#include <algorithm>
#include <utility>

namespace {

std::optional<FileIdentity> identityOf(const QString& path) {
    try {
        return FileAttributes::of(path).identity;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

// However each path reaches it: through a link, as its target, as another hard link of it or written
// differently. Two documents of one file would each save over the other's changes.
bool isSameFile(const QString& path, const QString& otherPath) {
    if (path == otherPath)
        return true;
    const auto file = identityOf(path);
    const auto other = file ? identityOf(otherPath) : std::nullopt;
    return other && other->device == file->device && other->inode == file->inode;
}

} // namespace

// One open file: its document and the window that shows it. The window is made second and goes first, as
// it keeps a reference to the document.
class DocumentRegistry::OpenFile final : public QObject {
public:
    OpenFile(const VeskDocumentController::Services& services, QSettings& userDefaults,
             ShellCommands* shellCommands, QObject* parent)
        : QObject(parent), document(services),
          panel(document, services.scheduler, userDefaults, shellCommands) {}

    DocumentContext context() { return {&document, &panel}; }

    VeskDocumentController document;
    VeskPanelController panel;
};

DocumentRegistry::DocumentRegistry(const VeskDocumentController::Services& services, QSettings& userDefaults,
                                   ShellCommands* shellCommands, QObject* parent)
    : QObject(parent), m_services(services), m_userDefaults(userDefaults), m_shellCommands(shellCommands) {}

// The windows close here, while the registry can still answer what their going sets off; the documents go
// with the registry's children.
DocumentRegistry::~DocumentRegistry() {
    for (OpenFile* openFile : std::as_const(m_openFiles)) {
        openFile->panel.closePanel();
        openFile->document.prepareForDisposal();
    }
}

DocumentContext DocumentRegistry::makeDocument() {
    auto* openFile = new OpenFile(m_services, m_userDefaults, m_shellCommands, this);
    m_openFiles.append(openFile);
    VeskDocumentController* document = &openFile->document;
    const QUuid id = document->id();
    connect(&openFile->panel, &VeskPanelController::becameKey, this, [this, document] {
        setActive(document);
        document->handleSafeSyncPoint();
    });
    connect(&openFile->panel, &VeskPanelController::closeRequested, this, [this, id] { close(id); });
    const DocumentContext context = openFile->context();
    emit documentOpened(context);
    return context;
}

// Everything goes at once, even when the window's own close request asked for it: nothing of the window
// runs after it has asked, and the document must not save or report anything once its file is closed.
void DocumentRegistry::close(const QUuid& id) {
    const auto found = std::find_if(m_openFiles.begin(), m_openFiles.end(), [&id](const OpenFile* openFile) {
        return openFile->document.id() == id;
    });
    if (found == m_openFiles.end())
        return;
    OpenFile* openFile = *found;
    m_openFiles.erase(found);
    openFile->document.prepareForDisposal();
    if (m_active == &openFile->document)
        setActive(m_openFiles.isEmpty() ? nullptr : &m_openFiles.first()->document);
    openFile->panel.closePanel();
    emit documentClosed(id);
    delete openFile;
}

QList<DocumentContext> DocumentRegistry::ordered() const {
    QList<DocumentContext> contexts;
    for (OpenFile* openFile : m_openFiles)
        contexts.append(openFile->context());
    return contexts;
}

QList<DocumentContext> DocumentRegistry::orderedActiveLast() const {
    QList<DocumentContext> contexts = ordered();
    const auto active =
        std::find_if(contexts.begin(), contexts.end(), [this](const DocumentContext& context) {
            return context.documentController == m_active;
        });
    if (active != contexts.end())
        std::rotate(active, active + 1, contexts.end());
    return contexts;
}

std::optional<DocumentContext> DocumentRegistry::find(const QUuid& id) const {
    for (OpenFile* openFile : m_openFiles) {
        if (openFile->document.id() == id)
            return openFile->context();
    }
    return std::nullopt;
}

std::optional<DocumentContext> DocumentRegistry::findFile(const QString& path) const {
    for (OpenFile* openFile : m_openFiles) {
        const std::optional<QString> open = openFile->document.selectedFileURL();
        if (open && isSameFile(path, *open))
            return openFile->context();
    }
    return std::nullopt;
}

void DocumentRegistry::setActive(VeskDocumentController* document) {
    if (m_active == document)
        return;
    m_active = document;
    emit activeDocumentChanged(document);
}
