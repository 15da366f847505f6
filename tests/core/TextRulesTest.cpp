#include "core/TextRules.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRulesTest, TrimmingUsesTheProgramsCharacterClasses) {
    const QString nbsp(QChar(0x00A0));
    const QString lineSeparator(QChar(0x2028));
    EXPECT_EQ(TextRules::trimmedWhiteSpace("\t" + nbsp + " a b " + nbsp), "a b");
    EXPECT_EQ(TextRules::trimmedWhiteSpace("\na\n"), "\na\n");
    EXPECT_EQ(TextRules::trimmedLineBreaks(lineSeparator + "\r\n a \x0b" + QChar(0x0085)), " a ");
    EXPECT_EQ(TextRules::trimmedWhiteSpaceAndLineBreaks(" \n\ta\n "), "a");
}

TEST(TextRulesTest, LinesNormaliseLineEndsAndKeepEmptyPieces) {
    EXPECT_EQ(TextRules::lines(""), QStringList({""}));
    EXPECT_EQ(TextRules::lines("a\r\nb\rc\n"), QStringList({"a", "b", "c", ""}));
    EXPECT_EQ(TextRules::lines("a\x0b"
                               "b" +
                               QString(QChar(0x2028)) + "c")
                  .size(),
              1);
}

} // namespace
