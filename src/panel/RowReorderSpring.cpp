/*
 * Animates rows from where they were drawn to their new laid-out tops after a reorder. springFrom
 * records each moved row's starting offset and runs one animation of a shared progress from 1 to
 * 0. offset, reach and drawnTops scale the stored offsets by that progress, and moved asks the
 * owner to redraw at each step.
 */
#include "panel/RowReorderSpring.h"

#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr int springMilliseconds = 220;

// A stiff spring: quick, and barely past its mark.
QEasingCurve springCurve() {
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.4);
    return curve;
}

} // namespace

RowReorderSpring::RowReorderSpring(QObject* parent) : QObject(parent) {}

double RowReorderSpring::offset(const QUuid& id) const {
    // A row with no stored offset gets 0 and sits at its laid-out top. Example: a start offset of
    // −40 at progress 0.25 is drawn 10 above its top.
    return m_startOffsets.value(id) * m_progress;
}

double RowReorderSpring::reach() const {
    double reach = 0;
    for (double offset : m_startOffsets)
        reach = std::max(reach, std::abs(offset) * m_progress);
    return reach;
}

RowReorderSpring::Tops RowReorderSpring::drawnTops(Tops laidOutTops) const {
    for (auto it = laidOutTops.begin(); it != laidOutTops.end(); ++it)
        it.value() += offset(it.key());
    return laidOutTops;
}

// A reorder while rows are still moving starts them from wherever they have got to.
void RowReorderSpring::springFrom(const Tops& drawnTops, const Tops& laidOutTops) {
    m_startOffsets.clear();
    for (const auto& [id, top] : laidOutTops.asKeyValueRange()) {
        // A row absent from drawnTops defaults to its own laid-out top, an offset of 0. Offsets of
        // half a pixel or less are dropped, so such rows are not animated.
        const double offset = drawnTops.value(id, top) - top;
        if (std::abs(offset) > 0.5)
            m_startOffsets.insert(id, offset);
    }
    // Deleting the previous animation stops it and disconnects its handler, so it can no longer
    // overwrite the progress. On the first call the pointer is null and nothing is deleted.
    delete m_animation;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(springMilliseconds);
    m_animation->setEasingCurve(springCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        emit moved();
    });
    // Set before start so that offsets read before the first valueChanged already give the drawn
    // tops.
    m_progress = 1;
    m_animation->start();
}
