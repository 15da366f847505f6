#include "core/TextRules.h"

#include <algorithm>
#include <bitset>

namespace TextRules {

namespace {

template <typename Predicate> QStringView trimmedView(QStringView text, Predicate shouldTrim) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && shouldTrim(text.at(begin)))
        ++begin;
    while (end > begin && shouldTrim(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// Text with nothing to trim comes back shared, without a copy.
template <typename Predicate> QString trimmed(const QString& text, Predicate shouldTrim) {
    const QStringView kept = trimmedView(text, shouldTrim);
    return kept.size() == text.size() ? text : kept.toString();
}

// Whether Qt's case-insensitive comparison, which folds one character to one, treats each character of
// composed text as searchFolded does; then the text needs no folding of its own, which keeps a filter
// over a long list cheap. Worked out once for the basic plane; beyond it every case mapping is one to
// one, and the comparison folds surrogate pairs itself.
bool foldsOneToOne(const QString& composedText) {
    static const std::bitset<0x10000> table = [] {
        std::bitset<0x10000> oneToOne;
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QString c{QChar(char16_t(u))};
            oneToOne[u] = c.at(0).isSurrogate() || searchFolded(c).toCaseFolded() == c.toCaseFolded();
        }
        return oneToOne;
    }();
    return std::all_of(composedText.begin(), composedText.end(), [](QChar c) { return table[c.unicode()]; });
}

// Qt makes room for each character that grows when its case changes by moving all that follows, which
// takes time growing with the square of the length in a long text full of "ß". Case mappings look at one
// character at a time, so changing the case piece by piece gives the same text in linear time.
QString foldedCaseInPieces(const QString& text) {
    constexpr qsizetype pieceLength = 1024;
    QString folded;
    folded.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + pieceLength, text.size());
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            --end;
        folded += text.sliced(start, end - start).toLower().toUpper().toLower();
        start = end;
    }
    return folded;
}

} // namespace

bool isWhiteSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

QString trimmedWhiteSpace(const QString& text) {
    return trimmed(text, isWhiteSpace);
}
QStringView trimmedWhiteSpace(QStringView text) {
    return trimmedView(text, isWhiteSpace);
}
QString trimmedLineBreaks(const QString& text) {
    return trimmed(text, isLineBreak);
}
QString trimmedWhiteSpaceAndLineBreaks(const QString& text) {
    return trimmed(text, isWhiteSpaceOrLineBreak);
}

QString searchFolded(const QString& text) {
    // Qt's own case folding maps one character to one and so keeps "ß" apart from "ss". The upper case
    // mapping expands it (and the ligatures and the Greek letters with iota), and lowering that folds
    // fully; lowering first turns the capital sharp s into "ß", so that it ends as "ss" too.
    return foldedCaseInPieces(text).normalized(QString::NormalizationForm_C);
}

SearchKey searchKey(const QString& text) {
    // Text that is composed already comes back as it is, without a copy.
    QString composed = text.normalized(QString::NormalizationForm_C);
    if (foldsOneToOne(composed))
        return {std::move(composed), true};
    return {searchFolded(composed), false};
}

bool searchKeyContains(const SearchKey& key, const QString& foldedQuery) {
    return key.text.contains(foldedQuery, key.foldsInComparison ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

QString normalizedLineEnds(const QString& text) {
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

QStringList lines(const QString& text) {
    QStringList pieces;
    for (const QStringView line : lineViews(text))
        pieces.append(line.toString());
    return pieces;
}

// Split where the lines end, without first making a copy with every line end turned into LF.
QList<QStringView> lineViews(QStringView text) {
    QList<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c != u'\n' && c != u'\r')
            continue;
        pieces.append(text.sliced(start, at - start));
        if (c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n')
            ++at;
        start = at + 1;
    }
    pieces.append(text.sliced(start));
    return pieces;
}

} // namespace TextRules
