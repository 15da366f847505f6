// What saves cut short leave behind, found again when the file is opened.
#include "core/document/DiskWriter.h"
#include "core/document/DocumentService.h"
#include "core/document/RecoveryCopy.h"

#include <QFile>
#include <QStringDecoder>

namespace {

std::optional<QByteArray> bytesAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? std::optional(bytes) : std::nullopt;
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

std::optional<QString> DocumentService::textKeptByInterruptedSave(const QString& path) const {
    const std::optional<QByteArray> bytes = bytesAt(path);
    const std::optional<RecoveryCopy::Contents> kept = RecoveryCopy(path).read();
    // A file that cannot be read is left for opening to report.
    if (!bytes || !isDamaged(*this, *bytes, kept))
        return std::nullopt;
    // Only the recovery copy is offered: a temporary sibling does not say which list of its folder it was
    // written for, and offering another list's text for this one would be worse than offering nothing.
    return taskListText(*this, kept ? std::optional(kept->text) : std::nullopt);
}

void DocumentService::removeInterruptedSaveLeftovers(const QString& path) const {
    const std::optional<QByteArray> bytes = bytesAt(path);
    const RecoveryCopy copy(path);
    if (!bytes || isDamaged(*this, *bytes, copy.read()))
        return;
    copy.discard();
    for (const QString& temporary : DiskWriter::leftoverTemporaries(path))
        QFile::remove(temporary);
}
