#pragma once

#include "document/VeskDocumentController.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/InotifyFileObserver.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/OutsideWriters.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A document controller on a real file in a temporary folder, watched by the real file presenter; only
// the alerts and panels are scripted.
class DocumentControllerFixture : public ::testing::Test, public TestDesktop {
protected:
    using SyncState = VeskDocumentController::SyncState;

    DocumentControllerFixture() {
        QObject::connect(
            controller.get(), &VeskDocumentController::selectedFileURLChanged,
            [this](const std::optional<QString>& path) { reportedPaths.append(path.value_or(QString())); });
    }

    ~DocumentControllerFixture() override {
        controller->prepareForDisposal();
        EXPECT_EQ(access.totalActiveCount(), 0) << "access started but not stopped";
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // Writes a new text the way many editors do: a new file renamed over the old one.
    void replaceFromOutside(const QString& target, const QByteArray& bytes) {
        const QString temporary = target + QStringLiteral(".editor-tmp");
        OutsideWriters::write(temporary, bytes);
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_TRUE(QFile::rename(temporary, target));
    }

    void openFile(const QString& name, const QByteArray& bytes) {
        OutsideWriters::write(path(name), bytes);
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
