#pragma once

#include "core/Scheduler.h"
#include "platform/PresentedFileObserver.h"

#include <QObject>

class QSocketNotifier;

// Watches one file and its folder with inotify. The file is held by an O_PATH descriptor, so a move is
// followed to wherever the file went, and another program's atomic replace (a new file renamed over the
// path) is noticed and the new file watched in turn. Editors that keep a backup move the file away and
// put a new one at its name, often in two steps: a move is only reported once the settle time has passed
// with nothing new at the old path; a new file there makes it a change of that path instead.
class InotifyFileObserver final : public QObject, public PresentedFileObserver {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds settleTime{150};

    InotifyFileObserver(const QString& path, Scheduler& scheduler);
    ~InotifyFileObserver() override;

    QString presentedItemURL() const override { return m_path; }

private:
    struct Batch {
        bool changed = false;
        bool moved = false;
        bool replaced = false;
    };

    void readEvents();
    Batch collectEvents();
    void watchFileAtPath();
    void watchFolder();
    void closeFile();
    std::optional<QString> currentPathOfFile() const;
    bool pathHoldsAnotherFile() const;
    std::optional<QString> pathMovedTo() const;
    void settle();
    void takeFileAtPath();
    void deliverHeld(bool moved);
    void deliver(bool moved, bool changed);

    QString m_path;
    Scheduler& m_scheduler;
    Scheduler::Handle m_settle;
    bool m_settling = false;
    bool m_changeHeld = false; // not reported yet: a change seen while a move settles waits for the decision
    int m_inotify = -1;
    int m_file = -1; // O_PATH descriptor of the watched file
    int m_fileWatch = -1;
    int m_folderWatch = -1;
    QSocketNotifier* m_notifier = nullptr;
};

class InotifyFilePresenters final : public FilePresenters {
public:
    explicit InotifyFilePresenters(Scheduler& scheduler) : m_scheduler(scheduler) {}

    std::unique_ptr<PresentedFileObserver> makeObserver(const QString& path) override {
        return std::make_unique<InotifyFileObserver>(path, m_scheduler);
    }

private:
    Scheduler& m_scheduler;
};
