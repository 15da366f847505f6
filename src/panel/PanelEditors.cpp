#include "panel/PanelEditors.h"

#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/PanelRowLayout.h"
#include "panel/PanelStyle.h"

#include <utility>

PanelEditors::PanelEditors(SessionController& session, VeskDocumentController& documentController,
                           Scheduler& scheduler, QWidget& surface, QWidget& focusHome, TextColor textColor,
                           std::function<bool()> searchFieldHasFocus, QObject* parent)
    : QObject(parent), m_session(session), m_documentController(documentController), m_scheduler(scheduler),
      m_surface(surface), m_focusHome(focusHome), m_textColor(std::move(textColor)),
      m_searchFieldHasFocus(std::move(searchFieldHasFocus)),
      m_inputHeight(PanelStyle::lineHeight(PanelStyle::title3Font())) {}

// A press on an editor is a press on its row, which the editor covers.
GrowingTextView* PanelEditors::makeEditor(const SessionSelection& row) {
    auto* editor = new GrowingTextView(m_scheduler, &m_surface);
    connect(editor, &GrowingTextView::pressed, this, [this, row] { emit editorPressed(row); });
    connect(editor, &GrowingTextView::cursorPositionChanged, this, &PanelEditors::caretMoved);
    editor->show();
    return editor;
}

GrowingTextView* PanelEditors::focusedEditor() const {
    for (GrowingTextView* editor : {m_inputEditor.data(), m_inlineEditor.data()}) {
        if (editor && editor->hasFocus())
            return editor;
    }
    return nullptr;
}

// The editor of the selected row takes the keys, the input row's when it is selected, else the edited task's;
// neither takes them from the search field, nor while a search hides it.
bool PanelEditors::wantsFocus(const GrowingTextView& editor, const SessionSelection& row) const {
    const bool inputSelected = m_session.selection() == SessionSelection::input();
    return (row == SessionSelection::input()) == inputSelected && !m_searchFieldHasFocus() &&
           !editor.isHidden();
}

void PanelEditors::syncWithSession() {
    syncInputEditor();
    syncInlineEditor();
}

void PanelEditors::syncInputEditor() {
    if (!m_session.isCreatingNewItem())
        return;
    const bool isNew = !m_inputEditor;
    if (isNew) {
        m_inputEditor = makeEditor(SessionSelection::input());
        m_inputEditor->setFont(PanelStyle::title3Font());
        connect(m_inputEditor, &GrowingTextView::textEdited, this,
                [this](const QString& text) { m_session.setInputDraft(text); });
        connect(m_inputEditor, &GrowingTextView::submitted, this, [this] { m_session.addItemFromInput(); });
        connect(m_inputEditor, &GrowingTextView::cancelled, this,
                [this] { m_session.cancelAddingNewItem(); });
        connect(m_inputEditor, &GrowingTextView::measuredHeightChanged, this, [this](double height) {
            m_inputHeight = height;
            emit heightChanged();
        });
    }
    const bool isSelected = m_session.selection() == SessionSelection::input();
    m_inputEditor->setBoundText(m_session.inputDraft());
    if (isNew)
        m_inputEditor->moveCursor(QTextCursor::End);
    m_inputEditor->setBoundHeight(m_inputHeight);
    m_inputEditor->setEditable(!VeskDocumentController::blocksEditing(m_documentController.syncState()));
    m_inputEditor->setTextColor(m_textColor(isSelected, false));
    m_inputEditor->setFocusRequested(wantsFocus(*m_inputEditor, SessionSelection::input()));
}

void PanelEditors::syncInlineEditor() {
    const auto& edit = m_session.inlineEditState();
    if (!edit)
        return;
    const auto section = m_session.section(edit->itemID);
    if (!section)
        return;
    if (!m_inlineEditor) {
        const QUuid id = edit->itemID;
        m_inlineEditor = makeEditor(SessionSelection::task(id));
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
            m_editHeights.insert(id, height);
            emit heightChanged();
        });
    }
    const bool isSelected = m_session.selection() == SessionSelection::task(edit->itemID);
    m_inlineEditor->setBoundText(edit->draftText);
    m_inlineEditor->setEditable(!VeskDocumentController::blocksEditing(m_documentController.syncState()));
    m_inlineEditor->setTextColor(m_textColor(isSelected, *section == TaskSection::completed));
    m_inlineEditor->setFocusRequested(wantsFocus(*m_inlineEditor, SessionSelection::task(edit->itemID)));
}

void PanelEditors::place(const PanelRowLayout& layout, double scroll) {
    placeOverRow(m_inputEditor, SessionSelection::input(), layout.inputRow(), layout, scroll);
    auto row = m_inlineEditorItemID ? layout.taskRow(*m_inlineEditorItemID) : std::nullopt;
    if (row && row->kind != PanelRowLayout::Row::Kind::task)
        row.reset();
    if (m_inlineEditorItemID)
        placeOverRow(m_inlineEditor, SessionSelection::task(*m_inlineEditorItemID), row, layout, scroll);
    if (row && m_inlineEditor)
        m_inlineEditor->setBoundHeight(row->textHeight);
}

// An editor whose row the list does not show, its task hidden by a search, is hidden with it, its draft
// kept: nothing typed or clicked may reach a task nobody sees. It comes back when its row does.
void PanelEditors::placeOverRow(GrowingTextView* editor, const SessionSelection& row,
                                const std::optional<PanelRowLayout::Row>& laidOut,
                                const PanelRowLayout& layout, double scroll) {
    if (!editor)
        return;
    if (!laidOut) {
        if (editor->isHidden())
            return;
        editor->setFocusRequested(false);
        handFocusHomeFrom(editor);
        editor->hide();
        return;
    }
    editor->setGeometry(layout.textRect(*laidOut).translated(0, -scroll).toAlignedRect());
    if (editor->isHidden()) {
        editor->show();
        editor->setFocusRequested(wantsFocus(*editor, row));
    }
}

// An editor that closes or hides while it holds the focus hands it to the list; a widget hidden with the
// focus would pass it on to the next one in the window, the search field among them.
void PanelEditors::handFocusHomeFrom(const QWidget* editor) {
    const QWidget* focus = m_focusHome.window()->focusWidget();
    if (!focus || focus == editor)
        m_focusHome.setFocus(Qt::OtherFocusReason);
}

void PanelEditors::closeEditor(QPointer<GrowingTextView>& editor) {
    if (!editor)
        return;
    GrowingTextView* closing = editor;
    editor = nullptr;
    handFocusHomeFrom(closing);
    disconnect(closing, &GrowingTextView::textEdited, this, nullptr);
    disconnect(closing, &GrowingTextView::measuredHeightChanged, this, nullptr);
    closing->hide();
    closing->deleteLater(); // it may be inside its own key handler, submitting or cancelling
}

void PanelEditors::closeEditorsTheSessionClosed() {
    if (!m_session.isCreatingNewItem())
        closeEditor(m_inputEditor);
    const auto& edit = m_session.inlineEditState();
    if (!edit || m_inlineEditorItemID != edit->itemID) {
        closeEditor(m_inlineEditor);
        m_inlineEditorItemID.reset();
    }
}
