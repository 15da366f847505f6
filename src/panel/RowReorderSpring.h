#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>

class QVariantAnimation;

// Rows a live reorder moved are drawn where they stood and spring to their new places: each row's offset
// from its laid-out top shrinks to nothing.
class RowReorderSpring final : public QObject {
    Q_OBJECT

public:
    using Tops = QHash<QUuid, double>;

    explicit RowReorderSpring(QObject* parent = nullptr);

    // How far from its laid-out top a row is drawn now.
    double offset(const QUuid& id) const;
    // The largest offset of any row, so that drawing reaches rows springing in from outside the visible area.
    double reach() const;
    // The tops the rows are drawn at, given where they are laid out.
    Tops drawnTops(Tops laidOutTops) const;
    // Starts each row at `drawnTops` and springs it to `laidOutTops`; a row missing from `drawnTops` stays.
    void springFrom(const Tops& drawnTops, const Tops& laidOutTops);

signals:
    void moved();

private:
    Tops m_startOffsets;
    double m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};
