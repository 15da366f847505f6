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

bool openPrivacySettings() {
    // Fixed programs and arguments, never a shell.
    const struct {
        const char* program;
        const char* argument;
    } settingsPrograms[] = {{"gnome-control-center", "privacy"}, {"systemsettings", "kcm_screenlocker"}};
    for (const auto& candidate : settingsPrograms) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(candidate.program));
        if (!program.isEmpty())
            return QProcess::startDetached(program, {QString::fromLatin1(candidate.argument)});
    }
    return false;
}

} // namespace DesktopWorkspace
