// The list's life: observing the session and the document, keeping the layout current, and the widget
// events that are not gestures.
#include "panel/VeskPanelRootView.h"

#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/PanelKeyboardMonitor.h"
#include "panel/WindowState.h"

#include <QApplication>
#include <QScrollBar>
#include <utility>

VeskPanelRootView::VeskPanelRootView(VeskDocumentController& documentController, WindowState& windowState,
                                     Scheduler& scheduler, ShellCommands* shellCommands,
                                     std::function<bool()> isSearchFieldFocused, QWidget* parent)
    : QAbstractScrollArea(parent), m_documentController(documentController),
      m_session(documentController.sessionController()), m_windowState(windowState), m_scheduler(scheduler),
      m_isSearchFieldFocused(std::move(isSearchFieldFocused)),
      m_editors(
          m_session, m_documentController, m_scheduler, *viewport(), *this,
          [this](bool isSelected, bool isCompleted) { return editorTextColor(isSelected, isCompleted); },
          [this] { return this->isSearchFieldFocused(); }),
      m_rowDrag(m_session, [this] { return taskRowTops(); }),
      m_dragAutoScroll(m_scheduler, *verticalScrollBar()),
      m_selectionReveal(m_session, m_scheduler, m_rowLayout, *verticalScrollBar(), *this),
      m_keyCommands(m_session, m_scheduler, shellCommands, *this),
      m_mouseGestures(m_session, m_rowLayout, m_selectionReveal, *verticalScrollBar(), *viewport(),
                      [this](double y) { return layoutIndexAt(y); }) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Window);
    setFocusPolicy(Qt::StrongFocus);
    observeSession();
    connect(&m_documentController, &VeskDocumentController::changed, this,
            &VeskPanelRootView::scheduleRelayout);
    connect(&m_editors, &PanelEditors::heightChanged, this, [this] {
        m_revealsCaretAfterLayout = true;
        scheduleRelayout();
    });
    connect(&m_editors, &PanelEditors::caretMoved, this, &VeskPanelRootView::revealEditorCaret);
    connect(&m_editors, &PanelEditors::editorPressed, this, &VeskPanelRootView::tapEditor);
    // The search field taking the focus withdraws an open editor's request for it still to come.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == window() && this->isSearchFieldFocused())
            m_editors.syncWithSession();
    });
    connect(&m_shellCollapse, &CompletionShellCollapse::progressed, this,
            &VeskPanelRootView::scheduleRelayout);
    connect(&TaskTextLayoutCache::shared(), &TaskTextLayoutCache::linkRegionsComputed, viewport(),
            qOverload<>(&QWidget::update));
    // Whether the window is key changes colours only, the open editors' included, never a row's height.
    connect(&m_windowState, &WindowState::changed, this, &VeskPanelRootView::finishLayout);
    followGestures();
}

// The pointer's gestures and a drag: what they ask of the list and what they change in its drawing.
void VeskPanelRootView::followGestures() {
    connect(&m_mouseGestures, &PanelMouseGestures::taskRowTapped, this, &VeskPanelRootView::tapTaskRow);
    connect(&m_mouseGestures, &PanelMouseGestures::inputRowTapped, this, &VeskPanelRootView::tapInputRow);
    connect(&m_mouseGestures, &PanelMouseGestures::contextMenuRequested, this,
            &VeskPanelRootView::openContextMenu);
    connect(&m_mouseGestures, &PanelMouseGestures::taskDragStarted, this,
            &VeskPanelRootView::beginDraggingTask);
    connect(&m_rowDrag, &PanelRowDrag::repaintNeeded, viewport(), qOverload<>(&QWidget::update));
    connect(&m_dragAutoScroll, &DragAutoScroll::scrolled, this, &VeskPanelRootView::reorderUnderPointer);
}

VeskPanelRootView::~VeskPanelRootView() {
    for (const QObject* part : std::initializer_list<const QObject*>{
             &m_session.taskList(), &m_session.listSession(), &m_session.timedMoves()})
        part->disconnect(this);
}

// MARK: - Observing the session

void VeskPanelRootView::observeSession() {
    const TaskList& tasks = m_session.taskList();
    tasks.connectChanges(this, &VeskPanelRootView::scheduleRelayout);
    // The expanded row shows its task's whole text: an edit of that text, an undo or redo, a reload from the
    // file measures the row again. (A task moved to another section never stays selected, so it is never
    // expanded there.)
    connect(&tasks, &TaskList::edited, this, [this](const QUuid& id) {
        if (m_selectionReveal.expandedTaskID() == id)
            m_selectionReveal.refitExpandedRow();
    });
    connect(&tasks, &TaskList::reloaded, &m_selectionReveal, &SelectionRevealAnimator::refitExpandedRow);
    const ListSession& list = m_session.listSession();
    connect(&list, &ListSession::selectionChanged, this, &VeskPanelRootView::handleSelectionChange);
    connect(&list, &ListSession::editStateChanged, this, &VeskPanelRootView::handleEditStateChange);
    connect(&list, &ListSession::filterChanged, this, &VeskPanelRootView::handleFilterChange);
    // The steps of a drag's live reorder reveal nothing: the list follows the pointer, not the selection.
    connect(&list, &ListSession::revealRequested, this, [this] {
        if (!m_rowDrag.draggedTaskID())
            m_selectionReveal.scheduleReveal();
    });
    const TimedMoves& moves = m_session.timedMoves();
    connect(&moves, &TimedMoves::transitionsChanged, this, &VeskPanelRootView::scheduleRelayout);
    connect(&moves, &TimedMoves::shellLeft, this, [this](const CompletionShellState& shell) {
        if (isVisible())
            m_shellCollapse.start(m_rowLayout, shell);
    });
}

// A new selection changes no row but the heights of the rows it expands or collapses, which are remeasured
// on their own, and the colours of the open editors.
void VeskPanelRootView::handleSelectionChange() {
    m_contextMenuTargetItemID.reset();
    m_selectionReveal.syncExpandedSelection();
    m_editors.syncWithSession();
    viewport()->update();
}

// The session keeps its rows while a new search text shows the same tasks, so a key that hides none of
// them lays nothing out.
void VeskPanelRootView::handleFilterChange() {
    if (!m_rowLayout.isLaidOutFrom(m_session.renderedRows()))
        scheduleRelayout();
}

void VeskPanelRootView::handleEditStateChange() {
    // The input row opens selected, and a row made selected is revealed as the session's reveals show rows:
    // whole, with their margin below it.
    const bool inputRowOpened = m_session.isCreatingNewItem() && !m_isInputRowOpen;
    m_isInputRowOpen = m_session.isCreatingNewItem();
    if (inputRowOpened && m_session.selection() == SessionSelection::input())
        m_selectionReveal.scheduleReveal();
    m_editors.closeEditorsTheSessionClosed();
    m_selectionReveal.syncExpandedSelection();
    scheduleRelayout();
}

void VeskPanelRootView::scheduleRelayout() {
    m_layoutDirty = true;
    postLayoutUpdate();
}

void VeskPanelRootView::scheduleRowRemeasure(const QUuid& id) {
    markRowForRemeasure(id);
    postLayoutUpdate();
}

// Only the height of the task's row changes; a shrinking shell keeps its own, so it needs the whole layout.
void VeskPanelRootView::markRowForRemeasure(const QUuid& id) {
    if (m_shellCollapse.transition().leavingShell)
        m_layoutDirty = true;
    else
        m_rowsToRemeasure.insert(id);
}

void VeskPanelRootView::postLayoutUpdate() {
    viewport()->update();
    if (m_relayoutPosted)
        return;
    m_relayoutPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPosted = false;
            updateLayout();
        },
        Qt::QueuedConnection);
}

void VeskPanelRootView::updateLayout() {
    if (m_layoutDirty)
        relayout();
    else if (!m_rowsToRemeasure.isEmpty())
        remeasureRows();
}

const PanelRowLayout& VeskPanelRootView::rowLayout() {
    updateLayout();
    return m_rowLayout;
}

void VeskPanelRootView::relayout() {
    m_layoutDirty = false;
    m_rowsToRemeasure.clear();
    m_rowLayout.layOut(m_session.renderedRows(), rowPresentation(), m_shellCollapse.transition());
    finishLayout();
}

void VeskPanelRootView::remeasureRows() {
    m_rowLayout.remeasure(std::exchange(m_rowsToRemeasure, {}), rowPresentation());
    finishLayout();
}

// Copies share their storage with the view's own, so a layout step takes them at no cost.
PanelRowLayout::Presentation VeskPanelRootView::rowPresentation() const {
    const auto& edit = m_session.inlineEditState();
    return {m_session.isCreatingNewItem() ? std::optional(m_session.inputDraft()) : std::nullopt,
            m_editors.inputHeight(),
            edit ? std::optional(edit->itemID) : std::nullopt,
            m_editors.editHeights(),
            m_selectionReveal.expandedTaskID(),
            m_selectionReveal.presentationStates()};
}

void VeskPanelRootView::finishLayout() {
    updateScrollRange();
    m_editors.closeEditorsTheSessionClosed();
    m_editors.syncWithSession();
    placeEditors();
    if (std::exchange(m_revealsCaretAfterLayout, false))
        revealEditorCaret();
    viewport()->update();
}

void VeskPanelRootView::placeEditors() {
    m_editors.place(m_rowLayout, verticalScrollBar()->value());
}

void VeskPanelRootView::updateScrollRange() {
    const int pageHeight = viewport()->height();
    verticalScrollBar()->setPageStep(pageHeight);
    verticalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_rowLayout.contentHeight())) - pageHeight));
}

// MARK: - Places

std::optional<qsizetype> VeskPanelRootView::layoutIndexAt(double y) {
    return rowLayout().indexAt(y);
}

std::optional<QRectF> VeskPanelRootView::rowRect(const SessionSelection& selection) {
    return rowLayout().rowRect(selection);
}

double VeskPanelRootView::visibleHeight() const {
    return viewport()->height();
}

// MARK: - Events

// Collapsed rows are one line tall at any width, so a new width remeasures only the rows that wrap their
// text: the expanded selection and the task being edited. A long list is then laid out once when its window
// opens, although showing the scroll bar narrows the list right after.
void VeskPanelRootView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_rowLayout.width()) {
        m_rowLayout.setWidth(viewport()->width());
        m_selectionReveal.refitExpandedRow();
        if (const auto& edit = m_session.inlineEditState())
            markRowForRemeasure(edit->itemID);
    }
    if (m_layoutDirty || !m_rowsToRemeasure.isEmpty())
        updateLayout();
    else
        finishLayout();
}

void VeskPanelRootView::scrollContentsBy(int, int) {
    placeEditors();
    viewport()->update();
}

void VeskPanelRootView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The monitor watches the window this list is the content of, editors and search field included.
    if (!m_keyboardMonitor && parentWidget()) {
        m_keyboardMonitor = new PanelKeyboardMonitor(
            parentWidget(), [this](QKeyEvent* key) { return keyAction(key).has_value(); },
            [this](QWidget* receiver, QKeyEvent* key) {
                return handleKeyDown(key) || deliverTypedAheadKey(receiver, key);
            });
    }
    m_selectionReveal.syncExpandedSelection();
    m_selectionReveal.scheduleReveal();
}

void VeskPanelRootView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        scheduleRelayout();
}
