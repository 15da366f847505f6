// Feeds any bytes to the reader and the writer of task-list files. Besides crashes and what the sanitizers
// find, it stops at the first input that breaks one of the promises of the format:
// - a file that is read as a task list, written and read again, gives the same document, less what the
//   writer drops on purpose (line breaks at the ends of a note, and a note of nothing else), and writing
//   that gives the same text;
// - any document, whatever its titles, is written so that each task reads back as a task of its own in its
//   section, well-formed titles unchanged, and what is read is carried exactly from then on.
#include "core/TextRules.h"
#include "core/document/DocumentService.h"
#include "core/document/FileSystemError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using VeskTask = DocumentService::VeskTask;
using VeskDocument = DocumentService::VeskDocument;

const DocumentService service;

void require(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// The bytes of a file as the reader takes them in; nothing when they are no UTF-8 text.
std::optional<QString> decoded(const QByteArray& bytes) {
    try {
        return service.decodedContents(bytes, QStringLiteral("Fuzz.vesk"));
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

// What a file written with the text reads back as.
std::optional<VeskDocument> readBack(const QString& text) {
    const std::optional<QString> read = decoded(text.toUtf8());
    require(read.has_value(), "written text is UTF-8");
    const DocumentService::Recognition recognition = service.recognize(*read);
    if (const auto* document = std::get_if<VeskDocument>(&recognition))
        return *document;
    return std::nullopt;
}

QList<VeskTask> withNotesAsWritten(QList<VeskTask> tasks) {
    for (VeskTask& task : tasks) {
        if (task.note)
            task.note = TextRules::trimmedLineBreaks(*task.note);
        if (task.note && task.note->isEmpty())
            task.note.reset();
    }
    return tasks;
}

void checkRecognizedFile(const VeskDocument& document) {
    const QString written = service.serialize(document);
    const std::optional<VeskDocument> read = readBack(written);
    require(read.has_value(), "a written task list is recognised");
    require(*read == VeskDocument{withNotesAsWritten(document.workingItems),
                                  withNotesAsWritten(document.inboxItems),
                                  withNotesAsWritten(document.completedItems)},
            "a file read, written and read again gives the same document");
    require(service.serialize(*read) == written, "writing what was read back gives the same text");
}

void checkFileText(const QByteArray& bytes) {
    const std::optional<QString> text = decoded(bytes);
    if (!text)
        return;
    const DocumentService::Recognition recognition = service.recognize(*text);
    const auto* document = std::get_if<VeskDocument>(&recognition);
    require(service.isRecognizableVeskFile(*text) == (document != nullptr), "recognition agrees with itself");
    if (document) {
        require(service.loadRecognizableDocument(*text) == *document, "loading agrees with recognition");
        checkRecognizedFile(*document);
        return;
    }
    const VeskDocument imported = service.importPlainTextDocument(*text);
    require(readBack(service.serialize(imported)) == imported, "an imported text is carried exactly");
}

// A document of any titles and notes: sections are split at U+001D, tasks at U+001F, and a task's title
// from its note at U+001E.
VeskDocument documentOf(const QByteArray& bytes) {
    QList<QList<VeskTask>> sections;
    for (const QString& section : QString::fromUtf8(bytes).split(u'\x1d')) {
        sections.emplaceBack();
        for (const QString& task : section.split(u'\x1f')) {
            const qsizetype noteStart = task.indexOf(u'\x1e');
            sections.last().append({task.left(noteStart),
                                    noteStart < 0 ? std::nullopt : std::optional(task.mid(noteStart + 1))});
        }
    }
    sections.resize(3);
    return {sections[0], sections[1], sections[2]};
}

bool isWellFormedTitle(const QString& title) {
    return !title.isEmpty() && TextRules::trimmedWhiteSpace(title) == title && title != u"---" &&
           !title.contains(u'\n') && !title.contains(u'\r');
}

void requireOwnTasks(const QList<VeskTask>& before, const QList<VeskTask>& after) {
    require(after.size() == before.size(), "every task is read back as a task of its own");
    for (qsizetype i = 0; i < before.size(); ++i) {
        require(!isWellFormedTitle(before.at(i).title) || after.at(i).title == before.at(i).title,
                "a well-formed title is read back unchanged");
    }
}

void checkAnyDocument(const QByteArray& bytes) {
    const VeskDocument document = documentOf(bytes);
    const std::optional<VeskDocument> read = readBack(service.serialize(document));
    require(read.has_value(), "any document is written as a task list");
    requireOwnTasks(document.workingItems, read->workingItems);
    requireOwnTasks(document.inboxItems, read->inboxItems);
    requireOwnTasks(document.completedItems, read->completedItems);
    const QString written = service.serialize(*read);
    require(readBack(written) == read, "what was read is carried exactly");
    require(service.serialize(*readBack(written)) == written, "writing what was read is stable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    checkFileText(bytes);
    checkAnyDocument(bytes);
    return 0;
}
