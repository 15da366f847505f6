#pragma once

#include "core/document/FileIdentity.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The file a save swapped out of the list's place while another program still had it open for writing. A
// program that opened the list just before the swap (an editor writing in place, a shell's `>>`, a copy
// into the file) writes into this file afterwards. It stays under its hidden name until that program has
// closed it, and what was written into it goes back to the list's place instead of being removed with it.
class TakenOutFile {
public:
    // Right after the swap, with `hidden` holding what it took out of `target`'s place: that file while a
    // program has it open for writing, none when no program has. Where that cannot be told (leases are
    // refused on files of other owners and on some file systems), none.
    static std::optional<TakenOutFile> whileOpenForWriting(const QByteArray& hidden,
                                                           const QByteArray& target);

    TakenOutFile(TakenOutFile&& other) noexcept;
    TakenOutFile& operator=(TakenOutFile&& other) noexcept;
    TakenOutFile(const TakenOutFile&) = delete;
    TakenOutFile& operator=(const TakenOutFile&) = delete;
    // Leaves the hidden file where it is.
    ~TakenOutFile();

    enum class Look {
        // Still open for writing, or written into and still changing.
        kept,
        // Closed unchanged, and removed.
        removed,
        // Written into, and put back in the list's place; the file that stood there is removed.
        putBack,
        // Written into while another file than `standing` stood in the list's place: left under its hidden
        // name, where opening the list finds it as a leftover.
        leftAside,
    };
    // `standing` is the file the last save left in the list's place, the only one that what was written may
    // replace.
    Look look(const FileIdentity& standing);

private:
    TakenOutFile(int descriptor, QByteArray hidden, QByteArray target, FileIdentity swappedOut);
    Look putBack(const FileIdentity& standing);

    int m_descriptor;
    QByteArray m_hidden;
    QByteArray m_target;
    // As the swap left it, and as the last look found it.
    FileIdentity m_swappedOut;
    FileIdentity m_lastLook;
};

// The files a document's saves took out that are still open for writing somewhere.
class TakenOutFiles {
public:
    void keep(TakenOutFile file) { m_files.push_back(std::move(file)); }
    bool isEmpty() const { return m_files.empty(); }
    // Looks at each, forgetting those that are done with; true when one was put back in the list's place.
    bool putBackWhatWasWritten(const FileIdentity& standing);

private:
    std::vector<TakenOutFile> m_files;
};
