// What saves cut short leave behind, found again when the file is opened.
#include "core/document/DiskReader.h"
#include "core/document/DiskWriter.h"
#include "core/document/DocumentService.h"
#include "core/document/FileSystemError.h"
#include "core/document/RecoveryCopy.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Read with the guards of opening: a pipe, a device or a huge file at the path is not read here either.
std::optional<QByteArray> bytesAt(const QString& path) {
    try {
        return DiskReader::readRegularFile(path);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

std::optional<QString> taskListText(const DocumentService& service, const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError() || !service.isRecognizableVeskFile(text))
        return std::nullopt;
    return text;
}

// A write in place that was cut short leaves the file with the text it began with, the text it was
// writing, or a mix of the two, which may still read as a task list.
bool isDamaged(const DocumentService& service, const QByteArray& bytes,
               const std::optional<RecoveryCopy::Contents>& kept) {
    if (!taskListText(service, bytes))
        return true;
    return kept && bytes != kept->text && RecoveryCopy::digest(bytes) != kept->previousDigest;
}

} // namespace

// Only the recovery copy is offered: a temporary sibling does not say which list of its folder it was
// written for, and offering another list's text for this one would be worse than offering nothing. Without
// a copy there is nothing to offer, and the file, which may be long, is not read for it.
std::optional<QString> DocumentService::textKeptByInterruptedSave(const QString& path) const {
    const std::optional<RecoveryCopy::Contents> kept = RecoveryCopy(path).read();
    if (!kept)
        return std::nullopt;
    const std::optional<QByteArray> bytes = bytesAt(path);
    // A file that cannot be read is left for opening to report.
    if (!bytes || !isDamaged(*this, *bytes, kept))
        return std::nullopt;
    return taskListText(*this, kept->text);
}

// Where no save was cut short there is nothing to remove, and the file is not read to learn whether it is
// whole. A recovery copy cut short goes in any case.
void DocumentService::removeInterruptedSaveLeftovers(const QString& path) const {
    const RecoveryCopy copy(path);
    copy.discardPartial();
    const QStringList temporaries = DiskWriter::leftoverTemporaries(path);
    if (!QFile::exists(copy.location()) && temporaries.isEmpty())
        return;
    const std::optional<QByteArray> bytes = bytesAt(path);
    if (!bytes || isDamaged(*this, *bytes, copy.read()))
        return;
    copy.discard();
    for (const QString& temporary : temporaries)
        QFile::remove(temporary);
}
