/*
 * Tests TaskLinks: the length of its markdown link pattern, which URL `firstURL` takes from a
 * task's text, and where `bareLinks` places a link. The cases show that https and www links are
 * returned, a www link gains an https scheme, and file, javascript and ftp links yield nothing.
 * They also show that a malformed markdown link is passed over, trailing punctuation and unmatched
 * closing brackets are trimmed, and characters outside URL syntax come back percent-encoded.
 */
#include "core/session/TaskLinks.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskLinksTest, MarkdownPatternIsTheDocumentedOne) {
    EXPECT_EQ(TaskLinks::markdownLinkExpression().pattern().size(), 34);
}

TEST(TaskLinksTest, FirstURLPicksTheLinkThatStartsFirst) {
    struct Case {
        const char* text;
        const char* expected; // empty: no link
    };
    const Case cases[] = {
        {"no link here", ""},
        {"see https://a.example/x.", "https://a.example/x"},
        {"https://bare.example then [label](https://md.example)", "https://bare.example"},
        {"[label](https://md.example/path) trailing", "https://md.example/path"},
        {"(see https://a.example/x)", "https://a.example/x"},
        {"visit www.example.com today", "https://www.example.com"},
        {"[bad](https://[oops) then [good](https://good.example)", "https://good.example"},
        {"file:///etc/passwd and javascript:alert(1)", ""},
        {"[local](file:///etc/passwd)", ""},
        {"ftp://files.example/x", ""},
        {"[x](https://example.com/{id}) and https://example.com/a|b", "https://example.com/%7Bid%7D"},
        {"(https://e.example/a_(b))).", "https://e.example/a_(b)"},
        {"[https://e.example/[x]]]!?", "https://e.example/[x]"},
        {"https://e.example/a)(b)", "https://e.example/a)(b"},
        {"https://e.example/((x)", "https://e.example/((x)"},
    };
    for (const Case& c : cases) {
        const auto url = TaskLinks::firstURL(QString::fromUtf8(c.text));
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(TaskLinksTest, BareLinksReportTheirPositionInUtf16Units) {
    const QString text = QString::fromUtf8("é🙂 https://x.example/a");
    const auto links = TaskLinks::bareLinks(text);
    ASSERT_EQ(links.size(), 1);
    // `start` counts UTF-16 units: é takes one, the emoji two and the space one, so the link
    // begins at 4.
    EXPECT_EQ(links[0].start, 4);
    EXPECT_EQ(links[0].length, QString("https://x.example/a").size());
}

} // namespace
