#pragma once

#include "panel/PanelRowLayout.h"

#include <QObject>

class QVariantAnimation;

// The shell a completed task leaves in its section shrinks away where it stood, while the rows after it
// close the gap.
class CompletionShellCollapse final : public QObject {
    Q_OBJECT

public:
    explicit CompletionShellCollapse(QObject* parent = nullptr);

    // What the row layout lays out meanwhile; empty once the shell is gone.
    const PanelRowLayout::CompletionTransition& transition() const { return m_transition; }
    // Starts the collapse from `layout`, the rows as they stood before the shell left.
    void start(const PanelRowLayout& layout, const CompletionShellState& leavingShell);

signals:
    void progressed();

private:
    PanelRowLayout::CompletionTransition m_transition;
    QVariantAnimation* m_animation = nullptr;
};
