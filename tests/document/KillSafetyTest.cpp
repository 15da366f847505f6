// A save interrupted at any point by the process dying must leave the file whole: either the text before
// the save or the text after it.
#include "core/document/DocumentService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

QString largeText(const QString& word) {
    DocumentService::VeskDocument document;
    for (int i = 0; i < 20000; ++i)
        document.inboxItems.append(
            {QStringLiteral("%1 task %2").arg(word).arg(i), QStringLiteral("note %1").arg(i)});
    return DocumentService().serialize(document);
}

void write(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(KillSafetyTest, AKilledSaveLeavesTheOldOrTheNewTextWhole) {
    QTemporaryDir folder;
    const QString target = folder.filePath("Work.vesk");
    const QString first = largeText("first"), second = largeText("second");
    write(folder.filePath("first.txt"), first);
    write(folder.filePath("second.txt"), second);
    write(target, first);
    const QByteArray targetPath = QFile::encodeName(target);
    const QByteArray firstPath = QFile::encodeName(folder.filePath("first.txt"));
    const QByteArray secondPath = QFile::encodeName(folder.filePath("second.txt"));
    const QString ready = folder.filePath("ready");
    const QByteArray readyPath = QFile::encodeName(ready);
    char* arguments[] = {const_cast<char*>(VESK_SAVE_LOOP_TOOL),   const_cast<char*>(targetPath.constData()),
                         const_cast<char*>(firstPath.constData()), const_cast<char*>(secondPath.constData()),
                         const_cast<char*>(readyPath.constData()), nullptr};

    std::mt19937 random(16122026);
    constexpr int interruptions = 300;
    int sawFirst = 0, sawSecond = 0;
    for (int i = 0; i < interruptions; ++i) {
        QFile::remove(ready);
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, VESK_SAVE_LOOP_TOOL, nullptr, nullptr, arguments, environ), 0);
        for (int wait = 0; wait < 5000 && !QFile::exists(ready); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself";

        const QString text = DocumentService().readContents(target);
        ASSERT_TRUE(text == first || text == second) << "interruption " << i << " left a mangled file";
        (text == first ? sawFirst : sawSecond)++;
    }
    std::printf(
        "%d interruptions: %d left the first text, %d the second; %lld temporary files left\n", interruptions,
        sawFirst, sawSecond,
        static_cast<long long>(QDir(folder.path()).entryList({".*.tmp"}, QDir::Hidden | QDir::Files).size()));
    EXPECT_GT(sawSecond, 0) << "no save was ever completed, so no save was interrupted midway either";
}

} // namespace
