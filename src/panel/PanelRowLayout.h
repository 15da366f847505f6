#pragma once

#include "core/session/RenderedRows.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <array>
#include <map>
#include <optional>

// Where the rows of a document window's list stand: the three sections, each a header and its rows, stacked
// from the top, every row as tall as its text is shown. A task row at rest shows one line of its section's
// font, so the layout keeps only the rows that differ (the expanded selection, the edited task, the input
// row, a shell, a row growing in or shrinking away) and places every other row by arithmetic: a long list
// costs what its few distinct rows cost. It measures with fonts alone, so it needs no widget; the view hands
// it the rendered rows and how it presents them.
class PanelRowLayout {
public:
    // One laid-out piece of the list, in list coordinates, made when asked for: a section header or a row.
    struct Row {
        enum class Kind { header, task, shell, input, spacer };
        Kind kind;
        TaskSection section;
        std::optional<RenderedRow> row; // what the row shows; a header shows no rendered row
        double top = 0;
        double height = 0;
        double textHeight = 0;   // height the row's text is framed to
        double progress = 1;     // completion collapse: 0.001 entering or leaving, 1 at rest
        qsizetype position = -1; // a task's or shell's place among its section's task and shell rows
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

    void setWidth(double scrollContentWidth) { m_width = scrollContentWidth; }
    double width() const { return m_width; }

    // Lays every row out afresh, the fonts read again.
    void layOut(const RenderedRows& rendered, const Presentation& presentation,
                const CompletionTransition& transition);
    // Measures the rows of these tasks again and restacks every row; the other rows keep their heights.
    void remeasure(const QSet<QUuid>& taskIDs, const Presentation& presentation);

    // Whether the layout was made from these very rendered rows, shared rather than equal.
    bool isLaidOutFrom(const RenderedRows& rendered) const { return m_rendered.isSharedWith(rendered); }
    qsizetype count() const;
    Row row(qsizetype index) const;
    // The rows that reach into the band from `top` to `bottom`, in order.
    QList<Row> rowsIn(double top, double bottom) const;
    std::optional<Row> taskRow(const QUuid& id) const;
    std::optional<Row> inputRow() const;
    double contentHeight() const { return m_contentHeight; }

    std::optional<qsizetype> indexAt(double y) const;
    std::optional<QRectF> rowRect(const SessionSelection& selection) const;
    QRectF textRect(const Row& row) const;
    std::optional<DropTarget> dropTargetAt(double y) const;

    static QFont taskFont(const RenderedRow& row);
    double collapsedTextHeight(const RenderedRow& row) const;
    double expandedTextHeight(const QString& title, const std::optional<QString>& note,
                              const RenderedRow& row) const;

private:
    // A task or shell row that is not one line at rest, by its place among its section's rows.
    struct DistinctRow {
        QUuid id;
        Row::Kind kind;
        double textHeight;
        double progress;
    };
    // Rows standing one after another with the same height: a stretch of task rows at rest, or one row.
    struct Run {
        Row::Kind kind;
        TaskSection section;
        qsizetype firstIndex = 0;
        qsizetype count = 1;
        qsizetype firstPosition = -1; // of its first task or shell row in its section
        double top = 0;
        double height = 0; // of each of its rows
        double textHeight = 0;
        double progress = 1;
        bool isLeavingShell = false;
    };

    void refreshLineHeights();
    void measureDistinctRow(const QUuid& id, const Presentation& presentation,
                            std::optional<double> progress);
    void stack();
    void stackTaskRows(TaskSection section, double& y);
    void appendRun(Run run, double& y);
    Run leavingShellRun() const;
    Row rowOf(const Run& run, qsizetype offset) const;
    double topOf(const Run& run, qsizetype offset) const { return run.top + double(offset) * run.height; }
    // The index of the first row whose bottom lies below `y`, or count() when there is none.
    qsizetype firstRowEndingBelow(double y) const;
    double collapsedRowHeight(TaskSection section) const;
    double displayedTextHeight(const RenderedRow& row, const Presentation& presentation) const;
    double editorTextHeight(const QUuid& id, const QString& title, const std::optional<QString>& note,
                            const RenderedRow& row, const Presentation& presentation) const;
    double measuringWidth() const;

    RenderedRows m_rendered;
    std::optional<QString> m_inputDraft;
    double m_inputTextHeight = 0;
    CompletionTransition m_transition;
    std::array<std::map<qsizetype, DistinctRow>, allTaskSections.size()> m_distinctRows;
    std::vector<Run> m_runs;
    double m_width = 0;
    double m_contentHeight = 0;
    std::array<double, 3> m_collapsedLineHeights{};
};
