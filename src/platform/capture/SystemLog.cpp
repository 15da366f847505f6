/*
 * Copies the format, putting each valid %n's argument, or "<private>", in its place.
 */
#include "platform/capture/SystemLog.h"

QString SystemLog::redacted(const QString& format, const QList<Argument>& arguments) {
    QString message;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const qsizetype digit = i + 1;
        // Only one digit is read: "%12" is argument 1 followed by "2". %0, or a number past the
        // arguments, stays as written.
        const int index = digit < format.size() ? format.at(digit).digitValue() : -1;
        if (format.at(i) != u'%' || index < 1 || index > arguments.size()) {
            message.append(format.at(i));
            continue;
        }
        const Argument& argument = arguments.at(index - 1);
        message.append(argument.isPrivate ? QStringLiteral("<private>") : argument.text);
        // Skips the digit just used.
        i = digit;
    }
    return message;
}
