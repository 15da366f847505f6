// Clicks, double-clicks, the pointer over links and the start of a drag.
#include "core/session/SessionController.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"
#include "panel/VeskPanelRootView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <utility>

using namespace PanelGeometry;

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
    m_selectionReveal.cancelPendingReveal();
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
    m_selectionReveal.cancelPendingReveal();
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
    const bool expanded = selectionPresentationStates().value(task->id).visibleExpanded ||
                          expandedSelectionTaskID() == task->id;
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
