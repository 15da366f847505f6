// The completion transition: the shell of a task that left its section shrinks away where it stood.
#include "panel/VeskPanelRootView.h"

#include <QVariantAnimation>

namespace {

constexpr int completionTransitionMilliseconds = 320;

} // namespace

void VeskPanelRootView::startCompletionTransition(const CompletionShellState& leavingShell) {
    // The shell's place is where its task's row stood in the list before the change.
    qsizetype index = 0;
    std::optional<LayoutRow> ghost;
    for (const LayoutRow& row : m_rowLayout.rows()) {
        if (row.section != leavingShell.section ||
            (row.kind != LayoutRow::Kind::task && row.kind != LayoutRow::Kind::shell))
            continue;
        if (row.kind == LayoutRow::Kind::shell &&
            row.row->as<RenderedRow::CompletionShell>()->itemID == leavingShell.itemID) {
            ghost = row;
            break;
        }
        ++index;
    }
    if (!ghost || !isVisible())
        return;
    m_completionTransition = {leavingShell.itemID, ghost, index, 0.001};
    delete m_transitionAnimation;
    m_transitionAnimation = new QVariantAnimation(this);
    m_transitionAnimation->setStartValue(0.001);
    m_transitionAnimation->setEndValue(1.0);
    m_transitionAnimation->setDuration(completionTransitionMilliseconds);
    m_transitionAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_transitionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_completionTransition.progress = value.toDouble();
        scheduleRelayout();
    });
    connect(m_transitionAnimation, &QVariantAnimation::finished, this, [this] {
        m_completionTransition = {};
        m_transitionAnimation->deleteLater();
        m_transitionAnimation = nullptr;
        scheduleRelayout();
    });
    m_transitionAnimation->start();
}

