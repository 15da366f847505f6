// A save interrupted at any point by the process dying must leave the file whole: either the text before
// the save or the text after it. Where the save has to write the file in place, a mix of the two may be
// left in the file as long as the newer text is kept whole elsewhere and offered when the file is opened.
#include "core/document/DocumentService.h"
#include "core/document/RecoveryCopy.h"
#include "support/OneFileFolder.h"
#include "support/TemporaryStateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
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

class KillSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(folder.filePath("first.txt"), first);
        write(folder.filePath("second.txt"), second);
    }

    // Starts the save loop on `target` again and again, kills it at a random moment of its saving, or
    // after `aim` when given, and hands each outcome to `check`.
    void interrupt(const QString& target, int times, const std::function<void(int)>& check,
                   const std::function<void(std::mt19937&)>& aim = {}) {
        const QByteArray targetPath = QFile::encodeName(target);
        const QByteArray firstPath = QFile::encodeName(folder.filePath("first.txt"));
        const QByteArray secondPath = QFile::encodeName(folder.filePath("second.txt"));
        const QString ready = folder.filePath("ready");
        const QByteArray readyPath = QFile::encodeName(ready);
        char* arguments[] = {
            const_cast<char*>(VESK_SAVE_LOOP_TOOL),   const_cast<char*>(targetPath.constData()),
            const_cast<char*>(firstPath.constData()), const_cast<char*>(secondPath.constData()),
            const_cast<char*>(readyPath.constData()), nullptr};
        std::mt19937 random(16122026);
        for (int i = 0; i < times; ++i) {
            QFile::remove(ready);
            pid_t child = 0;
            ASSERT_EQ(::posix_spawn(&child, VESK_SAVE_LOOP_TOOL, nullptr, nullptr, arguments, environ), 0);
            for (int wait = 0; wait < 5000 && !QFile::exists(ready); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (aim)
                aim(random);
            else
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself";
            check(i);
            if (HasFatalFailure())
                return;
        }
    }

    QByteArray bytesAt(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static std::int64_t modificationTime(const QString& path) {
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    }

    QTemporaryDir folder;
    // Recovery copies of the saves in the child go here too.
    TemporaryStateFolder stateFolder{folder.filePath("state")};
    const QString first = largeText("first"), second = largeText("second");
};

TEST_F(KillSafetyTest, AKilledSaveLeavesTheOldOrTheNewTextWhole) {
    const QString target = folder.filePath("Work.vesk");
    write(target, first);
    constexpr int interruptions = 300;
    int sawFirst = 0, sawSecond = 0;
    interrupt(target, interruptions, [&](int i) {
        const QString text = DocumentService().readContents(target);
        ASSERT_TRUE(text == first || text == second) << "interruption " << i << " left a mangled file";
        (text == first ? sawFirst : sawSecond)++;
    });
    std::printf(
        "%d interruptions: %d left the first text, %d the second; %lld temporary files left\n", interruptions,
        sawFirst, sawSecond,
        static_cast<long long>(QDir(folder.path()).entryList({".*.tmp"}, QDir::Hidden | QDir::Files).size()));
    EXPECT_GT(sawSecond, 0) << "no save was ever completed, so no save was interrupted midway either";
}

TEST_F(KillSafetyTest, AKilledWriteInPlaceLeavesTheOldOrTheNewTextWholeInTheFileOrItsRecoveryCopy) {
    const OneFileFolder locked(folder.filePath("locked"), "Work.vesk", first.toUtf8(), "16m");
    if (const std::optional<QString> reason = locked.unavailableReason())
        GTEST_SKIP() << reason->toStdString();
    constexpr int interruptions = 300;
    int sawFirst = 0, sawSecond = 0, sawDamage = 0;
    const DocumentService service;
    // Most of a save goes to making the recovery copy durable, and writing the file itself takes a moment,
    // so half of the kills are aimed at that moment: just after the file's modification time first changes.
    const auto whileWritingTheFile = [&](std::mt19937& random) {
        if (random() % 2 == 0)
            return std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        const std::int64_t before = modificationTime(locked.file());
        for (int spin = 0; spin < 100'000'000 && modificationTime(locked.file()) == before; ++spin) {
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 100);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    interrupt(
        locked.file(), interruptions,
        [&](int i) {
            const QByteArray bytes = bytesAt(locked.file());
            const std::optional<QString> kept = service.textKeptByInterruptedSave(locked.file());
            if (bytes == first.toUtf8() || bytes == second.toUtf8()) {
                EXPECT_FALSE(kept) << "interruption " << i << " left a whole file, yet a copy is offered";
                (bytes == first.toUtf8() ? sawFirst : sawSecond)++;
            } else {
                ASSERT_TRUE(kept) << "interruption " << i << " left a mangled file and no whole text";
                ASSERT_TRUE(*kept == first || *kept == second)
                    << "interruption " << i << " kept a mangled copy";
                ++sawDamage;
                // What opening the file offers: the kept text goes back in.
                service.save(*kept, locked.file());
                ASSERT_EQ(bytesAt(locked.file()), kept->toUtf8());
            }
            service.removeInterruptedSaveLeftovers(locked.file());
            ASSERT_FALSE(RecoveryCopy(locked.file()).read());
            ASSERT_EQ(QDir(RecoveryCopy::folder()).entryList(QDir::Files), QStringList())
                << "interruption " << i << " left part of a recovery copy";
            // The loop's first save then changes the file, so that aimed kills land in a real change.
            locked.write(first.toUtf8());
        },
        whileWritingTheFile);
    std::printf(
        "%d interruptions: %d left the first text, %d the second, %d a damaged file with a whole copy\n",
        interruptions, sawFirst, sawSecond, sawDamage);
    EXPECT_GT(sawSecond, 0) << "no save was ever completed, so no save was interrupted midway either";
    EXPECT_GT(sawDamage, 0) << "no kill landed while the file was written, so no recovery copy was needed";
}

} // namespace
