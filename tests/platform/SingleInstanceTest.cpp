#include "platform/SingleInstance.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace {

using Outcome = SingleInstance::Outcome;

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() { EXPECT_EQ(m_running.elect({"/first.vesk"}), Outcome::Elected); }

    // Another start of the program, on a thread of its own as it would be in a process of its own.
    static std::future<Outcome> startLater(const QStringList& files) {
        return std::async(std::launch::async, [files] { return SingleInstance().elect(files); });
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

} // namespace
