#include "core/document/DocumentService.h"

#include "core/TextRules.h"
#include "core/document/DiskReader.h"
#include "core/document/DiskWriter.h"
#include "core/document/FileSystemError.h"
#include "core/document/RecoveryCopy.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <span>

// The template is a resource of this static library, which the linker drops unless something refers to it.
// Q_INIT_RESOURCE has to be used outside any namespace.
static void initCoreResources() {
    Q_INIT_RESOURCE(core);
}

namespace {

using VeskTask = DocumentService::VeskTask;
using VeskDocument = DocumentService::VeskDocument;

const QString separatorLine = QStringLiteral("---");

// Titles the format cannot carry as they are. A title that is "---" after trimming would be skipped as a
// separator, so it gets a backslash, as in Markdown; it reads back with it. A title with no text would vanish
// and give its note to the task above, so it gets a name.
const QString escapedSeparatorTitle = QStringLiteral("\\---");
const QString untitledTitle = QStringLiteral("Untitled");
// A title that starts with ">" after spaces and tabs would read as a note line. Before a no-break space the
// note-line test no longer matches, yet trimming takes the space away again: such a title reads back as it
// was.
constexpr QChar titleShield = u'\u00A0';
// Dropped from the start of a file when it is read.
constexpr QChar byteOrderMark = u'\uFEFF';

void ensureCoreResources() {
    static const bool initialised = (initCoreResources(), true);
    Q_UNUSED(initialised);
}

// Lines stay pieces of the text until a title or a note line is kept: a long list has as many lines as tasks.
using Lines = QList<QStringView>;

// Index of the first separator line at or after `from`; the line count when there is none.
qsizetype nextSeparator(const Lines& lines, qsizetype from) {
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines.at(i) == separatorLine)
            return i;
    }
    return lines.size();
}

bool isLineEnd(QStringView text, qsizetype at) {
    return at == text.size() || text.at(at) == u'\n' || text.at(at) == u'\r';
}

// Whether two lines are separators, as the lines of TextRules::lines would tell, without making the lines:
// opening a long list asks this of its text several times.
bool isRecognizable(QStringView text) {
    int separators = 0;
    for (qsizetype at = text.indexOf(separatorLine); at >= 0; at = text.indexOf(separatorLine, at + 1)) {
        const bool startsLine = at == 0 || isLineEnd(text, at - 1);
        if (startsLine && isLineEnd(text, at + separatorLine.size()) && ++separators == 2)
            return true;
    }
    return false;
}

// Where the text of a line starts when only spaces and tabs count as indentation.
qsizetype noteIndentEnd(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == u' ' || line.at(i) == u'\t'))
        ++i;
    return i;
}

bool startsWithNoteMarker(QStringView line) {
    const qsizetype marker = noteIndentEnd(line);
    return marker < line.size() && line.at(marker) == u'>';
}

// The content of a note line: what follows its ">", less one space.
std::optional<QString> parseNoteLine(QStringView line) {
    if (!startsWithNoteMarker(line))
        return std::nullopt;
    const qsizetype content = noteIndentEnd(line) + 1;
    return line.mid(content < line.size() && line.at(content) == u' ' ? content + 1 : content).toString();
}

std::optional<QString> joinedNote(const QStringList& noteLines) {
    if (noteLines.isEmpty())
        return std::nullopt;
    return noteLines.join(u'\n');
}

QList<VeskTask> parseTasks(std::span<const QStringView> lines) {
    // Never more tasks than lines; growing the list step by step copies every task made so far each time.
    QList<VeskTask> tasks;
    tasks.reserve(qsizetype(lines.size()));
    std::optional<QString> currentTitle;
    QStringList currentNoteLines;
    const auto flushCurrentTask = [&] {
        if (currentTitle)
            tasks.append({*currentTitle, joinedNote(currentNoteLines)});
        currentTitle.reset();
        currentNoteLines.clear();
    };
    for (const QStringView line : lines) {
        const QStringView text = TextRules::trimmedWhiteSpace(line);
        if (text.isEmpty() || text == separatorLine)
            continue;
        // A note line with no task open is the first line of a section: it becomes a title, ">" and all.
        std::optional<QString> noteLine = currentTitle ? parseNoteLine(line) : std::nullopt;
        if (noteLine) {
            currentNoteLines.append(std::move(*noteLine));
            continue;
        }
        flushCurrentTask();
        currentTitle = text.toString();
    }
    flushCurrentTask();
    return tasks;
}

std::span<const QStringView> linesBetween(const Lines& lines, qsizetype begin, qsizetype end) {
    begin = std::min(begin, lines.size());
    end = std::clamp(end, begin, lines.size());
    return {lines.constData() + begin, static_cast<size_t>(end - begin)};
}

VeskDocument parseSections(const Lines& lines) {
    const qsizetype first = nextSeparator(lines, 0);
    const qsizetype second = nextSeparator(lines, first + 1);
    return {parseTasks(linesBetween(lines, 0, first)), parseTasks(linesBetween(lines, first + 1, second)),
            parseTasks(linesBetween(lines, second + 1, lines.size()))};
}

QList<VeskTask> importTasks(const Lines& lines) {
    QList<VeskTask> tasks;
    for (const QStringView line : lines) {
        const QStringView title = TextRules::trimmedWhiteSpace(line);
        if (!title.isEmpty() && title != separatorLine)
            tasks.append({title.toString(), std::nullopt});
    }
    return tasks;
}

// A title that can be read back; well-formed titles are returned unchanged. Line breaks that would split
// the line become spaces first, so that the checks see the line as it will be read.
QString carriedTitle(const QString& title) {
    QString line = TextRules::normalizedLineEnds(title);
    if (line.contains(u'\n'))
        line.replace(u'\n', u' ');
    const QString text = TextRules::trimmedWhiteSpace(line);
    if (text.isEmpty())
        return untitledTitle;
    if (text == separatorLine)
        return escapedSeparatorTitle;
    if (startsWithNoteMarker(line))
        return titleShield + line;
    return line;
}

// The first title of a file loses a leading byte-order mark when read, and "\uFEFF---" would even become a
// separator. Behind the shield the mark is no longer the file's first character.
QString carriedFirstTitle(const QString& title) {
    const QString line = carriedTitle(title);
    return line.startsWith(byteOrderMark) ? titleShield + line : line;
}

// A CR inside a note would end its line when read, and the rest would turn into a task.
void appendNoteLines(QString& out, const QString& note) {
    const QString body = TextRules::trimmedLineBreaks(TextRules::normalizedLineEnds(note));
    if (body.isEmpty())
        return;
    for (const QStringView piece : QStringView(body).split(u'\n')) {
        out += u"\n> ";
        out += piece;
    }
}

// Reserving the whole text up front saves copying a growing text of megabytes over and over.
qsizetype serializedSizeEstimate(const QList<VeskTask>& tasks) {
    qsizetype size = 0;
    for (const VeskTask& task : tasks) {
        // The title, a possible no-break space and a line feed; each note line adds "\n> ".
        size += task.title.size() + 2;
        if (task.note)
            size += task.note->size() + 3 * (task.note->count(u'\n') + 1);
    }
    return size;
}

void serializeTasks(QString& out, const QList<VeskTask>& tasks) {
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (i > 0)
            out += u'\n';
        DocumentService::appendTask(out, tasks.at(i), out.isEmpty());
    }
}

// The template is a resource of the program (or a file a test names), not a document: Qt reads it.
QByteArray bundledTemplateBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(FileSystemError::Operation::read, path, file.errorString());
    return file.readAll();
}

QString describedDocumentError(DocumentService::DocumentError::Case errorCase) {
    switch (errorCase) {
    case DocumentService::DocumentError::Case::missingBundledTemplate:
        return QStringLiteral("Vesk couldn't find the bundled new-file template.");
    }
    Q_UNREACHABLE();
}

} // namespace

const QString DocumentService::sectionSeparator = QStringLiteral("\n---\n");

DocumentService::DocumentError::DocumentError(Case errorCase)
    : UserFacingError(describedDocumentError(errorCase)), m_case(errorCase) {}

DocumentService::DocumentService(QString templatePath) : m_templatePath(std::move(templatePath)) {}

QString DocumentService::readContents(const QString& path) const {
    return decodedContents(DiskReader::readRegularFile(path), path);
}

QString DocumentService::decodedContents(const QByteArray& bytes, const QString& path) const {
    // Stateless, so that a sequence cut off at the end counts as an error; a leading BOM is skipped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FileSystemError(FileSystemError::Operation::read, path, QStringLiteral("It isn’t UTF-8 text"));
    return text;
}

bool DocumentService::isRecognizableVeskFile(const QString& contents) const {
    return isRecognizable(contents);
}

DocumentService::VeskDocument DocumentService::loadRecognizableDocument(const QString& contents) const {
    return parseSections(TextRules::lineViews(contents));
}

DocumentService::Recognition DocumentService::recognize(const QString& contents) const {
    if (isRecognizable(contents))
        return parseSections(TextRules::lineViews(contents));
    return UnrecognizedText{contents};
}

DocumentService::VeskDocument DocumentService::importPlainTextDocument(const QString& contents) const {
    return {{}, importTasks(TextRules::lineViews(contents)), {}};
}

QString DocumentService::serialize(const VeskDocument& document) const {
    QString out;
    out.reserve(serializedSizeEstimate(document.workingItems) + serializedSizeEstimate(document.inboxItems) +
                serializedSizeEstimate(document.completedItems) + 2 * sectionSeparator.size());
    serializeTasks(out, document.workingItems);
    out += sectionSeparator;
    serializeTasks(out, document.inboxItems);
    out += sectionSeparator;
    serializeTasks(out, document.completedItems);
    return out;
}

void DocumentService::appendTask(QString& out, const VeskTask& task, bool opensFile) {
    out += opensFile ? carriedFirstTitle(task.title) : carriedTitle(task.title);
    if (task.note)
        appendNoteLines(out, *task.note);
}

DocumentService::TemplateDocument DocumentService::loadBundledTemplateDocument() const {
    ensureCoreResources();
    if (!QFile::exists(m_templatePath))
        throw DocumentError(DocumentError::Case::missingBundledTemplate);
    const QString contents = decodedContents(bundledTemplateBytes(m_templatePath), m_templatePath);
    if (isRecognizable(contents))
        return {parseSections(TextRules::lineViews(contents)), contents};
    const VeskDocument imported = {{}, importTasks(TextRules::lineViews(contents)), {}};
    return {imported, serialize(imported)};
}

FileIdentity DocumentService::save(const QString& text, const QString& path) const {
    return save(text.toUtf8(), path);
}

FileIdentity DocumentService::save(const QByteArray& bytes, const QString& path,
                                   const std::optional<FileIdentity>& lastSeen,
                                   TakenOutFiles* takenOut) const {
    if (bytes.size() > DiskReader::largestFileSize)
        throw FileSystemError::tooLarge(FileSystemError::Operation::save, path);
    const std::optional<FileIdentity> replaced =
        DiskWriter::replaceAtomically(path, bytes, lastSeen, takenOut);
    if (!replaced)
        return DiskWriter::writeInPlace(path, bytes, lastSeen);
    // A copy kept by an earlier write in place is older than what the file now holds.
    RecoveryCopy(path).discard();
    return *replaced;
}
