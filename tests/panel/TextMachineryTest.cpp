/*
 * Unit tests for the panel's text handling. They cover turning Markdown links and bare addresses
 * into display text with link spans, cutting very long text at TaskTextLayout::longestShownText
 * with an ellipsis, hover regions over links, the layout cache keys, and the bounded
 * least-recently-used text cache. They also cover the content-width rules and the GrowingTextView
 * editor. The editor tests drive real key events and the clipboard, and a ManualScheduler holds
 * height reports back until runPending is called.
 */
#include "panel/GrowingTextView.h"
#include "panel/LinkedText.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"
#include "panel/TaskTextLayoutCache.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(LinkedTextTest, MarkdownLinksShowTheirLabelsAndBareAddressesAreLinked) {
    struct Case {
        const char* raw;
        const char* display;
        QList<LinkedText::Link> links;
    };
    // Each link is a start, a length and a URL within the display text; for example, "see " puts
    // the label at 4, and "the plan" is 8 long.
    const Case cases[] = {
        {"see [the plan](https://example.com/p) now",
         "see the plan now",
         {{4, 8, QUrl("https://example.com/p")}}},
        {"[bad](https://[oops)", "bad", {}},
        {"plain text", "plain text", {}},
        {"", "", {}},
        {"[a](https://x.example)https://y.example",
         "ahttps://y.example",
         {{0, 1, QUrl("https://x.example")}, {1, 17, QUrl("https://y.example")}}},
        {"[www.label.example](https://x.example)", "www.label.example", {{0, 17, QUrl("https://x.example")}}},
    };
    // A link whose URL will not parse keeps its label as plain text. A bare address right after a
    // link's label becomes its own link, starting where the label ends. A label that looks like an
    // address is not linked a second time.
    for (const Case& c : cases) {
        const LinkedText text = LinkedText::withLinks(QString::fromUtf8(c.raw));
        EXPECT_EQ(text.text, QString::fromUtf8(c.display)) << c.raw;
        EXPECT_EQ(text.links, c.links) << c.raw;
    }
}

TEST(LinkedTextTest, AVeryLongTextIsShownAsItsStartWithAnEllipsis) {
    constexpr qsizetype longest = TaskTextLayout::longestShownText;
    // 20 characters of scheme, host and slash plus 40 make a 60-character address.
    const QString address = "https://example.com/" + QString(40, u'p');
    // The address starts at longest - 29, so a cut at longest keeps its first 29 characters; the
    // million y's push everything after it far past the limit.
    const QString cutLink = QString(longest - 30, u'x') + " " + address + " " + QString(1'000'000, u'y');
    const QString emoji = QString::fromUtf8("😀");
    struct Case {
        const char* name;
        QString raw;
        QString shown;
        QList<LinkedText::Link> links;
    };
    // The ellipsis is added only past the limit, so text exactly longestShownText long is shown
    // whole. The emoji takes two UTF-16 units, at longest - 1 and longest, so the cut falls back
    // to longest - 1 rather than split it.
    const Case cases[] = {
        {"exactly the longest", QString(longest, u'x'), QString(longest, u'x'), {}},
        {"a link cut short keeps its address, a later one is dropped",
         cutLink + " https://late.example",
         cutLink.first(longest) + u'…',
         {{longest - 29, 29, QUrl(address)}}},
        {"a character is not cut in half",
         QString(longest - 1, u'x') + emoji + "z",
         QString(longest - 1, u'x') + u'…',
         {}},
    };
    for (const Case& c : cases) {
        // The cut link keeps its full URL although only 29 characters of it show.
        const LinkedText& shown = TaskTextLayout::linkedText(c.raw);
        EXPECT_EQ(shown.text, c.shown) << c.name;
        EXPECT_EQ(shown.links, c.links) << c.name;
    }
}

TEST(LinkRegionsTest, OnlyTheLabelIsAHoverRegionAndTruncatedLinksHaveNone) {
    const QFont font = PanelStyle::title3Font();
    const LinkedText text = LinkedText::withLinks("word [label](https://example.com) word");
    // Only the span of "label" gets a region, with the URL as its tooltip, and its left edge sits
    // after the advance of "word ".
    const auto regions = TaskTextLayout::computeLinkRegions(text, 400, font, 1);
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions[0].tooltip, "https://example.com");
    const QFontMetricsF metrics(font);
    EXPECT_NEAR(regions[0].rect.left(), metrics.horizontalAdvance("word "), 1.5);
    EXPECT_NEAR(regions[0].rect.width(), metrics.horizontalAdvance("label"), 2);

    const LinkedText late = LinkedText::withLinks(QString(60, u'x') + " https://example.com");
    // With 60 characters ahead of it in a 100-wide layout and 1 as the last argument, the link
    // falls in text that is cut off, so it gets no region.
    EXPECT_TRUE(TaskTextLayout::computeLinkRegions(late, 100, font, 1).isEmpty());
    const LinkedText wrapped =
        LinkedText::withLinks("go https://example.com/a/very/long/path/that/wraps/over/lines");
    // A long address wrapped over lines in a 90-wide layout yields one region per line piece, so
    // at least two.
    EXPECT_GE(TaskTextLayout::computeLinkRegions(wrapped, 90, font, std::nullopt).size(), 2);
}

TEST(LayoutKeysTest, KeysTellApartEveryField) {
    const QFont font = PanelStyle::title3Font();
    QFont other = font;
    other.setPointSizeF(font.pointSizeF() + 1);
    // Widths compare exactly, so a width 1e-9 apart makes a different key, and so does a font one
    // point larger.
    const TextHeightKey key("text", 100.0, font);
    EXPECT_EQ(key, TextHeightKey("text", 100.0, font));
    EXPECT_NE(key, TextHeightKey("text", 100.0 + 1e-9, font));
    EXPECT_NE(key, TextHeightKey("text", 100.0, other));
    // The last argument, 1 or nullopt, is part of the key, and equal keys hash equally.
    EXPECT_NE(LinkLayoutKey("t", 100, font, 1), LinkLayoutKey("t", 100, font, std::nullopt));
    EXPECT_EQ(qHash(LinkLayoutKey("t", 100, font, 1)), qHash(LinkLayoutKey("t", 100, font, 1)));
}

TEST(TaskTextLayoutCacheTest, KeepsTheLastUsedEntriesUpToItsBound) {
    TaskTextLayoutCache cache;
    constexpr int kept = int(TaskTextLayoutCache::entriesKept);
    int builds = 0;
    const auto text = [&](int i) {
        // The builder runs only on a miss, and builds counts each run.
        return cache.attributedText(QString::number(i), [&] {
            ++builds;
            return LinkedText{QString::number(i), {}};
        });
    };
    for (int i = 0; i < kept; ++i)
        text(i);
    // Touching 0 makes it recent, so adding entry kept evicts 1, the oldest untouched entry.
    text(0);
    text(kept); // pushes out 1, now the least recently used
    builds = 0;
    EXPECT_EQ(text(0).text, "0");
    EXPECT_EQ(builds, 0);
    // 1 was evicted, so reading it runs the builder once.
    EXPECT_EQ(text(1).text, "1");
    EXPECT_EQ(builds, 1);

    const QFont font = PanelStyle::title3Font();
    const auto height = [&](int i) { return TextHeightKey(QString::number(i), 100, font); };
    // Storing 3 * kept heights keeps only the newest kept of them, so 0 is gone and the last one
    // remains.
    for (int i = 0; i < 3 * kept; ++i)
        cache.storeTextHeight(i, height(i));
    EXPECT_EQ(cache.cachedTextHeight(height(0)), std::nullopt);
    EXPECT_EQ(cache.cachedTextHeight(height(3 * kept - 1)), 3 * kept - 1);
    // size counts both stores: kept attributed texts plus kept heights make 2 * kept.
    EXPECT_EQ(cache.size(), 2 * kept);
}

TEST(RowGeometryTest, ContentWidthIsUnknownUntilMeasuredAndNeverBelowTheMinimum) {
    // Widths under 25 give no content width. From 25 up, the width less 66 is raised to at least
    // 120, so 490 gives 424 and 25 gives 120.
    EXPECT_EQ(PanelGeometry::displayContentWidth(0), std::nullopt);
    EXPECT_EQ(PanelGeometry::displayContentWidth(24), std::nullopt);
    EXPECT_EQ(PanelGeometry::displayContentWidth(25), 120);
    EXPECT_EQ(PanelGeometry::displayContentWidth(490), 490 - 66);
    // The first section's header has no top padding, while completed's header has 18.
    EXPECT_EQ(PanelGeometry::headerTopPadding(TaskSection::working), 0);
    EXPECT_EQ(PanelGeometry::headerTopPadding(TaskSection::completed), 18);
}

class GrowingTextViewTest : public ::testing::Test {
protected:
    GrowingTextViewTest() {
        editor.resize(300, 100);
        QObject::connect(&editor, &GrowingTextView::submitted, [this] { ++submits; });
        QObject::connect(&editor, &GrowingTextView::cancelled, [this] { ++cancels; });
        QObject::connect(&editor, &GrowingTextView::textEdited,
                         [this](const QString& text) { bound = text; });
        QObject::connect(&editor, &GrowingTextView::measuredHeightChanged,
                         [this](double height) { reportedHeights.append(height); });
        editor.show();
    }
    ManualScheduler scheduler;
    // The editor defers its height reports through this scheduler.
    GrowingTextView editor{scheduler};
    int submits = 0, cancels = 0;
    QString bound;
    QList<double> reportedHeights;
};

TEST_F(GrowingTextViewTest, ReturnSubmitsShiftReturnBreaksTheLineEscapeCancels) {
    QTest::keyClicks(&editor, "one");
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&editor, "two");
    // Shift+Return puts a line break into the text instead of submitting.
    EXPECT_EQ(bound, "one\ntwo");
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(cancels, 1);
    // Submitting and cancelling leave bound at the typed text.
    EXPECT_EQ(bound, "one\ntwo");
}

TEST_F(GrowingTextViewTest, HeightIsPublishedOnALaterTurnOnlyWhenItReallyChanges) {
    // A bound height of 0 differs from any measured height, so the first typing must produce a
    // report.
    editor.setBoundHeight(0);
    QTest::keyClicks(&editor, "line");
    // Nothing is reported during typing; the report waits for the scheduler.
    EXPECT_TRUE(reportedHeights.isEmpty());
    scheduler.runPending();
    ASSERT_FALSE(reportedHeights.isEmpty());
    const double oneLine = reportedHeights.last();
    editor.setBoundHeight(oneLine);
    reportedHeights.clear();
    // One more character on the same line leaves the height equal to the bound one, so nothing is
    // reported.
    QTest::keyClicks(&editor, "s");
    scheduler.runPending();
    EXPECT_TRUE(reportedHeights.isEmpty());
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    scheduler.runPending();
    ASSERT_FALSE(reportedHeights.isEmpty());
    EXPECT_GT(reportedHeights.last(), oneLine);
}

TEST_F(GrowingTextViewTest, PastingAWebAddressOverSelectedTextMakesAMarkdownLink) {
    struct Case {
        const char* clipboard;
        bool selectWord;
        const char* expected;
    };
    // Surrounding spaces and the newline are trimmed, and an uppercase scheme still counts. With
    // no selection, the address is inserted plainly at the cursor. A non-web scheme, or two
    // addresses, paste as plain text over the selection.
    const Case cases[] = {
        {"  https://example.com/x \n", true, "see [docs](https://example.com/x) now"},
        {"HTTP://example.com", true, "see [docs](HTTP://example.com) now"},
        {"https://example.com/x", false, "see dhttps://example.com/xocs now"},
        {"mailto:me@example.com", true, "see mailto:me@example.com now"},
        {"https://a.example https://b.example", true, "see https://a.example https://b.example now"},
    };
    for (const Case& c : cases) {
        editor.setBoundText("see docs now");
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(4);
        // Positions 4 to 8 select "docs"; without a selection, the cursor stays at 5, inside the
        // word.
        cursor.setPosition(c.selectWord ? 8 : 5,
                           c.selectWord ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        editor.setTextCursor(cursor);
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        editor.paste();
        EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.expected)) << c.clipboard;
    }
    // One undo reverts the last paste, back to the text set for that case.
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), "see docs now");
}

} // namespace
