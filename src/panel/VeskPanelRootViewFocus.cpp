// Where the page's keyboard focus goes: to the editor the session has open, else to the list, never lost.
#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/PanelGeometry.h"
#include "panel/VeskPanelRootView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

GrowingTextView* VeskPanelRootView::editorTakingKeys() {
    const bool inputSelected = m_session.selection() == SessionSelection::input();
    if (!inputSelected && !m_session.inlineEditState())
        return nullptr;
    if (VeskDocumentController::blocksEditing(m_documentController.syncState()))
        return nullptr;
    rowLayout(); // the editor is made with the layout, which may still be waiting for its turn
    GrowingTextView* editor = inputSelected ? inputEditor() : inlineEditor();
    return editor && editor->isVisibleTo(this) ? editor : nullptr;
}

bool VeskPanelRootView::holdsFocus() const {
    const QWidget* focus = window()->focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void VeskPanelRootView::focusListOrEditor() {
    if (GrowingTextView* editor = editorTakingKeys())
        editor->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// Keys typed while text entry is open belong to its editor, also those that arrive before the editor has
// taken the focus (it takes it a turn later, and a long list can keep the next turn away for a while).
bool VeskPanelRootView::deliverTypedAheadKey(QWidget* receiver, QKeyEvent* event) {
    if (m_isDeliveringTypedAheadKey || isSearchFieldFocused())
        return false;
    // Keys already going to an editor cost nothing more: the layout is not brought forward for them.
    const bool inputSelected = m_session.selection() == SessionSelection::input();
    const QWidget* open = inputSelected ? inputEditor() : inlineEditor();
    if (open && QApplication::focusWidget() == open)
        return false;
    GrowingTextView* editor = editorTakingKeys();
    if (!editor || receiver == editor)
        return false;
    m_isDeliveringTypedAheadKey = true;
    editor->setFocus(Qt::OtherFocusReason);
    QApplication::sendEvent(editor, event);
    m_isDeliveringTypedAheadKey = false;
    return true;
}

// An editor growing past the bottom of the list, or a caret moved out of view, takes the list with it: the
// person sees the line they type on, with the padding its row keeps under the text, so that a row typed on at
// its last line stands as a revealed row does.
void VeskPanelRootView::revealEditorCaret() {
    GrowingTextView* editor = m_editors.focusedEditor();
    if (!editor || !editor->isVisibleTo(this))
        return;
    const QRect caret = editor->cursorRect();
    const QPoint topLeft = editor->viewport()->mapTo(viewport(), caret.topLeft());
    m_selectionReveal.scrollToShow(QRectF(topLeft, caret.size())
                                       .adjusted(0, 0, 0, PanelGeometry::rowPadding)
                                       .translated(0, verticalScrollBar()->value()));
}
