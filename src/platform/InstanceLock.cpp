#include "platform/InstanceLock.h"

#include "platform/InstanceFolder.h"

#include <QString>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

// The file stays when the lock is given up: removing it would let a start that opened it just before hold
// a lock on a file nobody else can find any more.
InstanceLock::~InstanceLock() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

InstanceLock::Attempt InstanceLock::tryTake() {
    if (m_descriptor >= 0)
        return Attempt::taken;
    if (!m_folder.isUsable())
        return Attempt::failed;
    const int descriptor = m_folder.openFile(QStringLiteral("vesk-%1.lock").arg(::getuid()));
    if (descriptor < 0)
        return Attempt::failed;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        m_descriptor = descriptor;
        return Attempt::taken;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(descriptor);
    return held ? Attempt::heldByAnother : Attempt::failed;
}
