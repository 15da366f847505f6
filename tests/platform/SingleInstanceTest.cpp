#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using Outcome = SingleInstance::Outcome;

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() { EXPECT_EQ(m_running.elect({"/first.vesk"}), Outcome::Elected); }

    // Another start of the program, on a thread of its own as it would be in a process of its own.
    static std::future<Outcome> startLater(const QStringList& files) {
        return std::async(std::launch::async, [files] { return SingleInstance().elect(files); });
    }

    static std::unique_ptr<QLocalSocket> connection() {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(QDir(folder).filePath(QStringLiteral("vesk-%1.socket").arg(::getuid())));
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == QLocalSocket::ConnectedState; }, 1000));
        return socket;
    }

    SingleInstance m_running;
};

TEST_F(SingleInstanceTest, LaterStartsHandTheirFilesToTheRunningOneEvenWhileItIsStillBusyStarting) {
    QSignalSpy opened(&m_running, &SingleInstance::openRequested);
    QSignalSpy activated(&m_running, &SingleInstance::activationRequested);
    std::future<Outcome> withFiles = startLater({"/b.vesk", "/c.vesk"});
    std::future<Outcome> withoutFiles = startLater({});
    QThread::msleep(500); // the running one answers nothing until its event loop runs

    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1 && activated.size() == 1; }, 5000));
    EXPECT_EQ(withFiles.get(), Outcome::Forwarded);
    EXPECT_EQ(withoutFiles.get(), Outcome::Forwarded);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toStringList(), QStringList({"/b.vesk", "/c.vesk"}));
}

TEST_F(SingleInstanceTest, ConnectionsWithoutACompleteRequestAreClosed) {
    const auto idle = connection();
    const auto oversized = connection();
    oversized->write(QByteArray((1 << 20) + 1, 'x'));

    EXPECT_TRUE(QTest::qWaitFor([&] { return oversized->state() == QLocalSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(idle->state(), QLocalSocket::ConnectedState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle->state() == QLocalSocket::UnconnectedState; }, 5000));
}

// Held connections must not use up the program's file descriptors before they count as idle.
TEST_F(SingleInstanceTest, ConnectionsBeyondAHandfulCloseTheOldestAtOnce) {
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < 40; ++i)
        held.push_back(connection());

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return held.front()->state() == QLocalSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(held.back()->state(), QLocalSocket::ConnectedState);
}

} // namespace
