#include "platform/ClipboardPasteboard.h"
#include "platform/MessageBoxAlerts.h"
#include "platform/QtScheduler.h"
#include "support/QtPrinters.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PlatformServicesTest : public ::testing::Test {};

TEST_F(PlatformServicesTest, PasteboardReadsAndWritesPlainTextOnly) {
    ClipboardPasteboard pasteboard;
    pasteboard.setString("Title\nnote");
    EXPECT_EQ(pasteboard.string(), QString("Title\nnote"));
    auto* image = new QMimeData;
    image->setData("image/png", QByteArray("not text"));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

TEST_F(PlatformServicesTest, SchedulerRunsPostedWorkLaterAndSkipsCancelledCalls) {
    QtScheduler scheduler;
    QStringList order;
    const auto start = scheduler.now(); // before the delay starts, which it is measured against
    scheduler.post([&] { order.append("posted"); });
    Scheduler::Handle cancelled =
        scheduler.after(std::chrono::milliseconds(1), [&] { order.append("cancelled"); });
    scheduler.after(std::chrono::milliseconds(5), [&] {
        order.append("delayed");
        QCoreApplication::quit();
    });
    cancelled.cancel();
    order.append("caller");
    QCoreApplication::exec();
    EXPECT_EQ(order, QStringList({"caller", "posted", "delayed"}));
    EXPECT_GE(scheduler.now() - start, std::chrono::milliseconds(5));
}

// A Return typed for the task list just before an alert came up must not answer it.
TEST_F(PlatformServicesTest, AlertsIgnoreKeysTypedAheadAndDefaultToTheNamedButton) {
    QString defaultButton;
    bool stillOpenAfterReturn = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
        stillOpenAfterReturn = box->isVisible();
        box->buttons().first()->click(); // buttons() lists them by role, not in the alert's order
    });
    MessageBoxAlerts alerts;
    const int answer = alerts.runModal({"Message", "Text", {"Discard", "Keep", "Cancel"}, 2});
    EXPECT_EQ(defaultButton, "Cancel");
    EXPECT_TRUE(stillOpenAfterReturn);
    EXPECT_NE(answer, -1);
}

} // namespace
