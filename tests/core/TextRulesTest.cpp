/*
 * Tests TextRules: which characters each trim removes, how `lines` splits text, and how
 * `searchKey`, `searchFolded` and `searchKeyContains` combine for search. Together these checks
 * show that search ignores case, including folds to several letters, and treats composed and
 * decomposed forms alike. They also show that long inputs fold exactly as short ones do.
 */
#include "core/TextRules.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRulesTest, TrimmingUsesTheProgramsCharacterClasses) {
    const QString nbsp(QChar(0x00A0));
    const QString lineSeparator(QChar(0x2028));
    // No-break spaces and tabs count as white space and are trimmed; the newlines in the next
    // check are kept, since they are line breaks.
    EXPECT_EQ(TextRules::trimmedWhiteSpace("\t" + nbsp + " a b " + nbsp), "a b");
    EXPECT_EQ(TextRules::trimmedWhiteSpace("\na\n"), "\na\n");
    // Line-break trimming strips the breaks at both ends but keeps the spaces inside them.
    EXPECT_EQ(TextRules::trimmedLineBreaks(lineSeparator + "\r\n a \x0b" + QChar(0x0085)), " a ");
    EXPECT_EQ(TextRules::trimmedWhiteSpaceAndLineBreaks(" \n\ta\n "), "a");
}

TEST(TextRulesTest, LinesNormaliseLineEndsAndKeepEmptyPieces) {
    EXPECT_EQ(TextRules::lines(""), QStringList({""}));
    // CR LF, a lone CR and LF each end a line, and a trailing break leaves an empty last piece.
    EXPECT_EQ(TextRules::lines("a\r\nb\rc\n"), QStringList({"a", "b", "c", ""}));
    // A vertical tab and the line separator don't split, so this text stays one line.
    EXPECT_EQ(TextRules::lines("a\x0b"
                               "b" +
                               QString(QChar(0x2028)) + "c")
                  .size(),
              1);
}

TEST(TextRulesTest, SearchMatchesCanonicallyEquivalentTextAndFoldsCaseFully) {
    struct Case {
        const char* text; // UTF-8
        const char* query;
        bool found;
    };
    // Composed and decomposed accents match each other in either direction, but an unaccented
    // letter and an accented one never match.
    const QList<Case> cases = {
        {"Buy milk", "milk", true},
        {"Buy Milk", "mILK", true},
        {"buy milk", "BUY", true},
        {"Buy milk", "bread", false},
        {"Caf\u00e9 noir", "cafe\u0301", true},
        {"Cafe\u0301 noir", "CAF\u00c9", true},
        {"Cafe\u0301 noir", "CAFE\u0301 N", true},
        {"Caf\u00e9", "cafe", false},
        {"Cafe", "caf\u00e9", false},
        {"\u00dcBER", "\u00fcber", true},
        {"Stra\u00dfe", "STRASSE", true},
        {"STRASSE", "stra\u00dfe", true},
        {"GRO\u1e9e", "gross", true},
        {"Gr\u00f6\u00dfe", "GRO\u0308SSE", true},
        {"\ufb01le", "FILE", true},
        {"\u041f\u0440\u0438\u0432\u0435\u0442", "\u041f\u0420\u0418\u0412\u0415\u0422", true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString query = QString::fromUtf8(c.query);
        EXPECT_EQ(TextRules::searchKeyContains(TextRules::searchKey(text), TextRules::searchFolded(query)),
                  c.found)
            << c.text << " / " << c.query;
    }
}

// Long texts are folded piece by piece; across the seams, characters of two code units and combining
// marks must come out as in a short text.
TEST(TextRulesTest, LongTextsFoldAsShortOnesDo) {
    struct Case {
        QString text;
        QString folded;
    };
    const QList<Case> cases = {
        {QString::fromUtf8("Straße ").repeated(500), QString::fromUtf8("strasse ").repeated(500)},
        {"a" + QString::fromUtf8("𐐀").repeated(3000), "a" + QString::fromUtf8("𐐨").repeated(3000)},
        {QString(1023, u'X') + QString::fromUtf8("É"), QString(1023, u'x') + QString::fromUtf8("é")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextRules::searchFolded(c.text), c.folded);
    }
}

} // namespace
