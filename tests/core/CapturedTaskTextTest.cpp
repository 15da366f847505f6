/*
 * Checks how CapturedTaskText makes a task title and an optional note from captured text. fromText
 * splits at LF and CR only: the first line, trimmed, is the title, and a blank first line gives no
 * task at all. fromRecognizedLines drops lines without text and orders the rest by vertical
 * middle, larger first, then by left edge, then by recognition order. It then groups them into
 * rows; the first row is the title and each later row is one note line.
 */
#include "core/capture/CapturedTaskText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> titleOf(const std::optional<CapturedTaskText>& task) {
    return task ? std::optional(task->title()) : std::nullopt;
}

// A missing task and a task without a note both give nullopt, so the cases do not tell them apart.
std::optional<QString> noteOf(const std::optional<CapturedTaskText>& task) {
    return task ? task->note() : std::nullopt;
}

// A line given by its vertical middle, which is what grouping looks at.
RecognizedTextLine lineAt(const QString& text, double minX, double midY, double height) {
    // Every line is 0.1 wide and spans its height evenly around the middle, so lineAt(t, 0.1, 0.5,
    // 0.2) covers 0.4 to 0.6.
    return {text, QRectF(minX, midY - height / 2, 0.1, height)};
}

// A note keeps its leading spaces and inner blank lines, loses empty lines and U+2028 at its ends,
// and has its LF, CR and CR LF breaks written as LF.
TEST(CapturedTaskTextFromText, SplitsTitleAndNote) {
    struct Case {
        QString input;
        std::optional<QString> title;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {u""_s, {}, {}},
        {u"   "_s, {}, {}},
        {u"   \nfoo"_s, {}, {}},
        {u"Title"_s, u"Title"_s, {}},
        {u"Title\n\n"_s, u"Title"_s, {}},
        {u"  Title  \r\n  indented\r\n\r\n"_s, u"Title"_s, u"  indented"_s},
        {u"A\rB"_s, u"A"_s, u"B"_s},
        {u"T\nx\n\ny"_s, u"T"_s, u"x\n\ny"_s},
        // CR LF is one break and the CR after it another.
        {u"T\na\r\n\rb"_s, u"T"_s, u"a\n\nb"_s},
        {u"\u00A0\tTitle\u2029\u00A0\nnote"_s, u"Title"_s, u"note"_s},
        // Only LF and CR split; other line breaks stay inside a line.
        {u"A\u2028B\u0085C"_s, u"A\u2028B\u0085C"_s, {}},
        {u"T\n\u2028 note\t\u2028"_s, u"T"_s, u" note\t"_s},
        {u"T\n\u2028\n"_s, u"T"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const auto task = CapturedTaskText::fromText(c.input);
        EXPECT_EQ(titleOf(task), c.title);
        EXPECT_EQ(noteOf(task), c.note);
    }
}

TEST(CapturedTaskTextFromRecognizedLines, WorkedExample) {
    const QList<RecognizedTextLine> lines = {
        // Covers the whole image: were it not dropped it would join the lower row and lead it.
        {u""_s, {0.0, 0.0, 1.0, 1.0}},
        {u"Buy"_s, {0.10, 0.80, 0.10, 0.05}},
        {u"milk"_s, {0.22, 0.805, 0.12, 0.05}},
        {u"  and   eggs "_s, {0.10, 0.70, 0.30, 0.05}},
    };
    const auto task = CapturedTaskText::fromRecognizedLines(lines);
    EXPECT_EQ(titleOf(task), u"Buy milk"_s);
    EXPECT_EQ(noteOf(task), u"and eggs"_s);
}

TEST(CapturedTaskTextFromRecognizedLines, NothingWithoutText) {
    EXPECT_EQ(CapturedTaskText::fromRecognizedLines({}), std::nullopt);
    const QList<RecognizedTextLine> blank = {
        {u""_s, {0.1, 0.8, 0.5, 0.1}},
        {u" \t\n\u2029\u3000"_s, {0.1, 0.6, 0.5, 0.1}},
    };
    EXPECT_EQ(CapturedTaskText::fromRecognizedLines(blank), std::nullopt);
}

// Inside a line every run of white space, line breaks of any kind included, becomes one space and
// the ends are trimmed, so one line gives a title and no note.
TEST(CapturedTaskTextFromRecognizedLines, CollapsesWhiteSpaceInsideALine) {
    const QList<RecognizedTextLine> lines = {
        {u"\tfoo\nbar  baz\u2028qux\u00A0\u0085\u3000end\u000B"_s, {0.1, 0.5, 0.8, 0.1}},
    };
    const auto task = CapturedTaskText::fromRecognizedLines(lines);
    EXPECT_EQ(titleOf(task), u"foo bar baz qux end"_s);
    EXPECT_EQ(noteOf(task), std::nullopt);
}

TEST(CapturedTaskTextFromRecognizedLines, OrdersAndGroupsLines) {
    struct Case {
        const char* name;
        QList<RecognizedTextLine> lines;
        QString title;
        std::optional<QString> note;
    };
    // With heights of 0.1 a line joins when it is within 0.06 of the row's mean. B at 0.85 joins A
    // at 0.9 and moves the mean to 0.875, so C at 0.80 is 0.075 away and opens a row, though it is
    // only 0.05 from B. In the next case C at 0.83 joins, the mean moves to 0.86, and D at 0.82 is
    // 0.04 away.
    const Case cases[] = {
        {"rows read from the top down",
         {lineAt(u"c"_s, 0.1, 0.1, 0.1), lineAt(u"a"_s, 0.1, 0.9, 0.1), lineAt(u"b"_s, 0.1, 0.5, 0.1)},
         u"a"_s,
         u"b\nc"_s},
        {"the same middle reads left to right",
         {lineAt(u"right"_s, 0.5, 0.5, 0.1), lineAt(u"left"_s, 0.1, 0.5, 0.1)},
         u"left right"_s,
         {}},
        // Taken first, the tall left line widens the row enough for the short one; the other way round the
        // short line alone would open a row of its own.
        {"on the same middle the left line is grouped first",
         {lineAt(u"top"_s, 0.3, 0.9, 0.1), lineAt(u"short"_s, 0.5, 0.8, 0.1),
          lineAt(u"tall"_s, 0.1, 0.8, 0.4)},
         u"tall top short"_s,
         {}},
        {"the same middle and left edge keep recognition order",
         {lineAt(u"first"_s, 0.1, 0.5, 0.1), lineAt(u"second"_s, 0.1, 0.5, 0.1)},
         u"first second"_s,
         {}},
        {"the same left edge in a row reads from the top down",
         {lineAt(u"lower"_s, 0.1, 0.50, 0.1), lineAt(u"upper"_s, 0.1, 0.51, 0.1)},
         u"upper lower"_s,
         {}},
        {"a line joins the last row, never an earlier one",
         {lineAt(u"top"_s, 0.1, 0.9, 0.1), lineAt(u"middle"_s, 0.1, 0.7, 0.1),
          lineAt(u"bottom"_s, 0.2, 0.69, 0.1)},
         u"top"_s,
         u"middle bottom"_s},
        {"a line is measured from the row's mean, not its nearest line",
         {lineAt(u"A"_s, 0.1, 0.9, 0.1), lineAt(u"B"_s, 0.2, 0.85, 0.1), lineAt(u"C"_s, 0.3, 0.80, 0.1)},
         u"A B"_s,
         u"C"_s},
        {"the mean drifts down as lines join",
         {lineAt(u"A"_s, 0.1, 0.9, 0.1), lineAt(u"B"_s, 0.2, 0.85, 0.1), lineAt(u"C"_s, 0.3, 0.83, 0.1),
          lineAt(u"D"_s, 0.4, 0.82, 0.1)},
         u"A B C D"_s,
         {}},
        {"the tallest line of the row, wherever it is, sets the threshold",
         {lineAt(u"A"_s, 0.1, 0.9, 0.05), lineAt(u"B"_s, 0.2, 0.88, 0.2), lineAt(u"C"_s, 0.3, 0.87, 0.05),
          lineAt(u"D"_s, 0.4, 0.8, 0.05)},
         u"A B C D"_s,
         {}},
    };
    // In the tallest-line case B's height of 0.2 sets the threshold to 0.12 for the rest of the
    // row, so D, 0.083 below the mean of A, B and C, joins though 0.6 × 0.05 would allow only
    // 0.03.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto task = CapturedTaskText::fromRecognizedLines(c.lines);
        EXPECT_EQ(titleOf(task), c.title);
        EXPECT_EQ(noteOf(task), c.note);
    }
}

// The threshold is 0.6 times the larger of the row's tallest height and the joining line's height,
// 0.25 × 0.6 = 0.15 in both directions here; the row is one line, so its mean is 0.375.
TEST(CapturedTaskTextFromRecognizedLines, JoinsARowUpToTheThresholdInclusive) {
    // Heights are powers of two and the row's middle is 0.375, so every middle and distance below is exact
    // and "at the threshold" means exactly equal to it.
    const double tall = 0.25;
    const double small = 0.03125;
    const double threshold = tall * 0.6;
    const double beyond = threshold + 1e-9;
    struct Case {
        const char* name;
        double rowHeight;
        double lineHeight;
        double distance;
        bool joins;
    };
    const Case cases[] = {
        {"a small line at the threshold of the row's height", tall, small, threshold, true},
        {"a small line just beyond it", tall, small, beyond, false},
        {"a tall line at the threshold of its own height", small, tall, threshold, true},
        {"a tall line just beyond it", small, tall, beyond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<RecognizedTextLine> lines = {lineAt(u"row"_s, 0.1, 0.375, c.rowHeight),
                                                 lineAt(u"line"_s, 0.5, 0.375 - c.distance, c.lineHeight)};
        const auto task = CapturedTaskText::fromRecognizedLines(lines);
        EXPECT_EQ(titleOf(task), c.joins ? u"row line"_s : u"row"_s);
        EXPECT_EQ(noteOf(task), c.joins ? std::nullopt : std::optional(u"line"_s));
    }
}

// A shift of 1e-15 in one coordinate, far below what a fuzzy comparison notices, already makes two
// lines unequal.
TEST(RecognizedTextLine, ComparesPositionsExactly) {
    const RecognizedTextLine line{u"a"_s, {0.1, 0.5, 0.2, 0.1}};
    EXPECT_EQ(line, (RecognizedTextLine{u"a"_s, {0.1, 0.5, 0.2, 0.1}}));
    EXPECT_FALSE(line == (RecognizedTextLine{u"a"_s, {0.1, 0.5 + 1e-15, 0.2, 0.1}}));
    EXPECT_FALSE(line == (RecognizedTextLine{u"b"_s, {0.1, 0.5, 0.2, 0.1}}));
}

} // namespace
