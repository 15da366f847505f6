// The real editors of the input row and of in-place editing, made, kept in step with the session and
// placed over their rows.
#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/PanelStyle.h"
#include "panel/VeskPanelRootView.h"

#include <QScrollBar>

GrowingTextView* VeskPanelRootView::makeEditor() {
    auto* editor = new GrowingTextView(m_scheduler, viewport());
    editor->show();
    return editor;
}

// Does nothing unless the session is creating a new item; the editor, once made, is kept and
// brought in step with the session again on each later call.
void VeskPanelRootView::syncInputEditor() {
    if (!m_session.isCreatingNewItem())
        return;
    // Signals are connected only when the editor is first made, since connecting again on every
    // sync would deliver each edit to the session more than once.
    const bool isNew = !m_inputEditor;
    if (isNew) {
        m_inputEditor = makeEditor();
        m_inputEditor->setFont(PanelStyle::title3Font());
        connect(m_inputEditor, &GrowingTextView::textEdited, this,
                [this](const QString& text) { m_session.setInputDraft(text); });
        connect(m_inputEditor, &GrowingTextView::submitted, this, [this] { m_session.addItemFromInput(); });
        connect(m_inputEditor, &GrowingTextView::cancelled, this,
                [this] { m_session.cancelAddingNewItem(); });
        // The measured height is stored and fed back through setBoundHeight on the next sync, and
        // a relayout lets the input row grow or shrink with its text.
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
    // While the document's sync state blocks editing, the editor stays shown but cannot be edited.
    m_inputEditor->setEditable(!VeskDocumentController::blocksEditing(m_documentController.syncState()));
    m_inputEditor->setTextColor(isSelected ? selectedForegroundColor() : PanelStyle::labelColor(palette()));
    // Unlike the inline editor, the input editor asks for focus only while the input row is the
    // selection.
    m_inputEditor->setFocusRequested(isSelected);
}

void VeskPanelRootView::syncInlineEditor() {
    const auto& edit = m_session.inlineEditState();
    if (!edit)
        return;
    // An edit whose item has no section gets no editor.
    const auto section = m_session.section(edit->itemID);
    if (!section)
        return;
    // m_inlineEditorItemID records which task row the editor belongs to, so placeEditors can find
    // that row among the laid-out rows.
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
        // The id is captured by value, so each height is stored under the task the editor was made
        // for.
        connect(m_inlineEditor, &GrowingTextView::measuredHeightChanged, this, [this, id](double height) {
            m_editEditorHeights.insert(id, height);
            scheduleRelayout();
        });
    }
    const bool isSelected = m_session.selection() == SessionSelection::task(edit->itemID);
    m_inlineEditor->setBoundText(edit->draftText);
    m_inlineEditor->setEditable(!VeskDocumentController::blocksEditing(m_documentController.syncState()));
    // Selected rows use the selected foreground colour; otherwise completed tasks get the
    // secondary label colour and all others the label colour.
    m_inlineEditor->setTextColor(isSelected ? selectedForegroundColor()
                                 : *section == TaskSection::completed
                                     ? PanelStyle::secondaryLabelColor(palette())
                                     : PanelStyle::labelColor(palette()));
    m_inlineEditor->setFocusRequested(true);
}

// Editors are children of the viewport, so each row's text rect is moved from list to viewport
// coordinates: a text rect at y 400 with a scroll of 150 lands at y 250.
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
        // Only the inline editor takes its height from the laid-out row; the input editor gets its
        // height from its own measurement.
        if (editor == m_inlineEditor)
            m_inlineEditor->setBoundHeight(row.textHeight);
    }
}
