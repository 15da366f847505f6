#include "panel/VeskPanelRootView.h"

#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/GrowingTextView.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelKeyboardMonitor.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"
#include "panel/WindowState.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>
#include <utility>

using namespace PanelGeometry;

VeskPanelRootView::VeskPanelRootView(VeskDocumentController& documentController, WindowState& windowState,
                                     Scheduler& scheduler, ShellCommands* shellCommands,
                                     std::function<bool()> isSearchFieldFocused, QWidget* parent)
    : QAbstractScrollArea(parent), m_documentController(documentController),
      m_session(documentController.sessionController()), m_windowState(windowState), m_scheduler(scheduler),
      m_shellCommands(shellCommands), m_isSearchFieldFocused(std::move(isSearchFieldFocused)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    qApp->installEventFilter(this);
    viewport()->setBackgroundRole(QPalette::Window);
    setFocusPolicy(Qt::StrongFocus);
    m_lastSelection = m_session.selection();
    m_lastShell = m_session.completionShell();
    connect(&m_session, &SessionController::changed, this, &VeskPanelRootView::handleSessionChange);
    connect(&m_documentController, &VeskDocumentController::changed, this,
            &VeskPanelRootView::scheduleRelayout);
    connect(&m_windowState, &WindowState::changed, this, &VeskPanelRootView::scheduleRelayout);
}

VeskPanelRootView::~VeskPanelRootView() {
    m_session.disconnect(this);
    qApp->removeEventFilter(this);
}

// MARK: - Observing the session

void VeskPanelRootView::handleSessionChange() {
    closeEditorsTheSessionClosed();
    if (m_session.selection() != m_lastSelection) {
        m_lastSelection = m_session.selection();
        m_contextMenuTargetItemID.reset();
        syncExpandedSelection();
    }
    const auto editedItemID =
        m_session.inlineEditState() ? std::optional(m_session.inlineEditState()->itemID) : std::nullopt;
    if (editedItemID != m_lastEditedItemID) {
        m_lastEditedItemID = editedItemID;
        syncExpandedSelection();
    }
    if (m_session.completionShell() != m_lastShell) {
        if (m_lastShell && !m_session.completionShell() && m_session.isApplyingAnimatedListChange())
            startCompletionTransition(*m_lastShell);
        m_lastShell = m_session.completionShell();
    }
    if (m_session.selectionRevealRevision() != m_lastRevealRevision) {
        m_lastRevealRevision = m_session.selectionRevealRevision();
        scheduleReveal();
    }
    // A step changes no row but the heights of the rows it expands or collapses, which are remeasured
    // on their own.
    if (m_session.isApplyingSelectionStep())
        viewport()->update();
    else
        scheduleRelayout();
}

void VeskPanelRootView::scheduleRelayout() {
    m_layoutDirty = true;
    postLayoutUpdate();
}

// Only the height of the task's row changes; a shrinking shell keeps its own, so it needs the whole layout.
void VeskPanelRootView::scheduleRowRemeasure(const QUuid& id) {
    if (m_completionTransition.leavingShell) {
        scheduleRelayout();
        return;
    }
    m_rowsToRemeasure.insert(id);
    postLayoutUpdate();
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

const QList<VeskPanelRootView::LayoutRow>& VeskPanelRootView::layoutRows() {
    updateLayout();
    return m_rowLayout.rows();
}

void VeskPanelRootView::relayout() {
    m_layoutDirty = false;
    m_rowsToRemeasure.clear();
    m_rowLayout.layOut(m_session.renderedRows(), rowPresentation(), m_completionTransition);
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
            m_inputEditorHeight,
            edit ? std::optional(edit->itemID) : std::nullopt,
            m_editEditorHeights,
            m_expandedSelectionTaskID,
            m_selectionPresentationStates};
}

void VeskPanelRootView::finishLayout() {
    updateScrollRange();
    closeEditorsTheSessionClosed();
    syncInputEditor();
    syncInlineEditor();
    placeEditors();
    viewport()->update();
}

void VeskPanelRootView::updateScrollRange() {
    const int pageHeight = viewport()->height();
    verticalScrollBar()->setPageStep(pageHeight);
    verticalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_rowLayout.contentHeight())) - pageHeight));
}

// MARK: - Places

std::optional<qsizetype> VeskPanelRootView::layoutIndexAt(double y) {
    layoutRows();
    return m_rowLayout.indexAt(y);
}

std::optional<QRectF> VeskPanelRootView::rowRect(const QString& id) {
    layoutRows();
    return m_rowLayout.rowRect(id);
}

// MARK: - Editors

GrowingTextView* VeskPanelRootView::makeEditor() {
    auto* editor = new GrowingTextView(m_scheduler, viewport());
    editor->show();
    return editor;
}

void VeskPanelRootView::syncInputEditor() {
    if (!m_session.isCreatingNewItem())
        return;
    const bool isNew = !m_inputEditor;
    if (isNew) {
        m_inputEditor = makeEditor();
        m_inputEditor->setFont(PanelStyle::title3Font());
        connect(m_inputEditor, &GrowingTextView::textEdited, this,
                [this](const QString& text) { m_session.setInputDraft(text); });
        connect(m_inputEditor, &GrowingTextView::submitted, this, [this] { m_session.addItemFromInput(); });
        connect(m_inputEditor, &GrowingTextView::cancelled, this,
                [this] { m_session.cancelAddingNewItem(); });
        connect(m_inputEditor, &GrowingTextView::measuredHeightChanged, this, [this](double height) {
            m_inputEditorHeight = height;
            scheduleRelayout();
        });
    }
    const bool isSelected = m_session.selection() == SessionSelection::input();
    m_inputEditor->setBoundText(m_session.inputDraft());
    if (isNew)
        m_inputEditor->moveCursor(QTextCursor::End);
    m_inputEditor->setBoundHeight(m_inputEditorHeight);
    m_inputEditor->setEditable(!VeskDocumentController::blocksEditing(m_documentController.syncState()));
    m_inputEditor->setTextColor(isSelected ? selectedForegroundColor() : PanelStyle::labelColor(palette()));
    m_inputEditor->setFocusRequested(isSelected);
}

void VeskPanelRootView::syncInlineEditor() {
    const auto& edit = m_session.inlineEditState();
    if (!edit)
        return;
    const auto section = m_session.section(edit->itemID);
    if (!section)
        return;
    if (!m_inlineEditor) {
        const QUuid id = edit->itemID;
        m_inlineEditor = makeEditor();
        m_inlineEditorItemID = id;
        m_inlineEditor->setFont(PanelStyle::taskFont(*section));
        m_inlineEditor->setBoundText(edit->draftText);
        // Editing goes on from the end of the text, as in any text field just opened.
        m_inlineEditor->moveCursor(QTextCursor::End);
        connect(m_inlineEditor, &GrowingTextView::textEdited, this,
                [this](const QString& text) { m_session.updateInlineEditDraft(text); });
        connect(m_inlineEditor, &GrowingTextView::submitted, this, [this] { m_session.commitInlineEdit(); });
        connect(m_inlineEditor, &GrowingTextView::cancelled, this, [this] { m_session.cancelInlineEdit(); });
        connect(m_inlineEditor, &GrowingTextView::measuredHeightChanged, this, [this, id](double height) {
            m_editEditorHeights.insert(id, height);
            scheduleRelayout();
        });
    }
    const bool isSelected = m_session.selection() == SessionSelection::task(edit->itemID);
    m_inlineEditor->setBoundText(edit->draftText);
    m_inlineEditor->setEditable(!VeskDocumentController::blocksEditing(m_documentController.syncState()));
    m_inlineEditor->setTextColor(isSelected ? selectedForegroundColor()
                                 : *section == TaskSection::completed
                                     ? PanelStyle::secondaryLabelColor(palette())
                                     : PanelStyle::labelColor(palette()));
    m_inlineEditor->setFocusRequested(true);
}

void VeskPanelRootView::placeEditors() {
    const double scroll = verticalScrollBar()->value();
    for (const LayoutRow& row : m_rowLayout.rows()) {
        GrowingTextView* editor = nullptr;
        if (row.kind == LayoutRow::Kind::input)
            editor = m_inputEditor;
        else if (row.kind == LayoutRow::Kind::task && m_inlineEditorItemID &&
                 row.row->as<RenderedRow::Task>()->id == *m_inlineEditorItemID)
            editor = m_inlineEditor;
        if (!editor)
            continue;
        QRectF rect = m_rowLayout.textRect(row).translated(0, -scroll);
        editor->setGeometry(rect.toAlignedRect());
        if (editor == m_inlineEditor)
            m_inlineEditor->setBoundHeight(row.textHeight);
    }
}

// MARK: - Events

void VeskPanelRootView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_rowLayout.setWidth(viewport()->width());
    relayout();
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
    syncExpandedSelection();
    scheduleReveal();
}

void VeskPanelRootView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        scheduleRelayout();
}

void VeskPanelRootView::mousePressEvent(QMouseEvent* event) {
    m_pressPosition.reset();
    m_pressedTaskID.reset();
    const auto index = layoutIndexAt(event->position().y() + verticalScrollBar()->value());
    if (!index)
        return QAbstractScrollArea::mousePressEvent(event);
    const LayoutRow row = m_rowLayout.rows()[*index];
    if (event->button() == Qt::RightButton) {
        if (row.kind == LayoutRow::Kind::task)
            openContextMenu(row.row->as<RenderedRow::Task>()->id, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    if (row.kind == LayoutRow::Kind::task) {
        // The row is selected on release, so that dragging it leaves the selection where it was.
        m_pressPosition = event->position().toPoint();
        m_pressedTaskID = row.row->as<RenderedRow::Task>()->id;
    } else if (row.kind == LayoutRow::Kind::input) {
        tapInputRow();
    }
}

void VeskPanelRootView::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressedTaskID = std::exchange(m_pressedTaskID, std::nullopt);
    m_pressPosition.reset();
    if (event->button() != Qt::LeftButton || !pressedTaskID)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    // A click on a link opens it instead of selecting the row.
    if (const auto link = linkRegionAt(event->position().toPoint()))
        m_session.openLink(link->tooltip);
    else
        tapTaskRow(*pressedTaskID, false);
}

void VeskPanelRootView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const auto index = layoutIndexAt(event->position().y() + verticalScrollBar()->value());
    if (index && m_rowLayout.rows()[*index].kind == LayoutRow::Kind::task)
        tapTaskRow(m_rowLayout.rows()[*index].row->as<RenderedRow::Task>()->id, true);
}

void VeskPanelRootView::tapTaskRow(const QUuid& id, bool isDoubleClick) {
    cancelPendingReveal();
    m_contextMenuTargetItemID.reset();
    emit searchFieldResignRequested();
    if (m_session.inlineEditState() && m_session.inlineEditState()->itemID != id)
        m_session.cancelInlineEdit();
    m_session.select(SessionSelection::task(id));
    if (isDoubleClick)
        m_session.startEditingItem(id);
    setFocus(Qt::MouseFocusReason);
}

void VeskPanelRootView::tapInputRow() {
    cancelPendingReveal();
    emit searchFieldResignRequested();
    m_session.select(SessionSelection::input());
}

std::optional<LinkRegion> VeskPanelRootView::linkRegionAt(const QPoint& viewportPoint) {
    const double y = viewportPoint.y() + verticalScrollBar()->value();
    const auto index = layoutIndexAt(y);
    if (!index || m_rowLayout.rows()[*index].kind != LayoutRow::Kind::task)
        return std::nullopt;
    const LayoutRow& row = m_rowLayout.rows()[*index];
    const auto* task = row.row->as<RenderedRow::Task>();
    const auto width = displayContentWidth(scrollContentWidth());
    if ((m_session.inlineEditState() && m_session.inlineEditState()->itemID == task->id) || !width)
        return std::nullopt;
    const QRectF text = m_rowLayout.textRect(row);
    const bool expanded = m_selectionPresentationStates.value(task->id).visibleExpanded ||
                          m_expandedSelectionTaskID == task->id;
    // The title's links, then, in an expanded row, those of the note below it.
    const auto regionIn = [&](const QString& raw, const QFont& font, std::optional<int> lineLimit,
                              double top) -> std::optional<LinkRegion> {
        const LinkedText& linked = TaskTextLayout::linkedText(raw);
        const auto regions = TaskTextLayoutCache::shared().cachedLinkRegions(
            LinkLayoutKey(linked.text, *width, font, lineLimit));
        const QPointF local(viewportPoint.x() - text.left(), y - top);
        for (const LinkRegion& region : regions.value_or(QList<LinkRegion>())) {
            if (region.rect.contains(local))
                return region;
        }
        return std::nullopt;
    };
    const QFont font = PanelRowLayout::taskFont(*row.row);
    if (const auto region =
            regionIn(task->title, font, expanded ? std::nullopt : std::optional(1), text.top()))
        return region;
    if (!expanded || !task->note || task->note->isEmpty())
        return std::nullopt;
    const double noteTop =
        text.top() + TaskTextLayout::measuredDisplayTextHeight(task->title, *width, font) + noteSpacing;
    return regionIn(*task->note, PanelStyle::subheadlineFont(), std::nullopt, noteTop);
}

void VeskPanelRootView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && m_pressPosition && m_pressedTaskID &&
        (event->position().toPoint() - *m_pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        const QUuid id = *m_pressedTaskID;
        m_pressPosition.reset();
        m_pressedTaskID.reset();
        if (const auto section = m_session.section(id))
            beginDraggingTask(id, *section);
        return;
    }
    viewport()->setCursor(linkRegionAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                    : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool VeskPanelRootView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto region = linkRegionAt(help->pos()))
            QToolTip::showText(help->globalPos(), region->tooltip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
