#include "panel/DragAutoScroll.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

DragAutoScroll::DragAutoScroll(Scheduler& scheduler, QScrollBar& scrollBar, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_scrollBar(scrollBar) {}

int DragAutoScroll::step() const {
    if (m_edgeZone <= 0)
        return 0;
    // How far into a zone the pointer is, 0 at its inner border and 1 at the edge or beyond.
    const auto depth = [this](double distanceToEdge) {
        return std::clamp(1 - distanceToEdge / m_edgeZone, 0.0, 1.0);
    };
    const double up = depth(m_pointerY), down = depth(m_visibleHeight - m_pointerY);
    if (up <= 0 && down <= 0)
        return 0;
    const int pixels = std::max(1, int(std::ceil(fastestStep * std::max(up, down))));
    return up > down ? -pixels : pixels;
}

void DragAutoScroll::begin(double edgeZone) {
    m_edgeZone = edgeZone;
}

void DragAutoScroll::follow(double pointerY, double visibleHeight) {
    m_pointerY = pointerY;
    m_visibleHeight = visibleHeight;
    if (step() == 0)
        stop();
    else if (!m_pendingStep)
        scheduleStep();
}

void DragAutoScroll::end() {
    stop();
    m_edgeZone = 0;
}

void DragAutoScroll::stop() {
    if (m_pendingStep)
        m_pendingStep->cancel();
    m_pendingStep.reset();
}

void DragAutoScroll::scheduleStep() {
    m_pendingStep = m_scheduler.after(interval, this, [this] {
        m_pendingStep.reset();
        performStep();
    });
}

// Steps go on while the pointer stays in the zone and the list can still move; moving the pointer is not
// needed.
void DragAutoScroll::performStep() {
    const int pixels = step();
    const int before = m_scrollBar.value();
    m_scrollBar.setValue(before + pixels);
    if (m_scrollBar.value() == before)
        return;
    emit scrolled(m_pointerY);
    scheduleStep();
}
