#include "panel/CompletionShellCollapse.h"

#include <QVariantAnimation>

namespace {

constexpr int collapseMilliseconds = 320;

} // namespace

CompletionShellCollapse::CompletionShellCollapse(QObject* parent) : QObject(parent) {}

void CompletionShellCollapse::start(const PanelRowLayout& layout, const CompletionShellState& leavingShell) {
    using Row = PanelRowLayout::Row;
    // The shell's place is where its task's row stood in the list before the change.
    qsizetype index = 0;
    std::optional<Row> ghost;
    for (const Row& row : layout.rows()) {
        if (row.section != leavingShell.section ||
            (row.kind != Row::Kind::task && row.kind != Row::Kind::shell))
            continue;
        if (row.kind == Row::Kind::shell &&
            row.row->as<RenderedRow::CompletionShell>()->itemID == leavingShell.itemID) {
            ghost = row;
            break;
        }
        ++index;
    }
    if (!ghost)
        return;
    ghost->row = nullptr; // it points into the layout, which the next full layout replaces
    m_transition = {leavingShell.itemID, ghost, leavingShell, index, 0.001};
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
