#pragma once

#include "document/VeskDocumentController.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/InotifyFileObserver.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A document controller on a real file in a temporary folder, watched by the real file presenter; only
// the alerts and panels are scripted.
class DocumentControllerFixture : public ::testing::Test, public TestDesktop {
protected:
    using SyncState = VeskDocumentController::SyncState;

    DocumentControllerFixture() {
        controller->onSelectedFileURLChange = [this](const std::optional<QString>& path) {
            reportedPaths.append(path.value_or(QString()));
        };
    }

    ~DocumentControllerFixture() override {
        controller->prepareForDisposal();
        EXPECT_EQ(access.totalActiveCount(), 0) << "access started but not stopped";
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes a new text the way many editors do: a new file renamed over the old one.
    void replaceFromOutside(const QString& target, const QByteArray& bytes) {
        const QString temporary = target + QStringLiteral(".editor-tmp");
        write(temporary, bytes);
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_TRUE(QFile::rename(temporary, target));
    }

    // Lets the file presenter's notices arrive.
    static void deliverNotices() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    void openFile(const QString& name, const QByteArray& bytes) {
        write(path(name), bytes);
        controller->loadRecognizedDocument(path(name), false);
    }

    SessionController& session() { return controller->sessionController(); }

    QStringList titles(TaskSection section) {
        QStringList result;
        for (const QUuid& id : session().itemIDs(section))
            result.append(session().itemsByID().find(id)->title);
        return result;
    }

    std::unique_ptr<VeskDocumentController> controller =
        std::make_unique<VeskDocumentController>(documentServices());
    QStringList reportedPaths;
};
