/*
 * Tests the Qt-backed clipboard pasteboard, scheduler and modal alerts against the running
 * application. Tests that wait on the event loop run QCoreApplication::exec until a delayed call
 * quits it, so each expected order is what the loop delivered. The clipboard tests swap the
 * clipboard's contents directly through QGuiApplication, whose clipboard takes ownership of each
 * QMimeData handed to it.
 */
#include "platform/ClipboardPasteboard.h"
#include "platform/MessageBoxAlerts.h"
#include "platform/QtScheduler.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PlatformServicesTest : public ::testing::Test {};

TEST_F(PlatformServicesTest, PasteboardReadsAndWritesPlainTextOnly) {
    ClipboardPasteboard pasteboard;
    pasteboard.setString("Title\nnote");
    EXPECT_EQ(pasteboard.string(), QString("Title\nnote"));
    // A clipboard holding only an image format must give no string at all, not an empty one.
    auto* image = new QMimeData;
    image->setData("image/png", QByteArray("not text"));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

// Clipboard contents that count what is asked of them.
class CountingMimeData final : public QMimeData {
public:
    // Both ways of asking which formats are present add to formatQueries, so the test sees the
    // pasteboard's format checks however it makes them.
    bool hasFormat(const QString& format) const override {
        ++formatQueries;
        return QMimeData::hasFormat(format);
    }
    QStringList formats() const override {
        ++formatQueries;
        return QMimeData::formats();
    }
    // Mutable because the overridden members that count are const.
    mutable int formatQueries = 0;
    mutable int contentReads = 0;

protected:
    // QMimeData hands out content through this member, so a nonzero contentReads means the text
    // itself was fetched.
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        ++contentReads;
        return QMimeData::retrieveData(format, type);
    }
};

TEST_F(PlatformServicesTest, WhetherTheClipboardHoldsTextIsAskedOfItsFormatsOncePerChange) {
    ClipboardPasteboard pasteboard;
    auto* text = new CountingMimeData;
    // A long text makes reading the content costly, which holdsText must avoid: the test expects
    // zero content reads.
    text->setText(QString(100000, u'x'));
    QGuiApplication::clipboard()->setMimeData(text);
    EXPECT_TRUE(pasteboard.holdsText());
    // The first call may query formats any number of times; the five calls after it must add none
    // while the clipboard is unchanged.
    const int queries = text->formatQueries;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pasteboard.holdsText());
    EXPECT_EQ(text->formatQueries, queries);
    EXPECT_EQ(text->contentReads, 0);

    auto* image = new QMimeData;
    image->setData("image/png", QByteArray("not text"));
    QGuiApplication::clipboard()->setMimeData(image);
    // Once the clipboard changes to image data the answer changes too, so any remembered answer
    // follows the clipboard's changes, including those made through the pasteboard itself and a
    // clear.
    EXPECT_FALSE(pasteboard.holdsText());
    pasteboard.setString("Copied here");
    EXPECT_TRUE(pasteboard.holdsText());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pasteboard.holdsText());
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
    // Cancelled before the loop runs, so the 1 ms call never appears even though it falls due
    // before the 5 ms one.
    cancelled.cancel();
    order.append("caller");
    // The loop runs until the 5 ms call quits it; "caller" comes first because post leaves its
    // work to the loop instead of running it at once.
    QCoreApplication::exec();
    EXPECT_EQ(order, QStringList({"caller", "posted", "delayed"}));
    EXPECT_GE(scheduler.now() - start, std::chrono::milliseconds(5));
}

TEST_F(PlatformServicesTest, SchedulerDropsWorkWhoseContextIsDestroyedBeforeItsTurn) {
    QtScheduler scheduler;
    QStringList order;
    auto doomed = std::make_unique<QObject>();
    QObject survivor;
    scheduler.post(doomed.get(), [&] { order.append("doomed posted"); });
    scheduler.after(std::chrono::milliseconds(1), doomed.get(), [&] { order.append("doomed delayed"); });
    scheduler.post(&survivor, [&] { order.append("owned posted"); });
    scheduler.after(std::chrono::milliseconds(5), &survivor, [&] {
        order.append("owned delayed");
        QCoreApplication::quit();
    });
    // Destroying the context before the loop runs must drop both its posted and its delayed call,
    // while the survivor's work still runs.
    doomed.reset();
    QCoreApplication::exec();
    EXPECT_EQ(order, QStringList({"owned posted", "owned delayed"}));
}

// A Return typed for the task list just before an alert came up must not answer it.
TEST_F(PlatformServicesTest, AlertsIgnoreKeysTypedAheadAndDefaultToTheNamedButton) {
    QString defaultButton;
    bool stillOpenAfterReturn = false;
    // A zero-delay timer fires from the first event loop to run, here the alert's own modal loop
    // inside runModal.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        defaultButton = box->defaultButton()->text();
        // Return would normally press the default button; the box staying visible shows the
        // keypress did not answer it.
        QTest::keyClick(box, Qt::Key_Return);
        stillOpenAfterReturn = box->isVisible();
        box->buttons().first()->click(); // buttons() lists them by role, not in the alert's order
    });
    MessageBoxAlerts alerts;
    // Index 2 makes "Cancel" the default; any clicked button gives an answer other than -1.
    const int answer = alerts.runModal({"Message", "Text", {"Discard", "Keep", "Cancel"}, 2});
    EXPECT_EQ(defaultButton, "Cancel");
    EXPECT_TRUE(stillOpenAfterReturn);
    EXPECT_NE(answer, -1);
}

} // namespace
