#include "platform/DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace DesktopWorkspace {

bool revealFile(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage ||
           QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

namespace {

// GNOME keeps the screenshot permission of each application on its Apps page. Other desktops (KDE Plasma 5,
// wlroots compositors) have no such page; their portals ask each time or allow.
QString screenCaptureSettingsProgram() {
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    if (!desktops.contains(QStringLiteral("GNOME")))
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
}

} // namespace

bool hasScreenCaptureSettings() {
    return !screenCaptureSettingsProgram().isEmpty();
}

bool openScreenCaptureSettings() {
    const QString program = screenCaptureSettingsProgram();
    // A fixed program and argument, never a shell.
    return !program.isEmpty() && QProcess::startDetached(program, {QStringLiteral("applications")});
}

} // namespace DesktopWorkspace
