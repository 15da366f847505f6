/*
 * Drives one document window: it builds the page and its root view on first show and places it as
 * a tab in a top-level group window. It keeps the page's title, count, mismatch bar and search
 * field in step with the document controller and session. Window delegate calls, application focus
 * changes and key events on the search field all route through it. The page pointer is the shared
 * state: once the page is closed it is null, and most methods then do nothing.
 */
#include "panel/VeskPanelController.h"

#include "core/Scheduler.h"
#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/DocumentWindow.h"
#include "panel/FileMismatchBar.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelRootView.h"
#include "platform/ActiveWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

VeskPanelController::VeskPanelController(VeskDocumentController& documentController, Scheduler& scheduler,
                                         QSettings& settings, ShellCommands* shellCommands, QObject* parent)
    : QObject(parent), m_documentController(documentController), m_scheduler(scheduler), m_settings(settings),
      m_shellCommands(shellCommands) {
    // A document change can alter the file name, the count, the sync state and the search text, so
    // both refreshes run.
    connect(&m_documentController, &VeskDocumentController::changed, this, [this] {
        refreshDisplayedMetadata();
        refreshToolbarState();
    });
    // The title counts the Next tasks; the search field shows the search text.
    const SessionController& session = m_documentController.sessionController();
    // Keeps the "N next" count current as sections change.
    session.taskList().connectSectionChanges(this, &VeskPanelController::refreshWindowMetadata);
    connect(&session.listSession(), &ListSession::filterChanged, this,
            &VeskPanelController::refreshToolbarState);
    // Every focus change in the application arrives here; rememberPageFocus keeps only those
    // inside this page.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { rememberPageFocus(now); });
}

VeskPanelController::~VeskPanelController() {
    // Removes the page from its group and deletes it, so no window outlives its controller.
    closePanel();
}

VeskPanelRootView* VeskPanelController::rootView() const {
    // The static_cast relies on makePanel having made a VeskPanelRootView the page's content.
    return m_panel ? static_cast<VeskPanelRootView*>(m_panel->content()) : nullptr;
}

QString VeskPanelController::itemCountLabel(qsizetype count) {
    // Example: 3 gives "3 next".
    return QString::number(count) + QStringLiteral(" next");
}

// MARK: - Showing and hiding

void VeskPanelController::makePanel() {
    // The root view's callback may outlive this controller; through the QPointer it then answers
    // false instead of reading a dead object.
    QPointer<VeskPanelController> self(this);
    auto* rootView = new VeskPanelRootView(m_documentController, m_windowState, m_scheduler, m_shellCommands,
                                           [self] { return self && self->isSearchFieldFocused(); });
    connect(rootView, &VeskPanelRootView::searchFieldFocusRequested, this,
            &VeskPanelController::focusSearchField);
    connect(rootView, &VeskPanelRootView::searchFieldResignRequested, this,
            &VeskPanelController::resignSearchFieldFocus);
    m_panel = new DocumentWindow(rootView);
    connect(m_panel, &DocumentWindow::closeRequested, this, &VeskPanelController::windowShouldClose);
    connect(m_panel, &DocumentWindow::didBecomeKey, this, &VeskPanelController::windowDidBecomeKey);
    connect(m_panel, &DocumentWindow::didResignKey, this, &VeskPanelController::windowDidResignKey);
    connect(m_panel->fileMismatchBar(), &FileMismatchBar::reloadRequested, &m_documentController,
            &VeskDocumentController::reloadFromDisk);
    connect(m_panel->fileMismatchBar(), &FileMismatchBar::saveToNewFileRequested, &m_documentController,
            &VeskDocumentController::saveToNewFile);
    QLineEdit* field = m_panel->searchField();
    // The field is seeded before textChanged is connected, so seeding writes nothing back to the
    // session.
    field->setText(m_documentController.sessionController().filterQuery());
    // Lets eventFilter see the field's key presses and focus changes before the field handles
    // them.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_documentController.sessionController().setFilterQuery(text); });
    // Before the page joins a group, it has its title and count.
    applyWindowMetadata();
}

TabGroupWindow* VeskPanelController::makeTabGroup() {
    auto* group = new TabGroupWindow(m_settings);
    // Emitted as soon as the group exists, before any page is inserted.
    emit windowMade(group);
    return group;
}

TabGroupWindow* VeskPanelController::tabGroup() const {
    return m_panel ? m_panel->tabGroup() : nullptr;
}

void VeskPanelController::showPanel() {
    if (!m_panel) {
        makePanel();
        // A new window joins the frontmost group as its last tab.
        TabGroupWindow* group = TabGroupWindow::frontmost();
        if (!group)
            group = makeTabGroup();
        // Taken from whichever group the page joins, whether it was found in front or just made.
        m_didRestoreSavedFrame = group->didRestoreSavedFrame();
        group->insertPage(m_panel, group->pages().size());
    }
    // The page may now be in a different group, so the pagesChanged connection is made again.
    refreshTabOrderObservation();
    refreshWindowMetadata();
    refreshToolbarState();
    m_windowState.setActive(isPanelFrontmost());
    TabGroupWindow* group = tabGroup();
    // The page becomes current before its group is raised, so the window comes up showing it.
    group->setCurrentPage(m_panel);
    ActiveWindow::bringToFront(group);
    // Focus is restored last, once the page is current and its window is in front.
    restorePageFocus();
}

void VeskPanelController::hidePanel() {
    // The session is told before the window hides, and the toolbar then shows its new state.
    m_documentController.sessionController().prepareForPanelDismissal();
    refreshToolbarState();
    if (TabGroupWindow* group = tabGroup())
        group->hide();
    m_windowState.setActive(false);
}

void VeskPanelController::closePanel() {
    // Tab-order signals stop before the page leaves its group.
    disconnect(m_tabWindowsObservation);
    if (m_panel) {
        // A page on its way out reports nothing more: its resignation would lay out a list about to go.
        m_panel->disconnect(this);
        if (TabGroupWindow* group = tabGroup())
            group->removePage(m_panel);
        // m_panel is a QPointer and reads as null afterwards, so tabGroup() and the other guards
        // see no window.
        delete m_panel;
    }
    m_windowState.setActive(false);
}

bool VeskPanelController::isPanelFrontmost() const {
    const TabGroupWindow* group = tabGroup();
    // All five must hold: the group exists, is visible, is not minimized, is the active window and
    // shows this page.
    return group && group->isVisible() && !group->isMinimized() && QApplication::activeWindow() == group &&
           group->currentPage() == m_panel;
}

bool VeskPanelController::owns(const QWidget* window) const {
    return m_panel && m_panel == window;
}

const QObject* VeskPanelController::tabGroupIdentity() const {
    // Pages in one group share it as their identity; a page without a group stands for itself.
    if (TabGroupWindow* group = tabGroup())
        return group;
    return m_panel;
}

// MARK: - Tabs

QList<DocumentWindow*> VeskPanelController::tabbedWindowsInDisplayOrder() const {
    if (!m_panel)
        return {};
    if (const TabGroupWindow* group = tabGroup())
        return group->pages();
    return {m_panel};
}

void VeskPanelController::insertTabbedWindow(VeskPanelController& other, qsizetype index) {
    // Both windows must exist and differ; otherwise nothing changes and nothing is emitted.
    if (!m_panel || !other.m_panel || m_panel == other.m_panel)
        return;
    TabGroupWindow* group = tabGroup();
    // A page without a group first gets a new one with itself at index 0, so `index` counts from
    // it.
    if (!group) {
        group = makeTabGroup();
        group->insertPage(m_panel, 0);
    }
    group->insertPage(other.m_panel, index);
    refreshTabOrderObservation();
    // Both pages may have changed groups, so each renews its observation and its title.
    other.refreshTabOrderObservation();
    emit tabOrderChanged();
    refreshDisplayedMetadata();
    other.refreshDisplayedMetadata();
}

// Reinserts each page in the group at its controller's position in `controllers`, then has each
// controller renew its observation and metadata.
void VeskPanelController::normalizeTabbedWindowOrder(const QList<VeskPanelController*>& controllers) {
    TabGroupWindow* group = tabGroup();
    if (!group)
        return;
    QList<DocumentWindow*> target;
    for (const VeskPanelController* controller : controllers) {
        if (controller->m_panel)
            target.append(controller->m_panel);
    }
    // With no pages to place, the order is left as it is and no signal goes out.
    if (target.isEmpty())
        return;
    for (qsizetype position = 0; position < target.size(); ++position) {
        if (group->pages().contains(target[position]))
            group->insertPage(target[position], position);
    }
    refreshTabOrderObservation();
    for (VeskPanelController* controller : controllers) {
        controller->refreshTabOrderObservation();
        controller->refreshDisplayedMetadata();
    }
    emit tabOrderChanged();
}

void VeskPanelController::refreshTabOrderObservation() {
    disconnect(m_tabWindowsObservation);
    TabGroupWindow* group = tabGroup();
    if (!group)
        return;
    // The group's change is handed to the scheduler, so tabOrderChanged is not emitted from inside
    // the group's own signal.
    m_tabWindowsObservation = connect(group, &TabGroupWindow::pagesChanged, this,
                                      [this] { m_scheduler.post(this, [this] { emit tabOrderChanged(); }); });
}

// MARK: - Metadata

namespace {

// The file name without the task lists' extension. Any other name is shown whole, so that a backup such as
// "list.vesk~" is told from its list; so is ".vesk", a hidden file's whole name rather than an empty title.
QString documentTitle(const QString& path) {
    // Examples: "list.vesk" gives "list", "List.VESK" gives "List" as the match ignores case, and
    // ".vesk" stays whole.
    const QString name = QFileInfo(path).fileName();
    const QString extension = QStringLiteral(".vesk");
    if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
        return name.chopped(extension.size());
    return name;
}

} // namespace

void VeskPanelController::applyWindowMetadata() {
    const std::optional<QString>& path = m_documentController.selectedFileURL();
    // Without a page or a file path the title is left alone.
    if (!m_panel || !path)
        return;
    const qsizetype count = m_documentController.sessionController().workingItemIDs().size();
    m_panel->setMetadata(documentTitle(*path), itemCountLabel(count), *path);
}

void VeskPanelController::refreshWindowMetadata() {
    applyWindowMetadata();
}

void VeskPanelController::refreshDisplayedMetadata() {
    refreshWindowMetadata();
    // Applied now and once more on a later turn, by which time tab or document changes that are
    // still under way have finished.
    m_scheduler.post(this, [this] { refreshWindowMetadata(); });
}

// MARK: - Delegate answers

bool VeskPanelController::windowShouldClose() {
    // The window never closes itself: false always comes back, and only a confirmed close emits
    // closeRequested for the owner to act on.
    if (m_documentController.confirmClose())
        emit closeRequested();
    return false;
}

void VeskPanelController::windowDidBecomeKey() {
    // The page is marked active before its focus returns, and becameKey goes out last.
    m_windowState.setActive(true);
    restorePageFocus();
    emit becameKey();
}

// Only while the page has the keys: hiding a page or its window moves the focus without the person asking.
void VeskPanelController::rememberPageFocus(const QWidget* focus) {
    const TabGroupWindow* group = tabGroup();
    // Focus outside this page, or landing while another page has the keys, leaves the remembered
    // choice unchanged.
    if (focus && group && group->keyPage() == m_panel && m_panel->isAncestorOf(focus))
        m_searchFieldHeldFocus = focus == m_panel->searchField();
}

// A page shown again, by a tab switch or its window brought back to the front, goes on where its keys went:
// the search field, or else the list or its open editor, never the field when the keys were not there.
void VeskPanelController::restorePageFocus() {
    // Expects the page to exist; both callers run only once it is made.
    if (m_searchFieldHeldFocus)
        m_panel->searchField()->setFocus(Qt::OtherFocusReason);
    else if (!rootView()->holdsFocus())
        rootView()->focusListOrEditor();
}

void VeskPanelController::windowDidResignKey() {
    m_windowState.setActive(false);
}

// MARK: - Search field

void VeskPanelController::refreshToolbarState() {
    if (!m_panel)
        return;
    const auto state = m_documentController.syncState();
    FileMismatchBar* bar = m_panel->fileMismatchBar();
    // Only a file changed outside is there to be read again: a gone, unreadable or unwritable one is not.
    bar->setProblem(m_documentController.blockedReason(),
                    state == VeskDocumentController::SyncState::externallyModifiedConflicted);
    // The bar shows only in sync states that block editing.
    bar->setVisible(VeskDocumentController::blocksEditing(state));
    QLineEdit* field = m_panel->searchField();
    const QString& query = m_documentController.sessionController().filterQuery();
    // While the field has focus, the typed text is never replaced by the session's query.
    if (!field->hasFocus() && field->text() != query)
        field->setText(query);
}

bool VeskPanelController::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the window is being destroyed its field still sends events, but no key presses.
    if (event->type() == QEvent::KeyPress && m_panel && watched == m_panel->searchField())
        return handleSearchFieldKey(static_cast<QKeyEvent*>(event)->key());
    // The session mirrors whether the search field has focus, from its focus-in and focus-out
    // events.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_panel &&
        watched == m_panel->searchField())
        m_documentController.sessionController().setSearchFieldFocused(event->type() == QEvent::FocusIn);
    // Every other event reaches its target unchanged.
    return QObject::eventFilter(watched, event);
}

bool VeskPanelController::handleSearchFieldKey(int key) {
    SessionController& session = m_documentController.sessionController();
    switch (key) {
    // Escape empties both the session's query and the field, then hands focus back to the list.
    case Qt::Key_Escape:
        session.setFilterQuery(QString());
        m_panel->searchField()->clear();
        resignSearchFieldFocus();
        return true;
    // Up and Down move the list's selection while the keys stay in the field; returning true
    // consumes them.
    case Qt::Key_Up:
        session.moveSelectionUp();
        return true;
    case Qt::Key_Down:
        session.moveSelectionDown();
        return true;
    // Any other key falls through to the field as typing.
    default:
        return false;
    }
}

void VeskPanelController::focusSearchField() {
    if (!m_panel)
        return;
    QLineEdit* field = m_panel->searchField();
    field->setFocus(Qt::ShortcutFocusReason);
    // The caret goes to the end of the text on a later turn, once the focus change has been
    // handled.
    m_scheduler.post(field, [field] { field->setCursorPosition(int(field->text().size())); });
}

void VeskPanelController::resignSearchFieldFocus() {
    if (!m_panel)
        return;
    m_panel->searchField()->clearFocus();
    VeskPanelRootView* target = rootView();
    // The list or editor is focused on a later turn, with the root view as context, once the field
    // has given up focus.
    m_scheduler.post(target, [target] { target->focusListOrEditor(); });
}

bool VeskPanelController::isSearchFieldFocused() const {
    // False when there is no page.
    return m_panel && m_panel->searchField()->hasFocus();
}
