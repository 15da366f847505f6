#pragma once

#include <QString>
#include <QStringList>

// The character classes used wherever the program trims or splits text, so every place agrees.
namespace TextRules {

// The tab and the Unicode space separators (category Zs); never a line break.
bool isWhiteSpace(QChar c);
// U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isLineBreak(QChar c);
inline bool isWhiteSpaceOrLineBreak(QChar c) {
    return isWhiteSpace(c) || isLineBreak(c);
}

QString trimmedWhiteSpace(const QString& text);
QStringView trimmedWhiteSpace(QStringView text);
QString trimmedLineBreaks(const QString& text);
QString trimmedWhiteSpaceAndLineBreaks(const QString& text);

// Search compares text as a reader sees it: canonically equivalent forms are one ("e" + U+0301 is "é")
// and case folds fully ("STRASSE" finds "Straße"). A query is folded once with searchFolded, then
// tested against each text prepared once with searchKey.
QString searchFolded(const QString& text);
struct SearchKey {
    QString text;
    // The text is composed only, and a comparison that ignores case finishes folding it.
    bool foldsInComparison = false;
};
SearchKey searchKey(const QString& text);
bool searchKeyContains(const SearchKey& key, const QString& foldedQuery);

// CR LF, then every lone CR, become LF.
QString normalizedLineEnds(const QString& text);
// The text split at LF after normalising line ends; empty pieces stay, so "" is one empty line.
QStringList lines(const QString& text);
// The same lines as pieces of `text`, which has to outlive them.
QList<QStringView> lineViews(QStringView text);

} // namespace TextRules
