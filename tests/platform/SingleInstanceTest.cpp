#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Outcome = SingleInstance::Outcome;

// The files the running program was handed, each request told how it went as `failure` says.
struct OpenedFiles {
    explicit OpenedFiles(SingleInstance& running, std::optional<QString> failure = std::nullopt) {
        QObject::connect(&running, &SingleInstance::openRequested, &running,
                         [this, failure](const QStringList& paths, const SingleInstance::OpenOutcome& tell) {
                             requests.append(paths);
                             tell(failure);
                         });
    }
    QList<QStringList> requests;
};

// Sets an environment variable, or unsets it for a null value, for as long as this lives.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue() {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

// Where another user could put a lock and socket of their own, the program keeps its own elsewhere.
TEST(InstanceFolderTest, OnlyAFolderOfThisUserAloneIsUsed) {
    QTemporaryDir temporary;
    const EnvironmentValue cache("XDG_CACHE_HOME", QFile::encodeName(temporary.filePath("cache")));
    const QString fallback = temporary.filePath("cache/Vesk/instance");
    const auto madeFolder = [&](const QString& name, mode_t mode) {
        QDir().mkdir(temporary.filePath(name));
        ::chmod(QFile::encodeName(temporary.filePath(name)).constData(), mode);
        return QFile::encodeName(temporary.filePath(name));
    };
    struct Case {
        const char* runtime;
        QByteArray variable;
        QString expected;
    };
    const QList<Case> cases = {
        {"private", madeFolder("private", 0700), temporary.filePath("private")},
        {"open to the group", madeFolder("group", 0750), fallback},
        {"shared like /tmp", madeFolder("shared", 01777), fallback},
        {"unset", QByteArray(), fallback},
        {"relative", "run/user", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime);
        const EnvironmentValue runtime("XDG_RUNTIME_DIR", c.variable);
        const InstanceFolder folder;
        EXPECT_TRUE(folder.isUsable());
        EXPECT_EQ(folder.path(), c.expected);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
}

// A socket's address holds about a hundred bytes, far fewer than a path may have.
TEST(InstanceFolderTest, LaterStartsReachAProgramWhoseRuntimeFolderHasALongPath) {
    QTemporaryDir temporary;
    const QString runtime = temporary.filePath(QString(150, u'r'));
    QDir().mkdir(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const EnvironmentValue set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    SingleInstance running;
    ASSERT_EQ(running.elect({}), Outcome::Elected);
    const OpenedFiles opened(running);

    std::future<Outcome> later =
        std::async(std::launch::async, [] { return SingleInstance().elect({"/later.vesk"}); });

    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.requests.size() == 1; }, 5000));
    EXPECT_EQ(later.get(), Outcome::Forwarded);
}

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
    const OpenedFiles opened(m_running);
    QSignalSpy activated(&m_running, &SingleInstance::activationRequested);
    std::future<Outcome> withFiles = startLater({"/b.vesk", "/c.vesk"});
    std::future<Outcome> withoutFiles = startLater({});
    QThread::msleep(500); // the running one answers nothing until its event loop runs

    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.requests.size() == 1 && activated.size() == 1; }, 5000));
    EXPECT_EQ(withFiles.get(), Outcome::Forwarded);
    EXPECT_EQ(withoutFiles.get(), Outcome::Forwarded);
    EXPECT_EQ(opened.requests, QList<QStringList>({{"/b.vesk", "/c.vesk"}}));
}

// A later start whose files the running program could not open learns why, to say it and fail.
TEST_F(SingleInstanceTest, ALaterStartLearnsWhyNoneOfItsFilesOpened) {
    const QString why = u"2 files couldn’t be opened.\n\n“b.vesk”: gone\n“c.vesk”: gone"_s;
    const OpenedFiles opened(m_running, why);
    auto later = std::async(std::launch::async, [] {
        SingleInstance start;
        const Outcome outcome = start.elect({"/b.vesk", "/c.vesk"});
        return std::pair(outcome, start.failure());
    });

    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.requests.size() == 1; }, 5000));
    EXPECT_EQ(later.get(), std::pair(Outcome::NotOpened, why));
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
