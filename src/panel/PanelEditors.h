#pragma once

#include "core/session/SessionModels.h"
#include "panel/GrowingTextView.h"
#include "panel/PanelRowLayout.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class Scheduler;
class SessionController;
class VeskDocumentController;

// The real editors of the list: one for the input row, one for the task being edited in place. They are
// made when the session opens text entry, kept in step with its drafts and closed when it ends it.
class PanelEditors final : public QObject {
    Q_OBJECT

public:
    // The colour of an editor's text, by the colour rules of the list.
    using TextColor = std::function<QColor(bool isSelected, bool isCompleted)>;

    // Editors are drawn on `surface`; one closing with the keyboard focus hands it to `focusHome`. While
    // `searchFieldHasFocus`, no editor takes the focus by itself.
    PanelEditors(SessionController& session, VeskDocumentController& documentController, Scheduler& scheduler,
                 QWidget& surface, QWidget& focusHome, TextColor textColor,
                 std::function<bool()> searchFieldHasFocus, QObject* parent = nullptr);

    GrowingTextView* inputEditor() const { return m_inputEditor; }
    GrowingTextView* inlineEditor() const { return m_inlineEditor; }
    // The heights the editors' text needs, which their rows take.
    double inputHeight() const { return m_inputHeight; }
    const QHash<QUuid, double>& editHeights() const { return m_editHeights; }

    void closeEditorsTheSessionClosed();
    void syncWithSession();
    // Puts each editor over the text of its row, `scroll` being the list's scroll offset.
    void place(const PanelRowLayout& layout, double scroll);
    // The editor with the keyboard focus, if one has it.
    GrowingTextView* focusedEditor() const;

signals:
    void heightChanged();
    // A press on the editor of this row: the input row, or the task being edited.
    void editorPressed(const SessionSelection& row);
    void caretMoved();

private:
    GrowingTextView* makeEditor(const SessionSelection& row);
    bool wantsFocus(const GrowingTextView& editor, const SessionSelection& row) const;
    void syncInputEditor();
    void syncInlineEditor();
    void placeOverRow(GrowingTextView* editor, const SessionSelection& row,
                      const std::optional<PanelRowLayout::Row>& laidOut, const PanelRowLayout& layout,
                      double scroll);
    void handFocusHomeFrom(const QWidget* editor);
    void closeEditor(QPointer<GrowingTextView>& editor);

    SessionController& m_session;
    VeskDocumentController& m_documentController;
    Scheduler& m_scheduler;
    QWidget& m_surface;
    QWidget& m_focusHome;
    TextColor m_textColor;
    std::function<bool()> m_searchFieldHasFocus;

    QPointer<GrowingTextView> m_inputEditor;
    QPointer<GrowingTextView> m_inlineEditor;
    std::optional<QUuid> m_inlineEditorItemID;
    // Until its editor is measured, the input row is one line of its font, as an empty editor measures: a row
    // revealed as it opens keeps its margin below it once measured.
    double m_inputHeight;
    QHash<QUuid, double> m_editHeights;
};
