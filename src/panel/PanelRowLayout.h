#pragma once

#include "core/session/SessionModels.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <array>
#include <optional>

// Where the rows of a document window's list stand: the three sections, each a header and its rows, stacked
// from the top, every row as tall as its text is shown. It measures with fonts alone, so it needs no widget;
// the view hands it the rendered rows and how it presents them.
class PanelRowLayout {
public:
    // One laid-out piece of the list: a section header or a row, in list coordinates. `row` points into the
    // layout that made it and lives until the next full layout; a header has none.
    struct Row {
        enum class Kind { header, task, shell, input, spacer };
        Kind kind;
        TaskSection section;
        const RenderedRow* row = nullptr;
        double top = 0;
        double height = 0;
        double textHeight = 0; // height the row's text is framed to
        double progress = 1;   // completion collapse: 0.001 entering or leaving, 1 at rest
        QString id() const;
    };

    struct SelectionPresentationState {
        bool visibleExpanded = false;
        std::optional<double> animatedHeight;
    };

    // How the view shows the rows whose text is not one line tall.
    struct Presentation {
        std::optional<QString> inputDraft; // while a task is being added
        double inputEditorHeight = 0;
        std::optional<QUuid> editedTaskID;
        // Open editors report the height their text needs; an edited row takes it from them.
        QHash<QUuid, double> editorHeights;
        // The selected task shows its whole text, springing open through animated heights.
        std::optional<QUuid> expandedTaskID;
        QHash<QUuid, SelectionPresentationState> selectionStates;
    };

    // A completed task's row grows in while the shell it replaces shrinks away.
    struct CompletionTransition {
        std::optional<QUuid> enteringItemID;
        std::optional<Row> leavingShell; // its place and heights; what it shows is `leavingShellState`
        std::optional<CompletionShellState> leavingShellState;
        qsizetype leavingShellIndex = 0; // among the task and shell rows of its section
        double progress = 1;
    };

    struct DropTarget {
        QUuid id;
        TaskSection section;
        double rowHeight;
        double yInRow;
    };

    PanelRowLayout();
    // The rows point into the layout's own storage, which a copy would share.
    PanelRowLayout(const PanelRowLayout&) = delete;
    PanelRowLayout& operator=(const PanelRowLayout&) = delete;

    void setWidth(double scrollContentWidth) { m_width = scrollContentWidth; }
    double width() const { return m_width; }

    // Lays every row out afresh, the fonts read again. The rows are moved into the layout, so a list built
    // for it is not copied.
    void layOut(QList<RenderedRow> rendered, const Presentation& presentation,
                const CompletionTransition& transition);
    // Measures the rows of these tasks again and restacks every row; the other rows keep their heights.
    void remeasure(const QSet<QUuid>& taskIDs, const Presentation& presentation);

    // Whether the layout was made from this very list of rendered rows, shared rather than equal.
    bool isLaidOutFrom(const QList<RenderedRow>& rendered) const {
        return rendered.constData() == m_rendered.constData();
    }
    const QList<Row>& rows() const { return m_rows; }
    double contentHeight() const { return m_contentHeight; }

    std::optional<qsizetype> indexAt(double y) const;
    std::optional<QRectF> rowRect(const QString& rowID) const;
    QRectF textRect(const Row& row) const;
    std::optional<DropTarget> dropTargetAt(double y) const;

    static QFont taskFont(const RenderedRow& row);
    double collapsedTextHeight(const RenderedRow& row) const;
    double expandedTextHeight(const QString& title, const std::optional<QString>& note,
                              const RenderedRow& row) const;

private:
    void refreshLineHeights();
    void appendSection(QList<Row>& rows, double& y, TaskSection section,
                       const QList<const RenderedRow*>& sectionRows, const Presentation& presentation,
                       const CompletionTransition& transition) const;
    double displayedTextHeight(const RenderedRow& row, const Presentation& presentation) const;
    double editorTextHeight(const QUuid& id, const QString& title, const std::optional<QString>& note,
                            const RenderedRow& row, const Presentation& presentation) const;
    double measuringWidth() const;

    // What the rows show: the rendered rows, and the two rows the layout adds to them.
    QList<RenderedRow> m_rendered;
    std::optional<RenderedRow> m_inputRow;
    std::optional<RenderedRow> m_leavingShellRow;
    QList<Row> m_rows;
    double m_width = 0;
    double m_contentHeight = 0;
    std::array<double, 3> m_collapsedLineHeights{};
};
