#pragma once

#include <QString>
#include <functional>
#include <memory>

// Tells a document about changes other programs make to its file. Notices arrive on the main thread,
// after the event that caused them; destroying the observer stops them.
class PresentedFileObserver {
public:
    virtual ~PresentedFileObserver() = default;
    // The path watched, which stays as it was made for when the file moves.
    virtual QString presentedItemURL() const = 0;

    // The file's contents changed, or another file took its place.
    std::function<void()> onDidChange;
    // The file was moved or renamed to the given path. Whether it was moved for good or set aside by a save
    // that keeps a backup shows only later, by whether a new file takes its old name.
    std::function<void(const QString&)> onDidMove;
};

class FilePresenters {
public:
    virtual ~FilePresenters() = default;
    virtual std::unique_ptr<PresentedFileObserver> makeObserver(const QString& path) = 0;
};
