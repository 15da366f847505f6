#pragma once

#include <QList>
#include <QString>

// The program's entries in the system log. Arguments marked private (paths, error texts) never reach it.
class SystemLog {
public:
    enum class Level { standard, error };

    struct Argument {
        QString text;
        bool isPrivate = false;
    };
    static Argument publicArgument(QString text) { return {std::move(text), false}; }
    static Argument privateArgument(QString text) { return {std::move(text), true}; }

    virtual ~SystemLog() = default;

    // `format` holds %1, %2, ... where the arguments go.
    virtual void write(Level level, const QString& category, const QString& format,
                       const QList<Argument>& arguments) = 0;

    // The message as it is logged: the arguments in place, each private one as "<private>". Argument
    // texts are inserted as they are, even when they hold a %1 of their own.
    static QString redacted(const QString& format, const QList<Argument>& arguments);
};
