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

const QString refusal =
    QStringLiteral("The desktop did not let Vesk take a screenshot. Allow screenshots for "
                   "Vesk in the desktop's privacy settings, then try again.");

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
    // Not interactive: the program's own overlay chooses the region, on the picture the portal returns.
    const QVariantMap options{{QStringLiteral("modal"), true}, {QStringLiteral("interactive"), false}};
    PortalRequest::send(
        m_bus, interface, QStringLiteral("Screenshot"), {QString()}, options, this,
        [this, done = std::move(done)](const PortalRequest::Answer& answer) { done(takeAnswer(answer)); });
}

ScreenSnapshotSource::Answer PortalScreenshotter::takeAnswer(const PortalRequest::Answer& answer) {
    if (!answer.response)
        return isRefusal(answer.errorName) ? Answer{Result::refused, refusal}
                                           : Answer{Result::failed, answer.errorMessage};
    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
    if (*answer.response == PortalRequest::success && !uri.isEmpty())
        return readSnapshot(uri);
    if (*answer.response == PortalRequest::cancelled)
        return {Result::cancelled, {}};
    return {Result::refused, refusal};
}

ScreenSnapshotSource::Answer PortalScreenshotter::readSnapshot(const QString& uri) {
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
