#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The newest text of a file that is being written in place, kept in the user's state folder until the
// file holds it whole, so that a write cut short leaves that text somewhere. One copy per file, named by a
// hash of the file's canonical path, so that every path to the file finds it; its first line names the
// file and a digest of what the file held when the write began.
class RecoveryCopy {
public:
    struct Contents {
        QByteArray text;
        QByteArray previousDigest;
    };

    // The copy for the file at `path`; links are followed to the file itself.
    explicit RecoveryCopy(const QString& path);

    // The digest a copy keeps of the file's text before the write.
    static QByteArray digest(const QByteArray& bytes);
    // $XDG_STATE_HOME/Vesk/recovery, or ~/.local/state/Vesk/recovery when that is not set.
    static QString folder();

    const QString& location() const { return m_location; }
    // Writes the copy atomically, readable by the user alone. Returns 0 or the system's error number.
    int keep(const QByteArray& previousDigest, const QByteArray& text) const;
    // Nothing when there is no copy, or when it is not one kept for this file.
    std::optional<Contents> read() const;
    void discard() const;
    // A copy is written beside its place and moved there once whole, so what a write cut short left beside
    // it was never anybody's copy: this file's, or every file's at the program's start.
    void discardPartial() const;
    static void discardAllPartials();

private:
    QByteArray m_fileUrl;
    QString m_location;
};
