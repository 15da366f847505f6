#pragma once

#include "platform/PresentedFileObserver.h"

#include <optional>

class QSocketNotifier;

// Watches one file and its folder with inotify. The file is held by an O_PATH descriptor, so a move is
// reported with wherever the file went, and another program's atomic replace (a new file renamed over the
// path) is noticed and the new file watched in turn. The path watched never changes: an editor that keeps a
// backup moves the file away and may put a new one at its name at any later moment, so following a move is
// left to the document, which decides once nothing more can come between.
class InotifyFileObserver final : public PresentedFileObserver {

public:
    explicit InotifyFileObserver(const QString& path);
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
    void deliver(const std::optional<QString>& movedTo, bool changed);

    const QString m_path;
    int m_inotify = -1;
    int m_file = -1; // O_PATH descriptor of the watched file
    int m_fileWatch = -1;
    int m_folderWatch = -1;
    QSocketNotifier* m_notifier = nullptr;
};

class InotifyFilePresenters final : public FilePresenters {
public:
    std::unique_ptr<PresentedFileObserver> makeObserver(const QString& path) override {
        return std::make_unique<InotifyFileObserver>(path);
    }
};
