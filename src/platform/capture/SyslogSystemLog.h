#pragma once

#include "platform/capture/SystemLog.h"

#include <QByteArray>

// Writes to syslog, which the journal also collects, under the application's identifier (its desktop
// file name, or "vesk" when none is set); the category leads each message so that one part's lines can be
// told apart. Make one per process, after the desktop file name is set: the identifier is process-wide.
class SyslogSystemLog final : public SystemLog {
public:
    SyslogSystemLog();
    ~SyslogSystemLog() override;

    void write(Level level, const QString& category, const QString& format,
               const QList<Argument>& arguments) override;

private:
    // syslog keeps the pointer it is given, so the text must live as long as the log.
    QByteArray m_identifier;
};
