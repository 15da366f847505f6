#include "core/TextRules.h"

namespace TextRules {

namespace {

template <typename Predicate>
QString trimmed(const QString& text, Predicate shouldTrim) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && shouldTrim(text.at(begin)))
        ++begin;
    while (end > begin && shouldTrim(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

} // namespace

bool isWhiteSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

QString trimmedWhiteSpace(const QString& text) { return trimmed(text, isWhiteSpace); }
QString trimmedLineBreaks(const QString& text) { return trimmed(text, isLineBreak); }
QString trimmedWhiteSpaceAndLineBreaks(const QString& text) { return trimmed(text, isWhiteSpaceOrLineBreak); }

QString normalizedLineEnds(const QString& text) {
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

QStringList lines(const QString& text) { return normalizedLineEnds(text).split(u'\n'); }

} // namespace TextRules
