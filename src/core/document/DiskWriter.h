#pragma once

#include "core/document/FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class TakenOutFiles;

// Whole-file writes for saving documents. A symbolic link at the path, or a chain of them, is written
// through to its final target and stays a link.
namespace DiskWriter {

// Writes a hidden temporary sibling with the file's owner, group, permission bits and extended attributes,
// syncs it, puts it in the file's place and syncs the folder, so that a crash leaves either the old or the
// new text whole. Creates the file the same way when nothing is there. With `lastSeen`, the file last seen
// at the path, only that file is replaced, so that another program's save landing meanwhile is never lost:
// throws FileChangedError, leaving the file as it is, when another file or another version of it stands
// there. Gives the identity of the file it left; none, with nothing left behind, for a file with other hard
// links and when the temporary file could not be made, given the file's attributes or put in place. Throws
// FileSystemError when the bytes could not be written, since writing in place would most likely fail the
// same way. With `takenOut`, the file a swap took out is kept there while a program has it open for
// writing (see TakenOutFile); else it is removed at once.
std::optional<FileIdentity> replaceAtomically(const QString& path, const QByteArray& bytes,
                                              const std::optional<FileIdentity>& lastSeen,
                                              TakenOutFiles* takenOut = nullptr);

// Writes the file in place, for where no temporary sibling can be made: reserves room for the bytes where
// the file system can, keeps them in a recovery copy (see RecoveryCopy), writes them over the file from its
// start, syncs, cuts off what is left of the old text, syncs again and drops the copy. Throws
// FileSystemError; when the room cannot be had, the file is left as it was, and a write that fails leaves
// it no longer than it was. With `lastSeen`, writes only while the file is still that one
// and throws FileChangedError otherwise, as replaceAtomically does. Gives the identity of the file it left.
FileIdentity writeInPlace(const QString& path, const QByteArray& bytes,
                          const std::optional<FileIdentity>& lastSeen);

// Temporary files that saves of the file at `path` made beside it and left when they were cut short:
// regular files named exactly as this writer names them, in the folder of the file the links lead to.
// Their names do not say which file of that folder they were for.
QStringList leftoverTemporaries(const QString& path);

} // namespace DiskWriter
