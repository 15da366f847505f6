#pragma once

#include <QString>
#include <functional>
#include <memory>

// Tells a document about changes other programs make to its file. Notices arrive on the main thread,
// after the event that caused them; destroying the observer stops them.
class PresentedFileObserver {
public:
    virtual ~PresentedFileObserver() = default;
    // The path watched; it follows the file when the file moves.
    virtual QString presentedItemURL() const = 0;

    // The file's contents changed, or another file took its place.
    std::function<void()> onDidChange;
    // The file was moved or renamed to the given path.
    std::function<void(const QString&)> onDidMove;
};

class FilePresenters {
public:
    virtual ~FilePresenters() = default;
    virtual std::unique_ptr<PresentedFileObserver> makeObserver(const QString& path) = 0;
};
