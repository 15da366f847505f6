#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes for saving documents. A symbolic link at the path, or a chain of them, is written
// through to its final target and stays a link.
namespace DiskWriter {

// Writes a hidden temporary sibling with the file's owner, group and permission bits, syncs it, renames it
// over the file and syncs the folder, so that a crash leaves either the old or the new text whole. Creates
// the file the same way when nothing is there. False when the temporary file could not be made or renamed
// into place (a temporary file whose rename failed stays); throws FileSystemError when the bytes could not
// be written, since writing in place would then only risk the file.
bool replaceAtomically(const QString& path, const QByteArray& bytes);

// Truncates and writes the file in place, then syncs it. Throws FileSystemError.
void writeInPlace(const QString& path, const QByteArray& bytes);

} // namespace DiskWriter
