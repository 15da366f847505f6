#pragma once

#include "capture/ScreenRegionSelector.h"

#include <QObject>
#include <QPointF>
#include <memory>
#include <vector>

class QScreen;
class Scheduler;
class Screenshotter;
class ScreenSelectionPanel;
class ScreenSelectionView;

// Lets the user drag a rectangle anywhere on the screens. For the time of one selection every screen is
// covered by a panel that dims it and shows the rectangle cut out of the dimming; Escape cancels, and so
// does a rectangle smaller than 6 by 6. Given a screenshotter of a frozen picture, the panels show that
// picture, which is what the capture reads. Main thread only.
class ScreenRegionSelectionController final : public QObject, public ScreenRegionSelector {
    Q_OBJECT

public:
    static constexpr qreal minimumSelectionSize = 6;

    explicit ScreenRegionSelectionController(Scheduler& scheduler, Screenshotter* frozenScreen = nullptr,
                                             QObject* parent = nullptr);
    ~ScreenRegionSelectionController() override;

    // A second call while a selection is pending gets nothing and leaves the first one running. The panels
    // are gone before `completion` runs.
    void selectRegion(std::function<void(std::optional<QRectF>)> completion) override;

    // The rectangle between two corners, whichever way the drag went.
    static QRectF normalizedRect(QPointF from, QPointF to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentOverlays();
    std::unique_ptr<ScreenSelectionPanel> makePanel(QScreen* screen, bool desktopShowsThrough);
    void setFrozenBackdrop(ScreenSelectionView* view, QScreen* screen);
    void beginSelection(QPointF point);
    void updateSelection(QPointF point);
    void completeSelection(QPointF point);
    void updateDisplayedSelection(const QRectF& rect);
    void finish(std::optional<QRectF> rect);
    void removeKeyMonitor();

    Scheduler& m_scheduler;
    Screenshotter* m_frozenScreen;
    std::vector<std::unique_ptr<ScreenSelectionPanel>> m_windows;
    std::vector<ScreenSelectionView*> m_selectionViews;
    // Set exactly while a selection is pending.
    std::function<void(std::optional<QRectF>)> m_continuation;
    bool m_keyMonitor = false;
    std::optional<QPointF> m_dragStart;
};
