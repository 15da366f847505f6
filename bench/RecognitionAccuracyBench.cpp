// How well small screen text is read: lines of known text drawn as a window shows them, at one font and pixel
// size per benchmark, each cut out as a person's drag would, a little of the window's border inside the
// region. Counters are character error rates in percent (edits to the expected text over its length):
// "vesk" through the program's own recognition, "command" the tesseract command on the same region saved as
// a PNG, and "command_2x" the command on the region enlarged twice first; "best_other" is the better of those
// two.
#include "core/capture/CapturedTaskText.h"
#include "platform/capture/TesseractTextRecognizer.h"

#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// What a region holds: one line, or a title with a note under it.
const QList<QStringList> regionTexts = {
    {u"Call Dana at 555-8142"_s},
    {u"Standup moved to 9:38"_s},
    {u"Invoice $12,489 due Friday"_s},
    {u"Renew passport by March 14"_s},
    {u"Meet Priya Okafor at 4:15 pm"_s, u"Room 2B, bring the Q3 figures"_s},
    {u"Order #48213 ships 3 Oct"_s, u"Tracking 1Z 999 AA1 01 2345 6784"_s},
    {u"Pay rent $1,250.00 on 07/01"_s},
    {u"Email Henrik Larsen re: budget"_s, u"Draft due 11:30, cc Mia Chen"_s},
    {u"Dentist Tue 10:45 with Dr. Alvarez"_s},
    {u"Refund of $89.99 from Northwind"_s},
    {u"Flight BA 2490 departs 06:55"_s, u"Gate 17, seat 23C"_s},
    {u"Ring Sofia Lindqvist on 020 7946 0321"_s},
};

const QStringList families = {u"DejaVu Sans"_s, u"Liberation Sans"_s};

const QColor windowBackground(246, 245, 244);
const QColor ink(36, 31, 49);
// A light window border and a dark one, in turn.
const QColor borders[] = {QColor(192, 191, 188), QColor(46, 52, 64)};

// Where the drag cut through the window's border: one of its edges per region, in turn.
enum class BorderEdge { left, top, right, bottom };

// The lines as a window draws them, and a region around them that takes in one pixel of the window's border
// along `edge` with a few pixels of window between it and the text.
QImage draggedRegion(const QStringList& lines, const QFont& font, BorderEdge edge, QColor border) {
    const QFontMetrics metrics(font);
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const int padding = std::max(3, metrics.height() / 3);
    QImage image(textWidth + 2 * padding, int(lines.size()) * metrics.lineSpacing() + 2 * padding,
                 QImage::Format_RGB32);
    image.fill(windowBackground);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(padding, padding + metrics.ascent() + int(i) * metrics.lineSpacing(), lines[i]);
    painter.setPen(border);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    switch (edge) {
    case BorderEdge::left:
        painter.drawLine(0, 0, 0, bottom);
        break;
    case BorderEdge::top:
        painter.drawLine(0, 0, right, 0);
        break;
    case BorderEdge::right:
        painter.drawLine(right, 0, right, bottom);
        break;
    case BorderEdge::bottom:
        painter.drawLine(0, bottom, right, bottom);
        break;
    }
    return image;
}

// The lines as one text, each with its white space made single spaces, as a task holds them.
QString readText(const QStringList& lines) {
    QStringList cleaned;
    for (const QString& line : lines)
        if (const QString simplified = line.simplified(); !simplified.isEmpty())
            cleaned.append(simplified);
    return cleaned.join(u'\n');
}

qsizetype editDistance(const QString& from, const QString& to) {
    QList<qsizetype> previous(to.size() + 1);
    QList<qsizetype> current(to.size() + 1);
    for (qsizetype j = 0; j <= to.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= to.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[to.size()];
}

QString readByVesk(TesseractTextRecognizer& recognizer, const QImage& region) {
    QString text;
    QEventLoop loop;
    recognizer.recognizeText(region, [&](const TextRecognizer::Result& result) {
        if (const auto* lines = std::get_if<QList<RecognizedTextLine>>(&result))
            if (const std::optional<CapturedTaskText> task = CapturedTaskText::fromRecognizedLines(*lines))
                text = task->title() + (task->note() ? u'\n' + *task->note() : QString());
        loop.quit();
    });
    loop.exec();
    return text;
}

// What the tesseract command reads in the region, saved as a PNG; nothing when it did not run.
std::optional<QString> readByCommand(const QImage& region, const QTemporaryDir& folder) {
    const QString path = folder.filePath(u"region.png"_s);
    if (!region.save(path))
        return std::nullopt;
    QProcess command;
    // One thread reads the same text, without competing for the cores of a busy machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    command.setProcessEnvironment(environment);
    command.start(u"tesseract"_s, {path, u"-"_s, u"-l"_s, u"eng"_s});
    if (!command.waitForFinished(60'000) || command.exitStatus() != QProcess::NormalExit ||
        command.exitCode() != 0)
        return std::nullopt;
    return readText(QString::fromUtf8(command.readAllStandardOutput()).split(u'\n'));
}

struct ErrorCount {
    qsizetype edits = 0;
    qsizetype characters = 0;

    void add(const QString& read, const QString& expected) {
        edits += editDistance(read, expected);
        characters += expected.size();
    }
    double percent() const { return 100.0 * double(edits) / double(characters); }
};

void BM_SmallTextErrorRate(benchmark::State& state) {
    QFont font(families.at(state.range(0)));
    font.setPixelSize(int(state.range(1)));
    state.SetLabel(font.family().toStdString());
    const QTemporaryDir folder;
    TesseractTextRecognizer recognizer;
    ErrorCount vesk, command, commandEnlarged;
    for (auto _ : state) {
        for (qsizetype i = 0; i < regionTexts.size(); ++i) {
            const QStringList& lines = regionTexts[i];
            const QString expected = readText(lines);
            const QImage region = draggedRegion(lines, font, BorderEdge(i % 4), borders[i / 4 % 2]);
            const QImage enlarged =
                region.scaled(region.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const std::optional<QString> byCommand = readByCommand(region, folder);
            const std::optional<QString> byCommandEnlarged = readByCommand(enlarged, folder);
            if (!byCommand || !byCommandEnlarged) {
                state.SkipWithError("the tesseract command did not run");
                return;
            }
            vesk.add(readByVesk(recognizer, region), expected);
            command.add(*byCommand, expected);
            commandEnlarged.add(*byCommandEnlarged, expected);
        }
    }
    state.counters["vesk"] = vesk.percent();
    state.counters["command"] = command.percent();
    state.counters["command_2x"] = commandEnlarged.percent();
    state.counters["best_other"] = std::min(command.percent(), commandEnlarged.percent());
}
BENCHMARK(BM_SmallTextErrorRate)
    ->ArgNames({"font", "px"})
    ->ArgsProduct({{0, 1}, {8, 9, 11, 14, 20}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
