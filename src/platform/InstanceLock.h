#pragma once

class InstanceFolder;

// Held by one process of the user at a time. The kernel gives it up when its process ends, however that
// ends, so neither a lock file left by a crash, whatever it holds, nor a process number used again by
// another program ever stops a start.
class InstanceLock {
public:
    enum class Attempt {
        taken,
        heldByAnother,
        failed, // there is no lock file to take
    };

    explicit InstanceLock(const InstanceFolder& folder) : m_folder(folder) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Attempt tryTake();

private:
    const InstanceFolder& m_folder;
    int m_descriptor = -1;
};
