#pragma once

#include "platform/PortalRequest.h"
#include "platform/capture/ScreenSnapshotSource.h"
#include "platform/capture/Screenshotter.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>

// Screenshots through the desktop's screenshot portal (Wayland), where no client may read other windows'
// pixels. The portal takes one picture of the whole desktop, without a dialog of its own; rectangles are
// then cut out of that frozen picture.
class PortalScreenshotter final : public QObject, public Screenshotter, public ScreenSnapshotSource {
    Q_OBJECT

public:
    static const QString interface;
    static constexpr long noSnapshot = 1;
    static constexpr long outsideSnapshot = 2;

    explicit PortalScreenshotter(const QDBusConnection& bus, QObject* parent = nullptr);

    void takeSnapshot(std::function<void(const Answer&)> done) override;
    // Cut out of the last snapshot, at its resolution.
    QImage captureImage(const QRect& rect) override;

private:
    Answer takeAnswer(const PortalRequest::Answer& answer);
    Answer readSnapshot(const QString& uri);
    static void removeSnapshotFile(const PortalRequest::Answer& answer);

    QDBusConnection m_bus;
    QImage m_snapshot;
    // Only the latest request's answer counts; one that came too late is thrown away.
    int m_latestRequest = 0;
};
