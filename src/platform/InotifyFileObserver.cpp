#include "platform/InotifyFileObserver.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t fileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF;
constexpr uint32_t folderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVE_SELF;

QByteArray procPath(int descriptor) {
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

InotifyFileObserver::InotifyFileObserver(const QString& path) : m_path(path) {
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    watchFileAtPath();
    watchFolder();
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyFileObserver::readEvents);
}

InotifyFileObserver::~InotifyFileObserver() {
    closeFile();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void InotifyFileObserver::closeFile() {
    if (m_fileWatch >= 0)
        ::inotify_rm_watch(m_inotify, m_fileWatch);
    if (m_file >= 0)
        ::close(m_file);
    m_fileWatch = m_file = -1;
}

void InotifyFileObserver::watchFileAtPath() {
    closeFile();
    m_file = ::open(QFile::encodeName(m_path).constData(), O_PATH | O_CLOEXEC);
    if (m_file >= 0)
        m_fileWatch = ::inotify_add_watch(m_inotify, procPath(m_file).constData(), fileEvents);
}

void InotifyFileObserver::watchFolder() {
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    m_folderWatch = ::inotify_add_watch(m_inotify, folder.constData(), folderEvents);
}

// Where the held file is now, or nothing when it has no name any more.
std::optional<QString> InotifyFileObserver::currentPathOfFile() const {
    if (m_file < 0)
        return std::nullopt;
    const QString target = QFile::symLinkTarget(QString::fromLatin1(procPath(m_file)));
    if (target.isEmpty() || target.endsWith(QStringLiteral(" (deleted)")))
        return std::nullopt;
    return target;
}

bool InotifyFileObserver::pathHoldsAnotherFile() const {
    struct stat atPath {
    }, held{};
    if (::stat(QFile::encodeName(m_path).constData(), &atPath) != 0)
        return false;
    return m_file < 0 || ::fstat(m_file, &held) != 0 || !sameFile(atPath, held);
}

InotifyFileObserver::Batch InotifyFileObserver::collectEvents() {
    Batch batch;
    const QString fileName = QFileInfo(m_path).fileName();
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (const char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(at);
            at += sizeof(struct inotify_event) + event->len;
            if (event->wd == m_fileWatch) {
                batch.changed |= (event->mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0;
                batch.moved |= (event->mask & IN_MOVE_SELF) != 0;
                // A link count of zero: the file was deleted, or another file was renamed over it.
                struct stat held {};
                if ((event->mask & IN_ATTRIB) && ::fstat(m_file, &held) == 0 && held.st_nlink == 0)
                    batch.replaced = batch.changed = true;
            } else if (event->wd == m_folderWatch) {
                batch.moved |= (event->mask & IN_MOVE_SELF) != 0;
                const bool arrived = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
                if (arrived && event->len > 0 && QFile::decodeName(event->name) == fileName)
                    batch.replaced = batch.changed = true;
            }
        }
    }
    return batch;
}

// Another file now standing at the path (a replace, or a save that kept the old file as a backup) is
// watched in turn, and its contents count as changed; a move of the file is only reported.
void InotifyFileObserver::readEvents() {
    const Batch batch = collectEvents();
    if (batch.replaced && pathHoldsAnotherFile()) {
        watchFileAtPath();
        return deliver(std::nullopt, true);
    }
    deliver(batch.moved ? pathMovedTo() : std::nullopt, batch.changed);
}

// Where the file went when it left its path.
std::optional<QString> InotifyFileObserver::pathMovedTo() const {
    const auto path = currentPathOfFile();
    return path && *path != m_path ? path : std::nullopt;
}

// Notices go out on a later turn, so a receiver may destroy the observer while handling one.
void InotifyFileObserver::deliver(const std::optional<QString>& movedTo, bool changed) {
    if (!movedTo && !changed)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, movedTo, changed] {
            QPointer<InotifyFileObserver> self(this);
            if (movedTo)
                emit moved(*movedTo);
            if (self && changed)
                emit this->changed();
        },
        Qt::QueuedConnection);
}
