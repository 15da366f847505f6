/*
 * Keeps and finds the recovery copy of one file, whose place the constructor fixes from a hash of
 * the canonical path. keep writes a header and the text to a .partial sibling and renames it into
 * place. read accepts a copy only when its header names this file and holds a full SHA-256 digest;
 * the discard calls remove this file's copy or partials.
 */
#include "core/document/RecoveryCopy.h"

#include "core/document/FileDescriptors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString partialSuffix = QStringLiteral(".partial");

// Makes the folder and those above it that are missing, each open to the user alone.
bool makePrivateFolders(const QByteArray& folder) {
    // The search starts at index 1 to skip the root slash: for /a/b it makes /a, then /a/b. A
    // folder that already exists is passed over with its mode unchanged.
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
    }
}

// A file that is missing has no canonical path; its absolute path still names it.
QString canonicalPath(const QString& path) {
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

} // namespace

// The file as a URL fits on the header line whatever characters its path holds.
RecoveryCopy::RecoveryCopy(const QString& path) {
    const QString file = canonicalPath(path);
    m_fileUrl = QUrl::fromLocalFile(file).toEncoded();
    // The name is the 64 hex characters of a SHA-256 of the encoded canonical path, followed by
    // .recovery.
    m_location = folder() + u'/' + QString::fromLatin1(digest(QFile::encodeName(file)).toHex() + ".recovery");
}

QByteArray RecoveryCopy::digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString RecoveryCopy::folder() {
    // A relative XDG_STATE_HOME is not to be used; the default then applies.
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    const QString state =
        QDir::isAbsolutePath(configured) ? configured : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/Vesk/recovery"));
}

int RecoveryCopy::keep(const QByteArray& previousDigest, const QByteArray& text) const {
    using namespace FileDescriptors;
    const QByteArray copy = QFile::encodeName(m_location);
    const QByteArray partial = QFile::encodeName(m_location + partialSuffix);
    if (!makePrivateFolders(folderOf(copy)))
        return errno;
    const int descriptor = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno;
    int error = 0;
    // The header is the file URL, a space, 64 hex characters of the previous digest and a line
    // feed; the text follows byte for byte.
    const QByteArray header = m_fileUrl + ' ' + previousDigest.toHex() + '\n';
    if (!writeAll(descriptor, header) || !writeAll(descriptor, text) || !sync(descriptor))
        error = errno;
    // The first error is the one returned, so a close failure is recorded only when writing and
    // syncing went well.
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    // Only a partial that is whole and synced replaces the copy, so a reader finds either the old
    // copy or the new one. On any failure the partial is unlinked and an earlier copy stays.
    if (error == 0 && (::rename(partial.constData(), copy.constData()) != 0 || !syncFolder(folderOf(copy))))
        error = errno;
    if (error != 0)
        ::unlink(partial.constData());
    return error;
}

std::optional<RecoveryCopy::Contents> RecoveryCopy::read() const {
    QFile file(m_location);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QByteArray name = m_fileUrl + ' ';
    const qsizetype lineEnd = bytes.indexOf('\n');
    // A copy whose header names another file, or that has no line end, counts as absent.
    if (file.error() != QFileDevice::NoError || !bytes.startsWith(name) || lineEnd < 0)
        return std::nullopt;
    const QByteArray previousDigest = QByteArray::fromHex(bytes.mid(name.size(), lineEnd - name.size()));
    // A digest that does not decode to the 32 bytes of SHA-256 makes the copy unusable.
    if (previousDigest.size() != QCryptographicHash::hashLength(QCryptographicHash::Sha256))
        return std::nullopt;
    return Contents{bytes.mid(lineEnd + 1), previousDigest};
}

void RecoveryCopy::discard() const {
    QFile::remove(m_location);
}

void RecoveryCopy::discardPartial() const {
    QFile::remove(m_location + partialSuffix);
}

void RecoveryCopy::discardAllPartials() {
    QDir folder(RecoveryCopy::folder());
    // Hidden and System widen the listing so that dot-named and special entries ending in .partial
    // are removed too.
    for (const QString& name :
         folder.entryList({u'*' + partialSuffix}, QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}
