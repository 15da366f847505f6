#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <optional>

class QScrollBar;

// Scrolls the list while a dragged row is held within a row's height of its top or bottom edge, faster the
// nearer the edge, so that a row can be carried to a place out of view.
class DragAutoScroll final : public QObject {
    Q_OBJECT

public:
    DragAutoScroll(Scheduler& scheduler, QScrollBar& scrollBar, QObject* parent = nullptr);

    // A drag begins: the zones at the edges are `edgeZone` deep, the dragged row's height.
    void begin(double edgeZone);
    // The pointer is at `pointerY` in a viewport `visibleHeight` high.
    void follow(double pointerY, double visibleHeight);
    // The pointer left the list: no step until it is back in a zone.
    void stop();
    void end();

    static constexpr std::chrono::milliseconds interval{16};
    static constexpr int fastestStep = 16;

signals:
    // After each step, with the pointer's place, the list having moved under it.
    void scrolled(double pointerY);

private:
    // The pixels one step scrolls by, upwards when negative; 0 outside the zones.
    int step() const;
    void scheduleStep();
    void performStep();

    Scheduler& m_scheduler;
    QScrollBar& m_scrollBar;
    double m_pointerY = 0;
    double m_visibleHeight = 0;
    double m_edgeZone = 0;
    std::optional<Scheduler::Handle> m_pendingStep;
};
