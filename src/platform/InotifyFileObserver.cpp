#include "platform/InotifyFileObserver.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

InotifyFileObserver::InotifyFileObserver(const QString& path, Scheduler& scheduler)
    : m_path(path), m_scheduler(scheduler) {
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    watchFileAtPath();
    watchFolder();
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyFileObserver::readEvents);
}

InotifyFileObserver::~InotifyFileObserver() {
    m_settle.cancel();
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
    if (m_folderWatch >= 0)
        ::inotify_rm_watch(m_inotify, m_folderWatch);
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

void InotifyFileObserver::readEvents() {
    const Batch batch = collectEvents();
    m_changeHeld |= batch.changed;
    if (batch.replaced && pathHoldsAnotherFile()) {
        takeFileAtPath();
        return;
    }
    if (batch.moved && !m_settling && pathMovedTo()) {
        m_settling = true;
        m_settle = m_scheduler.after(settleTime, [this] { settle(); });
    }
    if (!m_settling)
        deliverHeld(false);
}

// Where the file went when it left its path.
std::optional<QString> InotifyFileObserver::pathMovedTo() const {
    const auto path = currentPathOfFile();
    return path && *path != m_path ? path : std::nullopt;
}

// The settle time has passed: a file now at the old path makes this a save that kept the old file as a
// backup; otherwise the file was really moved or renamed, and the watch follows it.
void InotifyFileObserver::settle() {
    m_settling = false;
    if (pathHoldsAnotherFile()) {
        takeFileAtPath();
        return;
    }
    const auto movedTo = pathMovedTo();
    if (movedTo) {
        m_path = *movedTo;
        watchFolder();
    }
    deliverHeld(movedTo.has_value());
}

// Another file now stands at the path (a replace, or a save that kept the old file as a backup): the
// path stays, the new file is watched, and its contents count as changed.
void InotifyFileObserver::takeFileAtPath() {
    m_settle.cancel();
    m_settling = false;
    watchFileAtPath();
    m_changeHeld = true;
    deliverHeld(false);
}

void InotifyFileObserver::deliverHeld(bool moved) {
    deliver(moved, std::exchange(m_changeHeld, false));
}

// Notices go out on a later turn, so a receiver may destroy the observer while handling one.
void InotifyFileObserver::deliver(bool moved, bool changed) {
    if (!moved && !changed)
        return;
    const QString path = m_path;
    QMetaObject::invokeMethod(
        this,
        [this, moved, changed, path] {
            QPointer<InotifyFileObserver> self(this);
            if (moved && onDidMove)
                onDidMove(path);
            if (self && changed && onDidChange)
                onDidChange();
        },
        Qt::QueuedConnection);
}
