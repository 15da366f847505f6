// Drawing the rows of a document window, and the colour rules they follow.
#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"
#include "panel/VeskPanelRootView.h"
#include "panel/WindowState.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

using namespace PanelGeometry;

namespace {

// Section captions, which paintHeader upper-cases. Each listed section returns, so falling out of
// the switch is marked unreachable.
const QString sectionTitle(TaskSection section) {
    switch (section) {
    case TaskSection::working:
        return QStringLiteral("Next");
    case TaskSection::inbox:
        return QStringLiteral("Pending");
    case TaskSection::completed:
        return QStringLiteral("Complete");
    }
    Q_UNREACHABLE();
}

// Scales the colour's existing alpha rather than replacing it: a colour at alpha 0.5 with alpha
// 0.9 comes out at 0.45.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

// MARK: - Colour rules

QColor VeskPanelRootView::selectionBackgroundColor() const {
    // In the active window the selection takes the document's own colour; in an inactive one it
    // falls back to the muted selection colour.
    return m_windowState.isActive()
               ? PanelStyle::documentColor(m_documentController.documentColor(), palette())
               : PanelStyle::unemphasizedSelectionColor(palette());
}

QColor VeskPanelRootView::selectedForegroundColor() const {
    return m_windowState.isActive() ? PanelStyle::alternateSelectedTextColor()
                                    : PanelStyle::labelColor(palette());
}

// Selection outranks completion: a selected completed task gets the selected foreground, while an
// unselected one gets the secondary colour.
QColor VeskPanelRootView::editorTextColor(bool isSelected, bool isCompleted) const {
    if (isSelected)
        return selectedForegroundColor();
    return isCompleted ? PanelStyle::secondaryLabelColor(palette()) : PanelStyle::labelColor(palette());
}

// Precedence runs editing, then selection, then drag. A task counts as editing whenever it is
// inline-edited, even unselected. The input row counts as editing whenever it is selected, so it
// then always gets the 90% shade. A dragged, unselected task gets a faint tint: white at alpha 13
// on dark palettes, black at alpha 9 on light ones.
QColor VeskPanelRootView::backgroundColor(const SessionSelection& selection) const {
    const auto& edit = m_session.inlineEditState();
    const bool isEditing = (selection.isTask() && edit && edit->itemID == *selection.taskID()) ||
                           (selection == SessionSelection::input() && m_session.selection() == selection);
    if (isEditing)
        return withAlpha(selectionBackgroundColor(), 0.9);
    if (m_session.selection() == selection)
        return selectionBackgroundColor();
    if (selection.isTask() && m_rowDrag.draggedTaskID() == selection.taskID())
        return PanelStyle::isDark(palette()) ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 9);
    return Qt::transparent;
}

// The outline marks the task a context menu targets, but only while that task is not also the
// selection, whose fill already marks it.
bool VeskPanelRootView::showsContextMenuTargetOutline(const SessionSelection& selection) const {
    return selection.isTask() && m_contextMenuTargetItemID == selection.taskID() &&
           m_session.selection() != selection;
}

// A selected task or shell takes the selected foreground, unfaded. Otherwise an inactive window
// greys every icon, and an active one paints task and shell icons in the document colour and other
// rows in the label colour. Icons in the completed section are then faded to 72% of their alpha.
QColor VeskPanelRootView::taskIconColor(const RenderedRow& row, TaskSection section) const {
    const auto* task = row.as<RenderedRow::Task>();
    const auto* shell = row.as<RenderedRow::CompletionShell>();
    const QUuid id = task ? task->id : shell ? shell->itemID : QUuid();
    if ((task || shell) && m_session.selection() == SessionSelection::task(id))
        return selectedForegroundColor();
    QColor color = !m_windowState.isActive() ? PanelStyle::secondaryLabelColor(palette())
                   : (task || shell)
                       ? PanelStyle::documentColor(m_documentController.documentColor(), palette())
                       : PanelStyle::labelColor(palette());
    return section == TaskSection::completed ? withAlpha(color, 0.72) : color;
}

// Rows that are neither task nor shell keep the label colour. For the rest selection wins, and
// after it completed rows use the secondary colour.
QColor VeskPanelRootView::taskForegroundColor(const RenderedRow& row) const {
    const auto* task = row.as<RenderedRow::Task>();
    const auto* shell = row.as<RenderedRow::CompletionShell>();
    if (!task && !shell)
        return PanelStyle::labelColor(palette());
    const QUuid id = task ? task->id : shell->itemID;
    if (m_session.selection() == SessionSelection::task(id))
        return selectedForegroundColor();
    const TaskSection section = task ? task->section : shell->section;
    return section == TaskSection::completed ? PanelStyle::secondaryLabelColor(palette())
                                             : PanelStyle::labelColor(palette());
}

// MARK: - Painting

void VeskPanelRootView::paintEvent(QPaintEvent* event) {
    const PanelRowLayout& layout = rowLayout();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Rows are laid out in content coordinates, so the painter is shifted up by the scroll offset
    // and the dirty rect is shifted down by it to match.
    const double scroll = verticalScrollBar()->value();
    painter.translate(0, -scroll);
    // Rows springing to new places are drawn up to this far from where they are laid out.
    const double reach = m_rowDrag.spring().reach();
    // Widening the band by the spring's reach in both directions keeps rows that are laid out just
    // outside the dirty area, but drawn displaced into it, from being skipped.
    const QRectF visible = QRectF(event->rect()).translated(0, scroll).adjusted(0, -reach, 0, reach);
    for (const LayoutRow& row : layout.rowsIn(visible.top(), visible.bottom())) {
        switch (row.kind) {
        case LayoutRow::Kind::header:
            paintHeader(painter, row);
            break;
        case LayoutRow::Kind::task:
        case LayoutRow::Kind::shell:
            paintTaskRow(painter, row);
            break;
        case LayoutRow::Kind::input:
            paintInputRow(painter, row);
            break;
        case LayoutRow::Kind::spacer:
            break;
        }
    }
}

// The caption sits at the left inset. A one-unit hairline runs from headerRuleSpacing past it to
// the right inset, centred on the caption's line, and it is dropped when the caption leaves no
// room.
void VeskPanelRootView::paintHeader(QPainter& painter, const LayoutRow& row) const {
    const QFont font = PanelStyle::caption2BoldFont();
    const QFontMetricsF metrics(font);
    const QString title = sectionTitle(row.section).toUpper();
    const double left = listSidePadding + headerSidePadding;
    const double right = scrollContentWidth() - listSidePadding - headerSidePadding;
    const double top = row.top + headerTopPadding(row.section);
    const double lineHeight = PanelStyle::lineHeight(font);
    painter.setFont(font);
    painter.setPen(PanelStyle::secondaryLabelColor(palette()));
    const QRectF titleRect(left, top, metrics.horizontalAdvance(title) + 1, lineHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    const double ruleLeft = titleRect.right() + headerRuleSpacing;
    if (ruleLeft < right)
        painter.fillRect(QRectF(ruleLeft, top + lineHeight / 2 - 0.5, right - ruleLeft, 1),
                         withAlpha(PanelStyle::secondaryLabelColor(palette()), 0.25));
}

void VeskPanelRootView::paintIcon(QPainter& painter, const LayoutRow& row, const QFont& font) const {
    // Completed rows get a thinner bar, 2 high with radius 1, against 4 high with radius 2 in the
    // other sections.
    const double iconHeight = row.section == TaskSection::completed ? 2 : 4;
    const QFontMetricsF metrics(font);
    // Centres the bar on the first line of text. With ascent 14, descent 4 and no leading this
    // gives (18 - 4) / 2 - 0.5 = 6.5. A font shorter than the bar gives 0 rather than a negative
    // offset.
    const double topPadding =
        std::max(0.0, (metrics.ascent() + metrics.descent() + metrics.leading() - iconHeight) * 0.5 - 0.5);
    const QRectF rect(listSidePadding + rowPadding, row.top + rowPadding + topPadding, iconWidth, iconHeight);
    const QColor color = row.row ? taskIconColor(*row.row, row.section) : PanelStyle::labelColor(palette());
    const double radius = row.section == TaskSection::completed ? 1 : 2;
    // Inbox icons are 1-wide outlines, inset by half a unit so the stroke lies inside the icon's
    // bounds; icons in the other sections are filled.
    if (row.section == TaskSection::inbox) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        fillRoundedRect(painter, rect, radius, color);
    }
}

void VeskPanelRootView::paintTaskRow(QPainter& painter, const LayoutRow& row) {
    const auto* task = row.row->as<RenderedRow::Task>();
    painter.save();
    // Only real tasks follow the reorder offset; completion shells stay where they are laid out.
    if (task)
        painter.translate(0, reorderOffset(task->id));
    // The completion collapse: fades and squeezes the row towards its top edge.
    painter.setClipRect(QRectF(0, row.top, scrollContentWidth(), row.height));
    painter.setOpacity(row.progress);
    painter.translate(0, row.top);
    painter.scale(1, row.progress);
    painter.translate(0, -row.top);
    // The lift is nonzero only for the task the drag has lifted.
    paintTaskRowBody(painter, row,
                     task && m_rowDrag.liftedTaskID() == task->id ? m_rowDrag.liftProgress() : 0);
    painter.restore();
}

// The row itself, lifted off the list by `lift` (0 to 1) while it is dragged.
void VeskPanelRootView::paintTaskRowBody(QPainter& painter, const LayoutRow& row, double lift) {
    // Only task rows get a highlight and a drag lift; shells draw just their icon and text.
    if (row.kind == LayoutRow::Kind::task) {
        const auto* task = row.row->as<RenderedRow::Task>();
        const SessionSelection selection = SessionSelection::task(task->id);
        const QRectF rowRect = taskRowRect(row);
        // paintDragLift leaves its scale on the painter, so the highlight, icon and text drawn
        // after it grow with the row. The save and restore in paintTaskRow undo it.
        if (lift > 0)
            paintDragLift(painter, rowRect, lift);
        const QRectF highlight =
            rowRect.adjusted(highlightInsetX, highlightInsetY, -highlightInsetX, -highlightInsetY);
        fillRoundedRect(painter, highlight, highlightRadius, backgroundColor(selection));
        if (showsContextMenuTargetOutline(selection)) {
            painter.setPen(QPen(selectionBackgroundColor(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(highlight.adjusted(1, 1, -1, -1), highlightRadius, highlightRadius);
        }
    }
    paintIcon(painter, row, PanelRowLayout::taskFont(*row.row));
    paintTaskText(painter, row);
}

// Serves both the highlight and the drag lift. Its height is the text height plus padding on each
// side, so it need not equal row.height.
QRectF VeskPanelRootView::taskRowRect(const LayoutRow& row) const {
    return QRectF(listSidePadding, row.top, scrollContentWidth() - 2 * listSidePadding,
                  2 * rowPadding + row.textHeight);
}

// A dragged row is lifted: a little larger, over a soft shadow, both growing with the lift.
void VeskPanelRootView::paintDragLift(QPainter& painter, const QRectF& rowRect, double lift) const {
    const QPointF centre = rowRect.center();
    // Scaling about the centre makes the row grow evenly on all sides rather than away from its
    // top-left corner.
    const double scale = 1 + liftGrowth * lift;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    // Each ring's alpha is 0.12 × 255 / 4 ≈ 7.65 times the lift, truncated: 7 at full lift and 3
    // at half. The rings are nested, so the shadow darkens where they overlap near the row.
    const int alpha = int(0.12 * 255 / 4 * lift);
    for (int ring = liftShadowRadius; ring > 0; ring -= 2) {
        const QRectF shadow =
            rowRect.adjusted(highlightInsetX - ring / 2.0, highlightInsetY - ring / 2.0 + liftShadowOffset,
                             -highlightInsetX + ring / 2.0, -highlightInsetY + ring / 2.0 + liftShadowOffset);
        fillRoundedRect(painter, shadow, highlightRadius + ring / 2.0, QColor(0, 0, 0, alpha));
    }
    // The highlight area is filled with the window colour so the shadow never shows through the
    // lifted row; the backgroundColor fill is painted over it afterwards.
    fillRoundedRect(painter,
                    rowRect.adjusted(highlightInsetX, highlightInsetY, -highlightInsetX, -highlightInsetY),
                    highlightRadius, palette().color(QPalette::Window));
}

void VeskPanelRootView::paintTaskText(QPainter& painter, const LayoutRow& row) {
    QUuid id;
    QString title;
    std::optional<QString> note;
    bool isCompleted = false;
    // A task's text is read from the session's current item rather than from the row, and stays
    // empty when the item is missing. A shell draws the title and note it carries.
    if (const auto* task = row.row->as<RenderedRow::Task>()) {
        id = task->id;
        if (m_session.inlineEditState() && m_session.inlineEditState()->itemID == id)
            return; // the editor stands in for the text
        if (const SessionItem* item = m_session.itemsByID().find(id))
            title = item->title, note = item->note;
        // A task still in the session's task animations is already drawn as completed.
        isCompleted = task->isCompleted || m_session.taskAnimations().contains(id);
    } else if (const auto* shell = row.row->as<RenderedRow::CompletionShell>()) {
        id = shell->itemID, title = shell->title, note = shell->note, isCompleted = shell->isCompleted;
    }
    const QRectF rect = m_rowLayout.textRect(row);
    // When a presentation state exists it decides expansion, so a row mid-spring keeps its state.
    // Otherwise only the expanded selection task shows in full.
    const auto state = selectionPresentationStates().constFind(id);
    const bool visibleExpanded = state != selectionPresentationStates().constEnd()
                                     ? state->visibleExpanded
                                     : expandedSelectionTaskID() == id;
    const QFont font = PanelRowLayout::taskFont(*row.row);
    const QColor color = taskForegroundColor(*row.row);
    // Collapsed rows show a single line of title; expanded ones have no limit.
    const std::optional<int> lineLimit = visibleExpanded ? std::nullopt : std::optional(1);
    painter.save();
    // Intersecting the clip with the text rect cuts off whatever the row's current height cannot
    // hold, for instance during the height spring.
    painter.setClipRect(rect, Qt::IntersectClip);
    const LinkedText& titleText = TaskTextLayout::linkedText(title);
    TaskTextLayout::draw(painter, rect.topLeft(), titleText, rect.width(),
                         {font, color, isCompleted, lineLimit});
    requestLinkRegions(title, rect.width(), font, lineLimit);
    // The note appears only in an expanded row and only when it has text. It starts below the
    // title's full measured height plus noteSpacing, at 82% of the row colour's alpha, with no
    // line limit, and is never drawn as completed.
    if (visibleExpanded && note && !note->isEmpty()) {
        const double titleHeight = TaskTextLayout::measuredDisplayTextHeight(title, rect.width(), font);
        TaskTextLayout::draw(painter, rect.topLeft() + QPointF(0, titleHeight + noteSpacing),
                             TaskTextLayout::linkedText(*note), rect.width(),
                             {PanelStyle::subheadlineFont(), withAlpha(color, 0.82), false, std::nullopt});
        requestLinkRegions(*note, rect.width(), PanelStyle::subheadlineFont(), std::nullopt);
    }
    painter.restore();
}

// Link rectangles are worked out a moment after a text is first shown, then kept.
void VeskPanelRootView::requestLinkRegions(const QString& raw, double width, const QFont& font,
                                           std::optional<int> lineLimit) {
    // Nothing is queued while displayContentWidth yields nothing for the current content width,
    // and text without links needs no regions.
    if (!displayContentWidth(scrollContentWidth()))
        return;
    const LinkedText& text = TaskTextLayout::linkedText(raw);
    if (text.links.isEmpty())
        return;
    // The key holds text, width, font and line limit, so each distinct layout of the same text
    // gets its own regions. The lambda captures copies of these values.
    TaskTextLayoutCache::shared().enqueueLinkRegionComputation(
        m_scheduler, LinkLayoutKey(text.text, width, font, lineLimit), [text, width, font, lineLimit] {
            return TaskTextLayout::computeLinkRegions(text, width, font, lineLimit);
        });
}

void VeskPanelRootView::paintInputRow(QPainter& painter, const LayoutRow& row) const {
    // The input row's height follows the input editor's height rather than a layout text height.
    const double height = 2 * rowPadding + m_editors.inputHeight();
    const QRectF highlight =
        QRectF(listSidePadding, row.top, scrollContentWidth() - 2 * listSidePadding, height)
            .adjusted(highlightInsetX, highlightInsetY, -highlightInsetX, -highlightInsetY);
    fillRoundedRect(painter, highlight, highlightRadius, backgroundColor(SessionSelection::input()));
    const bool isSelected = m_session.selection() == SessionSelection::input();
    // The input icon is always an outline like an inbox icon. It takes the selected foreground
    // when selected, and otherwise the label or secondary colour depending on whether the window
    // is active.
    const QColor iconColor = isSelected                 ? selectedForegroundColor()
                             : m_windowState.isActive() ? PanelStyle::labelColor(palette())
                                                        : PanelStyle::secondaryLabelColor(palette());
    const QFont font = PanelStyle::title3Font();
    const QFontMetricsF metrics(font);
    const double topPadding =
        std::max(0.0, (metrics.ascent() + metrics.descent() + metrics.leading() - 4) * 0.5 - 0.5);
    painter.setPen(QPen(iconColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        QRectF(listSidePadding + rowPadding, row.top + rowPadding + topPadding, iconWidth, 4)
            .adjusted(0.5, 0.5, -0.5, -0.5),
        2, 2);
    // The placeholder is drawn only while the draft is empty, at 55% alpha.
    if (m_session.inputDraft().isEmpty()) {
        const QColor color =
            withAlpha(isSelected ? selectedForegroundColor() : PanelStyle::labelColor(palette()), 0.55);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(
            QRectF(textLeft, row.top + rowPadding, scrollContentWidth(), m_editors.inputHeight()),
            Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Add something..."));
    }
}
