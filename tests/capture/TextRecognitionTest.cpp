/*
 * Tests the Tesseract recognizer end to end on text drawn with Qt, and PreparedTextImage, which
 * turns a source into a grayscale image of dark text on a light page with a margin, enlarged
 * through its resolution, with window borders along the edges dropped. screenText and
 * pageWithLines draw the inputs, so the expected text and geometry are known exactly. The
 * recognizer tests share one engine for the suite and turn its asynchronous callback into a return
 * value by spinning the event loop, checking that the answer arrives on the main thread.
 * normalizedBox is checked to map prepared pixels back to fractions of the source, measured up
 * from the bottom.
 */
#include "core/capture/CapturedTaskText.h"
#include "platform/capture/PreparedTextImage.h"
#include "platform/capture/TesseractTextRecognizer.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Line {
    QString text;
    // The font's height in pixels for this line.
    int pixelSize;
};

// Lines of text as a window shows them, with some padding around.
QImage screenText(const QList<Line>& lines, const QString& family, QColor ink, QColor paper) {
    QList<QFont> fonts;
    int width = 0;
    int height = 0;
    for (const Line& line : lines) {
        QFont font(family);
        font.setPixelSize(line.pixelSize);
        fonts.append(font);
        width = std::max(width, QFontMetrics(font).horizontalAdvance(line.text));
        height += QFontMetrics(font).height();
    }
    // Pads 8 pixels left and right, matching the x of 8 used when drawing, and 6 above and below,
    // matching the first line's top at 6.
    QImage image(width + 16, height + 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter painter(&image);
    painter.setPen(ink);
    // Holds the top of the current line; each line's text is drawn at that top plus the font's
    // ascent.
    int baseline = 6;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.setFont(fonts[i]);
        painter.drawText(8, baseline + QFontMetrics(fonts[i]).ascent(), lines[i].text);
        baseline += QFontMetrics(fonts[i]).height();
    }
    return image;
}

const QColor nearBlack(20, 20, 24);
const QColor nearWhite(248, 248, 248);

class TesseractTextRecognizerTest : public ::testing::Test {
protected:
    // Loading the engine takes a fifth of a second: the tests share one, as the program does.
    static void SetUpTestSuite() { recognizer = new TesseractTextRecognizer; }
    static void TearDownTestSuite() { delete recognizer; }

    // Waits up to 20 seconds; on timeout the expectation fails and a Failure is returned, so the
    // caller's get_if yields null and its ASSERT stops the case.
    static TextRecognizer::Result recognized(const QImage& image) {
        std::optional<TextRecognizer::Result> result;
        bool onMainThread = false;
        recognizer->recognizeText(image, [&](TextRecognizer::Result lines) {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            result = std::move(lines);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20'000));
        EXPECT_TRUE(onMainThread);
        return result.value_or(TextRecognizer::Failure{u"no answer"_s});
    }

    static TesseractTextRecognizer* recognizer;
};

// The shared engine's pointer lives outside the suite's tests, set and deleted by the suite hooks.
TesseractTextRecognizer* TesseractTextRecognizerTest::recognizer = nullptr;

TEST_F(TesseractTextRecognizerTest, ReadsTheTitleAndNoteOfScreenText) {
    struct Case {
        const char* name;
        QList<Line> lines;
        QString family;
        QColor ink;
        QColor paper;
    };
    const Case cases[] = {
        // Screen text this small is only read right once enlarged.
        {"dark on light",
         {{u"Renew passport by Friday"_s, 13}, {u"Bring two photos and the old one"_s, 9}},
         u"DejaVu Sans"_s,
         nearBlack,
         nearWhite},
        {"light on dark",
         {{u"Fix login bug #482"_s, 12}, {u"Users see error 500 after reset"_s, 9}},
         u"DejaVu Sans"_s,
         QColor(230, 230, 230),
         QColor(32, 33, 36)},
        {"serif, large title",
         {{u"Email Dana about the budget"_s, 28}, {u"Attach figures from March 14"_s, 14}},
         u"DejaVu Serif"_s,
         nearBlack,
         QColor(255, 250, 235)},
        {"monospaced, light on blue",
         {{u"Buy milk and eggs"_s, 12}, {u"Call the bakery before noon"_s, 9}},
         u"DejaVu Sans Mono"_s,
         nearWhite,
         QColor(30, 60, 120)},
        {"one small line", {{u"Water the plants"_s, 12}}, u"DejaVu Sans"_s, nearBlack, nearWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextRecognizer::Result result = recognized(screenText(c.lines, c.family, c.ink, c.paper));
        const auto* lines = std::get_if<QList<RecognizedTextLine>>(&result);
        ASSERT_NE(lines, nullptr);
        // The first recognized line must become the title and the second the note; a single line
        // gives no note.
        const std::optional<CapturedTaskText> task = CapturedTaskText::fromRecognizedLines(*lines);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->title(), c.lines[0].text);
        EXPECT_EQ(task->note(), c.lines.size() > 1 ? std::optional(c.lines[1].text) : std::nullopt);
    }
}

// A white page, a dark page and a null image must all give an empty list of lines, not a Failure.
TEST_F(TesseractTextRecognizerTest, FindsNoLinesWhereThereIsNoText) {
    QImage white(300, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage dark(300, 60, QImage::Format_RGB32);
    dark.fill(QColor(32, 33, 36));
    for (const QImage& image : {white, dark, QImage()}) {
        const TextRecognizer::Result result = recognized(image);
        ASSERT_TRUE(std::holds_alternative<QList<RecognizedTextLine>>(result));
        EXPECT_TRUE(std::get<QList<RecognizedTextLine>>(result).isEmpty());
    }
}

// Reads one byte per pixel, so it is only meaningful on Format_Grayscale8 images, which the next
// test checks prepared images are.
int greyAt(const QImage& image, int x, int y) {
    return image.constScanLine(y)[x];
}

TEST(PreparedTextImage, MakesDarkTextOnALightPageWithABlankMargin) {
    const QImage lightOnDark =
        screenText({{u"Renew passport"_s, 40}}, u"DejaVu Sans"_s, QColor(230, 230, 230), QColor(32, 33, 36));
    // Taken as a page of nothing, not as a black one.
    const QImage onNothing =
        screenText({{u"Renew passport"_s, 40}}, u"DejaVu Sans"_s, Qt::black, Qt::transparent);

    // Both sources must come out with a page lighter than 200, a margin at (0, 0) of the same
    // level and somewhere a pixel darker than 60, whether the text was light on dark or black on
    // transparent.
    for (const QImage& source : {lightOnDark, onNothing}) {
        const PreparedTextImage prepared(source);
        const QImage& image = prepared.image();
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
        // The page is light, and the margin is more of it.
        const int page = greyAt(image, PreparedTextImage::margin + 2, PreparedTextImage::margin + 2);
        EXPECT_GT(page, 200);
        EXPECT_EQ(greyAt(image, 0, 0), page);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, greyAt(image, x, y));
        EXPECT_LT(darkest, 60);
    }
}

const QColor page(246, 245, 244);

// A line of letter-like strokes, two pixels wide, whose tallest stand `height` pixels above the baseline at
// `baseline`; a few have a descender of a third of that.
void drawStrokes(QImage& image, int baseline, int height) {
    QPainter painter(&image);
    // Strokes start every 5 pixels, 2 wide, and stop while 4 pixels of the right edge remain free.
    for (int x = 4, letter = 0; x + 2 <= image.width() - 4; x += 5, ++letter) {
        // Every eleventh stroke (letter 10, 21, …) has a descender; for height 8 that is 8 / 3 = 2
        // pixels in integer division.
        const int descender = letter % 11 == 10 ? height / 3 : 0;
        painter.fillRect(x, baseline - height, 2, height + descender, nearBlack);
    }
}

QImage pageWithLines(QSize size, const QList<int>& baselines, int height) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(page);
    for (int baseline : baselines)
        drawStrokes(image, baseline, height);
    return image;
}

// The expected resolution is 96 times the enlargement, rounded: 8-pixel strokes at 2 and 5-pixel
// strokes at 3.2 both come to 16 pixels; 32-pixel text stays at 1 and 2-pixel strokes are not
// enlarged.
TEST(PreparedTextImage, EnlargesLinesTowardTheHeightRecognitionReadsBest) {
    struct Case {
        const char* name;
        QImage source;
        qreal enlargement;
    };
    const Case cases[] = {
        {"small line", pageWithLines({120, 20}, {14}, 8), 2},
        {"smaller line", pageWithLines({120, 20}, {14}, 5), 3.2},
        // The first line's descenders touch the second line's letters.
        {"two lines set tight", pageWithLines({120, 30}, {12, 22}, 8), 2},
        {"large line, never shrunk", pageWithLines({120, 50}, {42}, 32), 1},
        {"a rule, no text", pageWithLines({120, 20}, {14}, 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedTextImage prepared(c.source);
        EXPECT_EQ(prepared.resolution(), std::lround(96 * c.enlargement));
    }
}

// The prepared pixel at a point of the source, whatever the enlargement.
int preparedLevelAt(const QImage& source, QPoint at) {
    const PreparedTextImage prepared(source);
    // For a resolution of 192 the scale is 2, so source point (5, 12) is read at the margin plus
    // (10, 24).
    const qreal scale = prepared.resolution() / 96.0;
    const QPoint inPrepared = QPoint(PreparedTextImage::margin, PreparedTextImage::margin) +
                              QPoint(int(at.x() * scale), int(at.y() * scale));
    return greyAt(prepared.image(), inPrepared.x(), inPrepared.y());
}

// A line along an edge, or one pixel in, must come out lighter than 236, while the first stroke at
// (5, 12), which runs from x 4 to 5 and y 8 to 15, stays darker than 60.
TEST(PreparedTextImage, DropsAWindowBorderAlongAnEdgeAndKeepsTextTouchingIt) {
    const QColor dark(46, 52, 64);
    const QColor light(192, 191, 188);
    struct Case {
        const char* name;
        QLine border;
        QColor colour;
    };
    const Case cases[] = {
        {"dark, left", QLine(0, 0, 0, 23), dark},       {"light, top", QLine(0, 0, 119, 0), light},
        {"dark, right", QLine(119, 0, 119, 23), dark},  {"light, bottom", QLine(0, 23, 119, 23), light},
        {"dark, a pixel in", QLine(1, 0, 1, 23), dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source = pageWithLines({120, 24}, {16}, 8);
        QPainter painter(&source);
        painter.setPen(c.colour);
        painter.drawLine(c.border);
        painter.end();
        EXPECT_GT(preparedLevelAt(source, c.border.center()), 236);
        // The text is still there.
        EXPECT_LT(preparedLevelAt(source, QPoint(5, 12)), 60);
    }

    // A dark outer frame with a light one inside it: all five points on either frame must be
    // cleared.
    QImage framed = pageWithLines({120, 24}, {16}, 8);
    QPainter painter(&framed);
    painter.setPen(dark);
    painter.drawRect(0, 0, 119, 23);
    painter.setPen(light);
    painter.drawRect(1, 1, 117, 21);
    painter.end();
    for (const QPoint& edge : {QPoint(0, 12), QPoint(1, 12), QPoint(60, 0), QPoint(60, 22), QPoint(118, 12)})
        EXPECT_GT(preparedLevelAt(framed, edge), 236) << edge.x() << "," << edge.y();

    // Letters cut by the region's edges: left, top and bottom.
    const QImage cut = pageWithLines({120, 8}, {6}, 8).copy(4, 0, 116, 8);
    EXPECT_LT(preparedLevelAt(cut, QPoint(0, 4)), 60);
    EXPECT_LT(preparedLevelAt(cut, QPoint(0, 0)), 60);
}

// The blank source is prepared at a scale of 1, so prepared boxes offset by the margin map
// straight to fractions of the 100 x 40 source.
TEST(PreparedTextImage, NormalizesBoxesToTheSourceWithTheOriginBottomLeft) {
    QImage blank(100, 40, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const PreparedTextImage prepared(blank);
    const int m = PreparedTextImage::margin;

    // The 50 x 20 box ends 20 of 40 rows down, so measured up from the bottom it starts at 1 -
    // 20/40 = 0.5.
    EXPECT_EQ(prepared.normalizedBox(QRect(m, m, 100, 40)), QRectF(0, 0, 1, 1));
    // The top-left quarter lies in the upper half, so its y is 0.5.
    EXPECT_EQ(prepared.normalizedBox(QRect(m, m, 50, 20)), QRectF(0, 0.5, 0.5, 0.5));
    // The margin is not part of the source.
    EXPECT_EQ(prepared.normalizedBox(QRect(0, 0, m + 50, m + 20)), QRectF(0, 0.5, 0.5, 0.5));
}

} // namespace
