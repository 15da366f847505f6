#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Tells a document about changes other programs make to its file. Notices arrive on the main thread,
// after the event that caused them; destroying the observer stops them.
class PresentedFileObserver : public QObject {
    Q_OBJECT

public:
    // The path watched, which stays as it was made for when the file moves.
    virtual QString presentedItemURL() const = 0;

signals:
    // The file's contents changed, or another file took its place.
    void changed();
    // The file was moved or renamed to the given path. Whether it was moved for good or set aside by a save
    // that keeps a backup shows only later, by whether a new file takes its old name.
    void moved(const QString& newPath);
};

class FilePresenters {
public:
    virtual ~FilePresenters() = default;
    virtual std::unique_ptr<PresentedFileObserver> makeObserver(const QString& path) = 0;
};
