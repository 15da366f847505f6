// Saves two texts over one file, turn and turn about, until it is killed. Each save names the file the last
// one left, as the document controller does, so that kills land in the path every real save takes.
#include "core/document/DiskReader.h"
#include "core/document/DocumentService.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE FIRST_TEXT_FILE SECOND_TEXT_FILE READY_FILE\n", argv[0]);
        return 2;
    }
    const DocumentService service;
    const QString target = QFile::decodeName(argv[1]);
    const QByteArray texts[] = {DiskReader::readRegularFile(QFile::decodeName(argv[2])),
                                DiskReader::readRegularFile(QFile::decodeName(argv[3]))};
    FileIdentity lastSeen = DiskReader::read(target).identity;
    // Tells the test that saving is about to begin, so that it kills during saves, not during start-up.
    QFile(QFile::decodeName(argv[4])).open(QIODevice::WriteOnly);
    // The file starts with the first text, so every save changes it.
    for (unsigned long turn = 1;; ++turn)
        lastSeen = service.save(texts[turn % 2], target, lastSeen);
}
