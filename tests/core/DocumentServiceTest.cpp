/*
 * Tests DocumentService both on text and on disk. On text, recognize reads three sections,
 * working, pending and completed, split by exact "---" lines and holding tasks with ">" note
 * lines. serialize writes a document back, importPlainTextDocument makes lines into pending tasks,
 * and seeded random round trips check that writing and reading agree. On disk, the
 * DocumentServiceFiles fixture moves the current folder into a temporary one and sends recovery
 * copies to a temporary state folder. The file tests then cover UTF-8 reading within a size limit,
 * saves that replace the file or write in place behind a recovery copy, leftovers of interrupted
 * saves, and the new-file template.
 */
#include "core/document/DocumentService.h"

#include "core/TextRules.h"
#include "core/document/DiskReader.h"
#include "core/document/FileSystemError.h"
#include "core/document/RecoveryCopy.h"
#include "support/OneFileFolder.h"
#include "support/TemporaryStateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtEndian>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using VeskTask = DocumentService::VeskTask;
using VeskDocument = DocumentService::VeskDocument;

namespace {

// Control characters and everything beyond ASCII are spelled out, so that a failing case shows which
// invisible character differs.
std::string visible(const QString& text) {
    std::string out = "\"";
    for (const QChar c : text) {
        if (c == u'\n')
            out += "\\n";
        else if (c == u'\r')
            out += "\\r";
        else if (c == u'\t')
            out += "\\t";
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += static_cast<char>(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toStdString();
    }
    return out + '"';
}

} // namespace

// Kept outside the unnamed namespace because googletest finds a value's PrintTo by
// argument-dependent lookup in the namespaces of the argument's type.
void PrintTo(const QString& text, std::ostream* out) {
    *out << visible(text);
}

// The note part is printed only when a note is set, so an empty note still shows as an empty
// quoted string while a missing one shows nothing.
void PrintTo(const VeskTask& task, std::ostream* out) {
    *out << visible(task.title);
    if (task.note)
        *out << " note " << visible(*task.note);
}

// Working items print under Next, inbox items under Pending and completed items under Done, each
// task followed by "; ".
void PrintTo(const VeskDocument& document, std::ostream* out) {
    const auto section = [out](const char* name, const QList<VeskTask>& tasks) {
        *out << name << ": [";
        for (const VeskTask& task : tasks) {
            PrintTo(task, out);
            *out << "; ";
        }
        *out << "] ";
    };
    section("Next", document.workingItems);
    section("Pending", document.inboxItems);
    section("Done", document.completedItems);
}

namespace {

// Returns the description of an Error the call throws, or nullopt when it returns normally; any
// other exception is not caught and so fails the test, which lets one EXPECT_EQ expect either a
// message or no error.
template <typename Error, typename Call> std::optional<QString> thrownDescription(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.description();
    }
    return std::nullopt;
}

// A fresh service each time; text that is not taken for a list must come back unchanged inside
// UnrecognizedText, and then nullopt is returned.
std::optional<VeskDocument> recognized(const QString& text) {
    const DocumentService::Recognition result = DocumentService().recognize(text);
    if (const auto* document = std::get_if<VeskDocument>(&result))
        return *document;
    EXPECT_EQ(std::get<DocumentService::UnrecognizedText>(result).text, text);
    return std::nullopt;
}

// What a file written with the text reads back as, its bytes decoded as they are when the file is opened.
std::optional<VeskDocument> readBack(const QString& text) {
    // Going through UTF-8 bytes and decodedContents means a byte-order mark at the very start is
    // dropped as when a file is opened, so the cases see what that does to a first line.
    return recognized(DocumentService().decodedContents(text.toUtf8(), u"Work.vesk"_s));
}

// One working task whose note holds an empty line and a line with a leading space, two pending
// tasks, one of them without a note, and one completed task.
VeskDocument workedExampleDocument() {
    return {{{u"Call Ana"_s, u"bring the lease\n\n second floor"_s}},
            {{u"Buy milk"_s, u"2 litres"_s}, {u"Water plants"_s, std::nullopt}},
            {{u"File taxes"_s, std::nullopt}}};
}

// MARK: - Reading text

TEST(DocumentServiceRecognize, ReadsSectionsTasksAndNotes) {
    // Only a line that is exactly "---" separates sections. Two are needed; further ones are
    // dropped, and so is a "---" with spaces or tabs around it, which never separates. Hence the
    // "one separator line" case makes no list.
    struct Case {
        const char* name;
        QString text;
        std::optional<VeskDocument> document;
    };
    const Case cases[] = {
        {"worked example",
         u"Call Ana\n> bring the lease\n>\n>  second floor\n---\n"
         u"Buy milk\n\n  > 2 litres\nWater plants\n---\nFile taxes\n"_s,
         workedExampleDocument()},
        {"a leading note line is a title; extra separators and a spaced one are dropped",
         u"> stray\nA\n---\n---\nB\n--- \n---\nC"_s,
         VeskDocument{{{u"> stray"_s, {}}, {u"A"_s, {}}}, {}, {{u"B"_s, {}}, {u"C"_s, {}}}}},
        {"empty text", u""_s, std::nullopt},
        {"one separator line", u"A\n---\nB\n--- \n ---\n---\t"_s, std::nullopt},
        {"bare separators", u"---\n---"_s, VeskDocument{}},
        {"the empty document's text", u"\n---\n\n---\n"_s, VeskDocument{}},
        {"CR LF and lone CR end lines like LF", u"A\r\n> x\r---\rB\r\n---\r\nC"_s,
         VeskDocument{{{u"A"_s, u"x"_s}}, {{u"B"_s, {}}}, {{u"C"_s, {}}}}},
        {"blank lines between a task and its note lines are skipped", u"A\n\n> x\n   \n\t\n> y\n---\n---"_s,
         VeskDocument{{{u"A"_s, u"x\ny"_s}}, {}, {}}},
        {"only spaces and tabs may indent a note line", u"T\n\t> x\n   >y\n\u00A0> z\n---\n---"_s,
         VeskDocument{{{u"T"_s, u"x\ny"_s}, {u"> z"_s, {}}}, {}, {}}},
        {"a note line loses its marker and one space only", u"T\n>>x\n>  x \n>\n---\n---"_s,
         VeskDocument{{{u"T"_s, u">x\n x \n"_s}}, {}, {}}},
        {"empty note lines make empty notes", u"A\n>\nB\n>\n> \n---\n---"_s,
         VeskDocument{{{u"A"_s, u""_s}, {u"B"_s, u"\n"_s}}, {}, {}}},
        {"titles lose spaces and tabs at their ends only", u"\t A  b\u3000\n\u2028x\u000B\u2029\n---\n---"_s,
         VeskDocument{{{u"A  b"_s, {}}, {u"\u2028x\u000B\u2029"_s, {}}}, {}, {}}},
        {"no line break but LF and CR splits a line", u"A\u2028B\u0085C\u000CD\n---\n---"_s,
         VeskDocument{{{u"A\u2028B\u0085C\u000CD"_s, {}}}, {}, {}}},
        {"tasks never continue across a separator", u"A\n---\n> x\n---\n> y"_s,
         VeskDocument{{{u"A"_s, {}}}, {{u"> x"_s, {}}}, {{u"> y"_s, {}}}}},
    };
    // Each case is also checked through isRecognizableVeskFile, which must agree with recognize,
    // and through loadRecognizableDocument, which must give the same document.
    const DocumentService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recognized(c.text), c.document);
        EXPECT_EQ(service.isRecognizableVeskFile(c.text), c.document.has_value());
        if (c.document) {
            EXPECT_EQ(service.loadRecognizableDocument(c.text), *c.document);
        }
    }
}

// Each line is trimmed and becomes a pending task unless it is blank or trims to "---". A ">" at
// the start stays part of the title, and LF, CR LF and a lone CR all end lines.
TEST(DocumentServiceImport, MakesEveryLineWithTextAPendingTask) {
    struct Case {
        QString text;
        QList<VeskTask> inboxItems;
    };
    const Case cases[] = {
        {u"  Milk  \n\n---\nEggs"_s, {{u"Milk"_s, {}}, {u"Eggs"_s, {}}}},
        {u"> quoted\r\n  ---\t\n\tA\rB\n>\n"_s,
         {{u"> quoted"_s, {}}, {u"A"_s, {}}, {u"B"_s, {}}, {u">"_s, {}}}},
        {u" \n\t"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(visible(c.text));
        EXPECT_EQ(DocumentService().importPlainTextDocument(c.text), (VeskDocument{{}, c.inboxItems, {}}));
    }
    const DocumentService service;
    // An empty working section is written as an empty line before the first separator, and the
    // empty completed section leaves the text ending in "---\n".
    EXPECT_EQ(service.serialize(service.importPlainTextDocument(u"  Milk  \n\n---\nEggs"_s)),
              u"\n---\nMilk\nEggs\n---\n"_s);
}

// MARK: - Writing text

TEST(DocumentServiceSerialize, WritesSectionsAndNotes) {
    // Sections are joined by "\n---\n", an empty one written as an empty line, with nothing after
    // the last, so the text ends with a newline only when the completed section is empty. Each
    // note line is written as "> " plus the line, an empty line included.
    struct Case {
        const char* name;
        VeskDocument document;
        QString text;
    };
    const Case cases[] = {
        {"worked example", workedExampleDocument(),
         u"Call Ana\n> bring the lease\n> \n>  second floor\n---\nBuy milk\n> 2 litres\nWater plants\n---\n"
         u"File taxes"_s},
        {"the empty document", {}, u"\n---\n\n---\n"_s},
        {"a note of line breaks only is not written",
         {{}, {{u"Buy milk"_s, u"\n\n"_s}}, {{u"Old"_s, {}}}},
         u"\n---\nBuy milk\n---\nOld"_s},
        {"an empty note is not written", {{{u"A"_s, u""_s}}, {}, {}}, u"A\n---\n\n---\n"_s},
        {"line breaks at a note's ends go, inner empty lines and spaces stay",
         {{}, {}, {{u"A"_s, u"\u2028\n  a\n\nb \n\u0085"_s}}},
         u"\n---\n\n---\nA\n>   a\n> \n> b "_s},
        {"CR LF and CR inside a note end note lines",
         {{{u"A"_s, u"a\r\nb\rc"_s}}, {}, {}},
         u"A\n> a\n> b\n> c\n---\n\n---\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentService().serialize(c.document), c.text);
    }
}

TEST(DocumentServiceSerialize, KeepsTitlesTheFormatCannotCarryAsTasksOfTheirOwn) {
    struct Case {
        QString title;
        QString line;
        QString readBack;
    };
    const Case cases[] = {
        {u"---"_s, u"\\---"_s, u"\\---"_s},
        {u" \t---\u3000"_s, u"\\---"_s, u"\\---"_s},
        {u"> quote"_s, u"\u00A0> quote"_s, u"> quote"_s},
        {u"\t >x"_s, u"\u00A0\t >x"_s, u">x"_s},
        {u">"_s, u"\u00A0>"_s, u">"_s},
        {u""_s, u"Untitled"_s, u"Untitled"_s},
        {u" \t\u00A0"_s, u"Untitled"_s, u"Untitled"_s},
        {u"a\nb"_s, u"a b"_s, u"a b"_s},
        {u"a\r\nb\rc"_s, u"a b c"_s, u"a b c"_s},
        {u"\n---"_s, u"\\---"_s, u"\\---"_s},
        {u"\r\n> x"_s, u"\u00A0 > x"_s, u"> x"_s},
        {u"\n"_s, u"Untitled"_s, u"Untitled"_s},
        // Titles the format carries are written unchanged.
        {u"x > y"_s, u"x > y"_s, u"x > y"_s},
        {u"--- x"_s, u"--- x"_s, u"--- x"_s},
        {u"\\---"_s, u"\\---"_s, u"\\---"_s},
        {u"\u2028> x"_s, u"\u2028> x"_s, u"\u2028> x"_s},
        // A byte-order mark is dropped only at the start of a file.
        {u"\uFEFF---"_s, u"\uFEFF---"_s, u"\uFEFF---"_s},
        {u"\uFEFF"_s, u"\uFEFF"_s, u"\uFEFF"_s},
        {u"\uFEFF> x"_s, u"\uFEFF> x"_s, u"\uFEFF> x"_s},
        // Found by fuzzing: written behind a space, read without it, then written first in the file.
        {u"\n\uFEFF"_s, u" \uFEFF"_s, u"\uFEFF"_s},
    };
    // Each title is tried twice, between tasks with notes and first in the file, and what is read
    // must write and read back the same, so the changes are needed only once.
    const DocumentService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(visible(c.title));
        // Between two tasks with notes, where a note line or a dropped line would do the most harm.
        const VeskDocument document{
            {}, {{u"Before"_s, u"b"_s}, {c.title, u"mine"_s}, {u"After"_s, u"a"_s}}, {}};
        const QString text = service.serialize(document);
        // The title's line sits between the neighbours' note lines, so a dropped or merged line
        // would shift a note onto the wrong task.
        EXPECT_EQ(text, u"\n---\nBefore\n> b\n"_s + c.line + u"\n> mine\nAfter\n> a\n---\n"_s);
        const VeskDocument expected{
            {}, {{u"Before"_s, u"b"_s}, {c.readBack, u"mine"_s}, {u"After"_s, u"a"_s}}, {}};
        EXPECT_EQ(readBack(text), expected);
        // First in the file, where a line that reads as a separator or a note would shift every task.
        const VeskDocument first{{{c.title, u"mine"_s}, {u"After"_s, u"a"_s}}, {{u"Pending"_s, {}}}, {}};
        // Here the title is the file's first line, right where a byte-order mark is dropped on
        // reading.
        const std::optional<VeskDocument> readFirst = readBack(service.serialize(first));
        EXPECT_EQ(readFirst,
                  (VeskDocument{{{c.readBack, u"mine"_s}, {u"After"_s, u"a"_s}}, {{u"Pending"_s, {}}}, {}}));
        // What was read is carried exactly from then on.
        EXPECT_EQ(readBack(service.serialize(readFirst.value_or(VeskDocument{}))), readFirst);
    }
}

// MARK: - Randomised round trips

class RandomText {
public:
    // Seeded, so every run draws the same cases and a failing round can be reproduced from its
    // number.
    explicit RandomText(std::uint32_t seed) : m_engine(seed) {}

    // Both bounds are included, as uniform_int_distribution's are.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }

    // Concatenates between low and high pieces, each drawn from the alphabet with equal chance, so
    // a single string may join several pieces.
    QString pieces(const QList<QString>& alphabet, int low, int high) {
        QString text;
        for (int count = number(low, high); count > 0; --count)
            text += alphabet.at(number(0, static_cast<int>(alphabet.size()) - 1));
        return text;
    }

    // Makes between zero and most tasks, calling make once for each, so a section comes out empty
    // about once in most + 1 draws.
    template <typename Make> QList<VeskTask> tasks(int most, Make make) {
        QList<VeskTask> tasks;
        for (int count = number(0, most); count > 0; --count)
            tasks.append(make());
        return tasks;
    }

private:
    std::mt19937 m_engine;
};

// Pieces that sit at the format's edges: dashes, ">", spaces, tabs, a no-break space, Unicode line
// breaks, a byte-order mark, and characters beyond ASCII and beyond the Basic Multilingual Plane.
const QList<QString> titleAlphabet = {
    u"a"_s,     u"Z"_s,    u"7"_s, u" "_s,      u"\t"_s, u"-"_s,      u"---"_s,    u">"_s,
    u"é"_s,     u"日本"_s, u"😀"_s, u"\u00A0"_s, u"#"_s,  u"\u2028"_s, u"\u0085"_s, u"[l](https://e.org)"_s,
    u"\uFEFF"_s};
const QList<QString> noteLineAlphabet = {u""_s,  u" "_s, u"\t"_s, u">"_s,      u"---"_s,   u"x"_s,
                                         u"é"_s, u"😀"_s, u"> "_s, u"\u2028"_s, u"\u00A0"_s};
// Unlike the alphabets above, this one holds LF, CR, CR LF and an empty piece, so titles and notes
// may span lines or be empty.
const QList<QString> nastyAlphabet = {u""_s,       u" "_s,  u"\t"_s,   u"---"_s,   u">"_s,
                                      u"\n"_s,     u"\r"_s, u"\r\n"_s, u"x"_s,     u"\u00A0"_s,
                                      u"\u2028"_s, u"\\"_s, u"-"_s,    u"\uFEFF"_s};

// What the format promises to carry exactly.
bool isWellFormedTitle(const QString& title) {
    // Not empty, no white space at either end as TextRules counts it, not exactly "---", and no LF
    // or CR. A title beginning with ">" or U+FEFF still passes, so the round trip covers those
    // too.
    return !title.isEmpty() && TextRules::trimmedWhiteSpace(title) == title && title != u"---"_s &&
           !title.contains(u'\n') && !title.contains(u'\r');
}

bool isWellFormedNote(const QString& note) {
    // Inner LF breaks and empty inner lines are allowed, but the note must not be empty, begin or
    // end with a line break as TextRules counts it, or hold a CR.
    return !note.isEmpty() && !TextRules::isLineBreak(note.front()) && !TextRules::isLineBreak(note.back()) &&
           !note.contains(u'\r');
}

QString wellFormedTitle(RandomText& random) {
    // A failing title is drawn again rather than repaired, so the accepted titles are exactly the
    // drawn ones that pass.
    for (;;) {
        const QString title = random.pieces(titleAlphabet, 1, 6);
        if (isWellFormedTitle(title))
            return title;
    }
}

std::optional<QString> wellFormedNote(RandomText& random) {
    // One note in three is absent. Otherwise one to four lines of zero to four pieces each are
    // joined with LF, so empty inner lines occur, and the draw repeats until the note passes.
    if (random.number(0, 2) == 0)
        return std::nullopt;
    for (;;) {
        QStringList lines;
        for (int count = random.number(1, 4); count > 0; --count)
            lines.append(random.pieces(noteLineAlphabet, 0, 4));
        const QString note = lines.join(u'\n');
        if (isWellFormedNote(note))
            return note;
    }
}

// Sections in document order, working, pending, completed, so two documents can be compared
// section by section by index.
QList<QList<VeskTask>> sectionsOf(const VeskDocument& document) {
    return {document.workingItems, document.inboxItems, document.completedItems};
}

// Only titles are collected, for tests where notes read from arbitrary text are not expected back
// unchanged.
QList<QStringList> titlesBySection(const VeskDocument& document) {
    QList<QStringList> titles;
    for (const QList<VeskTask>& section : sectionsOf(document)) {
        titles.append(QStringList());
        for (const VeskTask& task : section)
            titles.last().append(task.title);
    }
    return titles;
}

TEST(DocumentServiceRoundTrip, WellFormedDocumentsComeBackEqual) {
    RandomText random(20240611);
    const DocumentService service;
    // 400 documents of up to six well-formed tasks per section must read back equal, notes
    // included.
    for (int round = 0; round < 400; ++round) {
        const auto make = [&] { return VeskTask{wellFormedTitle(random), wellFormedNote(random)}; };
        const VeskDocument document{random.tasks(6, make), random.tasks(6, make), random.tasks(6, make)};
        SCOPED_TRACE(round);
        EXPECT_EQ(readBack(service.serialize(document)), document);
    }
}

// Lines of the kinds a file can hold, one in five a separator, with mixed line ends.
QString randomFileText(RandomText& random) {
    // Pieces include dashes after a space, note markers with and without indentation, ">" after a
    // no-break space, and a line separator; each line ends with LF, CR LF or CR.
    const QList<QString> pieces = {u" ---"_s, u"> "_s, u">"_s,   u"  >"_s,     u"\t>"_s,    u"x"_s, u"y z"_s,
                                   u" "_s,    u"\t"_s, u"---"_s, u"\u00A0>"_s, u"\u2028"_s, u"é"_s};
    const QList<QString> lineEnds = {u"\n"_s, u"\r\n"_s, u"\r"_s};
    QString text;
    for (int count = random.number(0, 20); count > 0; --count) {
        // number(0, 4) is 0 once in five draws, giving an exact separator; otherwise zero to three
        // pieces, so blank lines occur too.
        text += random.number(0, 4) == 0 ? u"---"_s : random.pieces(pieces, 0, 3);
        text += random.pieces(lineEnds, 1, 1);
    }
    // The last line gets no line end.
    return text + random.pieces(pieces, 0, 3);
}

// Whatever a file holds, what is read from it is written so that it reads back to the same titles and
// writes the same text again.
TEST(DocumentServiceRoundTrip, ReadingAnyTextAndWritingItIsStable) {
    RandomText random(7);
    const DocumentService service;
    int recognizedTexts = 0;
    for (int round = 0; round < 1000; ++round) {
        const QString text = randomFileText(random);
        SCOPED_TRACE(visible(text));
        const std::optional<VeskDocument> first = recognized(text);
        // Texts that do not read as a list are skipped.
        if (!first)
            continue;
        ++recognizedTexts;
        const QString written = service.serialize(*first);
        const std::optional<VeskDocument> second = recognized(written);
        ASSERT_TRUE(second);
        // One write must give text that reads as a list with the same titles in the same sections,
        // and writing that again must give the same text.
        EXPECT_EQ(titlesBySection(*second), titlesBySection(*first));
        EXPECT_EQ(service.serialize(*second), written);
    }
    // Guards against a generator that stopped making task lists and so stopped exercising the reader.
    EXPECT_GT(recognizedTexts, 500);
}

TEST(DocumentServiceRoundTrip, ImportedTextComesBackEqual) {
    RandomText random(8);
    const DocumentService service;
    for (int round = 0; round < 300; ++round) {
        const QString text = randomFileText(random);
        SCOPED_TRACE(visible(text));
        const VeskDocument imported = service.importPlainTextDocument(text);
        // Whatever the random text, the imported document must come back equal as a whole, order
        // included.
        EXPECT_EQ(recognized(service.serialize(imported)), imported);
    }
}

TEST(DocumentServiceRoundTrip, AnyTitleKeepsItsOwnTask) {
    RandomText random(99);
    const DocumentService service;
    for (int round = 0; round < 400; ++round) {
        // Half the tasks have a note, and titles and notes from nastyAlphabet may be empty, span
        // lines, or look like separators or note lines.
        const auto make = [&] {
            const std::optional<QString> note =
                random.number(0, 1) ? std::optional(random.pieces(nastyAlphabet, 0, 5)) : std::nullopt;
            return VeskTask{random.pieces(nastyAlphabet, 0, 4), note};
        };
        const VeskDocument document{random.tasks(5, make), random.tasks(5, make), random.tasks(5, make)};
        SCOPED_TRACE(round);
        const QString written = service.serialize(document);
        const std::optional<VeskDocument> read = readBack(written);
        ASSERT_TRUE(read);
        const QList<QList<VeskTask>> before = sectionsOf(document);
        const QList<QList<VeskTask>> after = sectionsOf(*read);
        // Equal section sizes show no task was lost, merged or split; only titles that pass
        // isWellFormedTitle must keep their exact text.
        for (qsizetype section = 0; section < before.size(); ++section) {
            ASSERT_EQ(after.at(section).size(), before.at(section).size());
            for (qsizetype i = 0; i < before.at(section).size(); ++i) {
                if (isWellFormedTitle(before.at(section).at(i).title)) {
                    EXPECT_EQ(after.at(section).at(i).title, before.at(section).at(i).title);
                }
            }
        }
        // What was read is carried exactly from then on.
        EXPECT_EQ(readBack(service.serialize(*read)), read);
    }
}

// MARK: - Files

class DocumentServiceFiles : public ::testing::Test {
protected:
    // Relative paths resolve inside the temporary folder, so that a fault in link handling cannot write
    // anywhere else.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Remembered so that TearDown can return there, since the current folder is shared by the
        // whole test process.
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(u"current/folder"_s));
        // entries() leaves out "current", so files made relative to the current folder show only
        // in entriesOfCurrentFolder().
        ASSERT_TRUE(QDir::setCurrent(path(u"current/folder"_s)));
    }
    // Runs even after a failed ASSERT in the test, so the current folder is restored either way.
    void TearDown() override { QDir::setCurrent(m_previousFolder); }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Opening WriteOnly empties an existing file and keeps its mode; a failed ASSERT here ends
    // only this helper, not the calling test.
    void write(const QString& filePath, const QByteArray& bytes) {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened reads as "<unreadable>", so a check for its text fails rather
    // than matching an empty file.
    static QByteArray bytesAt(const QString& filePath) {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static void makeLink(const QByteArray& target, const QString& link) {
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(link).constData()), 0);
    }

    static struct stat statusOf(const QString& filePath) {
        struct stat status {};
        // lstat describes a symbolic link itself rather than its target, which lets the link tests
        // see that a link is still a link.
        EXPECT_EQ(::lstat(QFile::encodeName(filePath).constData(), &status), 0) << filePath.toStdString();
        return status;
    }

    static QStringList entriesOf(const QString& folder) {
        // Hidden and system entries count, so leftover ".*.tmp" files and dangling links show up.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The entries of the folder, hidden ones included, besides the test's current folder.
    QStringList entries() const {
        QStringList names = entriesOf(m_folder.path());
        names.removeOne(u"current"_s);
        return names;
    }

    static QStringList entriesOfCurrentFolder() { return entriesOf(QDir::currentPath()); }

    QStringList temporaryFiles(const QString& folder) const {
        // Hidden files named ".*.tmp", the shape of the writer's temporary siblings.
        return QDir(folder).entryList({u".*.tmp"_s}, QDir::Files | QDir::Hidden | QDir::System);
    }

    static void setModified(const QString& filePath, const QDateTime& time) {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Dates a file against the others in a folder.
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    QTemporaryDir m_folder;
    QString m_previousFolder;
    DocumentService m_service;
    QTemporaryDir m_stateHome;
    // Built from m_stateHome's path, which exists because members are constructed in declaration
    // order and m_stateHome comes first. RecoveryCopy::folder() then lies inside m_stateHome, as
    // the recovery copy test checks.
    TemporaryStateFolder m_stateFolder{m_stateHome.path()};
};

TEST_F(DocumentServiceFiles, ReadsUtf8WithoutALeadingByteOrderMark) {
    // Only a byte-order mark at the very start is dropped; one inside the text reads as U+FEFF,
    // empty bytes give empty text, and CR LF is kept as it is.
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "A\n---\n---",
         u"A\n---\n---"_s},
        {"a\xEF\xBB\xBF"
         "b",
         u"a\uFEFFb"_s},
        {"", u""_s},
        {"\xC3\xA9\r\n\xF0\x9F\x98\x80", u"é\r\n😀"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        // Every case rewrites the same file, so each read sees only that case's bytes.
        write(path(u"Work.vesk"_s), c.bytes);
        EXPECT_EQ(m_service.readContents(path(u"Work.vesk"_s)), c.text);
    }
}

TEST_F(DocumentServiceFiles, RefusesBytesThatAreNotUtf8) {
    // Every kind of invalid UTF-8 must give the same description, which names the file by its name
    // alone.
    const QByteArray cases[] = {
        "ok\xFF",                // never valid
        "\xC0\xAF",              // overlong "/"
        "\xED\xA0\x80",          // a UTF-16 surrogate
        "\xF4\x90\x80\x80",      // beyond U+10FFFF
        "A\n---\n---\n\xE2\x82", // cut off at the end
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        write(path(u"Bad.vesk"_s), bytes);
        EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.readContents(path(u"Bad.vesk"_s)); }),
                  u"“Bad.vesk” couldn’t be read. It isn’t UTF-8 text."_s);
    }
}

// Should a read wait for a writer at the other end of a pipe, one comes by after a while and leaves at once,
// so that the fault fails the test instead of hanging it.
std::jthread writerComingBy(const QString& pipe) {
    // The thread waits up to five seconds or until a stop is requested; wait_for with the stop
    // token returns true on a stop. Only after a full timeout does it open the pipe's write end
    // and close it at once, ending any read blocked on it. With no reader waiting, a non-blocking
    // open for writing fails and the close does nothing.
    return std::jthread([name = QFile::encodeName(pipe)](std::stop_token stop) {
        // Private to the thread; it exists only because wait_for needs a held lock.
        std::mutex mutex;
        std::unique_lock lock(mutex);
        if (!std::condition_variable_any().wait_for(lock, stop, 5s, [&] { return stop.stop_requested(); }))
            ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
    });
}

TEST_F(DocumentServiceFiles, ReadFailuresNameTheFileAndTheReason) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(u"Folder.vesk"_s));
    makeLink("Nowhere.vesk", path(u"Dangling.vesk"_s));
    makeLink("Loop.vesk", path(u"Loop.vesk"_s));
    makeLink("/dev/zero", path(u"Zero.vesk"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"Pipe.vesk"_s)).constData(), 0600), 0);
    QFile huge(path(u"Huge.vesk"_s));
    // One byte over DiskReader::largestFileSize, set by resize without writing the bytes.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(DiskReader::largestFileSize + 1));
    const std::pair<QString, QString> cases[] = {
        {u"Missing.vesk"_s, u"“Missing.vesk” couldn’t be read. No such file or directory."_s},
        {u"Dangling.vesk"_s, u"“Dangling.vesk” couldn’t be read. No such file or directory."_s},
        {u"Loop.vesk"_s, u"“Loop.vesk” couldn’t be read. Too many levels of symbolic links."_s},
        {u"Folder.vesk"_s, u"“Folder.vesk” couldn’t be read. It’s a folder, not a file."_s},
        {u"Pipe.vesk"_s, u"“Pipe.vesk” couldn’t be read. It isn’t a regular file."_s},
        {u"Zero.vesk"_s, u"“Zero.vesk” couldn’t be read. It isn’t a regular file."_s},
        {u"Huge.vesk"_s,
         u"“Huge.vesk” couldn’t be read. It’s larger than 16 MB, too large for a task list."_s},
    };
    // Held in a variable for the whole loop, because the jthread's destructor requests a stop and
    // joins, so an unnamed temporary would end at once.
    const std::jthread writer = writerComingBy(path(u"Pipe.vesk"_s));
    // A dangling link reads as a missing file, and /dev/zero reached through a link is refused
    // like the pipe, as not a regular file.
    for (const auto& [name, description] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.readContents(path(name)); }),
                  description);
    }
}

TEST_F(DocumentServiceFiles, SavingOntoAPipeIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"Pipe.vesk"_s)).constData(), 0600), 0);
    // No reader is started, and opening a pipe for writing in blocking mode waits for one, so the
    // test finishes only if the save is refused without that wait.
    const std::optional<QString> description =
        thrownDescription<FileSystemError>([&] { m_service.save(u"A\n---\n---"_s, path(u"Pipe.vesk"_s)); });
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->contains(u"It isn’t a regular file"_s)) << description->toStdString();
}

TEST_F(DocumentServiceFiles, ReadsAFileOfTheLargestSizeWhole) {
    QFile file(path(u"Large.vesk"_s));
    // largestFileSize - 3 zero bytes, then "é!", three bytes since é takes two, fill exactly
    // largestFileSize. Decoded, each zero stays one character and é becomes one, so the text is
    // largestFileSize - 1 characters long.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(DiskReader::largestFileSize - 3));
    ASSERT_TRUE(file.seek(DiskReader::largestFileSize - 3) && file.write("é!") == 3);
    file.close();
    const QString text = m_service.readContents(path(u"Large.vesk"_s));
    EXPECT_EQ(text.size(), DiskReader::largestFileSize - 1);
    EXPECT_TRUE(text.endsWith(u"é!"_s));
}

// Whatever a save writes can be read again: a text of the largest readable size is saved, one byte more
// is refused before the file or its folder is touched.
TEST_F(DocumentServiceFiles, SavesOnlyWhatCanBeReadAgain) {
    // Each case starts from a file holding "old" and pads a list with "x" to the size, so one case
    // writes exactly largestFileSize bytes and the other one byte more.
    struct Case {
        qint64 size;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {DiskReader::largestFileSize, std::nullopt},
        {DiskReader::largestFileSize + 1,
         u"“Work.vesk” couldn’t be saved. It would be larger than 16 MB, too large for a task list."_s},
    };
    const QString file = path(u"Work.vesk"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        write(file, "old");
        const QByteArray text = QByteArray("A\n---\n---\n").leftJustified(qsizetype(c.size), 'x');

        // A refusal must leave the three old bytes and no second entry; an accepted save must read
        // back at its full size.
        EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.save(text, file); }), c.refusal);

        EXPECT_EQ(bytesAt(file), c.refusal ? QByteArray("old") : text);
        EXPECT_EQ(m_service.readContents(file).size(), c.refusal ? 3 : c.size);
        EXPECT_EQ(entries(), QStringList{u"Work.vesk"_s});
    }
}

TEST_F(DocumentServiceFiles, SavingOverAFileReplacesItWhole) {
    const QString file = path(u"Work.vesk"_s);
    write(file, "old text that is longer than the new one");
    const ino_t before = statusOf(file).st_ino;

    // The QString reaches the file as UTF-8, é as two bytes, and nothing of the longer old text
    // remains after it.
    m_service.save(u"A é\n---\n---"_s, file);

    EXPECT_EQ(bytesAt(file), QByteArray("A \xC3\xA9\n---\n---"));
    // A new inode shows the text arrived by rename, not by writing into the old file.
    EXPECT_NE(statusOf(file).st_ino, before);
    EXPECT_EQ(entries(), QStringList{u"Work.vesk"_s});
}

TEST_F(DocumentServiceFiles, SavingKeepsPermissionBits) {
    // The same file is reused: writing "old" keeps the previous case's mode, and chmod then sets
    // this case's bits before the save.
    for (const mode_t mode : {0600, 0640, 0664, 0604}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        const QString file = path(u"Private.vesk"_s);
        write(file, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);

        m_service.save(u"new"_s, file);

        EXPECT_EQ(statusOf(file).st_mode & 07777, mode);
        EXPECT_EQ(bytesAt(file), QByteArray("new"));
    }
}

// Only the superuser can hand a file to someone else, so only it can set up a file it does not own.
TEST_F(DocumentServiceFiles, SavingKeepsTheOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file that belongs to someone else";
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    // The set-ID bits show that the permissions are set after the owner, whose change clears them.
    const Case cases[] = {{65534, 65534, 0600}, {0, 65534, 0660}, {12345, 54321, 02750}, {12345, 0, 04640}};
    // The superuser sets owner, group and mode on the old file, saves, and expects all three back
    // unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner << ':' << c.group << ' ' << std::oct << c.mode);
        const QString file = path(u"Shared.vesk"_s);
        write(file, "old");
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);

        m_service.save(u"new"_s, file);

        const struct stat status = statusOf(file);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(bytesAt(file), QByteArray("new"));
    }
}

TEST_F(DocumentServiceFiles, SavingWhereNothingIsCreatesAnOrdinaryFile) {
    // umask can be read only by setting it, so it is set to 0 and restored at once. A new file is
    // then expected to get 0666 less the mask, for example 0644 under a mask of 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QString file = path(u"New.vesk"_s);

    m_service.save(u"\n---\n\n---\n"_s, file);

    EXPECT_EQ(bytesAt(file), QByteArray("\n---\n\n---\n"));
    EXPECT_EQ(statusOf(file).st_mode & 07777, 0666 & ~mask);
    // No temporary or other file stays beside the new one.
    EXPECT_EQ(entries(), QStringList{u"New.vesk"_s});
}

TEST_F(DocumentServiceFiles, SavingThroughSymbolicLinksWritesTheFinalTarget) {
    struct Case {
        const char* name;
        bool targetExists;
        // Links made in order, each as (target as written, link name); the last one is saved to.
        QList<std::pair<QByteArray, QString>> links;
    };
    const Case cases[] = {
        {"absolute link", true, {{"", u"links/Work.vesk"_s}}},
        {"link relative to its own folder", true, {{"../data/Work.vesk", u"links/Work.vesk"_s}}},
        {"chain of links",
         true,
         {{"../data/Work.vesk", u"links/First.vesk"_s}, {"First.vesk", u"links/Second.vesk"_s}}},
        {"dangling link", false, {{"../data/Work.vesk", u"links/Work.vesk"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case, apart from the fixture's, so the links and targets of one case cannot
        // meet another's.
        QTemporaryDir folder;
        const QString target = folder.filePath(u"data/Work.vesk"_s);
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"data"_s) && QDir(folder.path()).mkpath(u"links"_s));
        if (c.targetExists)
            write(target, "old");
        for (const auto& [linkTarget, link] : c.links)
            makeLink(linkTarget.isEmpty() ? QFile::encodeName(target) : linkTarget, folder.filePath(link));
        // Relative targets must be resolved from the link's folder; the current folder has to stay
        // empty after the save.
        const QString saved = folder.filePath(c.links.last().second);

        m_service.save(u"new"_s, saved);

        // The real file gets the text and stays a regular file, and every link stays a link rather
        // than being replaced by a file.
        EXPECT_EQ(bytesAt(target), QByteArray("new"));
        EXPECT_TRUE(S_ISREG(statusOf(target).st_mode));
        for (const auto& [linkTarget, link] : c.links)
            EXPECT_TRUE(S_ISLNK(statusOf(folder.filePath(link)).st_mode)) << link.toStdString();
        EXPECT_EQ(temporaryFiles(folder.filePath(u"data"_s)), QStringList());
        EXPECT_EQ(temporaryFiles(folder.filePath(u"links"_s)), QStringList());
        EXPECT_EQ(entriesOfCurrentFolder(), QStringList());
    }
}

TEST_F(DocumentServiceFiles, SaveFailuresReportTheDirectWriteAndLeaveNothingBehind) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(u"Folder.vesk"_s));
    makeLink("Loop.vesk", path(u"Loop.vesk"_s));
    // A save into a missing folder names only the file's last component. Nothing is created: the
    // folder keeps just the two entries made here, and Folder.vesk stays empty.
    struct Case {
        QString name;
        QString description;
    };
    const Case cases[] = {
        {u"Missing/Work.vesk"_s, u"“Work.vesk” couldn’t be saved. No such file or directory."_s},
        {u"Folder.vesk"_s, u"“Folder.vesk” couldn’t be saved. It’s a folder, not a file."_s},
        {u"Loop.vesk"_s, u"“Loop.vesk” couldn’t be saved. Too many levels of symbolic links."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.save(u"text"_s, path(c.name)); }),
                  c.description);
    }
    EXPECT_EQ(entries(), (QStringList{u"Folder.vesk"_s, u"Loop.vesk"_s}));
    EXPECT_EQ(entriesOf(path(u"Folder.vesk"_s)), QStringList());
}

// A disk that cannot take the new text (here a file-size limit standing in for a full disk) must leave the
// old text whole rather than truncate the file and write part of the new one.
TEST_F(DocumentServiceFiles, SavingToADiskThatCannotTakeTheTextKeepsTheOldText) {
    const QString file = path(u"Work.vesk"_s);
    write(file, "old");
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with EFBIG instead of ending the
    // process.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // 16 bytes leave room for "old" but not for the new text.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const std::optional<QString> description = thrownDescription<FileSystemError>(
        [&] { m_service.save(u"a new text longer than the limit allows"_s, file); });

    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);
    // By here the limit and the handler are restored; the description carries the system's reason
    // for EFBIG, and the old text stays with no temporary beside it.
    EXPECT_EQ(description, u"“Work.vesk” couldn’t be saved. File too large."_s);
    EXPECT_EQ(bytesAt(file), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{u"Work.vesk"_s});
}

// An access control list as the kernel keeps it in system.posix_acl_access: the owner may read and write,
// one more user and the group may read, others nothing.
QByteArray accessControlList(uid_t reader) {
    // After a 4-byte header come five entries of eight little-endian bytes each, a 16-bit tag,
    // 16-bit permissions and a 32-bit id, so the list is 4 + 5 × 8 = 44 bytes. The reader's id
    // goes in the second entry.
    const auto entry = [](quint16 tag, quint16 permissions, quint32 id) {
        QByteArray bytes(8, Qt::Uninitialized);
        qToLittleEndian(tag, bytes.data());
        qToLittleEndian(permissions, bytes.data() + 2);
        qToLittleEndian(id, bytes.data() + 4);
        return bytes;
    };
    constexpr quint32 none = 0xFFFFFFFF;
    QByteArray list(4, Qt::Uninitialized);
    qToLittleEndian(quint32(2), list.data());
    return list + entry(0x01, 6, none) + entry(0x02, 4, reader) + entry(0x04, 4, none) +
           entry(0x10, 4, none) + entry(0x20, 0, none);
}

std::optional<QByteArray> extendedAttribute(const QString& filePath, const char* name) {
    // At most 1024 bytes are read; a missing attribute, or any other getxattr failure, gives
    // nullopt.
    char buffer[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(filePath).constData(), name, buffer, sizeof buffer);
    return size < 0 ? std::nullopt : std::optional(QByteArray(buffer, size));
}

// What other programs and the user gave the file stays with it: the text reaches every link to it, and its
// extended attributes, its access control list among them, are those of the file that was replaced.
TEST_F(DocumentServiceFiles, SavingKeepsHardLinksAndExtendedAttributes) {
    struct Case {
        const char* name;
        QList<std::pair<const char*, QByteArray>> attributes;
        bool linked;
    };
    const Case cases[] = {
        {"a second hard link", {}, true},
        {"a user attribute", {{"user.origin", "synced from the phone"}}, false},
        {"an access control list", {{"system.posix_acl_access", accessControlList(12345)}}, false},
        {"attributes and a link",
         {{"user.origin", "x"}, {"system.posix_acl_access", accessControlList(54321)}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(u"Work.vesk"_s), link = path(u"Link.vesk"_s);
        // Both names are removed first, so each case starts from a fresh file with at most one
        // extra link and no attributes left from the case before.
        QFile::remove(file);
        QFile::remove(link);
        write(file, "old");
        if (c.linked) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
        }
        bool supported = true;
        // A refusal with ENOTSUP marks the case unsupported; any other error fails the test.
        for (const auto& [name, value] : c.attributes) {
            if (::setxattr(QFile::encodeName(file).constData(), name, value.constData(), value.size(), 0) !=
                0) {
                ASSERT_EQ(errno, ENOTSUP) << name;
                supported = false;
            }
        }
        // The case is skipped with a printed note and the loop goes on, where GTEST_SKIP would end
        // the whole test.
        if (!supported) {
            std::printf("skipped \"%s\": the file system of %s keeps no such attributes\n", c.name,
                        qPrintable(file));
            continue;
        }
        // The whole st_mode, type bits included, must be the same after the save.
        const mode_t mode = statusOf(file).st_mode;
        QList<std::optional<QByteArray>> before;
        // Attributes are read back before the save, so the comparison is with what the file system
        // keeps rather than with the bytes passed to setxattr.
        for (const auto& attribute : c.attributes)
            before.append(extendedAttribute(file, attribute.first));

        m_service.save(u"new"_s, file);

        EXPECT_EQ(bytesAt(file), QByteArray("new"));
        EXPECT_EQ(statusOf(file).st_mode, mode);
        for (qsizetype i = 0; i < c.attributes.size(); ++i)
            EXPECT_EQ(extendedAttribute(file, c.attributes.at(i).first), before.at(i))
                << c.attributes.at(i).first;
        if (c.linked) {
            EXPECT_EQ(bytesAt(link), QByteArray("new"));
            // One inode for both names shows the link still reaches the saved file.
            EXPECT_EQ(statusOf(file).st_ino, statusOf(link).st_ino);
        }
        EXPECT_EQ(temporaryFiles(m_folder.path()), QStringList());
    }
}

// MARK: - Writing in place

// Saves `texts` to `file` one after the other in a new process of the given user, whose recovery copies go
// to `stateFolder`. True when every save succeeded.
bool savedAsUser(uid_t user, const QString& stateFolder, const QString& file, const QStringList& texts) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Group first, then user, since a process that has dropped its user id may no longer
        // change its group. The user id serves as the group id too, and a failed switch exits with
        // 2.
        if (user != ::geteuid() && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(2);
        // XDG_STATE_HOME puts the child's state folder, and so its recovery copies, under
        // stateFolder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder));
        try {
            for (const QString& text : texts)
                DocumentService().save(text, file);
        } catch (const FileSystemError& error) {
            // A failed save exits with 1 after its message; _exit keeps the child from running the
            // parent's test machinery or exit handlers.
            std::fprintf(stderr, "%s\n", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    // A failed fork, a failed wait, death by a signal or a non-zero exit all count as failure.
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A file that may be written but not renamed over is written in place on every save, with no copy of the
// list left beside it each time.
TEST_F(DocumentServiceFiles, SavingAFileThatCannotBeRenamedOverWritesInPlaceAndLeavesNoCopy) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file on its own and making another user's file take the superuser";
    constexpr uid_t nobody = 65534;
    struct Case {
        const char* name;
        uid_t saver;
    };
    const Case cases[] = {{"a file mounted on its own", 0},
                          {"another user's file in a sticky folder", nobody}};
    // Opened to 0755 so the other user can reach the folders inside.
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name).replace(u' ', u'-'));
        ASSERT_TRUE(QDir().mkpath(folder + u"/state"_s));
        // The state folder belongs to the saver, so it can write its recovery copies there.
        ASSERT_EQ(::chown(QFile::encodeName(folder + u"/state"_s).constData(), c.saver, c.saver), 0);
        const QString file = folder + u"/Work.vesk"_s;
        write(file, "old");
        const QByteArray encodedFile = QFile::encodeName(file);
        QByteArray mounted;
        const auto unmount = qScopeGuard([&] {
            if (!mounted.isEmpty())
                ::umount2(mounted.constData(), MNT_DETACH);
        });
        if (c.saver == 0) {
            const QString source = path(u"Source.vesk"_s);
            write(source, "old");
            // A bind mount lays Source.vesk over Work.vesk; another file cannot be renamed over a
            // mount point, but writes reach Source.vesk.
            ASSERT_EQ(::mount(QFile::encodeName(source).constData(), encodedFile.constData(), nullptr,
                              MS_BIND, nullptr),
                      0);
            mounted = encodedFile;
        } else {
            // In a sticky folder only a file's owner, the folder's owner or the superuser may
            // rename or remove the file, so the other user can write this 0666 file but not
            // replace it.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
            ASSERT_EQ(::chmod(encodedFile.constData(), 0666), 0);
        }
        // Five saves in a row, so each one must write in place again rather than only the first.
        const QStringList texts = {u"1\n---\n---"_s, u"2\n---\n---"_s, u"3\n---\n---"_s, u"4\n---\n---"_s,
                                   u"5\n---\n---"_s};

        EXPECT_TRUE(savedAsUser(c.saver, folder + u"/state"_s, file, texts));

        EXPECT_EQ(bytesAt(file), texts.last().toUtf8());
        EXPECT_EQ(temporaryFiles(folder), QStringList());
        // No recovery copy remains once the saves are done.
        EXPECT_EQ(entriesOf(folder + u"/state/Vesk/recovery"_s), QStringList());
        if (!mounted.isEmpty()) {
            // Through the mount, the text reaches the file laid over Work.vesk.
            EXPECT_EQ(bytesAt(path(u"Source.vesk"_s)), texts.last().toUtf8());
        }
    }
}

// With no room for a temporary sibling the file is written in place: it keeps its inode, ends up with
// exactly the new text whether that is longer or shorter, and no recovery copy stays behind.
TEST_F(DocumentServiceFiles, SavingInAFolderThatCannotTakeNewFilesWritesInPlace) {
    struct Case {
        const char* name;
        QByteArray old;
        QString text;
    };
    const Case cases[] = {
        {"a longer text", "A\n---\n---", u"A longer list\n---\nB\n---\nC"_s},
        {"a shorter text", "A much longer list than the new one\n---\nB\n---\nC", u"A\n---\n---"_s},
        {"a text as long", "A\n---\nB\n---\nC", u"X\n---\nY\n---\nZ"_s},
        {"over an empty file", "", u"A é\n---\n---"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and dropped at the end of the loop body; a setup it cannot make
        // skips the test.
        const OneFileFolder locked(path(u"locked"_s), u"Work.vesk"_s, c.old, "1m");
        if (const std::optional<QString> reason = locked.unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        const ino_t before = statusOf(locked.file()).st_ino;

        m_service.save(c.text, locked.file());

        EXPECT_EQ(bytesAt(locked.file()), c.text.toUtf8());
        // The same inode shows the text was written into the old file, and the exact bytes show a
        // shorter text left no tail of the old one.
        EXPECT_EQ(statusOf(locked.file()).st_ino, before);
        EXPECT_EQ(entriesOf(RecoveryCopy::folder()), QStringList());
    }
}

// A disk without room for the new text makes the write in place fail before it touches the file.
TEST_F(DocumentServiceFiles, SavingInPlaceOnAFullDiskFailsAndLeavesTheFileWhole) {
    const QByteArray old = "Old list\n---\nKept\n---\n";
    const OneFileFolder full(path(u"full"_s), u"Work.vesk"_s, old, "64k");
    // Only a folder limited to 64 KiB runs out of room for the text below.
    if (!full.isSizeLimited())
        GTEST_SKIP() << "needs a small tmpfs, and only the superuser may mount one";

    // A little over 100 KiB of text, more than the whole folder can hold.
    const QString tooLarge = u"Large\n---\n"_s + QString(100 * 1024, u'x') + u"\n---\n"_s;
    EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.save(tooLarge, full.file()); }),
              u"“Work.vesk” couldn’t be saved. No space left on device."_s);
    EXPECT_EQ(bytesAt(full.file()), old);
    // The old bytes and an empty recovery folder are expected, and a later save that fits must
    // still succeed.
    EXPECT_EQ(entriesOf(RecoveryCopy::folder()), QStringList());

    m_service.save(u"Fits\n---\n---"_s, full.file());
    EXPECT_EQ(bytesAt(full.file()), QByteArray("Fits\n---\n---"));
}

// Without its recovery copy a write in place could lose both texts, so it does not begin.
TEST_F(DocumentServiceFiles, SavingInPlaceWhereNoRecoveryCopyCanBeKeptLeavesTheFileAlone) {
    const OneFileFolder locked(path(u"locked"_s), u"Work.vesk"_s, "old", "1m");
    if (const std::optional<QString> reason = locked.unavailableReason())
        GTEST_SKIP() << reason->toStdString();
    const QString notAFolder = m_stateHome.filePath(u"file"_s);
    write(notAFolder, "a file where the state folder should be");
    // From here the state folder is a regular file, so no recovery folder can be made under it;
    // the message names that folder and the system's reason.
    const TemporaryStateFolder stateFolder(notAFolder);

    EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.save(u"new"_s, locked.file()); }),
              u"“Work.vesk” couldn’t be saved. Its recovery copy couldn’t be written in "_s + notAFolder +
                  u"/Vesk/recovery: Not a directory."_s);
    EXPECT_EQ(bytesAt(locked.file()), QByteArray("old"));
}

TEST_F(DocumentServiceFiles, RecoveryCopiesArePrivateAndFoundFromEveryPathToTheirFile) {
    write(path(u"Work.vesk"_s), "old");
    makeLink("Work.vesk", path(u"Link.vesk"_s));
    // Made through the link; a read through the real path below must find the same copy.
    const RecoveryCopy copy(path(u"Link.vesk"_s));
    // keep returns 0 on success; it pairs the digest of the text the file held, "old", with the
    // new text.
    ASSERT_EQ(copy.keep(RecoveryCopy::digest("old"), "new text"), 0);

    const std::optional<RecoveryCopy::Contents> kept = RecoveryCopy(path(u"Work.vesk"_s)).read();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, QByteArray("new text"));
    EXPECT_EQ(kept->previousDigest, RecoveryCopy::digest("old"));
    EXPECT_EQ(RecoveryCopy::folder(), m_stateHome.filePath(u"Vesk/recovery"_s));
    EXPECT_EQ(entriesOf(RecoveryCopy::folder()), QStringList{QFileInfo(copy.location()).fileName()});
    EXPECT_EQ(statusOf(copy.location()).st_mode & 07777, 0600);
    EXPECT_EQ(statusOf(m_stateHome.filePath(u"Vesk"_s)).st_mode & 07777, 0700);
    EXPECT_EQ(statusOf(RecoveryCopy::folder()).st_mode & 07777, 0700);
    // The copy begins with the file's canonical path as an encoded file URL and a space, which
    // ties it to one file.
    const QByteArray fileName =
        QUrl::fromLocalFile(QFileInfo(path(u"Work.vesk"_s)).canonicalFilePath()).toEncoded();
    EXPECT_TRUE(bytesAt(copy.location()).startsWith(fileName + ' '))
        << bytesAt(copy.location()).toStdString();

    // A path with no copy reads nothing.
    EXPECT_FALSE(RecoveryCopy(path(u"Other.vesk"_s)).read());
    // A copy at this name that names another file is not taken for this file's.
    write(copy.location(),
          "file:///elsewhere/Work.vesk " + RecoveryCopy::digest("old").toHex() + "\nnew text");
    EXPECT_FALSE(copy.read());
    // discard removes the copy's file, leaving the recovery folder empty.
    copy.discard();
    EXPECT_EQ(entriesOf(RecoveryCopy::folder()), QStringList());
}

// MARK: - Interrupted saves

QString uuidName() {
    // QUuid writes its hex digits in lower case; temporaryName raises them.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The name the writer gives its temporary files.
QString temporaryName() {
    return u"."_s + uuidName().toUpper() + u".tmp"_s;
}

// What a cut-short save left is offered only for a damaged file, and removed only once the file is whole.
TEST_F(DocumentServiceFiles, TextsKeptByInterruptedSavesAreOfferedForDamagedFilesOnly) {
    // old is what the file held before a write in place and fresh what that write was putting
    // there; a recovery copy pairs fresh with old's digest.
    const QByteArray old = "Old\n---\nPending\n---\nDone";
    const QByteArray fresh = "New\n---\nPending too\n---\nDone";
    struct Temporary {
        QByteArray bytes;
        // Seconds from the file's modification time to the temporary's, negative for an older
        // temporary.
        int secondsAfterTheFile;
    };
    struct Case {
        const char* name;
        QByteArray file;
        // Kept by a write in place over `old`.
        std::optional<QByteArray> copy;
        QList<Temporary> temporaries;
        std::optional<QByteArray> offered;
        bool whole;
    };
    // With a copy, the file counts as whole only when it equals old or the kept text; a mix that
    // still reads as a list is damaged, and the copy's text is offered for it. Without a copy, the
    // readable list is whole and the empty file damaged. A temporary's text is offered in none of
    // these cases, and temporaries stay while the file is damaged.
    const Case cases[] = {
        {"cut before the write began", old, fresh, {}, {}, true},
        {"cut before the copy was dropped", fresh, fresh, {}, {}, true},
        {"emptied", "", fresh, {}, fresh, false},
        {"cut to a separator line", "---\n", fresh, {}, fresh, false},
        {"a mix that still reads as a task list", fresh.left(8) + old.mid(8), fresh, {}, fresh, false},
        {"cut inside a character", "Old\n---\n---\n\xE2", fresh, {}, fresh, false},
        {"whole, with leftovers of atomic saves", old, {}, {{fresh, 60}, {"New\n-", 60}}, {}, true},
        // A temporary sibling may have been written for another list of the folder.
        {"damaged, with a newer whole temporary",
         "",
         {},
         {{"New\n-", 120}, {fresh, 60}, {old, -60}},
         {},
         false},
        {"damaged, with older temporaries only", "", {}, {{old, -60}}, {}, false},
        {"damaged, with a copy and a newer temporary", "", fresh, {{old, 60}}, fresh, false},
        {"damaged, with nothing kept", "", {}, {}, {}, false},
    };
    // A day back, so temporaries can be dated both before and after the file without lying in the
    // future.
    const QDateTime fileTime = QDateTime::currentDateTime().addDays(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(u"Work.vesk"_s);
        write(file, c.file);
        setModified(file, fileTime);
        if (c.copy) {
            // Kept as a write in place over old would keep it.
            ASSERT_EQ(RecoveryCopy(file).keep(RecoveryCopy::digest(old), *c.copy), 0);
        }
        QStringList temporaries;
        for (const Temporary& temporary : c.temporaries) {
            temporaries.append(temporaryName());
            write(folder.filePath(temporaries.last()), temporary.bytes);
            setModified(folder.filePath(temporaries.last()), fileTime.addSecs(temporary.secondsAfterTheFile));
        }
        // Names the writer never gives, and a link, stay whatever happens.
        for (const QString& other : {u".not-a-uuid.tmp"_s, u"."_s + uuidName() + u".tmp"_s,
                                     uuidName().toUpper() + u".tmp"_s, u"Other.vesk"_s}) {
            write(folder.filePath(other), fresh);
            setModified(folder.filePath(other), fileTime.addSecs(60));
        }
        // A symbolic link with exactly the writer's kind of name must stay too, even when the real
        // temporaries are removed.
        makeLink("Other.vesk", folder.filePath(temporaryName()));
        QStringList remaining = entriesOf(folder.path());
        // Only when the file is whole are its temporaries expected to go; every other entry stays.
        if (c.whole) {
            for (const QString& temporary : temporaries)
                remaining.removeOne(temporary);
        }

        // The kept text is asked for before the leftovers are removed, as a caller opening the
        // file would.
        const std::optional<QString> offered = m_service.textKeptByInterruptedSave(file);
        m_service.removeInterruptedSaveLeftovers(file);

        EXPECT_EQ(offered, c.offered ? std::optional(QString::fromUtf8(*c.offered)) : std::nullopt);
        EXPECT_EQ(entriesOf(folder.path()), remaining);
        // The recovery copy survives only when there was one and the file is damaged, and the
        // file's bytes never change.
        EXPECT_EQ(RecoveryCopy(file).read().has_value(), c.copy && !c.whole);
        EXPECT_EQ(bytesAt(file), c.file);
    }
}

TEST_F(DocumentServiceFiles, ReadingAFileWithoutReadPermissionFails) {
    // Permission bits do not stop the superuser from reading, so the failure cannot be seen as
    // root; 0200 leaves the owner write permission only.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not bind the superuser";
    const QString file = path(u"Secret.vesk"_s);
    write(file, "A\n---\n---");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0200), 0);
    EXPECT_EQ(thrownDescription<FileSystemError>([&] { m_service.readContents(file); }),
              u"“Secret.vesk” couldn’t be read. Permission denied."_s);
}

// MARK: - Template

TEST(DocumentServiceTemplate, MissingTemplateFailsWithItsOwnMessage) {
    try {
        // The constructor takes the template's path; a resource that does not exist must raise
        // DocumentError with its own case and text.
        DocumentService(u":/templates/Missing.vesk"_s).loadBundledTemplateDocument();
        FAIL() << "no error";
    } catch (const DocumentService::DocumentError& error) {
        EXPECT_EQ(error.errorCase(), DocumentService::DocumentError::Case::missingBundledTemplate);
        EXPECT_EQ(error.description(), u"Vesk couldn't find the bundled new-file template."_s);
    }
}

TEST(DocumentServiceTemplate, BundledTemplateIsATaskListKeptAsWritten) {
    const DocumentService service;
    // A service built without a path loads the resource template.
    const DocumentService::TemplateDocument loaded = service.loadBundledTemplateDocument();
    // The source file, so that the resource is known to hold it byte for byte. Its folder comes from the
    // build, since a compiler cache may hand the compiler a relative path, which __FILE__ would then be.
    const QString source = QStringLiteral(VESK_RESOURCES_DIR "/New.vesk");
    // The loaded contents must equal the source file's text, and the document must be what
    // recognize makes of them, with at least one pending task.
    EXPECT_EQ(loaded.contents, service.readContents(source));
    EXPECT_EQ(recognized(loaded.contents), loaded.document);
    EXPECT_FALSE(loaded.document.inboxItems.isEmpty());
}

TEST_F(DocumentServiceFiles, TemplateKeepsATaskListAndNormalisesPlainText) {
    struct Case {
        QByteArray bytes;
        QString contents;
        VeskDocument document;
    };
    // A template that reads as a list keeps its text exactly, CR LF and trailing note spaces
    // included. Other text is imported as plain text, and the contents become the written import,
    // with a no-break space before the ">" title.
    const Case cases[] = {
        {"A\r\n\r\n> n \n---\n---\n", u"A\r\n\r\n> n \n---\n---\n"_s, {{{u"A"_s, u"n "_s}}, {}, {}}},
        {"  Milk  \n\n> Eggs",
         u"\n---\nMilk\n\u00A0> Eggs\n---\n"_s,
         {{}, {{u"Milk"_s, {}}, {u"> Eggs"_s, {}}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        write(path(u"New.vesk"_s), c.bytes);
        // Built with a file path, the service reads its template from disk, so texts other than
        // the resource's can be tried.
        const auto loaded = DocumentService(path(u"New.vesk"_s)).loadBundledTemplateDocument();
        EXPECT_EQ(loaded.contents, c.contents);
        EXPECT_EQ(loaded.document, c.document);
    }
    // Bytes that are not UTF-8 make loading fail with a FileSystemError instead of being imported.
    write(path(u"New.vesk"_s), "\xFF");
    EXPECT_TRUE(thrownDescription<FileSystemError>([&] {
                    DocumentService(path(u"New.vesk"_s)).loadBundledTemplateDocument();
                }).has_value());
}

} // namespace
