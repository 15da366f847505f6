// What saves cut short leave behind, found again when the file is opened.
#include "core/document/DiskWriter.h"
#include "core/document/DocumentService.h"
#include "core/document/RecoveryCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

// Which file of the folder a temporary sibling was for is not known, so only one written after the file
// last changed can count as its newer text.
std::optional<QString> newestTemporaryTaskList(const DocumentService& service, const QString& path) {
    QDateTime newest = QFileInfo(path).lastModified();
    std::optional<QString> text;
    for (const QString& temporary : DiskWriter::leftoverTemporaries(path)) {
        const QDateTime modified = QFileInfo(temporary).lastModified();
        if (modified <= newest)
            continue;
        if (std::optional<QString> kept = taskListText(service, bytesAt(temporary))) {
            text = std::move(kept);
            newest = modified;
        }
    }
    return text;
}

} // namespace

std::optional<QString> DocumentService::textKeptByInterruptedSave(const QString& path) const {
    const std::optional<QByteArray> bytes = bytesAt(path);
    const std::optional<RecoveryCopy::Contents> kept = RecoveryCopy(path).read();
    // A file that cannot be read is left for opening to report.
    if (!bytes || !isDamaged(*this, *bytes, kept))
        return std::nullopt;
    if (std::optional<QString> text = taskListText(*this, kept ? std::optional(kept->text) : std::nullopt))
        return text;
    return newestTemporaryTaskList(*this, path);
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
