#pragma once

#include "core/Scheduler.h"
#include "core/session/SessionModels.h"
#include "panel/CompletionShellCollapse.h"
#include "panel/DragAutoScroll.h"
#include "panel/PanelEditors.h"
#include "panel/PanelKeyCommands.h"
#include "panel/PanelMouseGestures.h"
#include "panel/PanelRowDrag.h"
#include "panel/PanelRowLayout.h"
#include "panel/SelectionRevealAnimator.h"
#include "panel/TaskTextLayoutCache.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <functional>

class PanelKeyboardMonitor;
namespace PanelCommandTable {
struct TaskItem;
}
class QKeyEvent;
class QMenu;
class TabGroupWindow;

class SessionController;
class ShellCommands;
class VeskDocumentController;
class WindowState;

// The content of a document window: the three sections of the task list in a scrolling list, drawn
// row by row, with real editors only for the input row and an in-place edit. Only rows near the visible
// area are drawn; collapsed rows take their height from font metrics alone.
class VeskPanelRootView final : public QAbstractScrollArea,
                                private SelectionRevealAnimator::List,
                                private PanelKeyCommands::List {
    Q_OBJECT

public:
    using SelectionPresentationState = PanelRowLayout::SelectionPresentationState;
    using LayoutRow = PanelRowLayout::Row;
    using DropTarget = PanelRowLayout::DropTarget;

    // `shellCommands` serve the keys of the application's commands, where an application runs;
    // `isSearchFieldFocused` tells the keyboard map to leave the window's search field its keys.
    VeskPanelRootView(VeskDocumentController& documentController, WindowState& windowState,
                      Scheduler& scheduler, ShellCommands* shellCommands,
                      std::function<bool()> isSearchFieldFocused, QWidget* parent = nullptr);
    ~VeskPanelRootView() override;

    // The laid-out list, current as of the last change.
    const PanelRowLayout& rowLayout();
    double scrollContentWidth() const { return m_rowLayout.width(); }
    const std::optional<QUuid>& expandedSelectionTaskID() const { return m_selectionReveal.expandedTaskID(); }
    const QHash<QUuid, SelectionPresentationState>& selectionPresentationStates() const {
        return m_selectionReveal.presentationStates();
    }
    GrowingTextView* inputEditor() const { return m_editors.inputEditor(); }
    GrowingTextView* inlineEditor() const { return m_editors.inlineEditor(); }

    // Colour rules.
    QColor selectionBackgroundColor() const;
    QColor selectedForegroundColor() const;
    QColor backgroundColor(const SessionSelection& selection) const;
    QColor taskIconColor(const RenderedRow& row, TaskSection section) const;
    QColor taskForegroundColor(const RenderedRow& row) const;
    bool showsContextMenuTargetOutline(const SessionSelection& selection) const;
    QColor editorTextColor(bool isSelected, bool isCompleted) const;

    // The keyboard map: whether the window's key monitor consumes a key press, acting on it.
    bool handleKeyDown(QKeyEvent* event);
    bool isKeyboardNavigationBurstActive() const override;

    // The keyboard focus of the page: the open editor, else the list.
    void focusListOrEditor();
    bool holdsFocus() const;

    // The context menu of a task row, its target outline, and the drop side of dragging.
    std::unique_ptr<QMenu> taskContextMenu(const QUuid& id);
    void handleContextMenuPress(const QUuid& id);
    const std::optional<QUuid>& contextMenuTargetItemID() const { return m_contextMenuTargetItemID; }
    const std::optional<QUuid>& draggedTaskID() const { return m_rowDrag.draggedTaskID(); }
    std::optional<DropTarget> dropTargetAt(double viewportY);
    void setDraggedTaskID(const std::optional<QUuid>& id);
    bool validateDrop(const DropTarget& target) const;
    void performLiveReorder(const DropTarget& target);
    bool performDrop(const DropTarget& target);
    // How far from its laid-out place a task row is drawn while it springs to where a reorder put it.
    double reorderOffset(const QUuid& id) const;

signals:
    // The list's keys and clicks move the keyboard focus to and from the window's search field.
    void searchFieldFocusRequested();
    void searchFieldResignRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Observing the session.
    void observeSession();
    void handleSelectionChange();
    void handleFilterChange();
    void handleEditStateChange();
    void scheduleRelayout();
    void scheduleRowRemeasure(const QUuid& id) override;
    void markRowForRemeasure(const QUuid& id);
    void postLayoutUpdate();
    void updateLayout();
    void relayout();
    void remeasureRows();
    void finishLayout();
    PanelRowLayout::Presentation rowPresentation() const;
    void updateScrollRange();
    void placeEditors();
    GrowingTextView* editorTakingKeys() override;
    bool deliverTypedAheadKey(QWidget* receiver, QKeyEvent* event);
    // Scrolls the list so that the caret of the focused editor is in view.
    void revealEditorCaret();

    // Places in the current layout, in list coordinates.
    std::optional<qsizetype> layoutIndexAt(double y);
    std::optional<QRectF> rowRect(const SessionSelection& selection) override;

    // What the selection reveal animator asks besides.
    bool isShowing() const override { return isVisible(); }
    double visibleHeight() const override;

    // Painting.
    void paintHeader(QPainter& painter, const LayoutRow& row) const;
    void paintTaskRow(QPainter& painter, const LayoutRow& row);
    void paintTaskRowBody(QPainter& painter, const LayoutRow& row, double lift);
    QRectF taskRowRect(const LayoutRow& row) const;
    void paintInputRow(QPainter& painter, const LayoutRow& row) const;
    void paintIcon(QPainter& painter, const LayoutRow& row, const QFont& font) const;
    void paintTaskText(QPainter& painter, const LayoutRow& row);
    void paintDragLift(QPainter& painter, const QRectF& rowRect, double lift) const;
    void requestLinkRegions(const QString& text, double width, const QFont& font,
                            std::optional<int> lineLimit);

    // Gestures.
    void followGestures();
    void tapTaskRow(const QUuid& id, bool isDoubleClick);
    void tapInputRow();
    void tapEditor(const SessionSelection& row);
    void selectTappedRow(const SessionSelection& row);

    // Keys.
    std::optional<std::function<void()>> keyAction(const QKeyEvent* event);
    bool isSearchFieldFocused() const override;
    void requestSearchFieldFocus() override;
    TabGroupWindow* tabGroup() const override;

    // Context menu and dragging.
    void addMenuItem(QMenu& menu, const PanelCommandTable::TaskItem& command, const QUuid& id);
    void openContextMenu(const QUuid& id, const QPoint& globalPosition);
    void beginDraggingTask(const QUuid& id, TaskSection section, const QPoint& grabPoint);
    void reorderUnderPointer(double viewportY);
    RowReorderSpring::Tops taskRowTops();

    VeskDocumentController& m_documentController;
    SessionController& m_session;
    WindowState& m_windowState;
    Scheduler& m_scheduler;
    std::function<bool()> m_isSearchFieldFocused;

    // View state.
    std::optional<QUuid> m_contextMenuTargetItemID;

    // Layout and its helpers.
    PanelRowLayout m_rowLayout;
    bool m_layoutDirty = true;
    QSet<QUuid> m_rowsToRemeasure;
    bool m_relayoutPosted = false;
    bool m_revealsCaretAfterLayout = false;
    // Whether the input row was open at the last change of the edit state: it is revealed when it opens.
    bool m_isInputRowOpen = false;

    // The parts that edit and animate the list; the list draws what they leave it.
    PanelEditors m_editors;
    CompletionShellCollapse m_shellCollapse;
    PanelRowDrag m_rowDrag;
    DragAutoScroll m_dragAutoScroll;
    SelectionRevealAnimator m_selectionReveal;
    PanelKeyCommands m_keyCommands;
    PanelMouseGestures m_mouseGestures;

    // Gestures.
    PanelKeyboardMonitor* m_keyboardMonitor = nullptr;
    bool m_isDeliveringTypedAheadKey = false;
};
