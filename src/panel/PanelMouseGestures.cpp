// Clicks, double-clicks, the pointer over links and the start of a drag.
#include "panel/PanelMouseGestures.h"

#include "core/session/SessionController.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelRowLayout.h"
#include "panel/PanelStyle.h"
#include "panel/SelectionRevealAnimator.h"
#include "panel/TaskTextLayout.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <utility>

using namespace PanelGeometry;
using LayoutRow = PanelRowLayout::Row;

// `layoutIndexAt` maps a y in list content coordinates to a layout row index, or to none where no
// row lies.
PanelMouseGestures::PanelMouseGestures(SessionController& session, const PanelRowLayout& rowLayout,
                                       const SelectionRevealAnimator& selectionReveal, QScrollBar& scrollBar,
                                       QWidget& viewport, LayoutIndexAt layoutIndexAt, QObject* parent)
    : QObject(parent), m_session(session), m_rowLayout(rowLayout), m_selectionReveal(selectionReveal),
      m_scrollBar(scrollBar), m_viewport(viewport), m_layoutIndexAt(std::move(layoutIndexAt)) {}

// Adding the scroll bar's value turns a viewport y into a content y before the row lookup.
std::optional<qsizetype> PanelMouseGestures::rowIndexAt(const QPoint& viewportPoint) {
    return m_layoutIndexAt(viewportPoint.y() + m_scrollBar.value());
}

bool PanelMouseGestures::press(const QMouseEvent* event) {
    // Any earlier pending press is dropped first, so a press outside every row leaves no click or
    // drag waiting.
    m_pressPosition.reset();
    m_pressedTaskID.reset();
    const auto index = rowIndexAt(event->position().toPoint());
    if (!index)
        return false;
    const LayoutRow row = m_rowLayout.row(*index);
    // A right press is taken on any row, but only a task row asks for a menu.
    if (event->button() == Qt::RightButton) {
        if (row.kind == LayoutRow::Kind::task)
            emit contextMenuRequested(row.row->as<RenderedRow::Task>()->id,
                                      event->globalPosition().toPoint());
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    if (row.kind == LayoutRow::Kind::task) {
        // The row is selected on release, so that dragging it leaves the selection where it was.
        m_pressPosition = event->position().toPoint();
        m_pressedTaskID = row.row->as<RenderedRow::Task>()->id;
    } else if (row.kind == LayoutRow::Kind::input) {
        // The input row reacts on press, unlike a task row, and leaves nothing pending for release
        // or drag.
        emit inputRowTapped();
    }
    return true;
}

bool PanelMouseGestures::release(const QMouseEvent* event) {
    // Taking and clearing the pending task in one step makes each release count once. A release
    // after a drag has started does nothing, since starting the drag cleared it.
    const auto pressedTaskID = std::exchange(m_pressedTaskID, std::nullopt);
    m_pressPosition.reset();
    if (event->button() != Qt::LeftButton || !pressedTaskID)
        return false;
    // A click on a link opens it instead of selecting the row.
    if (const auto link = linkRegionAt(event->position().toPoint()))
        m_session.openLink(link->tooltip);
    else
        emit taskRowTapped(*pressedTaskID, false);
    return true;
}

bool PanelMouseGestures::doubleClick(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    // The release that ends the pair is no click of its own.
    m_pressPosition.reset();
    m_pressedTaskID.reset();
    const auto index = rowIndexAt(event->position().toPoint());
    // The first click of the pair opened the link; the row's text, its link in raw form, is not for editing.
    if (!index || linkRegionAt(event->position().toPoint()))
        return true;
    // The second click emits with true, which tells it apart from the single tap the first release
    // already sent.
    if (const LayoutRow row = m_rowLayout.row(*index); row.kind == LayoutRow::Kind::task)
        emit taskRowTapped(row.row->as<RenderedRow::Task>()->id, true);
    return true;
}

bool PanelMouseGestures::move(const QMouseEvent* event) {
    // The distance is measured as a Manhattan length. With a drag distance of 10, a move of 6
    // right and 5 down (11) starts the drag.
    if ((event->buttons() & Qt::LeftButton) && m_pressPosition && m_pressedTaskID &&
        (event->position().toPoint() - *m_pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        const QUuid id = *m_pressedTaskID;
        const QPoint grabPoint = *m_pressPosition;
        // The press is cleared before emitting, so later moves of the same drag do not start it
        // again.
        m_pressPosition.reset();
        m_pressedTaskID.reset();
        // A task the session places in no section starts no drag, though the move is still taken.
        if (const auto section = m_session.section(id))
            emit taskDragStarted(id, *section, grabPoint);
        return true;
    }
    // With no drag, the cursor becomes a hand over links, and the move is left for others to
    // handle.
    m_viewport.setCursor(linkRegionAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                   : Qt::ArrowCursor);
    return false;
}

void PanelMouseGestures::showLinkTooltip(const QHelpEvent* event) {
    if (const auto region = linkRegionAt(event->pos()))
        QToolTip::showText(event->globalPos(), region->tooltip, &m_viewport);
    else
        QToolTip::hideText();
}

std::optional<LinkRegion> PanelMouseGestures::linkRegionAt(const QPoint& viewportPoint) {
    const double y = viewportPoint.y() + m_scrollBar.value();
    const auto index = m_layoutIndexAt(y);
    if (!index)
        return std::nullopt;
    const LayoutRow row = m_rowLayout.row(*index);
    if (row.kind != LayoutRow::Kind::task)
        return std::nullopt;
    const auto* task = row.row->as<RenderedRow::Task>();
    const auto width = displayContentWidth(m_rowLayout.width());
    const SessionItem* item = m_session.itemsByID().find(task->id);
    // There are no links while this task is being edited in place, before the list has a usable
    // width, or once the item is gone.
    if ((m_session.inlineEditState() && m_session.inlineEditState()->itemID == task->id) || !width || !item)
        return std::nullopt;
    const QRectF text = m_rowLayout.textRect(row);
    // A row counts as expanded while its reveal shows it expanded or while it is the task being
    // expanded.
    const bool expanded = m_selectionReveal.presentationStates().value(task->id).visibleExpanded ||
                          m_selectionReveal.expandedTaskID() == task->id;
    // The title's links, then, in an expanded row, those of the note below it.
    const auto regionIn = [&](const QString& raw, const QFont& font, std::optional<int> lineLimit,
                              double top) -> std::optional<LinkRegion> {
        const LinkedText& linked = TaskTextLayout::linkedText(raw);
        // Only regions already in the shared cache for this text, width, font and line limit are
        // used; a cache miss finds no link rather than laying the text out.
        const auto regions = TaskTextLayoutCache::shared().cachedLinkRegions(
            LinkLayoutKey(linked.text, *width, font, lineLimit));
        // Region rects are relative to the text block, so the point is shifted by the text's left
        // edge and the block's top.
        const QPointF local(viewportPoint.x() - text.left(), y - top);
        for (const LinkRegion& region : regions.value_or(QList<LinkRegion>())) {
            if (region.rect.contains(local))
                return region;
        }
        return std::nullopt;
    };
    const QFont font = PanelRowLayout::taskFont(*row.row);
    // A collapsed row shows one line of title, so only links on that line count.
    if (const auto region =
            regionIn(item->title, font, expanded ? std::nullopt : std::optional(1), text.top()))
        return region;
    if (!expanded || !item->note || item->note->isEmpty())
        return std::nullopt;
    // The note starts below the title's full measured height plus the 4-point note spacing.
    const double noteTop =
        text.top() + TaskTextLayout::measuredDisplayTextHeight(item->title, *width, font) + noteSpacing;
    return regionIn(*item->note, PanelStyle::subheadlineFont(), std::nullopt, noteTop);
}
