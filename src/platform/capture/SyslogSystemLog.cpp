/*
 * Opens syslog once under the application's identifier and closes it when the log goes. Each write
 * redacts the message and puts its category in front.
 */
#include "platform/capture/SyslogSystemLog.h"

#include <QGuiApplication>
#include <syslog.h>

namespace {

QString applicationIdentifier() {
    const QString desktopFileName = QGuiApplication::desktopFileName();
    return desktopFileName.isEmpty() ? QStringLiteral("vesk") : desktopFileName;
}

} // namespace

SyslogSystemLog::SyslogSystemLog() : m_identifier(applicationIdentifier().toUtf8()) {
    ::openlog(m_identifier.constData(), LOG_PID, LOG_USER);
}

SyslogSystemLog::~SyslogSystemLog() {
    ::closelog();
}

void SyslogSystemLog::write(Level level, const QString& category, const QString& format,
                            const QList<Argument>& arguments) {
    // Errors go as LOG_ERR; every other level goes as LOG_NOTICE.
    const int priority = level == Level::error ? LOG_ERR : LOG_NOTICE;
    // The text goes through "%s", so a percent sign in it is never read as a format directive.
    const QByteArray message = (category + QStringLiteral(": ") + redacted(format, arguments)).toUtf8();
    ::syslog(priority, "%s", message.constData());
}
