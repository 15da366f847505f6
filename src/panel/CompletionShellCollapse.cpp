/*
 * Shrinks away the shell a completed task leaves behind. start finds the task's row in the layout
 * as it stood before the change, records it in the transition, then animates its progress from
 * 0.001 to 1 with an eased curve, emitting progressed on each step and once more after clearing
 * the transition at the end.
 */
#include "panel/CompletionShellCollapse.h"

#include <QVariantAnimation>

namespace {

constexpr int collapseMilliseconds = 320;

} // namespace

CompletionShellCollapse::CompletionShellCollapse(QObject* parent) : QObject(parent) {}

void CompletionShellCollapse::start(const PanelRowLayout& layout, const CompletionShellState& leavingShell) {
    // The shell's place is where its task's row stood in the list before the change.
    const std::optional<PanelRowLayout::Row> ghost = layout.taskRow(leavingShell.itemID);
    // Nothing animates unless the task's row was a shell in that same section.
    if (!ghost || ghost->kind != PanelRowLayout::Row::Kind::shell || ghost->section != leavingShell.section)
        return;
    m_transition = {leavingShell.itemID, ghost, leavingShell, ghost->position, 0.001};
    // A new start replaces any collapse still running.
    delete m_animation;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.001);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(collapseMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_transition.progress = value.toDouble();
        emit progressed();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_transition = {};
        m_animation->deleteLater();
        m_animation = nullptr;
        emit progressed();
    });
    m_animation->start();
}
