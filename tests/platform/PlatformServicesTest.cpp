#include "platform/ClipboardPasteboard.h"
#include "platform/QtScheduler.h"
#include "support/QtPrinters.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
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
    scheduler.post([&] { order.append("posted"); });
    Scheduler::Handle cancelled =
        scheduler.after(std::chrono::milliseconds(1), [&] { order.append("cancelled"); });
    scheduler.after(std::chrono::milliseconds(5), [&] {
        order.append("delayed");
        QCoreApplication::quit();
    });
    cancelled.cancel();
    order.append("caller");
    const auto start = scheduler.now();
    QCoreApplication::exec();
    EXPECT_EQ(order, QStringList({"caller", "posted", "delayed"}));
    EXPECT_GE(scheduler.now() - start, std::chrono::milliseconds(5));
}

} // namespace
