#include "platform/capture/PortalScreenshotter.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <cmath>

namespace {

// The desktop the snapshot shows: all screens together, in global coordinates.
QRect desktopGeometry() {
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return desktop;
}

bool isRefusal(const QString& errorName) {
    return errorName == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied") ||
           errorName == QStringLiteral("org.freedesktop.portal.Error.NotAllowed");
}

} // namespace

const QString PortalScreenshotter::interface = QStringLiteral("org.freedesktop.portal.Screenshot");

PortalScreenshotter::PortalScreenshotter(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {}

void PortalScreenshotter::takeSnapshot(std::function<void(const Answer&)> done) {
    m_snapshot = {};
    const int request = ++m_latestRequest;
    // Not interactive: the program's own overlay chooses the region, on the picture the portal returns.
    const QVariantMap options{{QStringLiteral("modal"), true}, {QStringLiteral("interactive"), false}};
    PortalRequest::send(m_bus, interface, QStringLiteral("Screenshot"), {QString()}, options, this,
                        [this, request, done = std::move(done)](const PortalRequest::Answer& answer) {
                            // The answer to a request given up on must not replace a newer picture.
                            if (request != m_latestRequest)
                                return removeSnapshotFile(answer);
                            done(takeAnswer(answer));
                        });
}

ScreenSnapshotSource::Answer PortalScreenshotter::takeAnswer(const PortalRequest::Answer& answer) {
    if (!answer.response) {
        if (isRefusal(answer.errorName))
            return {Result::refused, QStringLiteral("The desktop does not allow Vesk to take screenshots.")};
        return {Result::failed, answer.errorMessage};
    }
    switch (*answer.response) {
    case PortalRequest::success:
        return readSnapshot(answer.results.value(QStringLiteral("uri")).toString());
    case PortalRequest::cancelled:
        return {Result::refused, QStringLiteral("The screenshot was declined when the desktop asked.")};
    default:
        // The portal names no reason: its screenshot tool may be missing or have failed.
        return {Result::failed, QStringLiteral("The desktop could not take a screenshot.")};
    }
}

void PortalScreenshotter::removeSnapshotFile(const PortalRequest::Answer& answer) {
    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
    if (!uri.isEmpty())
        QFile::remove(QUrl(uri).toLocalFile());
}

ScreenSnapshotSource::Answer PortalScreenshotter::readSnapshot(const QString& uri) {
    if (uri.isEmpty())
        return {Result::failed, QStringLiteral("The desktop answered without a screenshot.")};
    const QString path = QUrl(uri).toLocalFile();
    m_snapshot = QImage(path);
    // The portal leaves a file per screenshot: the picture is the program's now, and the file only clutter.
    QFile::remove(path);
    if (m_snapshot.isNull())
        return {Result::failed, QStringLiteral("The desktop's screenshot could not be read.")};
    return {Result::taken, {}};
}

QImage PortalScreenshotter::captureImage(const QRect& rect) {
    if (m_snapshot.isNull())
        throw Error(QStringLiteral("PortalScreenshot"), noSnapshot,
                    QStringLiteral("No screenshot was taken."));
    const QRect desktop = desktopGeometry();
    // The picture has the screens' device pixels; the rectangle is in device-independent ones.
    const qreal ratio = qreal(m_snapshot.width()) / desktop.width();
    const QRect inSnapshot(
        QPoint(std::lround((rect.x() - desktop.x()) * ratio), std::lround((rect.y() - desktop.y()) * ratio)),
        QSize(std::lround(rect.width() * ratio), std::lround(rect.height() * ratio)));
    if (!m_snapshot.rect().intersects(inSnapshot))
        throw Error(QStringLiteral("PortalScreenshot"), outsideSnapshot,
                    QStringLiteral("No screen shows that region."));
    return m_snapshot.copy(inSnapshot);
}
