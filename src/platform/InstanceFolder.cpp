/*
 * Finds a folder only this user can enter and keeps it open: the runtime folder named by
 * XDG_RUNTIME_DIR when it passes the owner and mode check, else an instance folder made in the
 * cache location. Files and long socket paths are then reached through the held descriptor.
 */
#include "platform/InstanceFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The folder at the path, opened, when it belongs to this user and nobody else may enter it; else -1.
int openPrivateFolder(const QString& path) {
    // The check runs fstat on this descriptor, so the folder checked is the one kept.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    // Mode bits 077 are group and other access: 0700 passes, 0750 fails.
    if (descriptor >= 0 && ::fstat(descriptor, &status) == 0 && status.st_uid == ::getuid() &&
        (status.st_mode & 077) == 0)
        return descriptor;
    if (descriptor >= 0)
        ::close(descriptor);
    return -1;
}

QString cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Vesk");
}

} // namespace

InstanceFolder::InstanceFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime)) {
        m_path = QDir::cleanPath(runtime);
        m_descriptor = openPrivateFolder(m_path);
    }
    if (m_descriptor >= 0)
        return;
    m_path = cacheFolder() + QStringLiteral("/instance");
    QDir().mkpath(cacheFolder());
    ::mkdir(QFile::encodeName(m_path).constData(), 0700);
    m_descriptor = openPrivateFolder(m_path);
}

InstanceFolder::~InstanceFolder() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int InstanceFolder::openFile(const QString& name) const {
    return ::openat(m_descriptor, QFile::encodeName(name).constData(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

QString InstanceFolder::socketPath(const QString& name) const {
    const QString path = m_path + u'/' + name;
    // Strictly less: sun_path must also hold the terminating zero.
    if (QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
        return path;
    return QStringLiteral("/proc/self/fd/%1/%2").arg(m_descriptor).arg(name);
}
